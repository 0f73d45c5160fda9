#include "distribution/windows/DistributionCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "distribution/windows/DistributionOrderWindow.h"

void wireDistributionCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    main.setCommandHandler(QStringLiteral("M33"), [&workspace] {
        DistributionOrderWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                      workspace.mainWindow().session());
    });
}
