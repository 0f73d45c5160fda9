#include "common/windows/AppStyle.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyAppStyle(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("岚舟进销存"));
    window.setCentralWidget(new QLabel(QStringLiteral("岚舟进销存"), &window));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
