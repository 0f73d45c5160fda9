#include "common/windows/AppStyle.h"

#include <QApplication>

// The window of this tool is not built yet: the program starts and ends.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyAppStyle(app);
    return 0;
}
