#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <functional>

// A write that meets another program's lock waits for it, in short steps and
// for a bounded time. The core cannot show anything while it waits; the
// program installs an observer that puts up its please-wait notice and keeps
// the windows painted between the steps.
class LockWait
{
public:
    enum class Event {
        Started,      // the first step found the lock held
        StillWaiting, // between two steps
        Ended,        // the work went through or gave up
    };
    using Observer = std::function<void(Event)>;

    // An empty observer waits without telling anyone.
    static void setObserver(Observer observer);
    // How long a write waits in all before it gives up with DbError::busyText().
    static std::chrono::milliseconds limit();
    // Tests wait shorter; also read by connections opened afterwards.
    static void setLimit(std::chrono::milliseconds limit);
    // One step of the wait: the time one attempt blocks before the
    // observer hears from it again.
    static std::chrono::milliseconds step();

    LockWait() = default;
    ~LockWait();
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;

    // Called after an attempt met the lock: true while another attempt may
    // follow (the observer has heard of the wait), false once the time is spent.
    bool another();

private:
    QElapsedTimer m_waited;
};
