/*
 * Keeps the offset between the server and local clocks in one atomic, so now() is the local time
 * shifted by it and reset() drops it.
 */
#include "values/AppClock.h"

#include <atomic>

namespace {
std::atomic<qint64> g_offsetMs{0};
}

QDateTime AppClock::now()
{
    return QDateTime::currentDateTime().addMSecs(g_offsetMs.load());
}

QDate AppClock::today()
{
    return now().date();
}

void AppClock::alignTo(const QDateTime &serverNow)
{
    if (serverNow.isValid())
        g_offsetMs = QDateTime::currentDateTime().msecsTo(serverNow);
}

qint64 AppClock::offsetMs()
{
    return g_offsetMs.load();
}

void AppClock::reset()
{
    g_offsetMs = 0;
}
