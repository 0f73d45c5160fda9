/*
 * Formats dates with fixed patterns instead of the locale, reads day text back, and builds the
 * weekday name and the status-bar date line from them.
 */
#include "values/DateText.h"

#include <QStringList>

namespace DateText {

QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString month(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

QString compactDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QDate parseDay(const QString &text)
{
    // Surrounding spaces are dropped first; any other shape gives an invalid date.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QString weekdayName(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7.
    static const QStringList names = {
        QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
        QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
        QStringLiteral("星期天"),
    };
    // Tuesday has dayOfWeek 2 and so reads names[1], 星期二; an invalid date gives empty text.
    return date.isValid() ? names.at(date.dayOfWeek() - 1) : QString();
}

QString todayBanner(const QDate &date)
{
    return QStringLiteral(" 今天是:   ") + date.toString(QStringLiteral("yyyy 年 MM 月 dd 日"))
           + QStringLiteral("    ") + weekdayName(date);
}

}
