#include "stock/windows/StockCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "config/AppConfig.h"
#include "stock/windows/PriceAdjustmentWindow.h"
#include "stock/windows/StockWarningWindow.h"
#include "stock/windows/StockWindow.h"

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
        PriceAdjustmentWindow::open(&workspace.mainWindow(), workspace.database(), workspace.mainWindow().session().userId);
    });
    QObject::connect(&main, &MainWindow::stockWarningRequested, &main, [&workspace] {
        // Read now, so that a threshold saved in 商品预警设置 counts at once.
        StockWarningWindow::open(&workspace.mainWindow(), workspace.database(),
                                 StockService::warningThreshold(AppConfig::warningFloor()));
    });
}
