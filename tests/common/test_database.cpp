/*
 * Tests the database layer on whichever backend TestBackend selects, SQLite or PostgreSQL, each
 * test opening its own ScratchAccountSet. It covers the schema and template rows of a new account
 * set, exact money, unique keys, driver errors turned into messages for the user, transactions and
 * the retrying wrapper around lock waits and deadlocks, upgrades from older schema versions,
 * reopening a connection the server cut, and the reasons given when a server refuses. Lock tests
 * hold locks from a second program through LockHolder; main hands the process to LockHolder::serve
 * when it claims the arguments, so the same executable can play that program. Backend-specific
 * tests skip themselves on the other backend.
 */
#include "support/LockHolder.h"
#include "support/TestBackend.h"

#include "db/Database.h"
#include "db/SqlDriver.h"
#include "schema/AccountSetTemplate.h"
#include "schema/Schema.h"
#include "security/PasswordHash.h"
#include "values/Money.h"

#include <QSet>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// One document line per call; PS_DDH is not unique, so the same number may be inserted twice.
const QString kInsertDocument = QStringLiteral("INSERT INTO SP_DDB (PS_DDH, SP_SL) VALUES (:n, 1)");

// Commits its own transaction, so inside retrying the whole insert is one unit of work.
void insertDocument(Database &db, const QString &number)
{
    Transaction t(db);
    db.exec(kInsertDocument, {{QStringLiteral(":n"), number}});
    t.commit();
}

