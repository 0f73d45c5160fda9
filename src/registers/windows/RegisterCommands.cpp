#include "registers/windows/RegisterCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"

void wireRegisterCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    Q_UNUSED(main);
}
