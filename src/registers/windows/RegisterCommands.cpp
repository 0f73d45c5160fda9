#include "registers/windows/RegisterCommands.h"

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "registers/windows/SalesRankingWindow.h"
#include "registers/windows/StatisticsWindow.h"

void wireRegisterCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();

    const auto statistics = [&workspace](StatisticsKind kind) {
        return [&workspace, kind] {
            StatisticsWindow::open(&workspace.mainWindow(), workspace.database(), workspace.printDatabase(),
                                   workspace.mainWindow().session(), kind);
        };
    };
    main.setCommandHandler(QStringLiteral("M20"), statistics(StatisticsKind::Purchases));
    main.setCommandHandler(QStringLiteral("M31"), statistics(StatisticsKind::Sales));
    main.setCommandHandler(QStringLiteral("M28"), [&workspace] {
        SalesRankingWindow::open(&workspace.mainWindow(), workspace.database());
    });
}
