// Registers, statistics and rankings over many audited lines: an account set
// filled by the demo-documents generator (1,000,000 sales and as many
// purchase lines by default, over two years), then the median of several
// runs of each of these, through the services and the paged grid, and
// through the database's own C client with the same SQL in the same process:
//
//   - a month's sales register opened (RegisterService): count and first
//     page of the paged grid, also beside the raw client reading the whole
//     month, which is what an unpaged grid would have to do; and the same
//     listing paged in entry-date order instead of row key order alone;
//   - one goods item's sales statistics over a year (StatisticsService):
//     the summary and the count and first page of its lines;
//   - the top-10 sales ranking (SalesRankingService) over all dates and over
//     one month.
//
// Goal: each at most 2x the raw client and under 1 s. On SQLite, or on the
// PostgreSQL server that STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   bench_reports [sales lines] [runs] [sqlite|postgresql] [purchase lines]

#include "BenchSupport.h"
#include "RawClient.h"

#include "documents/DemoDocuments.h"
#include "grid/PagedGridModel.h"
#include "registers/RegisterService.h"
#include "registers/SalesRankingService.h"
#include "registers/StatisticsService.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QFile>

#include <cstdio>

namespace {

// What the services read, written out for the raw client.
const QString kRegisterColumns = QStringLiteral("SP_XSBH, SP_NM, SP_DL, SP_LSJ, SP_XSSL, SP_GG, SP_DW, SP_KH, "
                                                "SP_XSJE, JBR, RQ, CZY, ID");
const QString kMonth = QStringLiteral(" FROM SP_XSB WHERE RDRQ >= :first AND RDRQ <= :last");
// Entry date first, as the register lists a month: the index on RDRQ hands
// the first page over in order.
const QString kMonthOrder = QStringLiteral("RDRQ, ID");
const QString kItem = QStringLiteral(" FROM SP_XSB WHERE SP_TM <> '' AND SP_NM = :name AND RQ >= :first AND RQ <= :last");
const QString kItemColumns = QStringLiteral("SP_XSBH, SP_TM, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_LSJ, SP_XSSL, JBR, RQ");
const QString kRanking = QStringLiteral("SELECT SP_NM, COALESCE(SUM(SP_XSSL), 0) AS ZH FROM SP_XSB "
                                        "WHERE SP_TM <> '' AND SP_NM <> '' %1 GROUP BY SP_NM ORDER BY ZH DESC, SP_NM "
                                        "LIMIT 10");
const QString kFirstPage = QStringLiteral(" LIMIT %1 OFFSET 0").arg(PagedGridModel::PageSize);

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString();
}

// The SQL for the raw client: named parameters become ?N or $N.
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
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    const QDate yearStart = today.addYears(-1);
    SalesRankingService ranking(db);
    RankingQuery allDates;
    RankingQuery oneMonth;
    oneMonth.period = RankingPeriod::DateRange;
    oneMonth.from = monthStart;
    oneMonth.to = monthEnd;
    // An item from the middle of the ranking: a typical goods item.
    RankingQuery typical;
    typical.top = 31;
    const QString item = ranking.rank(typical).last().name;

    RegisterService registers(db);
    StatisticsService statistics(db);
    PagedGridModel grid;
    qsizetype monthRows = 0;
    const double monthOpened = medianMs(options.runs, [&] {
        grid.setPager(registers.list(RegisterKind::Sales, RegisterScope::month(monthStart)));
        monthRows = grid.totalRows();
    });
    StatisticsSummary summary;
    const double itemStats = medianMs(options.runs, [&] {
        summary = statistics.summarise(StatisticsKind::Sales, item, yearStart, today);
        grid.setPager(statistics.goodsLines(StatisticsKind::Sales, item, yearStart, today));
    });
    const double rankedAll = medianMs(options.runs, [&] { ranking.rank(allDates); });
    const double rankedMonth = medianMs(options.runs, [&] { ranking.rank(oneMonth); });

    RawClient raw(db);
    const auto prepare = [&](const QString &sql, const QStringList &names) {
        const QByteArray text = numbered(sql, names, pg);
        return raw.prepare(text.constData(), text.constData(), int(names.size()));
    };
    const QStringList monthNames{":first", ":last"};
    const QStringList itemNames{":name", ":first", ":last"};
    const int rawMonthCount = prepare("SELECT COUNT(*)" + kMonth, monthNames);
    const int rawMonthPage =
        prepare("SELECT " + kRegisterColumns + kMonth + " ORDER BY " + kMonthOrder + kFirstPage, monthNames);
    const int rawMonthAll = prepare("SELECT " + kRegisterColumns + kMonth + " ORDER BY " + kMonthOrder, monthNames);
    const int rawItemSums = prepare("SELECT COUNT(*), SUM(SP_XSSL), " + fenSum("SP_XSJE") + kItem, itemNames);
    const int rawItemFirst = prepare("SELECT SP_LSJ, SP_KH, SP_DL" + kItem + " ORDER BY RQ, ID LIMIT 1", itemNames);
    const int rawItemCount = prepare("SELECT COUNT(*)" + kItem, itemNames);
    const int rawItemPage = prepare("SELECT " + kItemColumns + kItem + " ORDER BY RQ, ID" + kFirstPage, itemNames);
    const int rawRankAll = prepare(kRanking.arg(QString()), {});
    const int rawRankMonth = prepare(kRanking.arg("AND RQ >= :first AND RQ <= :last"), monthNames);
    const QStringList monthValues{DateText::day(monthStart), DateText::day(monthEnd)};
    const QStringList itemValues{item, DateText::day(yearStart), DateText::day(today)};

    const double rawMonthOpened = medianMs(options.runs, [&] {
        raw.readAll(rawMonthCount, monthValues);
        raw.readAll(rawMonthPage, monthValues);
    });
    const double rawMonthRead = medianMs(options.runs, [&] { raw.readAll(rawMonthAll, monthValues); });
    const double rawItem = medianMs(options.runs, [&] {
        for (int statement : {rawItemSums, rawItemFirst, rawItemCount, rawItemPage})
            raw.readAll(statement, itemValues);
    });
    const double rawRankedAll = medianMs(options.runs, [&] { raw.readAll(rawRankAll, {}); });
    const double rawRankedMonth = medianMs(options.runs, [&] { raw.readAll(rawRankMonth, monthValues); });

    std::printf("backend: %s; %lld sales and %lld purchase lines over two years, filled in %.1f s; "
                "median of %d runs\n",
                pg ? "PostgreSQL" : "SQLite", options.rows, purchases, fillSeconds, options.runs);
    std::printf("month %s..%s: %lld sales lines; goods item %s: %lld lines in the year to %s\n",
                qPrintable(monthValues.first()), qPrintable(monthValues.last()), qint64(monthRows), qPrintable(item),
                summary.lines, qPrintable(DateText::day(today)));
    const Figure figures[] = {
        {"month register opened (count + first page)", monthOpened, rawMonthOpened},
        {"  same, beside the raw client reading the whole month", monthOpened, rawMonthRead},
        {"goods item statistics (summary, count, first page)", itemStats, rawItem},
        {"top-10 ranking, all dates", rankedAll, rawRankedAll},
        {"top-10 ranking, one month", rankedMonth, rawRankedMonth}};
    for (const Figure &f : figures)
        std::printf("%-56s %9.2f ms; raw C client %9.2f ms; ratio %.2f\n", f.what, f.ours, f.raw, f.ours / f.raw);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
