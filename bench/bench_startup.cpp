// Start to login window: how long the program takes from its start to a
// login window ready for input, leaving out the splash's own 2.5 seconds.
// The first run is a fresh installation (the system account set is created
// from the template); the later runs open the existing one.
//
// Usage: bench_startup [runs]

#include "ProgramFolder.h"
#include "app/StockDeskApp.h"
#include "common/windows/AppStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Starts the program and returns the milliseconds until the login window is
// the active modal window; leaves through its "退出".
double startToLogin()
{
    QElapsedTimer clock;
    double elapsed = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("TForm2"))
            return;
        elapsed = clock.nsecsElapsed() / 1e6;
        poll.stop();
        modal->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    });
    poll.start();
    clock.start();
    StockDeskApp desk(0);
    desk.start();
    return elapsed;
}

}

int main(int argc, char *argv[])
{
    QElapsedTimer processClock;
    processClock.start();
    QApplication app(argc, argv);
    applyAppStyle(app);
    const double styleMs = processClock.nsecsElapsed() / 1e6;
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;

    QTemporaryDir folder;
    ProgramFolder::setPath(folder.path());   // no settings files: the embedded default

    const double first = startToLogin();
    std::vector<double> later;
    for (int i = 1; i < runs; ++i)
        later.push_back(startToLogin());
    std::sort(later.begin(), later.end());

    std::printf("application and style set-up: %.1f ms\n", styleMs);
    std::printf("start to login window, fresh installation (creates maindata): %.1f ms\n", first);
    std::printf("start to login window, median of %zu later starts: %.1f ms (goal: under 1000 ms)\n", later.size(),
                later[later.size() / 2]);
    return 0;
}
