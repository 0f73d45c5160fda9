/*
 * Tests how Numbering proposes and claims the next number of a series against a scratch database
 * from the test backend. The helper series name a key column, a table and the BH_ZDY rule whose
 * 编码类型 they match. Document series also name a kind column and its value, so several kinds share
 * one table. following() is checked as a static call on a given prefix, stored number and date,
 * with no database. next() reads stored rows and rules, and claim(), run inside a Transaction,
 * turns a proposal into a number that no other committed save holds.
 */
#include "support/TestBackend.h"

#include "numbering/Numbering.h"

#include <QTest>

#include <thread>

namespace {

// A fixed date keeps every expected document number deterministic; it appears in them as 20240305.
const QDate kMarch5(2024, 3, 5);

// The third argument is the key into BH_ZDY, as the update in shorterPrefixStartsItsOwnSequence
// shows; the last two select the rows of one kind in SP_DDB.
NumberSeries purchaseOrders()
{
    return NumberSeries::documentPer(QStringLiteral("PS_DDH"), QStringLiteral("SP_DDB"), QStringLiteral("采购订单编号"),
                                     QStringLiteral("LX"), QStringLiteral("采购订单"));
}

// Same table and key column as purchaseOrders, but the LX value differs, so the two kinds count
// separately (CD versus XD in documentsAcrossDaysAndKinds).
NumberSeries salesOrders()
{
    return NumberSeries::documentPer(QStringLiteral("PS_DDH"), QStringLiteral("SP_DDB"), QStringLiteral("销售订单编号"),
                                     QStringLiteral("LX"), QStringLiteral("销售订单"));
}

// Master-data series have no kind column; the whole table is one sequence per prefix.
NumberSeries users()
{
    return NumberSeries::masterData(QStringLiteral("USER_ID"), QStringLiteral("USER_XX"), QStringLiteral("用户编号"));
}

NumberSeries suppliers()
{
    return NumberSeries::masterData(QStringLiteral("GYS_ID"), QStringLiteral("GYS_XXB"), QStringLiteral("供应商编号"));
}

NumberSeries salesReceipts()
{
    return NumberSeries::documentPer(QStringLiteral("编号"), QStringLiteral("CZ_SZB"), QStringLiteral("销售收入编号"),
                                     QStringLiteral("类型"), QStringLiteral("销售收款"));
}

// Writes one order line with only the columns the numbering reads plus a status; several lines may
// share a number.
void saveOrder(Database &db, const QString &number, const QString &kind)
{
    db.exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, LX, DDZT) VALUES (:n, :lx, '未审核')"),
            {{QStringLiteral(":n"), number}, {QStringLiteral(":lx"), kind}});
}

void saveUser(Database &db, const QString &id)
{
    db.exec(QStringLiteral("INSERT INTO USER_XX (USER_ID) VALUES (:id)"), {{QStringLiteral(":id"), id}});
}

// A save as a document window does it: claim the number, write the lines.
QString saveOrderClaiming(Database &db, const QString &proposed)
{
    Transaction t(db);
    const QString number = Numbering(db).claim(purchaseOrders(), proposed);
    saveOrder(db, number, QStringLiteral("采购订单"));
    // A second line with the same number, as a multi-line document has; it is why
    // secondSaveTakesTheNextFreeNumber counts distinct numbers rather than rows.
    saveOrder(db, number, QStringLiteral("采购订单"));
    t.commit();
    return number;
}

}