// SQLSTATE 40P01 is PostgreSQL's deadlock_detected code; with it a deadlock can be faked without a
// second connection.
QSqlError deadlock()
{
    return QSqlError(QStringLiteral("deadlock detected"), QString(), QSqlError::StatementError, QStringLiteral("40P01"));
}

}

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    // Every table and column that Schema declares must exist in a newly created account set; the
    // failure message names the table or table.column that is missing.
    void everyDeclaredColumnExists()
    {
        ScratchAccountSet set;
        for (const TableDef &table : Schema::tables()) {
            const QSqlRecord record = set.db().record(table.name);
            QVERIFY2(!record.isEmpty(), qPrintable(table.name));
            for (const QString &column : table.columnNames())
                QVERIFY2(record.indexOf(column) >= 0, qPrintable(table.name + QLatin1Char('.') + column));
        }
        // A new account set is stamped with the current version, so it never needs upgrading.
        QCOMPARE(Schema::storedVersion(set.db()), Schema::CurrentVersion);
    }

    // Names other code and the definition windows rely on, Chinese ones included.
    void namedColumnsAnswerQueries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("finance") << "SELECT 编号, 收付款项目, 金额, 收付款日期, 录单日期, 说明, ZT FROM CZ_SZB";
        QTest::newRow("staff") << "SELECT 职员编号, 姓名, 简码, 部门, 职位, 联系电话, EMAIL, 备注 FROM RY_XXB";
        QTest::newRow("numbering") << "SELECT 系统编号, 编码名称, 编码类型 FROM BH_ZDY";
        QTest::newRow("custom records") << "SELECT tm, sl, je, rq, zt, bz, jbr, psrq FROM zdyps";
        QTest::newRow("sales returns") << "SELECT TH_BH, XS_BH, SP_XSDJ, SP_XSSL, SP_XSJE, DJZT, SP_XSRQ FROM XS_THB";
        QTest::newRow("lower-case writers") << "SELECT lx, ddrq, bz FROM SP_DDB";
        QTest::newRow("units") << "SELECT DISTINCT 商品单位定义 FROM DY_SPDW";
        QTest::newRow("permissions") << "SELECT USER_ID, N1, N25, N49 FROM QSLB";
    }
    // The statement only has to run: exec throws on an unknown table or column, and the uncaught
    // error fails the test.
    void namedColumnsAnswerQueries()
    {
        QFETCH(QString, sql);
        ScratchAccountSet set;
        set.db().exec(sql);
    }

    // The template account set brings a system user YH0001 with every one of its 49 permissions,
    // 16 numbering rows with distinct names, units and payment methods.
    void templateRows()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        QSqlQuery user = db.exec(QStringLiteral("SELECT USER_NM, USER_PWD, USER_QS, drzt FROM USER_XX WHERE USER_ID = :id"),
                                 {{QStringLiteral(":id"), QStringLiteral("YH0001")}});
        QVERIFY(user.next());
        QCOMPARE(user.value(0).toString(), QStringLiteral("系统帐户"));
        QCOMPARE(user.value(2).toString(), QStringLiteral("管理员"));
        // drzt reads false for the template user.
        QVERIFY(!user.value(3).toBool());
        const QString stored = user.value(1).toString();
        // The password is stored as an argon2id hash and checked through PasswordHash, never
        // compared as text.
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("1")));
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("2")));

        QSqlQuery rights = db.exec(QStringLiteral("SELECT * FROM QSLB WHERE USER_ID = 'YH0001'"));
        QVERIFY(rights.next());
        for (int i = 1; i <= 49; ++i)
            QVERIFY2(rights.value(QStringLiteral("N%1").arg(i)).toBool(), qPrintable(QString::number(i)));

        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BH_ZDY")).toInt(), 16);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 编码名称 FROM BH_ZDY WHERE 编码类型 = '供应商编号'")).toString(),
                 QStringLiteral("GYS"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT 编码名称) FROM BH_ZDY")).toInt(), 16);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM DY_SPDW")).toInt() > 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM DY_FKFS")).toInt() > 0);
        // Only the system account set lists account sets.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ZTXXB")).toInt(), 0);
    }

    // Amounts go in as decimal text and come back through moneyFromSql as whole fen.
    void moneyIsExact()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        const QString insert = QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_GJSL, SP_CGJE) VALUES (:tm, :sl, :je)");
        db.exec(insert, {{QStringLiteral(":tm"), QStringLiteral("A")}, {QStringLiteral(":sl"), -3},
                         {QStringLiteral(":je"), Money::fromFen(-123456).toPlainText()}});
        db.exec(insert, {{QStringLiteral(":tm"), QStringLiteral("B")}, {QStringLiteral(":sl"), 1},
                         {QStringLiteral(":je"), QStringLiteral("0.10")}});
        db.exec(insert, {{QStringLiteral(":tm"), QStringLiteral("C")}, {QStringLiteral(":sl"), 1},
                         {QStringLiteral(":je"), QStringLiteral("0.20")}});
        QCOMPARE(moneyFromSql(db.scalar(QStringLiteral("SELECT SP_CGJE FROM SP_XXB WHERE SP_TM = 'A'"))).fen(),
                 qint64(-123456));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SP_GJSL FROM SP_XXB WHERE SP_TM = 'A'")).toInt(), -3);
        // 0.10 + 0.20 must come back as exactly 30 fen, and all three rows as -123456 + 30 =
        // -123426 fen.
        QCOMPARE(moneyFromSql(db.scalar(QStringLiteral("SELECT sum(SP_CGJE) FROM SP_XXB WHERE SP_TM <> 'A'"))).fen(),
                 qint64(30));
        QCOMPARE(moneyFromSql(db.scalar(QStringLiteral("SELECT sum(SP_CGJE) FROM SP_XXB"))).fen(), qint64(-123426));
    }

    void uniqueKeysRefuseDuplicates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("goods code") << "INSERT INTO SP_JCXXB (SP_BH, SP_NM) VALUES ('SP0001', 'x')";
        QTest::newRow("stock row per barcode") << "INSERT INTO SP_XXB (SP_TM, SP_GJSL) VALUES ('690', 1)";
        QTest::newRow("user id") << "INSERT INTO USER_XX (USER_ID, USER_NM) VALUES ('YH0002', 'x')";
        QTest::newRow("customer code") << "INSERT INTO KH_XXB (KH_ID, KH_NM) VALUES ('KH0001', 'x')";
        QTest::newRow("supplier code") << "INSERT INTO GYS_XXB (GYS_ID, GYS_NM) VALUES ('GYS0001', 'x')";
        QTest::newRow("staff code") << "INSERT INTO RY_XXB (职员编号, 姓名) VALUES ('ZY0001', 'x')";
        QTest::newRow("return number") << "INSERT INTO CG_THB (TH_BH, SP_THSL) VALUES ('CT202403050001', 1)";
        QTest::newRow("finance number per kind")
            << "INSERT INTO CZ_SZB (编号, 类型, 金额) VALUES ('SR202403050001', '销售收款', 1)";
        QTest::newRow("claimed number") << "INSERT INTO BH_SYB (编码类型, 编号) VALUES ('配送编号', 'PS202403050001')";
    }
    // The first run stores the row; the second must fail, and isUniqueViolation must recognise the
    // driver's error as a duplicate key.
    void uniqueKeysRefuseDuplicates()
    {
        QFETCH(QString, sql);
        ScratchAccountSet set;
        set.db().exec(sql);
        try {
            set.db().exec(sql);
            QFAIL("the duplicate was stored");
        } catch (const DbError &error) {
            QVERIFY2(set.db().isUniqueViolation(error), qPrintable(error.message()));
        }
    }

    // A number too large for its column or for the arithmetic fails with a
    // message in words, never the client's "integer out of range", with and
    // without bound values.
    void outOfRangeFailsInWords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("bound");
        // PostgreSQL's INTEGER column; SQLite has no such limit, but its SUM
        // of integers refuses to overflow.
        const QString sql = TestBackend::isPostgres()
                                ? QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_GJSL) VALUES ('690', 2147483647 + %1)")
                                : QStringLiteral("SELECT SUM(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT %1) t");
        // The overflowing 1 is written into the statement text.
        QTest::newRow("direct") << sql.arg(QStringLiteral("1")) << false;
        // The same 1 arrives as a bound parameter, cast to INTEGER so the backend does integer
        // arithmetic on it.
        QTest::newRow("bound") << sql.arg(QStringLiteral("CAST(:one AS INTEGER)")) << true;
    }
    void outOfRangeFailsInWords()
    {
        QFETCH(QString, sql);
        QFETCH(bool, bound);
        ScratchAccountSet set;
        try {
            if (bound)
                set.db().exec(sql, {{QStringLiteral(":one"), 1}});
            else
                set.db().exec(sql);
            QFAIL("the statement went through");
        } catch (const DbError &error) {
            // Both variants must give the same message, whichever way the number came in.
            QCOMPARE(error.message(), QStringLiteral("数量或金额超出了系统允许的范围，操作没有完成，数据没有改变"));
        }
    }

    // The second statement fails, commit is never reached and the transaction is rolled back when
    // it goes out of scope, taking CD1 with it.
    void transactionRollsBackUnlessCommitted()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        const QString insert = QStringLiteral("INSERT INTO SP_DDB (PS_DDH, SP_SL) VALUES (:n, 1)");
        try {
            Transaction t(db);
            db.exec(insert, {{QStringLiteral(":n"), QStringLiteral("CD1")}});
            db.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
            t.commit();
        } catch (const DbError &) {
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 0);
        {
            // Two rows with the same number commit together, since SP_DDB has no unique key on
            // PS_DDH.
            Transaction t(db);
            db.exec(insert, {{QStringLiteral(":n"), QStringLiteral("CD2")}});
            db.exec(insert, {{QStringLiteral(":n"), QStringLiteral("CD2")}});
            t.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 2);
    }

    // Another program keeps the write lock longer than a write may wait: the
    // write gives up in words the user understands (never the client's
    // "database is locked") and has written nothing. On SQLite, and under
    // retrying() on both backends, the observer heard of the whole wait.
    void writeGivesUpOnAnotherProgramsLock_data()
    {
        QTest::addColumn<bool>("retrying");
        QTest::newRow("transaction") << false;
        QTest::newRow("retrying") << true;
    }
    void writeGivesUpOnAnotherProgramsLock()
    {
        QFETCH(bool, retrying);
        // The observer's wait here is one second, so the held lock outlasts it.
        ObservedLockWait wait(1s);
        ScratchAccountSet set;
        // The holder keeps SP_DDB's write lock from another connection until release().
        LockHolder holder(set.settings(), set.code(), LockHolder::writeLock({QStringLiteral("SP_DDB")}));
        QVERIFY(holder.isHolding());
        try {
            if (retrying)
                set.db().retrying([&] { insertDocument(set.db(), QStringLiteral("CD1")); });
            else
                insertDocument(set.db(), QStringLiteral("CD1"));
            QFAIL("the write went through a held lock");
        } catch (const DbError &error) {
            // The caption is checked too, so the user sees a notice rather than an error box.
            QCOMPARE(error.message(), QStringLiteral("其他工作站或任务正在写入数据，请稍后再试。\n本次操作没有保存任何数据。"));
            QCOMPARE(error.caption(), QStringLiteral("提示"));
        }
        // release must succeed, and nothing of CD1 may remain.
        QVERIFY(holder.release());
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 0);
        if (retrying || !TestBackend::isPostgres())
            QVERIFY(wait.toldWholeWait());
        // The connection is usable again once the other program is done.
        insertDocument(set.db(), QStringLiteral("CD2"));
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 1);
    }

    // The other program lets go while the write waits: the write goes through
    // whole, once.
    void writeGoesOnWhenTheLockIsFreed()
    {
        ObservedLockWait wait(30s);
        ScratchAccountSet set;
        LockHolder holder(set.settings(), set.code(), LockHolder::writeLock({QStringLiteral("SP_DDB")}));
        QVERIFY(holder.isHolding());
        // The observer's callback lets the lock go while the write is waiting, so the retrying
        // block gets through without giving up.
        wait.onStillWaiting = [&holder] { holder.release(); };
        set.db().retrying([&] {
            Transaction t(set.db());
            set.db().exec(kInsertDocument, {{QStringLiteral(":n"), QStringLiteral("CD1")}});
            set.db().exec(kInsertDocument, {{QStringLiteral(":n"), QStringLiteral("CD1")}});
            t.commit();
        });
        // Two rows, not four, show the block ran once with both inserts committed.
        QVERIFY(wait.toldWholeWait());
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM SP_DDB WHERE PS_DDH = 'CD1'")).toInt(), 2);
    }

    // A transaction undone for a deadlock runs once more; undone twice, the
    // user is told, and nothing is written.
    void deadlockRunsTheTransactionOnceMore_data()
    {
        QTest::addColumn<int>("deadlocks");
        QTest::addColumn<int>("rows");
        QTest::newRow("once") << 1 << 1;
        QTest::newRow("twice") << 2 << 0;
    }
    // runs counts passes of the block. With one deadlock the second pass commits one row; with
    // two, retrying stops after the second pass and rethrows the message, leaving no row. runs is
    // 2 both times, so there is exactly one retry.
    void deadlockRunsTheTransactionOnceMore()
    {
        QFETCH(int, deadlocks);
        QFETCH(int, rows);
        ScratchAccountSet set;
        Database &db = set.db();
        int runs = 0;
        try {
            db.retrying([&] {
                Transaction t(db);
                db.exec(kInsertDocument, {{QStringLiteral(":n"), QStringLiteral("CD1")}});
                if (++runs <= deadlocks)
                    throw DbError(QStringLiteral("deadlock detected"), deadlock());
                t.commit();
            });
            QCOMPARE(rows, 1);
        } catch (const DbError &error) {
            QCOMPARE(rows, 0);
            QCOMPARE(error.message(), QStringLiteral("与其他工作站的操作相互等待，未能完成。\n本次操作没有保存任何数据，请再试一次。"));
        }
        QCOMPARE(runs, 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), rows);
    }

    // A real deadlock on PostgreSQL: this connection waits first, so the
    // server undoes its transaction; the user reads why.
    void deadlockIsToldInWords()
    {
        if (!TestBackend::isPostgres())
            QSKIP("SQLite takes the write lock at the start of a transaction and never deadlocks");
        ObservedLockWait wait(20s);
        ScratchAccountSet set;
        Database &db = set.db();
        insertDocument(db, QStringLiteral("A"));
        insertDocument(db, QStringLiteral("B"));
        // Both rows start with SP_SL 1. The holder changes A and then B, while this connection
        // changes B and then A, so each holds the row the other needs next; the holder's sleep
        // makes this connection the first to wait.
        LockHolder holder(set.settings(), set.code(),
                          {QStringLiteral("BEGIN"), QStringLiteral("UPDATE SP_DDB SET SP_SL = 2 WHERE PS_DDH = 'A'"),
                           QStringLiteral("WAIT"), QStringLiteral("SLEEP 700"),
                           QStringLiteral("UPDATE SP_DDB SET SP_SL = 2 WHERE PS_DDH = 'B'"), QStringLiteral("WAIT")});
        QVERIFY(holder.isHolding());
        try {
            Transaction t(db);
            db.exec(QStringLiteral("UPDATE SP_DDB SET SP_SL = 3 WHERE PS_DDH = 'B'"));
            holder.letGo();
            db.exec(QStringLiteral("UPDATE SP_DDB SET SP_SL = 3 WHERE PS_DDH = 'A'"));
            t.commit();
            QFAIL("both transactions went through");
        } catch (const DbError &error) {
            // The error is classified as a deadlock, not only worded as one.
            QCOMPARE(error.kind(), DbError::Kind::Deadlock);
            QCOMPARE(error.message(), QStringLiteral("与其他工作站的操作相互等待，未能完成。\n本次操作没有保存任何数据，请再试一次。"));
        }
        // The holder must have reached its last step before it is released.
        QVERIFY(holder.awaitWaiting());
        QVERIFY(holder.release());
        // Both rows are still at 1: this transaction was undone, and the holder's changes were not
        // kept after release.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB WHERE SP_SL = 1")).toInt(), 2);
    }

    void upgradeBringsAnOlderDatabaseUpToDate()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        // What an older release left behind: an older version, a table and a column missing.
        db.exec(QStringLiteral("UPDATE XT_BB SET BBH = 0"));
        db.exec(QStringLiteral("DROP TABLE zdyps"));
        db.exec(QStringLiteral("DROP TABLE XS_THB"));
        db.exec(QStringLiteral("CREATE TABLE XS_THB (TH_BH TEXT, XS_BH TEXT)"));
        db.exec(QStringLiteral("INSERT INTO XS_THB (TH_BH, XS_BH) VALUES ('XT1', 'XS1')"));
        // The stored version reads 0 before the upgrade.
        QCOMPARE(Schema::storedVersion(db), 0);

        Schema::upgrade(db);

        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        db.exec(QStringLiteral("SELECT tm, psrq FROM zdyps"));
        // The upgrade adds the missing columns to XS_THB while keeping its old row, whose new date
        // column stays NULL, and recreates zdyps.
        QCOMPARE(db.scalar(QStringLiteral("SELECT XS_BH FROM XS_THB WHERE SP_XSRQ IS NULL")).toString(),
                 QStringLiteral("XS1"));
        db.exec(QStringLiteral("INSERT INTO XS_THB (TH_BH) VALUES ('XT2')"));
        // After the upgrade a second XT2 is refused, so TH_BH has gained its unique key.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO XS_THB (TH_BH) VALUES ('XT2')")));
    }

    // Account sets from before line keys: the lines already stored get one
    // each, in their stored order, and keep every value and index.
    void upgradeGivesStoredLinesARowKey()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        // SP_DDB is rebuilt without ID or LX and marked as version 1; the three lines share one
        // number and one amount and differ only in order.
        db.exec(QStringLiteral("DROP TABLE SP_DDB"));
        db.exec(QStringLiteral("CREATE TABLE SP_DDB (PS_DDH TEXT, SP_TM TEXT, ZJE NUMERIC(18,2))"));
        for (const char *tm : {"B", "A", "B"})
            db.exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, SP_TM, ZJE) VALUES ('CD1', :tm, -1.25)"),
                    {{QStringLiteral(":tm"), QString::fromLatin1(tm)}});
        db.exec(QStringLiteral("UPDATE XT_BB SET BBH = 1"));

        Schema::upgrade(db);

        QSqlQuery rows = db.exec(QStringLiteral("SELECT ID, SP_TM, ZJE FROM SP_DDB ORDER BY ID"));
        QStringList order;
        QSet<qint64> keys;
        while (rows.next()) {
            keys.insert(rows.value(0).toLongLong());
            order << rows.value(1).toString();
            QCOMPARE(moneyFromSql(rows.value(2)), Money::fromFen(-125));
        }
        // Stored order B, A, B survives and each line gets a distinct key.
        QCOMPARE(order, QStringList({"B", "A", "B"}));
        QCOMPARE(keys.size(), 3);
        db.exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, SP_TM) VALUES ('CD2', 'C')"));
        // A new line gets a key above every assigned one, so key generation continues past the
        // upgraded lines.
        QVERIFY(db.scalar(QStringLiteral("SELECT ID FROM SP_DDB WHERE PS_DDH = 'CD2'")).toLongLong()
                > *std::max_element(keys.begin(), keys.end()));
        // The upgrade also adds the LX column.
        QVERIFY(db.record(QStringLiteral("SP_DDB")).indexOf(QStringLiteral("LX")) >= 0);
    }

    // Tables without the completion mark are a creation cut short, not an
    // older release: upgrading would make it look finished with nobody in it.
    void unfinishedDatabaseIsNotUpgraded()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        // Deleting XT_BB's row removes the completion mark.
        db.exec(QStringLiteral("DELETE FROM XT_BB"));
        QVERIFY(!Schema::isFinished(db));
        try {
            Schema::upgrade(db);
            QFAIL("an unfinished account set was upgraded");
        } catch (const DbError &e) {
            // The error must say the account set was not finished, and upgrade must leave it
            // unfinished.
            QVERIFY2(e.message().contains(QStringLiteral("没有建成")), qPrintable(e.message()));
        }
        QVERIFY(!Schema::isFinished(db));
    }

    // Account sets from before barcodes were read as ASCII: every barcode
    // column gets the ASCII form once, except where a unique column already
    // holds that barcode in another row.
    void upgradeStoresBarcodesAsAscii()
    {
        // Full-width barcodes. takenFullWidth's ASCII form equals the barcode SP0002 already holds
        // in SP_XXB, where a barcode may appear only once, so SP0003 must keep its full-width
        // form.
        const QString fullWidth = QStringLiteral("６９０１２３４５６７８９０");
        const QString ascii = QStringLiteral("6901234567890");
        const QString takenFullWidth = QStringLiteral("６９００００００００００１");
        ScratchAccountSet set;
        Database &db = set.db();
        const auto insert = [&db](const QString &sql, const QString &barcode) {
            db.exec(sql, {{QStringLiteral(":tm"), barcode}});
        };
        insert(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM) VALUES ('SP0001', :tm, '６号电池')"), fullWidth);
        insert(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_NM, SP_GJSL) VALUES ('SP0001', :tm, '６号电池', 5)"),
               fullWidth);
        insert(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_GJSL) VALUES ('SP0002', :tm, 1)"),
               QStringLiteral("6900000000001"));
        insert(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_GJSL) VALUES ('SP0003', :tm, 2)"), takenFullWidth);
        // Each line table stores the barcode followed by a full-width space, which must come back
        // as an ASCII space.
        for (const char *table : {"SP_DDB", "SP_CGB", "SP_XSB", "CG_THB", "XS_THB", "SP_PSB"})
            insert(QStringLiteral("INSERT INTO %1 (SP_TM) VALUES (:tm)").arg(QLatin1String(table)),
                   fullWidth + QStringLiteral("　"));
        // Full-width letters and dash in zdyps become "ZD-01".
        insert(QStringLiteral("INSERT INTO zdyps (tm, sl) VALUES (:tm, 1)"), QStringLiteral("ＺＤ－０１"));
        db.exec(QStringLiteral("UPDATE XT_BB SET BBH = 2"));

        Schema::upgrade(db);

        const auto barcodeOf = [&db](const QString &table, const QString &code) {
            return db.scalar(QStringLiteral("SELECT SP_TM FROM %1 WHERE SP_BH = :bh").arg(table),
                             {{QStringLiteral(":bh"), code}})
                .toString();
        };
        QCOMPARE(barcodeOf(QStringLiteral("SP_JCXXB"), QStringLiteral("SP0001")), ascii);
        QCOMPARE(barcodeOf(QStringLiteral("SP_XXB"), QStringLiteral("SP0001")), ascii);
        QCOMPARE(barcodeOf(QStringLiteral("SP_XXB"), QStringLiteral("SP0003")), takenFullWidth);
        for (const char *table : {"SP_DDB", "SP_CGB", "SP_XSB", "CG_THB", "XS_THB", "SP_PSB"})
            QCOMPARE(db.scalar(QStringLiteral("SELECT SP_TM FROM %1").arg(QLatin1String(table))).toString(),
                     ascii + QLatin1Char(' '));
        QCOMPARE(db.scalar(QStringLiteral("SELECT tm FROM zdyps")).toString(), QStringLiteral("ZD-01"));
        // Names keep what was typed.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SP_NM FROM SP_XXB WHERE SP_BH = 'SP0001'")).toString(),
                 QStringLiteral("６号电池"));
        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
    }

    // Account sets from before the register indexes: their lines stay as
    // they are and the indexes behind registers, statistics and rankings
    // are built over them.
    void upgradeIndexesFilledRegisters()
    {
        // Dropping these ten indexes and marking version 3 makes the account set look like one
        // from before them.
        ScratchAccountSet set;
        Database &db = set.db();
        const QStringList added{"ix_sp_cgb_4", "ix_sp_cgb_5", "ix_sp_cgb_6", "ix_sp_cgb_7", "ix_sp_xsb_4",
                                "ix_sp_xsb_5", "ix_sp_xsb_6", "ix_sp_xsb_7", "ix_cg_thb_5", "ix_xs_thb_5"};
        for (const QString &index : added)
            db.exec(QStringLiteral("DROP INDEX %1").arg(index));
        // RQ and RDRQ fall in different months; the sums below select on RDRQ and must still see
        // each line with its values unchanged.
        const QString line = QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_NM, SP_DL, %3, %4, RQ, RDRQ) "
                                            "VALUES (:n, '6901', '绿茶', '饮料', 3, 7.5, '2026-01-31', '2026-02-01')");
        db.exec(line.arg("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE"), {{":n", "RK202601310001"}});
        db.exec(line.arg("SP_XSB", "SP_XSBH", "SP_XSSL", "SP_XSJE"), {{":n", "XS202601310001"}});
        db.exec(line.arg("XS_THB", "TH_BH", "SP_XSSL", "SP_XSJE"), {{":n", "XT202602010001"}});
        db.exec(QStringLiteral("UPDATE XT_BB SET BBH = 3"));

        Schema::upgrade(db);

        // Index names are looked up in sqlite_master on SQLite and in pg_indexes on PostgreSQL;
        // each must exist exactly once.
        const bool sqlite = db.driver().backend() == ConnectionSettings::Backend::Sqlite;
        const QString indexed = sqlite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = :n")
                                       : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = :n");
        for (const QString &index : added)
            QVERIFY2(db.scalar(indexed, {{":n", index}}).toInt() == 1, qPrintable(index));
        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        const QString month = QStringLiteral("SELECT SUM(%1) FROM %2 WHERE RDRQ >= '2026-02-01' AND RDRQ <= '2026-02-28'");
        QCOMPARE(db.scalar(month.arg("SP_GJSL", "SP_CGB")).toInt(), 3);
        QCOMPARE(db.scalar(month.arg("SP_XSSL", "SP_XSB")).toInt(), 3);
        // 7.5 stored must read back as 750 fen.
        QCOMPARE(moneyFromSql(db.scalar(QStringLiteral("SELECT SP_XSJE FROM XS_THB WHERE RDRQ = '2026-02-01'"))),
                 Money::fromFen(750));
    }

    void serverTimeIsNow()
    {
        ScratchAccountSet set;
        const QDateTime server = set.db().serverNow();
        QVERIFY(server.isValid());
        // Server time must be valid and within two minutes of the local clock.
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // A server that asks for a password: the program finds it in libpq's
    // password file and nowhere else.
    void postgresPasswordComesFromThePasswordFile()
    {
        const auto [role, password] = TestBackend::passwordRole();
        // An empty role means no password role is configured, and the test skips.
        if (role.isEmpty())
            QSKIP("needs the PostgreSQL test cluster's password role");
        ScratchAccountSet set;
        ConnectionSettings settings = set.settings();
        settings.user = role;

        QTemporaryDir home;
        const QString passFile = home.filePath(QStringLiteral("pgpass"));
        // PGPASSFILE points at a file that does not exist yet, so connecting without a password
        // must fail.
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        QVERIFY_THROWS_EXCEPTION(DbError, Database(settings, set.code()));

        QFile file(passFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line in libpq's host:port:database:user:password form, with * matching any database.
        file.write(QStringLiteral("%1:%2:*:%3:%4\n").arg(settings.host()).arg(settings.port()).arg(role, password).toUtf8());
        file.close();
        // libpq ignores a password file that group or others can read, so only the owner may.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Database db(settings, set.code());
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_user")).toString(), role);
        // The variable is cleared so later tests connect as before.
        qunsetenv("PGPASSFILE");
    }

    // The server cut the connection (restarted, or an administrator ended
    // it): the next piece of work opens it again and is saved; work cut off
    // in the middle says in words that it was not saved, and nothing of it
    // stays.
    void connectionCutByTheServerIsOpenedAgain()
    {
        if (!TestBackend::isPostgres())
            QSKIP("an embedded database has no server to lose");
        ScratchAccountSet set;
        Database &db = set.db();
        auto admin = set.connectAgain();
        // Ends this connection's backend from a second connection, then polls up to 100 times at
        // 20 ms until the server no longer lists it.
        const auto cut = [&] {
            const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            QVERIFY(admin->scalar(QStringLiteral("SELECT pg_terminate_backend(:pid)"), {{QStringLiteral(":pid"), pid}}).toBool());
            // The server ends the backend a moment after it was asked to.
            for (int i = 0; i < 100 && admin->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :pid"),
                                                     {{QStringLiteral(":pid"), pid}}).toInt() > 0; ++i)
                QTest::qWait(20);
        };
        insertDocument(db, QStringLiteral("BEFORE"));

        cut();
        // The first insert after the cut reopens the connection and is saved, giving two rows.
        insertDocument(db, QStringLiteral("AFTER"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 2);

        {
            Transaction t(db);
            db.exec(kInsertDocument, {{QStringLiteral(":n"), QStringLiteral("CUT")}});
            // The cut happens inside the transaction, after CUT was inserted.
            cut();
            try {
                db.exec(kInsertDocument, {{QStringLiteral(":n"), QStringLiteral("CUT2")}});
                t.commit();
                QFAIL("work on a cut connection was reported as saved");
            } catch (const DbError &error) {
                QCOMPARE(error.message(), QStringLiteral("与数据库服务器的连接中断了，这次操作没有保存，请再操作一次"));
            }
        }
        // Neither CUT nor CUT2 may remain.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB WHERE PS_DDH LIKE 'CUT%'")).toInt(), 0);
        insertDocument(db, QStringLiteral("AGAIN"));
        // The connection works again afterwards: BEFORE, AFTER and AGAIN make three rows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 3);
    }

    // What the operator reads when the server cannot be used: the cause
    // and what to do, for each mistake a set-up makes.
    void serverRefusalsSayWhy_data()
    {
        QTest::addColumn<QString>("mistake");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong port") << "port" << "无法连接到数据库服务器 127.0.0.1（端口 1）";
        QTest::newRow("wrong password") << "password" << "数据库服务器拒绝了用户“stockdesk_pw”的登录：密码不对";
        QTest::newRow("database not made yet") << "database" << "服务器上还没有数据库“nosuch”";
        QTest::newRow("role may not create databases") << "createdb" << "数据库用户“stockdesk_pw”没有建立或删除数据库的权限";
    }
    // Each case spoils one setting, or for createdb uses a role without that right, and checks the
    // start of the message; the message may go on to say what to do.
    void serverRefusalsSayWhy()
    {
        QFETCH(QString, mistake);
        QFETCH(QString, reason);
        if (!TestBackend::isPostgres())
            QSKIP("an embedded database has no server");
        const auto [role, password] = TestBackend::passwordRole();
        if (role.isEmpty())
            QSKIP("needs the PostgreSQL test cluster's password role");
        ScratchAccountSet set;
        ConnectionSettings settings = set.settings();
        settings.user = role;
        settings.password = password;
        QString code = set.code();
        if (mistake == QLatin1String("port"))
            settings.address = QStringLiteral("127.0.0.1:1");
        else if (mistake == QLatin1String("password"))
            settings.password = QStringLiteral("wrong-") + password;
        else if (mistake == QLatin1String("database"))
            code = QStringLiteral("nosuch");
        // The DO block ignores duplicate_object, so a role left by an earlier run is reused.
        if (mistake == QLatin1String("createdb")) {
            // A role of its own: the password role may have been given CREATEDB.
            set.db().exec(QStringLiteral("DO $$ BEGIN CREATE ROLE stockdesk_nocreatedb LOGIN; "
                                         "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
            settings.user = QStringLiteral("stockdesk_nocreatedb");
            settings.password.clear();
            // The expected message names the role actually used.
            reason.replace(role, settings.user);
        }
        try {
            if (mistake == QLatin1String("createdb"))
                SqlDriver::create(settings)->createStorage(QStringLiteral("shopnew"));
            else
                Database(settings, code);
            QFAIL("the server took it");
        } catch (const DbError &error) {
            QVERIFY2(error.message().startsWith(reason), qPrintable(error.message()));
        }
    }

    // A new directory and a fresh code: opening must throw rather than create the account set.
    void openingAMissingAccountSetFails()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(DbError, Database(TestBackend::settings(dir.path()), TestBackend::uniqueCode(QStringLiteral("missing"))));
    }
};

int main(int argc, char *argv[])
{
    int exitCode = 0;
    // When LockHolder::serve takes the arguments, this process acts only as the lock holder and
    // exits with the code it sets.
    if (LockHolder::serve(argc, argv, exitCode))
        return exitCode;
    // The tests need a QCoreApplication, which main creates itself instead of using
    // QTEST_GUILESS_MAIN.
    QCoreApplication app(argc, argv);
    TestDatabase test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_database.moc"
