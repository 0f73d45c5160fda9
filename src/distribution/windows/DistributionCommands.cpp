/*
 * Registers four command handlers on the main window. One opens the distribution order window with
 * the workspace's database, print database and session. The other three open the custom ledger
 * window in inbound, distribution and audit mode.
 */
#include "distribution/windows/DistributionCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "distribution/windows/CustomLedgerWindow.h"
#include "distribution/windows/DistributionOrderWindow.h"

void wireDistributionCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    // The workspace is captured by reference and read again on each call, so it must outlive the
    // main window's handlers.
    main.setCommandHandler(QStringLiteral("M33"), [&workspace] {
        DistributionOrderWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                      workspace.mainWindow().session());
    });
    // Returns a handler bound to one mode, so the three ledger commands share one body and differ
    // only in the mode they pass.
    const auto customLedger = [&workspace](CustomLedgerWindow::Mode mode) {
        return [&workspace, mode] { CustomLedgerWindow::open(&workspace.mainWindow(), workspace.database(), mode); };
    };
    main.setCommandHandler(QStringLiteral("M23"), customLedger(CustomLedgerWindow::Mode::Inbound));
    main.setCommandHandler(QStringLiteral("M34"), customLedger(CustomLedgerWindow::Mode::Distribution));
    main.setCommandHandler(QStringLiteral("M42"), customLedger(CustomLedgerWindow::Mode::Audit));
}
