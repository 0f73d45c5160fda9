#pragma once

#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the sales ranking sums per goods name.
enum class RankingMeasure {
    Quantity,   // 销售量排行榜: SP_XSSL
    Amount,     // 销售额排行榜: SP_XSJE
};

// Which delivery dates count.
enum class RankingPeriod { AllDates, OneDay, DateRange };

struct RankingQuery
{
    static inline const QString AllGoods = QStringLiteral("所有商品");

    RankingMeasure measure = RankingMeasure::Quantity;
    int top = 10;                  // how many goods, at least 1
    QString category = AllGoods;   // one category, or AllGoods
    RankingPeriod period = RankingPeriod::AllDates;
    QDate day;                     // OneDay
    QDate from;                    // DateRange, both ends included
    QDate to;
};

// One bar of the chart: the goods name and its sum of the measure.
struct RankedGoods
{
    QString name;
    qint64 quantity = 0;   // set for RankingMeasure::Quantity
    Money amount;          // set for RankingMeasure::Amount

    bool operator==(const RankedGoods &) const = default;
};

// The best-selling goods over the audited delivery lines: one grouped
// statement, largest sum first, ties by name, at most `top` goods.
class SalesRankingService
{
public:
    static inline const QString ErrorCaption = QStringLiteral("出错");
    static inline const QString TopRefused = QStringLiteral("名次请输入大于等于1的整数");
    static inline const QString DateRefused = QStringLiteral("日期无效，请按“年-月-日”输入，如 2024-03-05");
    static inline const QString CategoryRequired = QStringLiteral("* 号为必填项，请重新输入");

    explicit SalesRankingService(Database &db);

    // The categories that have delivery lines, after "所有商品".
    QStringList categories();
    // Throws UserError when top is below 1, no category is given or a needed
    // date is not valid.
    QList<RankedGoods> rank(const RankingQuery &query);

private:
    Database &m_db;
};
