// The goods catalogue with many goods: (a) opening the window (construct,
// load, first paint) and (b) adding one item to it (添加 proposes the code
// and fills the lists, 保存 stores it, reloads the grid and the status
// line, repaint), each the median of several runs. The grid reads its first
// page and counts the rest, so the baseline is the database's own C client
// reading every row of the catalogue in the same order, which is what a grid
// holding all rows has to pay at least; (b) beside the C client's insert and
// the same full read. Goal: under 1 s each. Run offscreen, on SQLite or on
// the PostgreSQL server that STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   QT_QPA_PLATFORM=offscreen bench_goods [goods] [runs] [sqlite|postgresql]

#include "BenchSupport.h"
#include "RawClient.h"

#include "common/session/Session.h"
#include "common/windows/Messages.h"
#include "db/Database.h"
#include "masterdata/DemoGoods.h"
#include "masterdata/windows/GoodsCatalogWindow.h"
#include "reports/PrintDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const char *const kAllGoods =
    "SELECT SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_DW, SP_GG, SP_GJDJ, SP_LSJ, SP_GYS, BZ FROM SP_JCXXB ORDER BY SP_BH";

template<typename W>
W *child(QWidget &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// 添加, the fields of a new item, 保存.
void addOneItem(QWidget &window)
{
    child<QPushButton>(window, "BitBtn1")->click();
    child<QLineEdit>(window, "mc")->setText(QStringLiteral("测试商品"));
    child<QComboBox>(window, "fl")->setCurrentIndex(0);
    child<QComboBox>(window, "gg")->setCurrentIndex(0);
    child<QLineEdit>(window, "dj")->setText(QStringLiteral("10.50"));
    child<QLineEdit>(window, "lsj")->setText(QStringLiteral("12.00"));
    child<QLineEdit>(window, "gys")->setText(QStringLiteral("华东纸业有限公司"));
    child<QPushButton>(window, "bc")->click();
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    const BenchOptions options = BenchOptions::parse(argc, argv, 100000);
    const qint64 goods = options.rows;
    const int runs = options.runs;
    const bool postgres = options.postgres;
    BenchAccountSet set("bench_goods", postgres);
    Database &db = set.db();
    const QString code = set.code();
    db.exec(QStringLiteral("INSERT INTO DY_SPFL (商品分类定义) VALUES ('纸品')"));
    db.exec(QStringLiteral("INSERT INTO DY_SPGG (商品规格定义) VALUES ('A4')"));
    PrintDatabase printDb(set.scratchFile(QStringLiteral("pttmp.db")));
    const Session session{QStringLiteral("YH0001"), Session::AdminRole, QStringLiteral("张三"), QStringLiteral("测试"), code};
    Messages::setResponder([](const Messages::Box &) { return QMessageBox::Ok; });

    QElapsedTimer clock;
    clock.start();
    DemoGoods::add(db, goods);
    std::printf("generate %lld goods (one transaction): %.0f ms\n", goods, clock.nsecsElapsed() / 1e6);

    RawClient raw(db);
    const int rawAll = raw.prepare(kAllGoods, kAllGoods, 0);
    const int rawInsert = raw.prepare("INSERT INTO SP_JCXXB (SP_BH, SP_NM) VALUES (?1, '测试')",
                                      "INSERT INTO SP_JCXXB (SP_BH, SP_NM) VALUES ($1, '测试')", 1);
    const double rawRead = medianMs(runs, [&] { raw.readAll(rawAll, {}); });
    const double open = medianMs(runs, [&] {
        GoodsCatalogWindow window(db, printDb, session);
        window.resize(1280, 800);
        window.load();
        window.show();
        window.grab();
    });

    GoodsCatalogWindow window(db, printDb, session);
    window.resize(1280, 800);
    window.load();
    window.show();
    window.grab();
    const double save = medianMs(runs, [&] {
        addOneItem(window);
        window.grab();
    });
    int rawCode = 0;
    const double rawSave = medianMs(runs, [&] {
        raw.run(rawInsert, {QStringLiteral("RAW%1").arg(++rawCode)});
        raw.readAll(rawAll, {});
    });

    std::printf("backend: %s, %lld goods, median of %d runs\n", postgres ? "PostgreSQL" : "SQLite", goods, runs);
    std::printf("(a) open window (construct + count + first page + first paint): %.0f ms; raw C client reading every row: %.0f ms; "
                "ratio %.2f (goal: under 1000 ms)\n",
                open, rawRead, open / rawRead);
    std::printf("(b) add one item (添加 + 保存 + reload + paint): %.0f ms; raw C client insert + reading every row: %.0f ms; "
                "ratio %.2f (goal: under 1000 ms)\n",
                save, rawSave, save / rawSave);
    Messages::setResponder({});
    return 0;
}
