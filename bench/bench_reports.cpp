// Registers, statistics and rankings over many audited lines: an account set
// filled by the demo-documents generator (1,000,000 sales and as many
// purchase lines by default, over two years), then the median of several
// runs of each of these, through our layers and through the database's own
// C client with the same SQL in the same process:
//
//   - a month's sales register opened: count and first page of the paged grid
//     in entry-date order (also beside the raw client reading the whole
//     month, which is what an unpaged grid would have to do, and in row key
//     order alone);
//   - one goods item's statistics over a year: quantity and amount summed,
//     line count, first page of its lines;
//   - the top-10 sales ranking over all dates and over one month.
//
// Goal: each at most 2x the raw client and under 1 s. On SQLite, or on the
// PostgreSQL server that STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   bench_reports [sales lines] [runs] [sqlite|postgresql] [purchase lines]

#include "BenchSupport.h"
#include "RawClient.h"

#include "documents/DemoDocuments.h"
#include "grid/PagedGridModel.h"
#include "grid/SqlRowPager.h"
#include "values/AppClock.h"
#include "values/DateText.h"
#include "values/Money.h"

#include <QFile>

#include <cstdio>

namespace {

const QString kLineColumns = QStringLiteral("SP_XSBH, SP_TM, SP_NM, SP_DL, SP_GG, SP_DW, SP_LSJ, SP_XSSL, SP_XSJE, "
                                            "SP_KH, RQ, RDRQ, JBR, CZY, ID");
const QString kMonth = QStringLiteral("RDRQ >= :first AND RDRQ <= :last");
// Entry date first: the index on RDRQ then hands the first page over in
// order. By the row key alone, PostgreSQL walks the key index from the
// oldest line and filters, which costs more the older the register grows.
const QString kMonthOrder = QStringLiteral("RDRQ, ID");
const QString kItem = QStringLiteral("SP_NM = :nm AND RQ >= :a AND RQ <= :b");
// Money summed in fen, exact on both backends.
const QString kItemSums = QStringLiteral("SELECT COALESCE(SUM(SP_XSSL), 0), COALESCE(SUM(ROUND(SP_XSJE * 100)), 0), "
                                         "COUNT(*) FROM SP_XSB WHERE ");
const QString kRanking = QStringLiteral("SELECT SP_NM, SUM(SP_XSSL) AS ZH FROM SP_XSB WHERE SP_TM <> '' %1 "
                                        "GROUP BY SP_NM ORDER BY ZH DESC, SP_NM LIMIT 10");

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString();
}

QStringList registerRow(const QSqlQuery &row)
{
    QStringList cells;
    for (int column = 0; column < 15; ++column) {
        const bool money = column == 6 || column == 8;
        cells << (money ? moneyFromSql(row.value(column)).toCurrencyText() : row.value(column).toString());
    }
    return cells;
}

// Writes the SQL for the raw client: named parameters become ?N or $N.
QByteArray numbered(QString sql, const QStringList &names, bool postgres)
{
    for (int i = 0; i < names.size(); ++i)
        sql.replace(names.at(i), (postgres ? QStringLiteral("$%1") : QStringLiteral("?%1")).arg(i + 1));
    return sql.toUtf8();
}

