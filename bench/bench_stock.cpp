// The stock list over 20,000 stock rows in 20 categories: opening the window
// (categories, the whole stock's figures, every row in the grid) and choosing
// one category, each beside the same queries read in full by the database's
// own C client, as the median of several runs in the same process. Goal:
// ratio at most 2 and under 1 s. On SQLite, or on the PostgreSQL server that
// STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   bench_stock [runs] [sqlite|postgresql]

#include "BenchSupport.h"
#include "RawClient.h"

#include "common/session/Session.h"
#include "reports/PrintDatabase.h"
#include "stock/windows/StockWindow.h"

#include <QApplication>
#include <QListWidget>

#include <cstdio>

namespace {

// With kCategories at 20, each category gets 1000 rows, because the category comes from i % 20.
constexpr int kRows = 20000;
constexpr int kCategories = 20;

// Every row derives from i. For i = 42 the barcode is "6900000000042", the code is "SP00042", the
// category is "分类2", the quantity is 42 % 50 − 5 = 37 and the cost is 192 fen. The quantity runs
// from −5 to 44, so some rows hold negative stock and negative amounts.
void fillStock(Database &db)
{
    // All 20,000 inserts commit together at the end.
    Transaction transaction(db);
    for (int i = 0; i < kRows; ++i) {
        db.exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJSL, SP_GJDJ, "
                               "SP_LSJ, SP_CGJE, SP_GYS, JBR, RQ) VALUES (:tm, :bh, :nm, 'CGZXB', :dl, '0.5mm', '支', "
                               ":sl, :dj, :lsj, :je, '华东文具有限公司', '李四', '2024-03-05')"),
                {{QStringLiteral(":tm"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'))},
                 {QStringLiteral(":bh"), QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0'))},
                 {QStringLiteral(":nm"), QStringLiteral("晨光中性笔%1").arg(i)},
                 {QStringLiteral(":dl"), QStringLiteral("分类%1").arg(i % kCategories)},
                 {QStringLiteral(":sl"), i % 50 - 5},
                 {QStringLiteral(":dj"), Money::fromFen(150 + i % 300).toPlainText()},
                 {QStringLiteral(":lsj"), Money::fromFen(250 + i % 300).toPlainText()},
                 {QStringLiteral(":je"), Money::fromFen((150 + i % 300) * (i % 50 - 5)).toPlainText()}});
    }
    transaction.commit();
}

}

int main(int argc, char *argv[])
{
    // Set before QApplication is built, because the platform plugin is chosen there; the windows
    // then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A zero or unparsable count gives atoi 0, which becomes a single run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    // Only the exact word "postgresql" picks PostgreSQL; anything else uses SQLite.
    const bool postgres = argc > 2 && QLatin1String(argv[2]) == QLatin1String("postgresql");
    BenchAccountSet set("bench_stock", postgres);
    Database &db = set.db();
    fillStock(db);
    PrintDatabase printDb(set.scratchFile(QStringLiteral("pttmp.db")));
    const Session session{"YH0001", "管理员", "张三", "测试帐套", set.code()};
    const QString category = QStringLiteral("分类7");

    // Each run builds and loads a fresh window, so construction is timed along with the load.
    const double opened = medianMs(runs, [&] {
        StockWindow window(db, printDb, session, StockWindow::Mode::Query);
        window.load();
    });
    // This window is kept out of the timing so that the category runs measure only the filtering.
    StockWindow window(db, printDb, session, StockWindow::Mode::Query);
    window.load();
    auto *list = window.findChild<QListWidget *>(QStringLiteral("ListBox1"));
    // value(0) yields nullptr when no item matches the category text.
    QListWidgetItem *item = list->findItems(category, Qt::MatchExactly).value(0);
    // The emitted signal stands in for the user's double click; every run repeats the same choice.
    const double filtered = medianMs(runs, [&] { emit list->itemDoubleClicked(item); });

    RawClient raw(db);
    const char *columns = "SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_GJSL, SP_CGJE, SP_LSJ, "
                          "SP_GYS, JBR, RQ";
    const QByteArray categories = "SELECT DISTINCT SP_DL FROM SP_XXB WHERE SP_DL IS NOT NULL AND SP_DL <> '' ORDER BY SP_DL";
    const QByteArray all = QByteArray("SELECT ") + columns + " FROM SP_XXB ORDER BY SP_BH, SP_TM";
    const QByteArray inCategory = QByteArray("SELECT ") + columns + " FROM SP_XXB WHERE SP_DL = %1 ORDER BY SP_BH, SP_TM";
    // Without parameters the SQLite text and the PostgreSQL text are the same, and the count is 0.
    const int rawCategories = raw.prepare(categories.constData(), categories.constData(), 0);
    const int rawAll = raw.prepare(all.constData(), all.constData(), 0);
    // The placeholder becomes ?1 for SQLite and $1 for PostgreSQL, with one bound value.
    const int rawCategory = raw.prepare(QByteArray(inCategory).replace("%1", "?1").constData(),
                                        QByteArray(inCategory).replace("%1", "$1").constData(), 1);
    qint64 rows = 0;
    const double rawOpened = medianMs(runs, [&] {
        raw.readAll(rawCategories, {});
        // rows keeps the count from the last run, 20,000 here.
        rows = raw.readAll(rawAll, {});
    });
    qint64 categoryRows = 0;
    // Filtering on "分类7" should read 1000 rows.
    const double rawFiltered = medianMs(runs, [&] { categoryRows = raw.readAll(rawCategory, {category}); });

    std::printf("backend: %s, %lld stock rows, %lld in the chosen category, median of %d runs\n",
                postgres ? "PostgreSQL" : "SQLite", rows, categoryRows, runs);
    // A ratio above 1 means the window took longer than the raw reads; the goal is at most 2.
    std::printf("open the stock window (categories, figures, grid): %.2f ms; raw C client, same queries read: %.2f ms; "
                "ratio %.2f\n",
                opened, rawOpened, opened / rawOpened);
    std::printf("choose one category (figures, grid): %.2f ms; raw C client: %.2f ms; ratio %.2f\n", filtered,
                rawFiltered, filtered / rawFiltered);
    return 0;
}