class TestNumbering : public QObject
{
    Q_OBJECT

private slots:
    // Skips every case when the database backend cannot be reached.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void followingNumbers_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");   // empty: refused with a message
        // Document numbers are prefix, date and a four-digit daily counter; the counter carries
        // over digit boundaries without changing width.
        QTest::newRow("same day") << true << "CD" << "CD202403050001" << "CD202403050002";
        QTest::newRow("9 to 10") << true << "CD" << "CD202403050009" << "CD202403050010";
        QTest::newRow("99 to 100") << true << "CD" << "CD202403050099" << "CD202403050100";
        QTest::newRow("999 to 1000") << true << "CD" << "CD202403050999" << "CD202403051000";
        // The stored number is dated March 4, so on March 5 the counter starts again at 0001
        // instead of going to 0058.
        QTest::newRow("next day restarts") << true << "CD" << "CD202403040057" << "CD202403050001";
        // The prefix of the stored number is kept even though XX is requested.
        QTest::newRow("stored prefix wins") << true << "XX" << "CD202403050001" << "CD202403050002";
        // The counter would need a fifth digit, which the fixed document width cannot hold, so the
        // call refuses.
        QTest::newRow("9999th of the day") << true << "CD" << "CD202403059999" << "";
        QTest::newRow("hand-typed document") << true << "CD" << "CD-2024-0001" << "";
        QTest::newRow("master 1 to 2") << false << "YH" << "YH0001" << "YH0002";
        QTest::newRow("master 99 to 100") << false << "YH" << "YH0099" << "YH0100";
        QTest::newRow("master 999 to 1000") << false << "YH" << "YH0999" << "YH1000";
        QTest::newRow("master 1000 to 1001") << false << "YH" << "YH1000" << "YH1001";
        // Master counters are at least four digits but may grow, so 9999 becomes 10000.
        QTest::newRow("master past 9999") << false << "YH" << "YH9999" << "YH10000";
        QTest::newRow("three-letter prefix") << false << "GYS" << "GYS0041" << "GYS0042";
        // Text after the prefix that is not digits cannot be incremented and is refused.
        QTest::newRow("hand-typed master") << false << "YH" << "YHADMIN" << "";
    }
    void followingNumbers()
    {
        QFETCH(bool, document);
        QFETCH(QString, prefix);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // Document rows use the purchase-order series, the others the user series.
        const NumberSeries series = document ? purchaseOrders() : users();
        // A refusal must be a NumberingError with the 错误 caption and some message, never a
        // returned number.
        if (expected.isEmpty()) {
            try {
                Numbering::following(series, prefix, stored, kMarch5);
                QFAIL("a number was produced");
            } catch (const NumberingError &e) {
                QCOMPARE(e.caption(), QStringLiteral("错误"));
                QVERIFY(!e.message().isEmpty());
            }
        } else {
            QCOMPARE(Numbering::following(series, prefix, stored, kMarch5), expected);
        }
    }

    void documentsAcrossDaysAndKinds()
    {
        // Each case makes its own ScratchAccountSet, so rows inserted here cannot affect another
        // case.
        ScratchAccountSet set;
        Database &db = set.db();
        Numbering numbering(db);
        // next() only proposes: nothing is stored, so the same call gives 0001 again until a row
        // with that number is saved.
        QCOMPARE(numbering.next(purchaseOrders(), kMarch5), QStringLiteral("CD202403050001"));
        saveOrder(db, QStringLiteral("CD202403050001"), QStringLiteral("采购订单"));
        QCOMPARE(numbering.next(purchaseOrders(), kMarch5), QStringLiteral("CD202403050002"));
        // A later date has no stored numbers yet, so its counter starts at 0001 even though March
        // 5 has one.
        QCOMPARE(numbering.next(purchaseOrders(), kMarch5.addDays(1)), QStringLiteral("CD202403060001"));
        // Orders are numbered per kind in the same table.
        QCOMPARE(numbering.next(salesOrders(), kMarch5), QStringLiteral("XD202403050001"));
        // Receipts and payments per category in the same table.
        db.exec(QStringLiteral("INSERT INTO CZ_SZB (编号, 类型) VALUES ('FK202403050007', '采购付款')"));
        // The FK row belongs to another 类型, so it neither supplies the prefix nor advances the
        // counter of sales receipts.
        QCOMPARE(numbering.next(salesReceipts(), kMarch5), QStringLiteral("SR202403050001"));
    }

    void masterDataUsesTheTypePrefix()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        Numbering numbering(db);
        QCOMPARE(numbering.next(users(), kMarch5), QStringLiteral("YH0002"));   // YH0001 comes with the template
        saveUser(db, QStringLiteral("YH0999"));
        saveUser(db, QStringLiteral("YH1000"));
        saveUser(db, QStringLiteral("ADMIN"));        // another prefix does not count,
        saveUser(db, QStringLiteral("YH-BOSS-01"));   // nor the prefix followed by more than digits
        // The highest counted number is YH1000, so the next is YH1001; ADMIN and YH-BOSS-01 are
        // passed over.
        QCOMPARE(numbering.next(users(), kMarch5), QStringLiteral("YH1001"));
        // Suppliers have no stored rows, so they start at 0001 with their own prefix.
        QCOMPARE(numbering.next(suppliers(), kMarch5), QStringLiteral("GYS0001"));
    }

    // A prefix shortened to the start of the old one leaves the old numbers aside.
    void shorterPrefixStartsItsOwnSequence()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        for (const char *id : {"GYS0001", "GYS0002"})
            db.exec(QStringLiteral("INSERT INTO GYS_XXB (GYS_ID) VALUES (:id)"), {{QStringLiteral(":id"), QString::fromLatin1(id)}});
        db.exec(QStringLiteral("UPDATE BH_ZDY SET 编码名称 = 'GY' WHERE 编码类型 = '供应商编号'"));
        // GYS0001 starts with GY but continues with S, not digits, so it is not counted and GY
        // starts at 0001.
        QCOMPARE(Numbering(db).next(suppliers(), kMarch5), QStringLiteral("GY0001"));
        db.exec(QStringLiteral("INSERT INTO GYS_XXB (GYS_ID) VALUES ('GY0001')"));
        QCOMPARE(Numbering(db).next(suppliers(), kMarch5), QStringLiteral("GY0002"));
    }

    // A stored supplier number with fewer digits than the four-digit counter is refused, and the
    // message names that number.
    void tooShortNumberGivesAMessage()
    {
        ScratchAccountSet set;
        set.db().exec(QStringLiteral("INSERT INTO GYS_XXB (GYS_ID) VALUES ('GYS12')"));
        try {
            Numbering(set.db()).next(suppliers(), kMarch5);
            QFAIL("a number was produced");
        } catch (const NumberingError &e) {
            QVERIFY(e.message().contains(QStringLiteral("GYS12")));
        }
    }

    void noRuleAndNoNumberAsksForSetUp()
    {
        ScratchAccountSet set;
        // With every rule removed and SP_DDB empty, there is nowhere to take a prefix from.
        set.db().exec(QStringLiteral("DELETE FROM BH_ZDY"));
        try {
            Numbering(set.db()).next(purchaseOrders(), kMarch5);
            QFAIL("a number was produced");
        } catch (const NumberingError &e) {
            QCOMPARE(e.message(), QStringLiteral("您还没有进行编码初始化，请先进行设置"));
            QCOMPARE(e.caption(), QStringLiteral("错误"));
        }
        // With a stored document, the stored prefix carries on without a rule.
        saveOrder(set.db(), QStringLiteral("CD202403050003"), QStringLiteral("采购订单"));
        QCOMPARE(Numbering(set.db()).next(purchaseOrders(), kMarch5), QStringLiteral("CD202403050004"));
    }

    // Two workstations are proposed the same number before either saves.
    void secondSaveTakesTheNextFreeNumber()
    {
        // Two proposals made from the same empty state must match before either save claims.
        ScratchAccountSet set;
        const auto other = set.connectAgain();
        const QString proposedHere = Numbering(set.db()).next(purchaseOrders(), kMarch5);
        const QString proposedThere = Numbering(*other).next(purchaseOrders(), kMarch5);
        QCOMPARE(proposedHere, proposedThere);
        // Whichever claims first keeps the proposal; the later claim moves on to the next free
        // number.
        QCOMPARE(saveOrderClaiming(*other, proposedThere), QStringLiteral("CD202403050001"));
        QCOMPARE(saveOrderClaiming(set.db(), proposedHere), QStringLiteral("CD202403050002"));
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(DISTINCT PS_DDH) FROM SP_DDB")).toInt(), 2);
    }

    // The same, with both saves running at the same moment on two connections.
    void simultaneousSavesNeverShareANumber()
    {
        ScratchAccountSet set;
        const QString proposed = Numbering(set.db()).next(purchaseOrders(), kMarch5);
        // Four empty slots, one per thread; each thread writes only its own index, so no slot is
        // shared.
        QStringList saved(4);
        std::vector<std::thread> workstations;
        for (int i = 0; i < saved.size(); ++i) {
            workstations.emplace_back([&, i] {
                // Each thread opens its own connection from the set's settings, so the four claims
                // race on the server rather than on one session.
                Database db(set.settings(), set.code());
                saved[i] = saveOrderClaiming(db, proposed);
            });
        }
        for (auto &w : workstations)
            w.join();
        // Threads finish in any order; sorting makes the result comparable with the fixed list.
        saved.sort();
        QCOMPARE(saved, QStringList({QStringLiteral("CD202403050001"), QStringLiteral("CD202403050002"),
                                     QStringLiteral("CD202403050003"), QStringLiteral("CD202403050004")}));
    }

    // The claim is made inside a Transaction that is destroyed without commit; the test expects
    // that to undo the claim, so a later save gets the same number back.
    void aFailedSaveReleasesItsNumber()
    {
        ScratchAccountSet set;
        {
            Transaction t(set.db());
            QCOMPARE(Numbering(set.db()).claim(purchaseOrders(), QStringLiteral("CD202403050001")),
                     QStringLiteral("CD202403050001"));
            // no commit: the save failed
        }
        QCOMPARE(saveOrderClaiming(set.db(), QStringLiteral("CD202403050001")), QStringLiteral("CD202403050001"));
    }
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "test_numbering.moc"
