#include "distribution/windows/DistributionCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"

void wireDistributionCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    Q_UNUSED(main);
}
