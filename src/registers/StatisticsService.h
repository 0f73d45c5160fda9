#pragma once

#include "values/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class Database;
class RowPager;

// Which audited lines the statistics read: receipt lines (SP_CGB) or delivery lines (SP_XSB).
enum class StatisticsKind { Purchases, Sales };

// The figures of one goods name over a date range. With no matching line
// every figure is zero and the texts are empty.
struct StatisticsSummary
{
    qint64 lines = 0;
    qint64 quantity = 0;
    Money amount;      // purchase cost (SP_CGJE) or sales revenue (SP_XSJE)
    Money unitPrice;   // the first line's purchase price (SP_GJDJ) or sale price (SP_LSJ)
    QString partner;   // the first line's supplier or customer
    QString category;  // the first line's category
};

// Per-goods purchase and sales statistics over the audited register lines.
// Listings come as pagers, so a register of a million lines shows its first
// screen at once; the sums are the database's own, never added from grid text.
// Lines that only reserve a document number (no barcode) are no goods lines
// and show nowhere.
class StatisticsService
{
public:
    enum Column { Number, Barcode, Name, ShortCode, Category, Size, Unit, Price, Quantity, Handler, Date, ColumnCount };

    explicit StatisticsService(Database &db);

    static QStringList titles(StatisticsKind kind);

    // Goods names that have lines, for the name list.
    QStringList goodsNames(StatisticsKind kind);

    // Every line, in the order they were posted.
    std::unique_ptr<RowPager> allLines(StatisticsKind kind);
    // Lines dated in the month of `today`.
    std::unique_ptr<RowPager> monthLines(StatisticsKind kind, const QDate &today);
    // Lines of one goods name dated from `from` to `to`, both ends included,
    // with the unit price in the currency format.
    std::unique_ptr<RowPager> goodsLines(StatisticsKind kind, const QString &goodsName, const QDate &from,
                                         const QDate &to);
    // The figures over the same lines as goodsLines().
    StatisticsSummary summarise(StatisticsKind kind, const QString &goodsName, const QDate &from, const QDate &to);

private:
    Database &m_db;
};
