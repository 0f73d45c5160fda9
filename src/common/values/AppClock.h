#pragma once

#include <QDate>
#include <QDateTime>

// The program's idea of "now". The login aligns it with the database server's
// time and every date the program writes comes from here; the workstation's
// own clock and locale are never changed.
class AppClock
{
public:
    static QDateTime now();
    static QDate today();

    // Keeps the difference between the given server time and the local clock.
    static void alignTo(const QDateTime &serverNow);
    static qint64 offsetMs();
    static void reset();
};
