#include "stock/windows/StockCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "config/AppConfig.h"
#include "stock/windows/PriceAdjustmentWindow.h"
#include "stock/windows/StockCheckWindow.h"
#include "stock/windows/StockWarningWindow.h"
#include "stock/windows/StockWindow.h"

#include <QAction>

namespace {

// A command outside the permission row goes with the row's command that
// reads the same data: shown and enabled exactly when that one is.
void followPermission(QAction *command, QAction *permitted)
{
    const auto follow = [command, permitted] {
        command->setVisible(permitted->isVisible());
        command->setEnabled(permitted->isEnabled());
    };
    follow();
    QObject::connect(permitted, &QAction::enabledChanged, command, follow);
    QObject::connect(permitted, &QAction::visibleChanged, command, follow);
}

}

void wireStockCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    const auto stockList = [&workspace](StockWindow::Mode mode) {
        return [&workspace, mode] {
            StockWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                              workspace.mainWindow().session(), mode);
        };
    };
    main.setCommandHandler(QStringLiteral("M11"), stockList(StockWindow::Mode::Query));
    main.setCommandHandler(QStringLiteral("M13"), stockList(StockWindow::Mode::Editing));
    main.setCommandHandler(QStringLiteral("M22"), [&workspace] {
        PriceAdjustmentWindow::open(&workspace.mainWindow(), workspace.database(), workspace.mainWindow().session());
    });
    // The check only reads what the stock list shows, so whoever may see the
    // stock list may run it.
    followPermission(main.command(QStringLiteral("kchd")), main.command(QStringLiteral("M11")));
    main.setCommandHandler(QStringLiteral("kchd"), [&workspace] {
        StockCheckWindow::open(&workspace.mainWindow(), workspace.database());
    });
    QObject::connect(&main, &MainWindow::stockWarningRequested, &main, [&workspace] {
        // Read now, so that a threshold saved in 商品预警设置 counts at once.
        StockWarningWindow::open(&workspace.mainWindow(), workspace.database(), workspace.mainWindow().session(),
                                 StockService::warningThreshold(AppConfig::warningFloor()));
    });
}
