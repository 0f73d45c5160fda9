#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

// A window's control by its control name; a missing one ends the test run
// at once, naming the control.
template<typename W>
W *control(QWidget &window, const char *name)
{
    W *widget = window.findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Clicks a button of the window as the operator would.
inline void click(QWidget &window, const char *name)
{
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}
