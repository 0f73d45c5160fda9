#include "app/StockDeskApp.h"
#include "common/windows/AppStyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("岚舟进销存管理软件"));
    applyAppStyle(app);

    StockDeskApp desk;
    if (!desk.start())
        return 0;
    return app.exec();
}
