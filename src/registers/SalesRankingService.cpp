/*
 * Ranks goods names on the delivery lines in SP_XSB by summed quantity or amount, using one
 * grouped statement per call after checking the query. categories() feeds the category choice and
 * puts RankingQuery::AllGoods first, which rank() treats as no category filter.
 */
#include "registers/SalesRankingService.h"

#include "UserError.h"
#include "db/Database.h"
#include "values/DateText.h"

SalesRankingService::SalesRankingService(Database &db)
    : m_db(db)
{
}

QStringList SalesRankingService::categories()
{
    // Empty categories are left out, and NULL categories drop out of the <> comparison as well.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT SP_DL FROM SP_XSB WHERE SP_DL <> '' ORDER BY SP_DL"));
    QStringList values{RankingQuery::AllGoods};
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QList<RankedGoods> SalesRankingService::rank(const RankingQuery &query)
{
    // Top is checked first, then the category, then the needed dates in the switch below. Each
    // check comes before the statement runs, so a refused query reads nothing.
    if (query.top < 1)
        throw UserError(TopRefused, ErrorCaption);
    if (query.category.isEmpty())
        throw UserError(CategoryRequired, ErrorCaption);

    // Number placeholders have neither barcode nor name; they are no sales.
    QString where = QStringLiteral("SP_TM <> '' AND SP_NM <> ''");
    SqlParams params{{QStringLiteral(":top"), query.top}};
    // AllGoods adds no condition, and any other text must equal SP_DL exactly.
    if (query.category != RankingQuery::AllGoods) {
        where += QStringLiteral(" AND SP_DL = :category");
        params.insert(QStringLiteral(":category"), query.category);
    }
    const auto dayText = [](const QDate &date) {
        if (!date.isValid())
            throw UserError(DateRefused, ErrorCaption);
        return DateText::day(date);
    };
    switch (query.period) {
    case RankingPeriod::AllDates:
        break;
    case RankingPeriod::OneDay:
        where += QStringLiteral(" AND RQ = :first");
        params.insert(QStringLiteral(":first"), dayText(query.day));
        break;
    case RankingPeriod::DateRange:
        where += QStringLiteral(" AND RQ >= :first AND RQ <= :last");
        params.insert(QStringLiteral(":first"), dayText(query.from));
        params.insert(QStringLiteral(":last"), dayText(query.to));
        break;
    }

    // A sum over missing values is zero, so such goods rank last on both backends.
    const bool byQuantity = query.measure == RankingMeasure::Quantity;
    // Ties fall back to name order. With top 2 and sums A 5, B 5 and C 2, the result is A then B.
    // :top is bound as the LIMIT.
    QSqlQuery rows = m_db.exec(QStringLiteral("SELECT SP_NM, %1 AS ZH FROM SP_XSB WHERE %2 "
                                              "GROUP BY SP_NM ORDER BY ZH DESC, SP_NM LIMIT :top")
                                   .arg(byQuantity ? QStringLiteral("COALESCE(SUM(SP_XSSL), 0)")
                                                   : fenSum(QStringLiteral("SP_XSJE")),
                                        where),
                               params);
    QList<RankedGoods> ranking;
    while (rows.next()) {
        // Only the field of the chosen measure is set, and the other keeps its default.
        RankedGoods goods{rows.value(0).toString()};
        if (byQuantity)
            goods.quantity = rows.value(1).toLongLong();
        else
            goods.amount = moneyFromFenSum(rows.value(1));
        ranking << goods;
    }
    return ranking;
}
