/*
 * Tests a grid model that reads a SQL listing one page at a time. The model counts the listing
 * when a pager is set, shows the first page, and each fetchMore appends the next page until the
 * counted total is reached. Real listings come from salesLines over rows that fillLines writes
 * into a scratch account set of its own per test. FailingPager stands in for a listing whose later
 * pages throw, so the model's reaction to a read error can be seen without a database.
 */
#include "support/TestBackend.h"

#include "grid/PagedGridModel.h"
#include "grid/SqlRowPager.h"
#include "UserError.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Sales lines numbered in order; every third is goods "A'B".
void fillLines(Database &db, int lines)
{
    // All inserts share one transaction and one prepared statement, and are committed once after
    // the loop.
    Transaction work(db);
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO SP_XSB (SP_XSBH, SP_NM) VALUES (:n, :nm)"));
    // Numbers are zero-padded to five digits, e.g. i = 7 gives "XS00007", so text order matches
    // insertion order. Each i divisible by 3 gets "A'B", which makes 401 of 1203 lines.
    for (int i = 1; i <= lines; ++i)
        Database::run(insert, {{QStringLiteral(":n"), QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0'))},
                               {QStringLiteral(":nm"), i % 3 == 0 ? QStringLiteral("A'B") : QStringLiteral("C")}});
    work.commit();
}

// Each row becomes two strings, number then name, one per title of the grids below; where and
// params are passed through unchanged, so a condition and its bound values travel together.
std::unique_ptr<SqlRowPager> salesLines(Database &db, const QString &where = {}, const SqlParams &params = {})
{
    return std::make_unique<SqlRowPager>(
        db, SqlRowPager::Listing{QStringLiteral("SP_XSBH, SP_NM"), QStringLiteral("SP_XSB"), where, params,
                                 QStringLiteral("ID")},
        [](const QSqlQuery &row) { return QStringList{row.value(0).toString(), row.value(1).toString()}; });
}

// 1,000 rows whose second page cannot be read: the server went away meanwhile.
class FailingPager : public RowPager
{
public:
    qsizetype count() override { return 1000; }
    QList<QStringList> rows(qsizetype offset, qsizetype limit) override
    {
        // Only offset 0 succeeds, so the first page loads when the pager is set and the first
        // fetchMore throws.
        if (offset > 0)
            throw UserError(QStringLiteral("连接已断开"));
        // Returns exactly limit rows, so the first page is full whatever page size the model asks
        // for.
        return QList<QStringList>(limit, QStringList{QStringLiteral("XS")});
    }
};

} // namespace

class TestPagedGrid : public QObject
{
    Q_OBJECT

private slots:
    void init() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void readsPageByPageWithoutGapsOrRepeats()
    {
        ScratchAccountSet set(QStringLiteral("paged"));
        fillLines(set.db(), 1203);
        PagedGridModel grid({QStringLiteral("编号"), QStringLiteral("名称")});
        grid.setPager(salesLines(set.db()));

        // The count is taken up front, while only one page has been read into rows.
        QCOMPARE(grid.totalRows(), 1203);
        QCOMPARE(grid.rowCount(), PagedGridModel::PageSize);
        QVERIFY(grid.canFetchMore({}));

        // One fetchMore must insert one whole page in a single rowsInserted signal.
        QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
        grid.fetchMore({});
        QCOMPARE(grid.rowCount(), 2 * PagedGridModel::PageSize);
        QCOMPARE(inserted.count(), 1);

        // allRows reads every remaining page; afterwards nothing is left to fetch. The loop checks
        // that row i holds number i + 1, which fails on any skipped or repeated page.
        const QList<QStringList> &all = grid.allRows();
        QCOMPARE(all.size(), 1203);
        QVERIFY(!grid.canFetchMore({}));
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all.at(i).first(), QStringLiteral("XS%1").arg(i + 1, 5, 10, QLatin1Char('0')));
    }

    void conditionIsBoundAndCountedAlike()
    {
        ScratchAccountSet set(QStringLiteral("paged"));
        fillLines(set.db(), 1203);
        PagedGridModel grid({QStringLiteral("编号"), QStringLiteral("名称")});
        grid.setPager(salesLines(set.db(), QStringLiteral("SP_NM = :nm"), {{QStringLiteral(":nm"), QStringLiteral("A'B")}}));
        // 401 = 1203 / 3. The value holds an apostrophe, so both the count and the page reads must
        // have bound it for both to find it.
        QCOMPARE(grid.totalRows(), 401);
        QCOMPARE(grid.allRows().size(), 401);
        // Row 400 is the last of the 401 matches.
        QCOMPARE(grid.text(400, 1), QStringLiteral("A'B"));
    }

    void emptyListingKeepsOneBlankRow()
    {
        ScratchAccountSet set(QStringLiteral("paged"));
        PagedGridModel grid({QStringLiteral("编号"), QStringLiteral("名称")});
        grid.setPager(salesLines(set.db()));
        QCOMPARE(grid.totalRows(), 0);
        // With nothing to list the model still shows one blank row, while totalRows reports 0.
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.text(0, 0), QString());
        QVERIFY(!grid.canFetchMore({}));
    }

    void rowsDeletedAfterCountingEndTheListing()
    {
        ScratchAccountSet set(QStringLiteral("paged"));
        fillLines(set.db(), 700);
        PagedGridModel grid({QStringLiteral("编号"), QStringLiteral("名称")});
        grid.setPager(salesLines(set.db()));
        // After the count of 700, all rows but the first PageSize are deleted, going by ID from
        // the smallest, so the next page comes back empty.
        set.db().exec(QStringLiteral("DELETE FROM SP_XSB WHERE ID >= (SELECT MIN(ID) FROM SP_XSB) + :kept"),
                      {{QStringLiteral(":kept"), PagedGridModel::PageSize}});
        grid.fetchMore({});
        QVERIFY(!grid.canFetchMore({}));
        // The total shrinks to the rows actually read, and fetching stops.
        QCOMPARE(grid.totalRows(), PagedGridModel::PageSize);
    }

    void aPageThatCannotBeReadEndsTheListingWithItsReason()
    {
        PagedGridModel grid({QStringLiteral("编号")});
        grid.setPager(std::make_unique<FailingPager>());
        // readFailed's second argument carries the thrown message; the first page stays shown and
        // no further fetch is offered.
        QSignalSpy failed(&grid, &PagedGridModel::readFailed);
        grid.fetchMore({});
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("连接已断开"));
        QCOMPARE(grid.rowCount(), PagedGridModel::PageSize);
        QVERIFY(!grid.canFetchMore({}));
    }
};

QTEST_GUILESS_MAIN(TestPagedGrid)
#include "test_paged_grid.moc"
