#pragma once

#include <QDate>
#include <QString>

// Dates are stored and compared as "yyyy-MM-dd" text and months as "yyyy-MM";
// the program formats every date itself and never relies on the user's locale.
namespace DateText {

QString day(const QDate &date);          // "2024-03-05"
QString month(const QDate &date);        // "2024-03"
QString compactDay(const QDate &date);   // "20240305", the date part of document numbers
QDate parseDay(const QString &text);     // invalid QDate when the text is not "yyyy-MM-dd"

// "星期天", "星期一" ... "星期六".
QString weekdayName(const QDate &date);
// The status-bar form " 今天是:   2024 年 03 月 05 日    星期二".
QString todayBanner(const QDate &date);

}
