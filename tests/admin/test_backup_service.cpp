#include "support/TestBackend.h"

#include "BackupSamples.h"
#include "admin/AccountSetService.h"
#include "admin/BackupService.h"
#include "schema/PermissionRow.h"
#include "security/PasswordHash.h"
#include "stock/StockCheckService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTest>

namespace {

// An account set on the embedded backend whatever backend the run tests, so
// a PostgreSQL run crosses from one backend to the other and back.
class SqliteAccountSet
{
public:
    SqliteAccountSet()
    {
        m_settings.address = m_dir.path();
        AccountSetService::build(m_settings, m_code, false, QStringLiteral("1"));
        m_db = std::make_unique<Database>(m_settings, m_code);
    }
    Database &db() { return *m_db; }

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    QString m_code = QStringLiteral("embedded");
    std::unique_ptr<Database> m_db;
};

// Runs statements on a backup file, as damage done by hand would.
void editFile(const QString &file, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
}

// A view named like a table of the backup that never ends: every row of an
// endless recursive count, with each column the table has.
QString endlessView(const QString &table)
{
    QStringList columns;
    for (const QString &name : Schema::table(table)->columnNames())
        columns << QStringLiteral("n AS %1").arg(name);
    return QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE count(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM count) "
                          "SELECT %2 FROM count")
        .arg(table, columns.join(QStringLiteral(", ")));
}

QString headerSet(const QString &key, const QString &value)
{
    return QStringLiteral("UPDATE STOCKDESK_BACKUP SET VALUE = %1 WHERE KEY = '%2'").arg(value, key);
}

QString rowCountSet(const QString &table, const QString &value)
{
    return QStringLiteral("UPDATE STOCKDESK_BACKUP_TABLES SET ROW_COUNT = %1 WHERE TABLE_NAME = '%2'").arg(value, table);
}

// One value of the file's second row, as a damaged file holds it.
QString valueSet(const QString &table, const QString &column, const QString &value)
{
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = 2").arg(table, column, value);
}

}

