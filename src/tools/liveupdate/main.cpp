/*
 * Starts the updater: settles any swap an earlier run left unfinished, then shows the update
 * window until it closes, always exiting with 0.
 */
#include "common/windows/AppStyle.h"
#include "tools/liveupdate/UpdateService.h"
#include "tools/liveupdate/windows/LiveUpdateWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("liveupdate"));
    applyAppStyle(app);

    UpdateService::recoverInterruptedSwap();
    LiveUpdateWindow window(UpdateSource::fromSettings());
    window.exec();
    return 0;
}
