#include "app/StockDeskApp.h"
#include "common/windows/AppStyle.h"
#include "tools/liveupdate/UpdateService.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("岚舟进销存管理软件"));
    applyAppStyle(app);

    // An update cut short must not leave a mix of two releases behind.
    UpdateService::recoverInterruptedSwap();
    StockDeskApp desk;
    if (!desk.start())
        return 0;
    return app.exec();
}
