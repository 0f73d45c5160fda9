/*
 * Checks how SalesRankingService ranks goods and which rankings it refuses, against the sales that
 * addRankingSales puts into a fresh account set for each test. The helpers in the anonymous
 * namespace build a RankingQuery step by step: query sets the measure, the number of places and
 * the category, and onDay or between then add a period. bars turns a ranking into "name=sum"
 * strings so a whole ranking compares with one QCOMPARE. Each data row sees the same sales, so the
 * expectations across rows agree with one another. For example, D本 ranks 5 overall and 3 on 10
 * February, and its amount is 0.30 overall but 0.20 within February.
 */
#include "support/TestBackend.h"

#include "UserError.h"
#include "registers/StatisticsLines.h"
#include "registers/SalesRankingService.h"

#include <QTest>

// Lets RankingQuery serve as a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(RankingQuery)

namespace {

// Only measure, top and category are set and the period keeps its default. Rows built without
// onDay or between expect C夹, which has no February sale, to be ranked, so that default covers
// every sale.
RankingQuery query(RankingMeasure measure, int top, const QString &category = RankingQuery::AllGoods)
{
    RankingQuery q;
    q.measure = measure;
    q.top = top;
    q.category = category;
    return q;
}

// q is taken by value, so a call such as onDay(query(...), day) returns a changed copy and leaves
// nothing shared.
RankingQuery onDay(RankingQuery q, const QDate &day)
{
    q.period = RankingPeriod::OneDay;
    q.day = day;
    return q;
}

RankingQuery between(RankingQuery q, const QDate &from, const QDate &to)
{
    q.period = RankingPeriod::DateRange;
    q.from = from;
    q.to = to;
    return q;
}

// "name=sum" per bar, the sum of the measure the ranking was asked for.
QStringList bars(const QList<RankedGoods> &ranking, RankingMeasure measure)
{
    // Quantities print as plain integers; amounts use Money's plain text with two decimals, so
    // 70.3 shows as "70.30".
    QStringList texts;
    for (const RankedGoods &goods : ranking)
        texts << goods.name + QLatin1Char('=')
                     + (measure == RankingMeasure::Quantity ? QString::number(goods.quantity)
                                                            : goods.amount.toPlainText());
    return texts;
}

// Short aliases that keep the data rows on one line.
const auto Quantity = RankingMeasure::Quantity;
const auto Amount = RankingMeasure::Amount;

}

class TestSalesRankingService : public QObject
{
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so every test function and data row starts from its
    // own empty account set.
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

private slots:
    // Skips the whole case when no database backend can be reached.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("rank")); }
    void cleanup() { m_set.reset(); }

    void ranksBySumThenName_data()
    {
        QTest::addColumn<RankingQuery>("query");
        QTest::addColumn<QStringList>("expected");
        // 2024 is a leap year, so 29 February exists and closes the month.
        const QDate feb1(2024, 2, 1), feb10(2024, 2, 10), feb29(2024, 2, 29);
        QTest::newRow("top 3 of 5 by quantity") << query(Quantity, 3) << QStringList{"B笔=9", "A纸=7", "C夹=5"};
        // C夹 and D本 both sum to 5; the tie is broken by name, so C夹 comes first, and asking for 10
        // places returns only the five goods there are.
        QTest::newRow("more places than goods, ties by name")
            << query(Quantity, 10) << QStringList{"B笔=9", "A纸=7", "C夹=5", "D本=5", "E尺=1"};
        QTest::newRow("top 1") << query(Quantity, 1) << QStringList{"B笔=9"};
        QTest::newRow("top 3 by amount, exact")
            << query(Amount, 3) << QStringList{"C夹=100.05", "A纸=70.30", "B笔=9.00"};
        QTest::newRow("one category") << query(Quantity, 10, "文具") << QStringList{"B笔=9", "C夹=5", "E尺=1"};
        QTest::newRow("one category by amount") << query(Amount, 10, "纸品") << QStringList{"A纸=70.30", "D本=0.30"};
        QTest::newRow("unknown category") << query(Quantity, 10, "食品") << QStringList{};
        QTest::newRow("one day") << onDay(query(Quantity, 10), feb10) << QStringList{"B笔=9", "D本=3", "E尺=1"};
        QTest::newRow("a day without sales") << onDay(query(Quantity, 10), QDate(2024, 2, 11)) << QStringList{};
        QTest::newRow("range counts both ends")
            << between(query(Quantity, 10), feb1, feb29) << QStringList{"B笔=9", "A纸=7", "D本=3", "E尺=1"};
        // D本 sums 0.30 overall but 0.20 here, so one of its paper sales lies outside February.
        QTest::newRow("range and category by amount")
            << between(query(Amount, 10, "纸品"), feb1, feb29) << QStringList{"A纸=70.30", "D本=0.20"};
        // A reversed range gives an empty ranking rather than an error.
        QTest::newRow("reversed range") << between(query(Quantity, 10), feb29, feb1) << QStringList{};
    }
    void ranksBySumThenName()
    {
        QFETCH(RankingQuery, query);
        QFETCH(QStringList, expected);
        addRankingSales(db());
        QCOMPARE(bars(SalesRankingService(db()).rank(query), query.measure), expected);
    }

    void refusesWhatCannotBeRanked_data()
    {
        QTest::addColumn<RankingQuery>("query");
        QTest::addColumn<QString>("message");
        // Zero and negative place counts are both refused with the same message.
        QTest::newRow("no places") << query(Quantity, 0) << SalesRankingService::TopRefused;
        QTest::newRow("negative places") << query(Amount, -3) << SalesRankingService::TopRefused;
        // A null category is refused, which differs from RankingQuery::AllGoods.
        QTest::newRow("no category") << query(Quantity, 10, QString()) << SalesRankingService::CategoryRequired;
        QTest::newRow("no day") << onDay(query(Quantity, 10), QDate()) << SalesRankingService::DateRefused;
        QTest::newRow("no end") << between(query(Quantity, 10), QDate(2024, 2, 1), QDate())
                                << SalesRankingService::DateRefused;
    }
    void refusesWhatCannotBeRanked()
    {
        QFETCH(RankingQuery, query);
        QFETCH(QString, message);
        addRankingSales(db());
        // rank must throw; returning at all fails the row.
        try {
            SalesRankingService(db()).rank(query);
            QFAIL("the ranking ran");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.caption(), SalesRankingService::ErrorCaption);
        }
    }

    void categoriesFollowAllGoods()
    {
        addRankingSales(db());
        // The all-goods entry comes first, followed by the categories that occur in the sales, in
        // the expected order.
        QCOMPARE(SalesRankingService(db()).categories(), (QStringList{"所有商品", "文具", "纸品"}));
    }
};

QTEST_GUILESS_MAIN(TestSalesRankingService)
#include "test_sales_ranking_service.moc"
