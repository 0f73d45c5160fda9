#include "db/LockWait.h"

#include <algorithm>

namespace {

using std::chrono::milliseconds;

// Ten seconds: longer than any single save or audit of another workstation
// takes, short enough that nobody thinks the program hung.
constexpr milliseconds kDefaultLimit{10000};
constexpr milliseconds kStep{250};

milliseconds g_limit = kDefaultLimit;

LockWait::Observer &observer()
{
    static LockWait::Observer o;
    return o;
}

void notify(LockWait::Event event)
{
    if (observer())
        observer()(event);
}

}

void LockWait::setObserver(Observer o)
{
    observer() = std::move(o);
}

milliseconds LockWait::limit()
{
    return g_limit;
}

void LockWait::setLimit(milliseconds limit)
{
    g_limit = limit;
}

milliseconds LockWait::step()
{
    return std::min(kStep, g_limit);
}

LockWait::~LockWait()
{
    if (m_waited.isValid())
        notify(Event::Ended);
}

bool LockWait::another()
{
    if (!m_waited.isValid()) {
        m_waited.start();
        notify(Event::Started);
        return true;
    }
    // Each attempt that led here blocked for a step already.
    if (milliseconds(m_waited.elapsed()) + step() >= g_limit)
        return false;
    notify(Event::StillWaiting);
    return true;
}
