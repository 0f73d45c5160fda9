#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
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

// Text reaches a box the way an input method sends it (QTest::keyClicks
// cannot type Chinese).
inline void typeText(QWidget *edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}
