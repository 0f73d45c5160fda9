#include "app/windows/MainWindow.h"
#include "common/windows/AppStyle.h"
#include "config/AppConfig.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyAppStyle(app);
    MainWindow window;
    window.setStartupSettings(AppConfig::readStartup());
    QObject::connect(&window, &MainWindow::exitConfirmed, &window, &MainWindow::closeWithoutAsking);
    window.show();
    return app.exec();
}
