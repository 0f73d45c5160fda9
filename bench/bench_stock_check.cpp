// The stock check (库存核对) over 100,000 stock rows, 1,000,000 ledger
// movements (ten per barcode) and one receipt line per barcode, all in
// agreement so every source is read in full: the service's differences()
// beside the same aggregate queries read by the database's own C client, as
// the median of several runs in the same process. Goal: under 2 s. On SQLite,
// or on the PostgreSQL server that STOCKDESK_TEST_PG names
// (scripts/test-services.sh):
//
//   bench_stock_check [runs] [sqlite|postgresql]

#include "BenchSupport.h"
#include "RawClient.h"

#include "stock/StockCheckService.h"

#include <cstdio>

namespace {

constexpr int kStockRows = 100000;
constexpr int kMovementsEach = 10;

// Generated in the database itself: a counting query feeds each table.
void fill(Database &db)
{
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const QString barcode = QStringLiteral("'69' || CAST(%1 AS TEXT)");
    Transaction transaction(db);
    db.exec(numbers.arg(kStockRows - 1)
            + QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_GJSL, SP_GJDJ, SP_LSJ, SP_CGJE) "
                             "SELECT %1, 'SP' || CAST(i AS TEXT), '商品', %2, 1.25, 2.00, %2 * 1.25 FROM n")
                  .arg(barcode.arg(QStringLiteral("i")))
                  .arg(kMovementsEach));
    db.exec(numbers.arg(kStockRows - 1)
            + QStringLiteral("INSERT INTO SP_CGB (RK_BH, SP_TM, SP_NM, SP_GJDJ, SP_GJSL, SP_CGJE, RQ, RDRQ) "
                             "SELECT 'CG' || CAST(i AS TEXT), %1, '商品', 1.25, %2, %2 * 1.25, '2024-03-05', '2024-03-05' FROM n")
                  .arg(barcode.arg(QStringLiteral("i")))
                  .arg(kMovementsEach));
    db.exec(numbers.arg(kStockRows * kMovementsEach - 1)
            + QStringLiteral("INSERT INTO KC_LSB (SJ, CZY, GZZ, LX, DJBH, SP_TM, SL, JE, DJSL) "
                             "SELECT '2024-03-05 10:00:00', 'YH0001', 'bench', '入库', 'CG' || CAST(i % %1 AS TEXT), "
                             "%2, 1, 125, 1 FROM n")
                  .arg(kStockRows)
                  .arg(barcode.arg(QStringLiteral("i % %1").arg(kStockRows))));
    transaction.commit();
    if (db.settings().backend == ConnectionSettings::Backend::Postgres)
        db.exec(QStringLiteral("VACUUM ANALYZE"));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool postgres = argc > 2 && QLatin1String(argv[2]) == QLatin1String("postgresql");
    BenchAccountSet set("bench_stock_check", postgres);
    Database &db = set.db();
    QElapsedTimer filling;
    filling.start();
    fill(db);
    std::printf("filled in %.1f s\n", filling.elapsed() / 1000.0);

    StockCheckService check(db);
    qsizetype found = -1;
    const double service = medianMs(runs, [&] { found = check.differences().size(); });

    // The same queries, read in full by the C client.
    QStringList queries{QStringLiteral("SELECT SP_TM, COALESCE(SP_GJSL, 0), CAST(ROUND(COALESCE(SP_CGJE, 0) * 100) AS BIGINT) FROM SP_XXB"),
                        QStringLiteral("SELECT SP_TM, SUM(SL), SUM(JE), SUM(DJSL) FROM KC_LSB GROUP BY SP_TM")};
    RawClient raw(db);
    QList<int> handles;
    QList<QStringList> values;
    for (const QString &sql : queries) {
        handles << raw.prepare(sql.toUtf8().constData(), sql.toUtf8().constData(), 0);
        values << QStringList();
    }
    for (const QString &sql : StockLedger::registerQuantityQueries()) {
        const bool bound = sql.contains(QLatin1String(":out")) || sql.contains(QLatin1String(":in"));
        QString lite = sql;
        QString pg = sql;
        for (const char *name : {":out", ":in"}) {
            lite.replace(QLatin1String(name), QStringLiteral("?1"));
            pg.replace(QLatin1String(name), QStringLiteral("$1"));
        }
        handles << raw.prepare(lite.toUtf8().constData(), pg.toUtf8().constData(), bound ? 1 : 0);
        values << (bound ? QStringList{QStringLiteral("已审核")} : QStringList());
    }
    // Each source read through Qt alone, to see where the time goes.
    QStringList allQueries = queries + StockLedger::registerQuantityQueries();
    for (const QString &sql : allQueries) {
        const double ms = medianMs(runs, [&] {
            QSqlQuery q = db.exec(sql, StockLedger::registerParams(sql));
            const int columns = q.record().count();
            while (q.next())
                for (int c = 0; c < columns; ++c)
                    q.value(c);
        });
        std::printf("  through Qt: %.1f ms for %s\n", ms, qPrintable(sql.left(60)));
    }

    qint64 rows = 0;
    const double client = medianMs(runs, [&] {
        rows = 0;
        for (int i = 0; i < handles.size(); ++i)
            rows += raw.readAll(handles.at(i), values.at(i));
    });

    std::printf("backend: %s, %d stock rows, %d movements, %d register lines, median of %d runs\n",
                postgres ? "PostgreSQL" : "SQLite", kStockRows, kStockRows * kMovementsEach, kStockRows, runs);
    std::printf("stock check: %.1f ms, %lld differences (goal: under 2000 ms); raw C client, same queries read "
                "(%lld rows): %.1f ms; ratio %.2f\n",
                service, qint64(found), rows, client, service / client);
    return 0;
}
