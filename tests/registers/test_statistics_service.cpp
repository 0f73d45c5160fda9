/*
 * Checks StatisticsService for purchases and for sales against the same paper lines that
 * addPaperLines posts, with each check run once per kind. summarise totals one goods name over an
 * inclusive date range. goodsLines, allLines and monthLines return RowPager objects; readAll
 * drains each of them through a PagedGridModel, and column picks one cell index out of every row.
 * The expected numbers are the same for both kinds, so the service must treat the two registers
 * alike.
 */
#include "support/TestBackend.h"

#include "grid/PagedGridModel.h"
#include "registers/StatisticsLines.h"
#include "registers/StatisticsService.h"

#include <QTest>

#include <tuple>

// Lets StatisticsKind serve as a QTest data column.
Q_DECLARE_METATYPE(StatisticsKind)

namespace {

const QString kPaper = QStringLiteral("复印纸");

// The Sales titles only size the model. Cells are read by index, so the same titles serve the
// purchases rows too.
QList<QStringList> readAll(std::unique_ptr<RowPager> pager)
{
    PagedGridModel grid(StatisticsService::titles(StatisticsKind::Sales));
    grid.setPager(std::move(pager));
    return grid.allRows();
}

QStringList column(const QList<QStringList> &rows, int c)
{
    QStringList cells;
    for (const QStringList &row : rows)
        cells << row.at(c);
    return cells;
}

}

class TestStatisticsService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("stat")); }
    void cleanup() { m_set.reset(); }

    void kinds_data()
    {
        QTest::addColumn<StatisticsKind>("kind");
        QTest::newRow("purchases") << StatisticsKind::Purchases;
        QTest::newRow("sales") << StatisticsKind::Sales;
    }

    // Reuses the two-kind table, so each test runs once for purchases and once for sales.
    void goodsStatisticsCoverTheRangeWithBothEnds_data() { kinds_data(); }
    void goodsStatisticsCoverTheRangeWithBothEnds()
    {
        QFETCH(StatisticsKind, kind);
        addPaperLines(db(), kind);
        StatisticsService service(db());
        const QDate from(2024, 2, 1), to(2024, 2, 29);

        const StatisticsSummary summary = service.summarise(kind, kPaper, from, to);
        // Five lines with quantities 1 to 5 give 15.
        QCOMPARE(summary.lines, qint64(5));
        QCOMPARE(summary.quantity, qint64(15));
        // 0.1 + 0.2 + ... + 0.5 is not 1.5 in binary; the sum must be exact.
        QCOMPARE(summary.amount, Money::fromFen(150));
        // The first line is the earliest one, not the first one posted.
        QCOMPARE(summary.unitPrice, Money::fromFen(210));
        QCOMPARE(summary.partner, QStringLiteral("客户2"));
        QCOMPARE(summary.category, QStringLiteral("纸品"));

        const QList<QStringList> rows = readAll(service.goodsLines(kind, kPaper, from, to));
        // D1 was posted first but sorts last, so the lines are ordered by date rather than by
        // posting order; D2 is dated 1 February.
        QCOMPARE(column(rows, StatisticsService::Number), (QStringList{"D2", "D3", "D4", "D5", "D1"}));
        QCOMPARE(column(rows, StatisticsService::Quantity), (QStringList{"2", "3", "4", "5", "1"}));
        // The goods listing formats the price with the currency sign (2.10 shows as ￥2.10), unlike
        // the plain listing checked further down.
        QCOMPARE(rows.first(), (QStringList{"D2", "6901", kPaper, "FYZ", "纸品", "A4", "包", "￥2.10", "2", "李四",
                                            "2024-02-01"}));
    }

    void goodsWithoutLinesGiveZeros_data() { kinds_data(); }
    void goodsWithoutLinesGiveZeros()
    {
        QFETCH(StatisticsKind, kind);
        addPaperLines(db(), kind);
        StatisticsService service(db());
        // Four empty cases: an unknown name, a year with no lines, a reversed range and a null
        // name. Each must give zero totals and an empty pager rather than an error.
        for (const auto &[name, from, to] : {std::tuple{QStringLiteral("不存在"), QDate(2024, 1, 1), QDate(2024, 12, 31)},
                                             std::tuple{kPaper, QDate(2023, 1, 1), QDate(2023, 12, 31)},
                                             std::tuple{kPaper, QDate(2024, 2, 29), QDate(2024, 2, 1)},
                                             // A placeholder has no name at all.
                                             std::tuple{QString(), QDate(2024, 1, 1), QDate(2024, 12, 31)}}) {
            const StatisticsSummary summary = service.summarise(kind, name, from, to);
            QCOMPARE(summary.lines, qint64(0));
            QCOMPARE(summary.quantity, qint64(0));
            QVERIFY(summary.amount.isZero());
            QVERIFY(summary.unitPrice.isZero());
            QVERIFY(summary.partner.isEmpty());
            QCOMPARE(service.goodsLines(kind, name, from, to)->count(), qsizetype(0));
        }
    }

    void listingsLeaveNumberPlaceholdersOut_data() { kinds_data(); }
    void listingsLeaveNumberPlaceholdersOut()
    {
        QFETCH(StatisticsKind, kind);
        addPaperLines(db(), kind);
        StatisticsService service(db());

        const QList<QStringList> all = readAll(service.allLines(kind));
        // Lists eight lines across both goods.
        QCOMPARE(column(all, StatisticsService::Number),
                 (QStringList{"D1", "D2", "D3", "D4", "D5", "B1", "A1", "C1"}));
        // Plain listings show the price as stored.
        QCOMPARE(all.first().at(StatisticsService::Price), QStringLiteral("1.10"));

        const QList<QStringList> february = readAll(service.monthLines(kind, QDate(2024, 2, 17)));
        // Any day of a month selects that whole month, in its own order. April has no lines.
        QCOMPARE(column(february, StatisticsService::Number), (QStringList{"D2", "D3", "D4", "C1", "D5", "D1"}));
        QCOMPARE(service.monthLines(kind, QDate(2024, 4, 30))->count(), qsizetype(0));

        // Each goods name is listed once.
        QCOMPARE(service.goodsNames(kind), (QStringList{"复印纸", "订书机"}));
    }

    void theOtherRegisterStaysOut()
    {
        addPaperLines(db(), StatisticsKind::Sales);
        StatisticsService service(db());
        // Sales lines must not show up in the purchase listing or its totals.
        QCOMPARE(service.allLines(StatisticsKind::Purchases)->count(), qsizetype(0));
        QCOMPARE(service.summarise(StatisticsKind::Purchases, kPaper, QDate(2024, 1, 1), QDate(2024, 12, 31)).lines, qint64(0));
        // The two registers differ in the title of their last column.
        QCOMPARE(StatisticsService::titles(StatisticsKind::Purchases).last(), QStringLiteral("采购日期"));
        QCOMPARE(StatisticsService::titles(StatisticsKind::Sales).last(), QStringLiteral("销售日期"));
    }
};

QTEST_GUILESS_MAIN(TestStatisticsService)
#include "test_statistics_service.moc"
