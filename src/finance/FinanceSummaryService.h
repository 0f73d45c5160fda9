#pragma once

#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// One view of the finance summary: the rows listed and the three figures,
// all over the same rows, so what is printed always adds up.
struct FinanceSummary
{
    enum Column { Number, Item, Amount, Kind, PaidOn, Party, Method, Handler, ColumnCount };

    QList<QStringList> rows;   // one text per Column, the amount in the currency format
    QList<qint64> ids;         // the row key of each listed row
    Money total;               // every listed amount, income and expense alike
    Money expenses;            // 采购付款 and 其他支出
    Money income;              // 销售收款 and 其他收入
    QString period;            // which dates the figures cover, as the status bar says it

    // "￥130.5元": the form of the figures in the status bar.
    static QString figure(Money amount);
};

// Reads CZ_SZB for the finance summary window.
class FinanceSummaryService
{
public:
    explicit FinanceSummaryService(Database &db);

    // The rows paid in the month of `today` (by payment date).
    FinanceSummary currentMonth(const QDate &today);
    // Every row.
    FinanceSummary all();
    // The rows entered from `from` to `to`, both days included (by entry date).
    FinanceSummary enteredBetween(const QDate &from, const QDate &to);

    // The ten lines of the details box of one row; empty when the row is gone.
    QString details(qint64 id);

private:
    FinanceSummary read(const QString &condition, const QVariantMap &params, const QString &period);

    Database &m_db;
};
