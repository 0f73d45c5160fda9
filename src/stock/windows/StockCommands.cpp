#include "stock/windows/StockCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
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
        PriceAdjustmentWindow::open(&workspace.mainWindow(), workspace.database());
    });
    QObject::connect(&main, &MainWindow::stockWarningRequested, &main, [&workspace] {
        MainWindow &main = workspace.mainWindow();
        // The threshold as read at start: a changed one counts from the next start.
        StockWarningWindow::open(&main, workspace.database(),
                                 StockService::warningThreshold(main.startupSettings().warningFloor));
    });
}
