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

// A new row without a key of its own takes one past the restored ones.
qint64 keyOfNewLine(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES ('after-restore')"));
    return db.scalar(QStringLiteral("SELECT ID FROM SP_CGB WHERE RK_BH = 'after-restore'")).toLongLong();
}

}

class TestBackupService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_files;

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
        BackupService(middle.db()).restore(first);
        QCOMPARE(BackupSamples::contents(middle.db()), original);

        const QString second = m_files.filePath(QStringLiteral("second.bak"));
        BackupService(middle.db()).backup(second);
        ScratchAccountSet target(QStringLiteral("dst"));
        BackupService(target.db()).restore(second);
        QCOMPARE(BackupSamples::contents(target.db()), original);

        QVERIFY(keyOfNewLine(middle.db()) > BackupSamples::kRowKeys.last());
        QVERIFY(keyOfNewLine(target.db()) > BackupSamples::kRowKeys.last());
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

        BackupService(source.db()).restore(file);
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
        BackupService(copy.db()).restore(file);
        QCOMPARE(BackupSamples::contents(copy.db()), BackupSamples::contents(source.db()));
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

        QVERIFY_THROWS_EXCEPTION(BackupError, BackupService(source.db()).restore(file));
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
        BackupService(target.db()).restore(file);
        QSqlQuery movements = target.db().exec(QStringLiteral("SELECT LX, SP_TM, SL, JE FROM KC_LSB"));
        QVERIFY(movements.next());
        QCOMPARE(movements.value(0).toString(), QStringLiteral("期初"));
        QCOMPARE(movements.value(1).toString(), QStringLiteral("6901"));
        QCOMPARE(movements.value(2).toLongLong(), 5);
        QCOMPARE(movements.value(3).toLongLong(), 1234);
        QVERIFY(!movements.next());
        QCOMPARE(StockCheckService(target.db()).differences().size(), 0);
    }

    // Everything but the list of account sets and the schema version goes;
    // the default administrator comes back with the first three commands.
    void initialisationLeavesOnlyTheAdministrator()
    {
        ScratchAccountSet set(QStringLiteral("init"));
        BackupSamples::fill(set.db());
        set.db().exec(QStringLiteral("INSERT INTO ZTXXB (ZTBH, ZTNM) VALUES ('shop1', '一号店')"));
        BackupService(set.db()).initialise(QStringLiteral("9"));

        for (const TableDef &table : Schema::tables()) {
            const int rows = set.db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table.name)).toInt();
            const bool oneRow = QStringList{"ZTXXB", "XT_BB", "USER_XX", "QSLB"}.contains(table.name);
            QVERIFY2(rows == (oneRow ? 1 : 0), qPrintable(table.name));
        }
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
