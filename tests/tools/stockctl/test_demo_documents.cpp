/*
 * Tests demo document generation: DemoDocuments::add filling a scratch account set, then a shape
 * check of both register tables and of the stock rows. The file also tests the stockctl command
 * line, covering its argument refusals, a demo fill and the exit codes of check-stock. kRegisters
 * names the columns of each register, so one loop checks SP_CGB and SP_XSB with the same rules.
 */
#include "support/Stockctl.h"
#include "support/TestBackend.h"

#include "ProgramFolder.h"
#include "documents/DemoDocuments.h"
#include "documents/ReturnService.h"
#include "values/AppClock.h"
#include "values/DateText.h"
#include "values/Money.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Column names of one register table, plus the two-letter prefix its document numbers must start
// with.
struct Register
{
    const char *table;
    const char *number;
    const char *prefix;
    const char *quantity;
    const char *amount;
    const char *price;   // what one unit of the line is worth
    const char *partner;
};

const QList<Register> kRegisters{{"SP_CGB", "RK_BH", "CG", "SP_GJSL", "SP_CGJE", "SP_GJDJ", "SP_GYS"},
                                 {"SP_XSB", "SP_XSBH", "XS", "SP_XSSL", "SP_XSJE", "SP_LSJ", "SP_KH"}};

}

class TestDemoDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    // Two fills of one account set (an empty catalogue first gets demo
    // goods) read as documents that were saved and audited one by one.
    void linesReadAsAuditedDocuments()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        QList<std::pair<qint64, qint64>> progress;
        // The first two counts sum to 1200, the returned total, and the last progress report is
        // (1200, 1200); with the second fill of 300 and 400, SP_CGB ends with 700+300 = 1000 lines
        // and SP_XSB with 500+400 = 900, as checked below.
        QCOMPARE(DemoDocuments::add(db, 700, 500, [&](qint64 done, qint64 total) { progress.append({done, total}); }),
                 qint64(1200));
        QCOMPARE(progress.last(), std::make_pair(qint64(1200), qint64(1200)));
        QCOMPARE(DemoDocuments::add(db, 300, 400, {}, 2), qint64(700));

        const QDate today = AppClock::today();
        // Lines must fall in the 730 days before today: each day is before today, and each entry
        // date is between the line's own day and today.
        const QString earliest = DateText::day(today.addDays(-730));
        const QString latest = DateText::day(today);
        for (const Register &r : kRegisters) {
            QSqlQuery lines = db.exec(QStringLiteral("SELECT %1, RQ, RDRQ, %2, %3, %4, %5, SP_TM FROM %6")
                                          .arg(r.number, r.partner, r.quantity, r.amount, r.price, r.table));
            QHash<QString, QString> documentOf;   // number -> date and partner
            QSet<QString> months;
            QSet<QString> goods;
            qint64 count = 0;
            while (lines.next()) {
                ++count;
                const QString number = lines.value(0).toString();
                const QString day = lines.value(1).toString();
                const QString entered = lines.value(2).toString();
                QVERIFY2(QRegularExpression(QStringLiteral("^%1\\d{12}$").arg(r.prefix)).match(number).hasMatch(),
                         qPrintable(number));
                // Characters 2 to 9 of the number are the line's day with the dashes taken out, so
                // a day of the form YYYY-MM-DD must appear as its eight digits right after the
                // prefix.
                QCOMPARE(number.mid(2, 8), day.left(10).remove('-'));
                QVERIFY2(day >= earliest && day < latest && entered >= day && entered <= latest,
                         qPrintable(day + " " + entered));
                // A number taken twice would join lines of different days or partners.
                const QString header = day + '|' + lines.value(3).toString();
                // For an unseen number value() returns the header itself, so the first line
                // passes; every later line under that number must carry the same day and partner.
                QCOMPARE(documentOf.value(number, header), header);
                documentOf.insert(number, header);
                const qint64 quantity = lines.value(4).toLongLong();
                QVERIFY(quantity > 0);
                // Each line's amount is its unit price times its quantity, checked with Money
                // values rather than floating point.
                QCOMPARE(moneyFromSql(lines.value(5)), moneyFromSql(lines.value(6)) * quantity);
                months.insert(day.left(7));
                goods.insert(lines.value(7).toString());
            }
            QCOMPARE(count, qint64(r.table == QLatin1String("SP_CGB") ? 1000 : 900));
            // Two years of days should touch at least 24 distinct year-month keys.
            QVERIFY2(months.size() >= 24, qPrintable(QString::number(months.size())));
            QVERIFY(goods.size() > 50 && goods.size() <= DemoDocuments::GoodsPool);
            // Each document number must appear exactly once in BH_SYB.
            for (const QString &number : documentOf.keys())
                QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM BH_SYB WHERE 编号 = :n"), {{":n", number}}).toInt(), 1);
        }

        // Stock rows hold what the lines brought in and took out, at cost.
        QSqlQuery stock = db.exec(QStringLiteral(
            "SELECT x.SP_TM, x.SP_GJSL, x.SP_CGJE, x.SP_GJDJ, "
            "(SELECT COALESCE(SUM(SP_GJSL), 0) FROM SP_CGB c WHERE c.SP_TM = x.SP_TM) - "
            "(SELECT COALESCE(SUM(SP_XSSL), 0) FROM SP_XSB s WHERE s.SP_TM = x.SP_TM) FROM SP_XXB x"));
        int rows = 0;
        while (stock.next()) {
            ++rows;
            // The last column is this barcode's SP_CGB quantity minus its SP_XSB quantity, which
            // the stock quantity must equal.
            QCOMPARE(stock.value(1).toLongLong(), stock.value(4).toLongLong());
            QCOMPARE(moneyFromSql(stock.value(2)), moneyFromSql(stock.value(3)) * stock.value(1).toLongLong());
        }
        QVERIFY(rows > 50);
        // No generated sale may take more than the stock held.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_XXB WHERE SP_GJSL < 0")).toInt(), 0);
    }

    void commandLineFillsAnAccountSet()
    {
        // The command-line checks run only against the embedded backend.
        if (TestBackend::isPostgres())
            QSKIP("stockctl is checked on the embedded default");
        QTemporaryDir folder;
        const auto run = [&folder](const QStringList &args) { return runStockctl(folder.path(), args); };
        QCOMPARE(run({"init"}).first, 0);
        QCOMPARE(run({"create-account-set", "shop", "门店"}).first, 0);
        // Each of these exits with code 2: a missing count, a count of zero, a non-numeric count
        // and an account-set name containing "../".
        for (const QStringList &refused : QList<QStringList>{{"demo-documents", "shop"},
                                                             {"demo-documents", "shop", "0"},
                                                             {"demo-documents", "shop", "十"},
                                                             {"demo-documents", "../x", "10"}})
            QCOMPARE(run(refused).first, 2);

        // A count of 101 is split into 51 SP_CGB lines and 50 SP_XSB lines, as the output line and
        // the counts below confirm.
        const auto [code, output] = run({"demo-documents", "shop", "101"});
        QCOMPARE(code, 0);
        QVERIFY2(output.contains(QStringLiteral("入库明细 51 行，出库明细 50 行，共 101 行")), qPrintable(output));

        // The path points at stockctl's folder only while the connection settings are read, then
        // is reset so later tests see the default.
        ProgramFolder::setPath(folder.path());
        Database shop(ConnectionSettings::fromDataConfig(), QStringLiteral("shop"));
        ProgramFolder::setPath(QString());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_CGB")).toInt(), 51);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_XSB")).toInt(), 50);

        // The demonstration stock agrees with its ledger and lines; a row
        // changed behind the ledger's back is listed, with exit code 1.
        QCOMPARE(run({"check-stock", "shop"}).first, 0);
        const QString barcode = shop.scalar(QStringLiteral("SELECT MIN(SP_TM) FROM SP_XXB")).toString();
        // Changes one stock row directly, so it no longer matches the register lines; check-stock
        // must exit 1 and list that barcode followed by a tab.
        shop.exec(QStringLiteral("UPDATE SP_XXB SET SP_GJSL = SP_GJSL + 1 WHERE SP_TM = :tm"), {{":tm", barcode}});
        const auto [differs, listing] = run({"check-stock", "shop"});
        QCOMPARE(differs, 1);
        QVERIFY2(listing.contains(barcode + QLatin1Char('\t')), qPrintable(listing));
        // An extra argument is refused with code 2 rather than checked.
        QCOMPARE(run({"check-stock", "shop", "extra"}).first, 2);

        // Goods that share a barcode (stored before saving refused it) are
        // listed even while every sum agrees.
        shop.exec(QStringLiteral("UPDATE SP_XXB SET SP_GJSL = SP_GJSL - 1 WHERE SP_TM = :tm"), {{":tm", barcode}});
        QCOMPARE(run({"check-stock", "shop"}).first, 0);

        // A return line that names no source line (one the upgrade could not
        // key) is counted, and is no difference.
        shop.exec(QStringLiteral("INSERT INTO XS_THB (TH_BH, XS_BH, SP_NM, SP_TM, SP_XSSL, DJZT) "
                                 "VALUES ('XT1', 'XS9', '水杯', '6999', 1, '未审核')"));
        const auto [unkeyedCode, unkeyedListing] = run({"check-stock", "shop"});
        QCOMPARE(unkeyedCode, 0);
        // The listing mentions the one unkeyed return line while the exit code stays 0.
        QVERIFY2(unkeyedListing.contains(ReturnService::unkeyedLinesText(1)), qPrintable(unkeyedListing));
        // Takes the two lowest goods codes so the next update can give exactly those two goods one
        // barcode.
        const QStringList codes = [&shop] {
            QSqlQuery two = shop.exec(QStringLiteral("SELECT SP_BH FROM SP_JCXXB ORDER BY SP_BH LIMIT 2"));
            QStringList found;
            while (two.next())
                found << two.value(0).toString();
            return found;
        }();
        QCOMPARE(codes.size(), 2);
        shop.exec(QStringLiteral("UPDATE SP_JCXXB SET SP_TM = '6900000000001' WHERE SP_BH IN (:a, :b)"),
                  {{":a", codes.at(0)}, {":b", codes.at(1)}});
        const auto [sharedCode, sharedListing] = run({"check-stock", "shop"});
        // The shared barcode alone makes check-stock exit 1 and list the barcode with both goods
        // codes.
        QCOMPARE(sharedCode, 1);
        QVERIFY2(sharedListing.contains(QStringLiteral("条码 6900000000001：%1、%2").arg(codes.at(0), codes.at(1))),
                 qPrintable(sharedListing));
    }
};

QTEST_GUILESS_MAIN(TestDemoDocuments)
#include "test_demo_documents.moc"
