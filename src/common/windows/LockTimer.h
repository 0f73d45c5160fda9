#pragma once

#include <functional>

class QWidget;

// The automatic lock lives in the main window. Working windows restart its
// countdown when they are created and pass F2 on to lock at once; they reach
// it through here, so none of them needs the main window itself.
class LockTimer
{
public:
    // The main window installs these while it lives; empty functions detach it.
    static void install(std::function<void()> restart, std::function<void()> lockNow);

    // Stops the countdown and, when automatic locking is on, starts it again
    // with its full interval.
    static void restart();
    // Locks the program now, as the button "锁定系统(F2)" does.
    static void lockNow();

    // What a working window does when it is created: restarts the countdown
    // and makes F2 anywhere in the window lock the program.
    static void watch(QWidget *window);
};
