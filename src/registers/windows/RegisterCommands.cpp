/*
 * Binds main-window command ids to the openers of the detail registers, the statistics windows and
 * the sales ranking. Two small factories build one handler per mode or kind. Each handler captures
 * the workspace by reference and the mode by value, and fetches the main window, databases and
 * session only when the command runs, so a window opens with the session current at that moment.
 * The workspace must outlive the handlers the main window keeps.
 */
#include "registers/windows/RegisterCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "registers/windows/RegisterWindow.h"
#include "registers/windows/SalesRankingWindow.h"
#include "registers/windows/StatisticsWindow.h"

void wireRegisterCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    const auto registers = [&workspace](RegisterWindow::Mode mode) {
        return [&workspace, mode] {
            RegisterWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                 workspace.mainWindow().session(), mode);
        };
    };
    main.setCommandHandler(QStringLiteral("m16"), registers(RegisterWindow::Mode::Purchases));
    main.setCommandHandler(QStringLiteral("M17"), registers(RegisterWindow::Mode::PurchaseEditing));
    main.setCommandHandler(QStringLiteral("M19"), registers(RegisterWindow::Mode::PurchaseReturns));
    main.setCommandHandler(QStringLiteral("M26"), registers(RegisterWindow::Mode::Sales));
    main.setCommandHandler(QStringLiteral("M27"), registers(RegisterWindow::Mode::SalesEditing));
    main.setCommandHandler(QStringLiteral("M30"), registers(RegisterWindow::Mode::SalesReturns));

    const auto statistics = [&workspace](StatisticsKind kind) {
        return [&workspace, kind] {
            StatisticsWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                   workspace.mainWindow().session(), kind);
        };
    };
    main.setCommandHandler(QStringLiteral("M20"), statistics(StatisticsKind::Purchases));
    main.setCommandHandler(QStringLiteral("M31"), statistics(StatisticsKind::Sales));
    // The ranking window takes only the main database: no print database, no session and no access
    // check.
    main.setCommandHandler(QStringLiteral("M28"), [&workspace] {
        SalesRankingWindow::open(&workspace.mainWindow(), workspace.database());
    });
}
