/*
 * Holds the main window's restart and lock callbacks in one function-local static, which restart
 * and lockNow call only when set; install replaces both.
 */
#include "common/windows/LockTimer.h"

#include <QShortcut>
#include <QWidget>

namespace {
struct Handlers
{
    std::function<void()> restart;
    std::function<void()> lockNow;
};

Handlers &handlers()
{
    static Handlers instance;
    return instance;
}
}

void LockTimer::install(std::function<void()> restart, std::function<void()> lockNow)
{
    handlers() = {std::move(restart), std::move(lockNow)};
}

void LockTimer::restart()
{
    if (handlers().restart)
        handlers().restart();
}

void LockTimer::lockNow()
{
    if (handlers().lockNow)
        handlers().lockNow();
}

void LockTimer::watch(QWidget *window)
{
    restart();
    // The shortcut is parented to the window and so ends with it.
    new QShortcut(QKeySequence(Qt::Key_F2), window, &LockTimer::lockNow);
}
