/*
 * Starts the data configuration tool: names and styles the application, shows the connection kind
 * window, and runs until the event loop ends.
 */
#include "common/windows/AppStyle.h"
#include "tools/dbconfig/windows/ConnectionKindWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("数据配置工具"));
    applyAppStyle(app);

    ConnectionKindWindow window;
    window.show();
    return app.exec();
}