struct Figure
{
    const char *what;
    double ours;
    double raw;
};

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchOptions options = BenchOptions::parse(argc, argv, 1000000);
    const qint64 purchases = argc > 4 ? std::atoll(argv[4]) : options.rows;
    const bool pg = options.postgres;
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    BenchAccountSet set("bench_reports", pg);
    Database &db = set.db();

    QElapsedTimer fillClock;
    fillClock.start();
    DemoDocuments::add(db, purchases, options.rows, [](qint64 done, qint64 total) {
        if (done % 200000 == 0 || done == total)
            std::fprintf(stderr, "filled %lld / %lld lines\n", done, total);
    });
    // Planner statistics and, on PostgreSQL, the visibility map that lets a
    // covering index answer alone: what autovacuum does on its own shortly
    // after a load this size.
    db.exec(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    const double fillSeconds = fillClock.elapsed() / 1000.0;

    const QDate today = AppClock::today();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-12);
    const QString first = DateText::day(monthStart);
    const QString last = DateText::day(monthStart.addMonths(1).addDays(-1));
    const QString yearStart = DateText::day(today.addYears(-1));
    const QString yearEnd = DateText::day(today);
    // An item from the middle of the ranking: a typical goods item.
    const QString item =
        db.scalar(kRanking.arg(QString()).replace(QStringLiteral("LIMIT 10"), QStringLiteral("LIMIT 1 OFFSET 30")))
            .toString();
    const SqlParams monthParams{{":first", first}, {":last", last}};
    const SqlParams itemParams{{":nm", item}, {":a", yearStart}, {":b", yearEnd}};

    PagedGridModel grid;
    qsizetype monthRows = 0;
    const auto openMonth = [&](const QString &order) {
        return medianMs(options.runs, [&] {
            grid.setPager(std::make_unique<SqlRowPager>(
                db, SqlRowPager::Listing{kLineColumns, "SP_XSB", kMonth, monthParams, order}, registerRow));
            monthRows = grid.totalRows();
        });
    };
    const double monthOpened = openMonth(kMonthOrder);
    const double monthOpenedById = openMonth("ID");
    qint64 itemLines = 0;
    const double itemStats = medianMs(options.runs, [&] {
        QSqlQuery sums = db.exec(kItemSums + kItem, itemParams);
        sums.next();
        itemLines = sums.value(2).toLongLong();
        grid.setPager(std::make_unique<SqlRowPager>(
            db, SqlRowPager::Listing{kLineColumns, "SP_XSB", kItem, itemParams, "ID"}, registerRow));
    });
    const auto ranking = [&db](const QString &sql, const SqlParams &params) {
        QSqlQuery top = db.exec(sql, params);
        QList<std::pair<QString, qint64>> rows;
        while (top.next())
            rows.append({top.value(0).toString(), top.value(1).toLongLong()});
        return rows;
    };
    const double rankedAll = medianMs(options.runs, [&] { ranking(kRanking.arg(QString()), {}); });
    const QString inMonth = QStringLiteral("AND RQ >= :a AND RQ <= :b");
    const double rankedMonth =
        medianMs(options.runs, [&] { ranking(kRanking.arg(inMonth), {{":a", first}, {":b", last}}); });

    RawClient raw(db);
    const auto prepare = [&](const QString &sql, const QStringList &names) {
        const QByteArray text = numbered(sql, names, pg);
        return raw.prepare(text.constData(), text.constData(), int(names.size()));
    };
    const QStringList monthNames{":first", ":last"};
    const QStringList itemNames{":nm", ":a", ":b"};
    const QString page = QStringLiteral(" ORDER BY ID LIMIT 500 OFFSET 0");
    const int rawMonthCount = prepare("SELECT COUNT(*) FROM SP_XSB WHERE " + kMonth, monthNames);
    const QString monthPage = " ORDER BY " + kMonthOrder + " LIMIT 500 OFFSET 0";
    const int rawMonthPage = prepare("SELECT " + kLineColumns + " FROM SP_XSB WHERE " + kMonth + monthPage, monthNames);
    const int rawMonthPageById = prepare("SELECT " + kLineColumns + " FROM SP_XSB WHERE " + kMonth + page, monthNames);
    const int rawMonthAll =
        prepare("SELECT " + kLineColumns + " FROM SP_XSB WHERE " + kMonth + " ORDER BY " + kMonthOrder, monthNames);
    const int rawItemSums = prepare(kItemSums + kItem, itemNames);
    const int rawItemCount = prepare("SELECT COUNT(*) FROM SP_XSB WHERE " + kItem, itemNames);
    const int rawItemPage = prepare("SELECT " + kLineColumns + " FROM SP_XSB WHERE " + kItem + page, itemNames);
    const int rawRankAll = prepare(kRanking.arg(QString()), {});
    const int rawRankMonth = prepare(kRanking.arg(inMonth), {":a", ":b"});
    const QStringList monthValues{first, last};
    const QStringList itemValues{item, yearStart, yearEnd};

    const double rawMonthOpened = medianMs(options.runs, [&] {
        raw.readAll(rawMonthCount, monthValues);
        raw.readAll(rawMonthPage, monthValues);
    });
    const double rawMonthOpenedById = medianMs(options.runs, [&] {
        raw.readAll(rawMonthCount, monthValues);
        raw.readAll(rawMonthPageById, monthValues);
    });
    const double rawMonthRead = medianMs(options.runs, [&] { raw.readAll(rawMonthAll, monthValues); });
    const double rawItem = medianMs(options.runs, [&] {
        raw.readAll(rawItemSums, itemValues);
        raw.readAll(rawItemCount, itemValues);
        raw.readAll(rawItemPage, itemValues);
    });
    const double rawRankedAll = medianMs(options.runs, [&] { raw.readAll(rawRankAll, {}); });
    const double rawRankedMonth = medianMs(options.runs, [&] { raw.readAll(rawRankMonth, {first, last}); });

    std::printf("backend: %s; %lld sales and %lld purchase lines over two years, filled in %.1f s; "
                "median of %d runs\n",
                pg ? "PostgreSQL" : "SQLite", options.rows, purchases, fillSeconds, options.runs);
    std::printf("month %s..%s: %lld sales lines; goods item %s: %lld lines in the year to %s\n", qPrintable(first),
                qPrintable(last), qint64(monthRows), qPrintable(item), itemLines, qPrintable(yearEnd));
    const Figure figures[] = {{"month register opened (count + first page)", monthOpened, rawMonthOpened},
                              {"  same, beside the raw client reading the whole month", monthOpened, rawMonthRead},
                              {"  same, pages in row key order alone", monthOpenedById, rawMonthOpenedById},
                              {"goods item statistics (sums, count, first page)", itemStats, rawItem},
                              {"top-10 ranking, all dates", rankedAll, rawRankedAll},
                              {"top-10 ranking, one month", rankedMonth, rawRankedMonth}};
    for (const Figure &f : figures)
        std::printf("%-56s %9.2f ms; raw C client %9.2f ms; ratio %.2f\n", f.what, f.ours, f.raw, f.ours / f.raw);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
