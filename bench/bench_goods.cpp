// The goods catalogue with many goods: (a) opening the window (construct,
// load, first paint) and (b) adding one item to it (添加 proposes the code
// and fills the lists, 保存 stores it, reloads the grid and the status
// line, repaint), each the median of several runs, beside the raw SQL that reads the
// same rows. Goal: under 1 s each. Run offscreen, on SQLite or on the
// PostgreSQL server that STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   QT_QPA_PLATFORM=offscreen bench_goods [goods] [runs] [sqlite|postgresql]

#include "Median.h"
#include "common/session/Session.h"
#include "common/windows/Messages.h"
#include "db/Database.h"
#include "masterdata/DemoGoods.h"
#include "masterdata/windows/GoodsCatalogWindow.h"
#include "reports/PrintDatabase.h"
#include "schema/AccountSetTemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// What any reader of the catalogue must pay at least: the rows off the database.
void readAllRaw(Database &db)
{
    QSqlQuery query = db.exec(QStringLiteral(
        "SELECT SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_DW, SP_GG, SP_GJDJ, SP_LSJ, SP_GYS, BZ FROM SP_JCXXB"));
    QList<QStringList> rows;
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < 11; ++c)
            cells << query.value(c).toString();
        rows << cells;
    }
}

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
    const qint64 goods = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const bool postgres = argc > 3 && QLatin1String(argv[3]) == QLatin1String("postgresql");
    QTemporaryDir folder;
    ConnectionSettings settings;
    if (postgres)
        settings = ConnectionSettings::parse(qEnvironmentVariable("STOCKDESK_TEST_PG"));
    else
        settings.address = folder.path();
    const QString code = QStringLiteral("bench_goods_%1").arg(QCoreApplication::applicationPid());
    SqlDriver::create(settings)->createStorage(code);
    auto dropStorage = qScopeGuard([&] { SqlDriver::create(settings)->dropStorage(code); });
    auto database = std::make_unique<Database>(settings, code);
    Database &db = *database;
    AccountSetTemplate::apply(db, false, QStringLiteral("1"));
    db.exec(QStringLiteral("INSERT INTO DY_SPFL (商品分类定义) VALUES ('纸品')"));
    db.exec(QStringLiteral("INSERT INTO DY_SPGG (商品规格定义) VALUES ('A4')"));
    PrintDatabase printDb(folder.filePath(QStringLiteral("pttmp.db")));
    const Session session{QStringLiteral("YH0001"), Session::AdminRole, QStringLiteral("张三"), QStringLiteral("测试"), code};
    Messages::setResponder([](const Messages::Box &) { return QMessageBox::Ok; });

    QElapsedTimer clock;
    clock.start();
    DemoGoods::add(db, goods);
    std::printf("generate %lld goods (one transaction): %.0f ms\n", goods, clock.nsecsElapsed() / 1e6);

    const double rawRead = medianMs(runs, [&] { readAllRaw(db); });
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
        db.exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_NM) VALUES (:c, '测试')"),
                {{QStringLiteral(":c"), QStringLiteral("RAW%1").arg(++rawCode)}});
        readAllRaw(db);
    });

    std::printf("backend: %s, %lld goods, median of %d runs\n", postgres ? "PostgreSQL" : "SQLite", goods, runs);
    std::printf("(a) open window (construct + load + first paint): %.0f ms; raw SQL read of the rows: %.0f ms; ratio %.2f (goal: under 1000 ms)\n",
                open, rawRead, open / rawRead);
    std::printf("(b) add one item (添加 + 保存 + reload + paint): %.0f ms; raw SQL insert + read: %.0f ms; ratio %.2f (goal: under 1000 ms)\n",
                save, rawSave, save / rawSave);
    Messages::setResponder({});
    database.reset();   // the storage is dropped after the last connection closes
    return 0;
}
