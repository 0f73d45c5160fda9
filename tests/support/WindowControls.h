#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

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

// Runs `action` on the next modal window with the given object name, once
// it is shown (the opener's exec() is running by then).
inline void whenShown(const QString &objectName, std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, objectName, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != objectName)
            return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start();
}

// Text reaches a box the way an input method sends it (QTest::keyClicks
// cannot type Chinese).
inline void typeText(QWidget *edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

// Keys as a keyboard, or a scanner behind an input method in full-width mode,
// sends them: one key event per character, carrying that character
// (QTest::keyClicks sends Latin-1 only).
inline void pressKeys(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// True when the list's column shows the text whole: the column holds the
// text and the margins the style keeps on both sides of a cell's text.
inline bool columnShowsWhole(const QTableView *view, int column, const QString &text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

// The application's font for as long as this lives (larger than the lists'
// given widths were made for, say).
class ApplicationFont
{
public:
    explicit ApplicationFont(const QFont &font)
        : m_before(QApplication::font())
    {
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(m_before); }
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

private:
    QFont m_before;
};