class TestBackupService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_files;
    std::unique_ptr<ScratchAccountSet> m_worked;
    QString m_workedBackup;

    // An account set that went on after its last backup: restored from it,
    // then new lines saved with keys drawn past the restored ones, so a
    // counter set back to the file's keys shows in the next save.
    Database &workedSet()
    {
        if (!m_worked) {
            m_worked = std::make_unique<ScratchAccountSet>(QStringLiteral("worked"));
            Database &db = m_worked->db();
            BackupSamples::fill(db);
            m_workedBackup = m_files.filePath(QStringLiteral("worked.bak"));
            BackupService(db).backup(m_workedBackup);
            BackupService(db).restore(m_workedBackup, QStringLiteral("YH0001"));
            for (int i = 0; i < 3; ++i) {
                db.exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH, SP_GJSL) VALUES ('later', 1)"));
                db.exec(QStringLiteral("INSERT INTO CZ_SZB (编号, 类型) VALUES (:n, '收入')"), {{QStringLiteral(":n"), i}});
            }
        }
        return m_worked->db();
    }

    // A copy of the worked set's backup, damaged by the given statements.
    QString damagedCopy(const QString &name, const QStringList &statements)
    {
        workedSet();
        const QString file = m_files.filePath(name);
        QFile::remove(file);
        if (!QFile::copy(m_workedBackup, file))
            return {};
        editFile(file, statements);
        return file;
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    // Backend under test → SQLite → backend under test: every row of every
    // table arrives unchanged, row keys and exact amounts included, and new
    // rows still get keys of their own.
    void roundTripAcrossBackends()
    {
        ScratchAccountSet source(QStringLiteral("src"));
        BackupSamples::fill(source.db());
        const auto original = BackupSamples::contents(source.db());
        QCOMPARE(original.value(QStringLiteral("SP_CGB")).size(), 3);

        const QString first = m_files.filePath(QStringLiteral("first.bak"));
        BackupService(source.db()).backup(first);
        SqliteAccountSet middle;
        BackupService(middle.db()).restore(first, QStringLiteral("YH0001"));
        QCOMPARE(BackupSamples::contentsBesideOwnRestore(middle.db()), original);

        // The middle set's log holds its restore now, which travels on.
        const auto carried = BackupSamples::contents(middle.db());
        const QString second = m_files.filePath(QStringLiteral("second.bak"));
        BackupService(middle.db()).backup(second);
        ScratchAccountSet target(QStringLiteral("dst"));
        BackupService(target.db()).restore(second, QStringLiteral("YH0001"));
        QCOMPARE(BackupSamples::contentsBesideOwnRestore(target.db()), carried);

        QVERIFY(BackupSamples::keyOfNewLine(middle.db()) > BackupSamples::kRowKeys.last());
        QVERIFY(BackupSamples::keyOfNewLine(target.db()) > BackupSamples::kRowKeys.last());
    }

    // The backup reads only: a user logged in elsewhere stays marked, but
    // the restored set has nobody marked as logged in.
    void backupLeavesLoginFlags()
    {
        ScratchAccountSet source(QStringLiteral("flags"));
        source.db().exec(QStringLiteral("UPDATE USER_XX SET drzt = :on"), {{QStringLiteral(":on"), true}});
        const QString file = m_files.filePath(QStringLiteral("flags.bak"));
        BackupService(source.db()).backup(file);
        QVERIFY(source.db().scalar(QStringLiteral("SELECT drzt FROM USER_XX WHERE USER_ID = 'YH0001'")).toBool());

        BackupService(source.db()).restore(file, QStringLiteral("YH0001"));
        QVERIFY(!source.db().scalar(QStringLiteral("SELECT drzt FROM USER_XX WHERE USER_ID = 'YH0001'")).toBool());
    }

    void backupReplacesAnOlderFileOnlyWhenComplete()
    {
        ScratchAccountSet source(QStringLiteral("replace"));
        const QString file = m_files.filePath(QStringLiteral("replace.bak"));
        BackupService(source.db()).backup(file);
        BackupSamples::fill(source.db());
        BackupService(source.db()).backup(file);
        SqliteAccountSet copy;
        BackupService(copy.db()).restore(file, QStringLiteral("YH0001"));
        QCOMPARE(BackupSamples::contentsBesideOwnRestore(copy.db()), BackupSamples::contents(source.db()));
        // No partial file stays beside it.
        QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("replace.bak*")}, QDir::Files),
                 QStringList{QStringLiteral("replace.bak")});

        QVERIFY_THROWS_EXCEPTION(BackupError,
                                 BackupService(source.db()).backup(m_files.filePath(QStringLiteral("no/such/folder.bak"))));
    }

    // Each damaged or foreign file is refused, and the account set keeps
    // every row it had.
    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("not a database") << "text";
        QTest::newRow("newer format") << "format";
        QTest::newRow("newer schema") << "schema";
        QTest::newRow("rows missing") << "rows";
        QTest::newRow("amount unreadable") << "money";
        QTest::newRow("no file") << "missing";
    }
    void refusedFilesChangeNothing()
    {
        QFETCH(QString, damage);
        ScratchAccountSet source(QStringLiteral("bad"));
        BackupSamples::fill(source.db());
        const QString file = m_files.filePath(damage + QStringLiteral(".bak"));
        BackupService(source.db()).backup(file);
        // The account set now differs from the file, so a restore would show.
        source.db().exec(QStringLiteral("DELETE FROM SP_CGB WHERE ID = 1007"));
        source.db().exec(QStringLiteral("INSERT INTO SP_XSB (SP_XSBH, SP_XSJE) VALUES ('later', 1.25)"));
        const auto before = BackupSamples::contents(source.db());

        if (damage == QLatin1String("truncate")) {
            QFile bytes(file);
            QVERIFY(bytes.resize(bytes.size() / 2));
        } else if (damage == QLatin1String("foreign")) {
            QFile::remove(file);
            editFile(file, {QStringLiteral("CREATE TABLE notes (body TEXT)"), QStringLiteral("INSERT INTO notes VALUES ('x')")});
        } else if (damage == QLatin1String("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write("SQLite format 3 is what this file pretends to be, but it is only text.\n");
        } else if (damage == QLatin1String("format")) {
            editFile(file, {QStringLiteral("UPDATE STOCKDESK_BACKUP SET VALUE = '%1' WHERE KEY = 'version'")
                                .arg(BackupService::FormatVersion + 1)});
        } else if (damage == QLatin1String("schema")) {
            editFile(file, {QStringLiteral("UPDATE STOCKDESK_BACKUP SET VALUE = '%1' WHERE KEY = 'schema'")
                                .arg(Schema::CurrentVersion + 1)});
        } else if (damage == QLatin1String("rows")) {
            // The last table restored loses a row: the refusal comes after
            // every other table was already replaced.
            editFile(file, {QStringLiteral("DELETE FROM CZ_SZB WHERE ID = 5000")});
        } else if (damage == QLatin1String("money")) {
            editFile(file, {QStringLiteral("UPDATE SP_CGB SET SP_CGJE = '12,3x' WHERE ID = 1019")});
        } else {
            QFile::remove(file);
        }

        QVERIFY_THROWS_EXCEPTION(BackupError, BackupService(source.db()).restore(file, QStringLiteral("YH0001")));
        QCOMPARE(BackupSamples::contents(source.db()), before);
    }

    // A backup from before the stock ledger restores with the ledger opened,
    // as the upgrade opened the account set's own: one 期初 movement per
    // stock row, so stock and ledger agree at once.
    void olderBackupOpensTheStockLedger()
    {
        ScratchAccountSet source(QStringLiteral("old"));
        source.db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_NM, SP_GJSL, SP_CGJE) VALUES ('6901', '复印纸', 5, 12.34)"));
        const QString file = m_files.filePath(QStringLiteral("before-ledger.bak"));
        BackupService(source.db()).backup(file);
        editFile(file, {QStringLiteral("DROP TABLE KC_LSB"),
                        QStringLiteral("DELETE FROM STOCKDESK_BACKUP_TABLES WHERE TABLE_NAME = 'KC_LSB'"),
                        QStringLiteral("UPDATE STOCKDESK_BACKUP SET VALUE = '%1' WHERE KEY = 'schema'")
                            .arg(Schema::StockLedgerVersion - 1)});
        ScratchAccountSet target(QStringLiteral("new"));
        target.db().exec(QStringLiteral("INSERT INTO KC_LSB (LX, SP_TM, SL, JE, DJSL) VALUES ('入库', '7000', 1, 100, 1)"));
        BackupService(target.db()).restore(file, QStringLiteral("YH0001"));
        QSqlQuery movements = target.db().exec(QStringLiteral("SELECT LX, SP_TM, SL, JE FROM KC_LSB"));
        QVERIFY(movements.next());
        QCOMPARE(movements.value(0).toString(), QStringLiteral("期初"));
        QCOMPARE(movements.value(1).toString(), QStringLiteral("6901"));
        QCOMPARE(movements.value(2).toLongLong(), 5);
        QCOMPARE(movements.value(3).toLongLong(), 1234);
        QVERIFY(!movements.next());
        QCOMPARE(StockCheckService(target.db()).differences().size(), 0);
    }

    // A backup from before return lines named their source line restores
    // without that column; the upgrade keys the lines that match one line.
    void olderBackupKeysItsReturnLines()
    {
        ScratchAccountSet source(QStringLiteral("old"));
        Database &old = source.db();
        old.exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH, SP_TM, SP_NM, SP_GJSL) VALUES ('CG1', '6901', '复印纸', 5)"));
        old.exec(QStringLiteral("INSERT INTO CG_THB (TH_BH, CG_BH, SP_NM, SP_TM, SP_THSL, DJZT) "
                                "VALUES ('CT1', 'CG1', '复印纸', '6901', 2, '未审核')"));
        const QString file = m_files.filePath(QStringLiteral("before-return-keys.bak"));
        BackupService(old).backup(file);
        editFile(file, {QStringLiteral("ALTER TABLE CG_THB DROP COLUMN LY_ID"), QStringLiteral("ALTER TABLE XS_THB DROP COLUMN LY_ID"),
                        headerSet(QStringLiteral("schema"), QString::number(Schema::ReturnSourceKeysVersion - 1))});
        ScratchAccountSet target(QStringLiteral("new"));
        BackupService(target.db()).restore(file, QStringLiteral("YH0001"));
        QCOMPARE(target.db().scalar(QStringLiteral("SELECT LY_ID FROM CG_THB")).toLongLong(),
                 target.db().scalar(QStringLiteral("SELECT ID FROM SP_CGB")).toLongLong());
    }

    // Each file is refused with a message that names what is wrong, and the
    // account set keeps every row and every row-key counter it had, so the
    // next save still gets a key of its own.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("refusal");
        const QString tables = QStringLiteral("STOCKDESK_BACKUP_TABLES");

        // Tables and their listing.
        QTest::newRow("no table listed") << QStringList{QStringLiteral("DELETE FROM %1").arg(tables)} << QStringLiteral("缺少表");
        QTest::newRow("four tables unlisted")
            << QStringList{QStringLiteral("DELETE FROM %1 WHERE TABLE_NAME IN ('SP_JCXXB', 'SP_CGB', 'SP_XSB', 'SP_XXB')").arg(tables)}
            << QStringLiteral("缺少表：SP_JCXXB");
        QTest::newRow("users unlisted") << QStringList{QStringLiteral("DELETE FROM %1 WHERE TABLE_NAME = 'USER_XX'").arg(tables)}
                                        << QStringLiteral("缺少表：USER_XX");
        QTest::newRow("listing gone") << QStringList{QStringLiteral("DROP TABLE %1").arg(tables)} << QStringLiteral("缺少表：") + tables;
        QTest::newRow("table gone") << QStringList{QStringLiteral("DROP TABLE QSLB")} << QStringLiteral("缺少表：QSLB");
        QTest::newRow("column gone") << QStringList{QStringLiteral("ALTER TABLE SP_CGB DROP COLUMN SP_CGJE")}
                                     << QStringLiteral("缺少列：SP_CGB.SP_CGJE");
        QTest::newRow("row key gone") << QStringList{QStringLiteral("ALTER TABLE CZ_SZB DROP COLUMN ID")}
                                      << QStringLiteral("缺少列：CZ_SZB.ID");
        QTest::newRow("unknown column") << QStringList{QStringLiteral("ALTER TABLE SP_CGB ADD COLUMN EXTRA TEXT")}
                                        << QStringLiteral("不认识的列：SP_CGB.EXTRA");
        QTest::newRow("unknown table") << QStringList{QStringLiteral("INSERT INTO %1 VALUES ('NOTES', 0)").arg(tables)}
                                       << QStringLiteral("不认识的表：NOTES");
        QTest::newRow("listed twice") << QStringList{QStringLiteral("INSERT INTO %1 VALUES ('sp_cgb', 3)").arg(tables)}
                                      << QStringLiteral("列出了两次");

        // Code in the file: only plain tables are read.
        QTest::newRow("endless view") << QStringList{QStringLiteral("DROP TABLE SP_XSB"), endlessView(QStringLiteral("SP_XSB"))}
                                      << QStringLiteral("SP_XSB 不是数据表");
        QTest::newRow("endless header") << QStringList{QStringLiteral("ALTER TABLE STOCKDESK_BACKUP RENAME TO HEADER_KEPT"),
                                                       QStringLiteral("CREATE VIEW STOCKDESK_BACKUP AS WITH RECURSIVE c(n) AS "
                                                                      "(SELECT 1 UNION ALL SELECT n + 1 FROM c) "
                                                                      "SELECT 'format' AS KEY, n AS VALUE FROM c")}
                                        << QStringLiteral("不是数据表");
        QTest::newRow("generated column")
            << QStringList{QStringLiteral("DROP TABLE DY_KH"),
                           QStringLiteral("CREATE TABLE DY_KH (客户定义 TEXT GENERATED ALWAYS AS (hex(zeroblob(100000000))) VIRTUAL, "
                                          "备注 TEXT, ID INTEGER)")}
            << QStringLiteral("不是普通的列");
        QTest::newRow("trigger") << QStringList{QStringLiteral("CREATE TRIGGER t AFTER INSERT ON SP_CGB BEGIN DELETE FROM SP_XSB; END")}
                                 << QStringLiteral("t 不是数据表");

        // Versions.
        QTest::newRow("format version 0") << QStringList{headerSet(QStringLiteral("version"), QStringLiteral("'0'"))}
                                          << QStringLiteral("格式版本无法识别：0");
        QTest::newRow("format version text") << QStringList{headerSet(QStringLiteral("version"), QStringLiteral("'1x'"))}
                                             << QStringLiteral("格式版本无法识别：1x");
        QTest::newRow("schema -5") << QStringList{headerSet(QStringLiteral("schema"), QStringLiteral("'-5'"))}
                                   << QStringLiteral("数据版本无法识别：-5");
        QTest::newRow("schema 0") << QStringList{headerSet(QStringLiteral("schema"), QStringLiteral("'0'"))}
                                  << QStringLiteral("数据版本无法识别：0");
        QTest::newRow("schema missing") << QStringList{QStringLiteral("DELETE FROM STOCKDESK_BACKUP WHERE KEY = 'schema'")}
                                        << QStringLiteral("数据版本无法识别");
        QTest::newRow("schema far ahead") << QStringList{headerSet(QStringLiteral("schema"), QStringLiteral("'99999999999'"))}
                                          << QStringLiteral("数据版本无法识别");

        // Row counts: the read stops one row past the promised count.
        QTest::newRow("more rows than listed") << QStringList{rowCountSet(QStringLiteral("SP_CGB"), QStringLiteral("2"))}
                                               << QStringLiteral("SP_CGB 的行数不符");
        QTest::newRow("fewer rows than listed") << QStringList{rowCountSet(QStringLiteral("CZ_SZB"), QStringLiteral("4"))}
                                                << QStringLiteral("CZ_SZB 的行数不符");
        QTest::newRow("negative row count") << QStringList{rowCountSet(QStringLiteral("SP_CGB"), QStringLiteral("-1"))}
                                            << QStringLiteral("SP_CGB 的行数无法读取");
        QTest::newRow("row count as text") << QStringList{rowCountSet(QStringLiteral("SP_CGB"), QStringLiteral("'many'"))}
                                           << QStringLiteral("SP_CGB 的行数无法读取");

        // Values, each by its column's type, in the last table restored too.
        const auto value = [](const char *row, const QString &table, const QString &column, const QString &stored) {
            QTest::newRow(row) << QStringList{valueSet(table, column, stored)}
                               << QStringLiteral("%1 列的值无法读取").arg(column);
        };
        value("quantity 'abc'", QStringLiteral("SP_CGB"), QStringLiteral("SP_GJSL"), QStringLiteral("'abc'"));
        value("quantity 1.5", QStringLiteral("SP_CGB"), QStringLiteral("SP_GJSL"), QStringLiteral("1.5"));
        value("quantity past INTEGER", QStringLiteral("SP_XSB"), QStringLiteral("SP_XSSL"), QStringLiteral("2147483648"));
        value("row key 'zz'", QStringLiteral("SP_CGB"), QStringLiteral("ID"), QStringLiteral("'zz'"));
        value("row key NULL", QStringLiteral("CZ_SZB"), QStringLiteral("ID"), QStringLiteral("NULL"));
        value("row key 0", QStringLiteral("SP_PSB"), QStringLiteral("ID"), QStringLiteral("0"));
        value("flag 7", QStringLiteral("QSLB"), QStringLiteral("N4"), QStringLiteral("7"));
        value("flag 'yes'", QStringLiteral("QSLB"), QStringLiteral("N4"), QStringLiteral("'yes'"));
        value("amount '12,3x'", QStringLiteral("CZ_SZB"), QStringLiteral("金额"), QStringLiteral("'12,3x'"));
        value("amount as bytes", QStringLiteral("SP_CGB"), QStringLiteral("SP_CGJE"), QStringLiteral("X'3132'"));
        value("amount past NUMERIC(18,2)", QStringLiteral("SP_CGB"), QStringLiteral("SP_CGJE"), QStringLiteral("'10000000000000000.00'"));
        value("amount with three decimals", QStringLiteral("SP_CGB"), QStringLiteral("SP_CGJE"), QStringLiteral("'1.005'"));
        value("name with NUL", QStringLiteral("SP_XSB"), QStringLiteral("SP_NM"), QStringLiteral("CAST(X'E5A48D00E58DB0E7BAB8' AS TEXT)"));
        value("name as bytes", QStringLiteral("SP_XSB"), QStringLiteral("SP_NM"), QStringLiteral("X'E5A48D'"));
        value("date as bytes", QStringLiteral("CZ_SZB"), QStringLiteral("录单日期"), QStringLiteral("X'32303236'"));

        // A file of the first version may lack the row keys, but nothing else.
        QStringList withoutKeys{headerSet(QStringLiteral("schema"), QStringLiteral("'1'"))};
        for (const TableDef &table : Schema::tables()) {
            if (table.columnNames().contains(QStringLiteral("ID")) && table.columns.last().type == ColumnType::Identity)
                withoutKeys << QStringLiteral("ALTER TABLE %1 DROP COLUMN ID").arg(table.name);
        }
        QTest::newRow("first version, amount gone")
            << (QStringList(withoutKeys) << QStringLiteral("ALTER TABLE SP_XSB DROP COLUMN SP_XSJE"))
            << QStringLiteral("缺少列：SP_XSB.SP_XSJE");
        // Rows without keys draw new ones while they are restored: a refusal
        // at the last table must put those counters back too.
        QTest::newRow("first version, last table short")
            << (QStringList(withoutKeys) << QStringLiteral("DELETE FROM CZ_SZB WHERE rowid = (SELECT max(rowid) FROM CZ_SZB)"))
            << QStringLiteral("CZ_SZB 的行数不符");
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, refusal);
        Database &db = workedSet();
        const QString file = damagedCopy(QStringLiteral("hostile-%1.bak").arg(QTest::currentDataTag()), statements);
        QVERIFY(!file.isEmpty());
        const auto rows = BackupSamples::contents(db);
        const QStringList counters = BackupSamples::identityCounters(db);

        try {
            BackupService(db).restore(file, QStringLiteral("YH0001"));
            QFAIL("the file was restored");
        } catch (const BackupError &error) {
            QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
        }

        QCOMPARE(BackupSamples::contents(db), rows);
        QCOMPARE(BackupSamples::identityCounters(db), counters);
        const qint64 highest = db.scalar(QStringLiteral("SELECT max(ID) FROM SP_CGB")).toLongLong();
        QVERIFY(BackupSamples::keyOfNewLine(db) > highest);
        db.exec(QStringLiteral("DELETE FROM SP_CGB WHERE RK_BH = 'after-restore'"));
    }

    // A backup of an older version gets what the upgrade gives an account
    // set of that version: full-width barcodes become ASCII, and rows from
    // before the row keys get keys of their own.
    void olderBackupIsUpgradedAsItIsRestored_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 2") << 2;
        QTest::newRow("version 1, no row keys") << 1;
    }
    void olderBackupIsUpgradedAsItIsRestored()
    {
        QFETCH(int, version);
        ScratchAccountSet set(QStringLiteral("older"));
        BackupSamples::fill(set.db());
        const QString file = m_files.filePath(QStringLiteral("older-%1.bak").arg(version));
        BackupService(set.db()).backup(file);
        QStringList statements{headerSet(QStringLiteral("schema"), QString::number(version)),
                               QStringLiteral("UPDATE SP_JCXXB SET SP_TM = '６９０１２３４５' WHERE SP_BH IS NOT NULL"),
                               QStringLiteral("UPDATE SP_CGB SET SP_TM = 'ＡＢ－１２' WHERE ID = 1007"),
                               QStringLiteral("UPDATE zdyps SET tm = '７７' WHERE ID = 1019")};
        if (version < Schema::RowKeysVersion) {
            for (const TableDef &table : Schema::tables()) {
                if (table.columns.last().type == ColumnType::Identity)
                    statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN ID").arg(table.name);
            }
        }
        editFile(file, statements);

        SqliteAccountSet embedded;
        for (Database *db : {&set.db(), &embedded.db()}) {
            BackupService(*db).restore(file, QStringLiteral("YH0001"));
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM SP_JCXXB WHERE SP_TM = '69012345'")).toInt(), 2);
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM SP_CGB WHERE SP_TM = 'AB-12'")).toInt(), 1);
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM zdyps WHERE tm = '77'")).toInt(), 1);
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM SP_CGB")).toInt(), 3);
            QCOMPARE(Schema::storedVersion(*db), Schema::CurrentVersion);
            // New keys or restored ones, a later save gets one of its own.
            const qint64 highest = db->scalar(QStringLiteral("SELECT max(ID) FROM SP_CGB")).toLongLong();
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(DISTINCT ID) FROM SP_CGB")).toInt(), 3);
            QVERIFY(BackupSamples::keyOfNewLine(*db) > highest);
        }
    }

    // Everything but the list of account sets and the schema version goes;
    // the default administrator comes back with the first three commands.
    void initialisationLeavesOnlyTheAdministrator()
    {
        ScratchAccountSet set(QStringLiteral("init"));
        BackupSamples::fill(set.db());
        set.db().exec(QStringLiteral("INSERT INTO ZTXXB (ZTBH, ZTNM) VALUES ('shop1', '一号店')"));
        BackupService(set.db()).initialise(QStringLiteral("9"), QStringLiteral("YH0001"));

        for (const TableDef &table : Schema::tables()) {
            const int rows = set.db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table.name)).toInt();
            const bool oneRow = QStringList{"ZTXXB", "XT_BB", "USER_XX", "QSLB", "CZ_RZB"}.contains(table.name);
            QVERIFY2(rows == (oneRow ? 1 : 0), qPrintable(table.name));
        }
        // The emptied log starts again with the initialisation.
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT CZLX FROM CZ_RZB")).toString(), LoggedAction::Initialisation);
        QSqlQuery user = set.db().exec(QStringLiteral("SELECT USER_ID, USER_NM, USER_QS, drzt, USER_PWD FROM USER_XX"));
        QVERIFY(user.next());
        QCOMPARE(user.value(0).toString(), QStringLiteral("YH0001"));
        QCOMPARE(user.value(1).toString(), QStringLiteral("系统帐户"));
        QCOMPARE(user.value(2).toString(), QStringLiteral("管理员"));
        QVERIFY(!user.value(3).toBool());
        QVERIFY(PasswordHash::verify(user.value(4).toString(), QStringLiteral("9")));

        QSqlQuery permissions = set.db().exec(QStringLiteral("SELECT * FROM QSLB WHERE USER_ID = 'YH0001'"));
        QVERIFY(permissions.next());
        for (int n = 1; n <= PermissionRow::ColumnCount; ++n)
            QVERIFY2(permissions.value(QStringLiteral("N%1").arg(n).toLower()).toBool() == (n <= 3), qPrintable(QString::number(n)));
        QVERIFY(Schema::storedVersion(set.db()) == Schema::CurrentVersion);
    }

    // The scheduled form: exit status and messages that cron and systemd report.
    void stockctlBackupAndRestore()
    {
        if (TestBackend::isPostgres())
            QSKIP("stockctl is checked on the embedded default");
        QTemporaryDir folder;
        const auto ctl = [&folder](const QStringList &args) {
            QProcess process;
            process.start(QStringLiteral(STOCKCTL_PATH), QStringList{QStringLiteral("--folder"), folder.path()} + args);
            process.waitForFinished(60000);
            return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
        };
        QCOMPARE(ctl({QStringLiteral("init")}).first, 0);
        const QString file = m_files.filePath(QStringLiteral("nightly.bak"));
        QCOMPARE(ctl({QStringLiteral("backup"), QStringLiteral("maindata"), file}).first, 0);
        QCOMPARE(ctl({QStringLiteral("restore"), QStringLiteral("maindata"), file}).first, 0);

        QFile notes(folder.filePath(QStringLiteral("notes.bak")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("shopping list\n");
        notes.close();
        const auto refused = ctl({QStringLiteral("restore"), QStringLiteral("maindata"), notes.fileName()});
        QCOMPARE(refused.first, 1);
        QVERIFY2(refused.second.contains(QStringLiteral("不是本软件的备份文件")), qPrintable(refused.second));
        QCOMPARE(ctl({QStringLiteral("backup"), QStringLiteral("maindata")}).first, 2);
    }

    void compactionKeepsTheRows()
    {
        ScratchAccountSet set(QStringLiteral("vacuum"));
        BackupSamples::fill(set.db());
        const auto before = BackupSamples::contents(set.db());
        set.db().exec(QStringLiteral("DELETE FROM SP_DDB"));
        BackupService(set.db()).compact();
        auto after = BackupSamples::contents(set.db());
        after.insert(QStringLiteral("SP_DDB"), before.value(QStringLiteral("SP_DDB")));
        QCOMPARE(after, before);
    }
};

QTEST_GUILESS_MAIN(TestBackupService)
#include "test_backup_service.moc"
