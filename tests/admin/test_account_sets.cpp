/*
 * Tests making, listing, logging and removing account sets through AccountSetService, and the
 * stockctl command line run as child processes against the backend under test. initTestCase writes
 * the data connection into a temporary program folder, m_ctlFolder, so stockctl reaches the same
 * backend, then makes sure the system account set exists; every later test relies on that. Codes a
 * test creates go into m_created and are dropped in cleanupTestCase together with the system
 * account set. The concurrency and kill tests start stockctl processes and then use verifyWhole to
 * check that the result is one finished, listed account set.
 */
#include "support/TestBackend.h"

#include "ProgramFolder.h"
#include "admin/AccountSetService.h"
#include "config/DataConfig.h"
#include "db/SqliteDriver.h"
#include "oplog/OperationLog.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

class TestAccountSets : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object; its path is given to TestBackend::settings, so what the
    // backend stores under it goes away with the run.
    QTemporaryDir m_dir;
    // Filled in initTestCase; each helper builds a fresh Database or AccountSetService from it
    // instead of holding a connection.
    ConnectionSettings m_settings;
    // Codes to drop in cleanupTestCase, added right after a creation or before one may happen, so
    // a failing check still leaves nothing behind.
    QStringList m_created;

    // A program folder whose datacfg.ini points stockctl at the backend under test.
    QTemporaryDir m_ctlFolder;

    // Returns at once without waiting; the caller must wait for the process. The owner is its
    // QObject parent, so the process is deleted with the owner at the end of the test.
    QProcess *startCtl(const QStringList &args, QObject *owner)
    {
        auto *ctl = new QProcess(owner);
        // The --folder argument makes the process read the configuration written into m_ctlFolder,
        // not the test's own program folder.
        ctl->start(QStringLiteral(STOCKCTL_PATH), QStringList{QStringLiteral("--folder"), m_ctlFolder.path()} + args);
        return ctl;
    }

    // Listed, with its file or database, its administrator and its completion mark.
    void verifyWhole(const QString &code)
    {
        // A fresh connection per check, so it sees what another process committed.
        Database db(m_settings, code);
        QVERIFY(Schema::isFinished(db));
        QCOMPARE(db.scalar(QStringLiteral("SELECT USER_QS FROM USER_XX WHERE USER_ID = 'YH0001'")).toString(),
                 QStringLiteral("管理员"));
        // Accumulates over the whole list, so the code may appear at any position.
        bool listed = false;
        for (const AccountSetEntry &e : AccountSetService(m_settings).list())
            listed = listed || e.code == code;
        QVERIFY(listed);
    }

    // The operation log of an account set: operator, action, table, key and detail of each row.
    QList<QStringList> logOf(const QString &code)
    {
        Database db(m_settings, code);
        // Ordered by ID, so comparisons with expected lists follow the order the rows were
        // written.
        QSqlQuery rows = db.exec(QStringLiteral("SELECT CZY, CZLX, BM, GJZ, NR FROM CZ_RZB ORDER BY ID"));
        QList<QStringList> log;
        while (rows.next())
            log << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                               rows.value(3).toString(), rows.value(4).toString()};
        return log;
    }

    void dropQuietly(const QString &code)
    {
        try {
            // Any DbError is swallowed, so a code with no storage, or a failed drop, does not stop
            // cleanup or the clean start.
            SqlDriver::create(m_settings)->dropStorage(code);
        } catch (const DbError &) {
        }
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        m_settings = TestBackend::settings(m_dir.path());
        // The program folder points at m_ctlFolder only while DataConfig writes the kind, address
        // and main connection, and is reset to an empty path afterwards.
        ProgramFolder::setPath(m_ctlFolder.path());
        QVERIFY(DataConfig::setKind(TestBackend::isPostgres() ? DataConfig::PostgresKind : DataConfig::SqliteKind));
        QVERIFY(DataConfig::setAddress(m_settings.address));
        QVERIFY(DataConfig::setMainConnection(m_settings.toConnectionString(DataConfig::SystemAccountSet)));
        ProgramFolder::setPath(QString());
        // The test cluster is shared by runs that take turns; start clean.
        dropQuietly(DataConfig::SystemAccountSet);
        // The first call after the drop returns true and the second false: the call reports
        // whether it made the system account set.
        QVERIFY(AccountSetService(m_settings).ensureSystemAccountSet(QStringLiteral("1")));
        QVERIFY(!AccountSetService(m_settings).ensureSystemAccountSet(QStringLiteral("1")));
    }

    void cleanupTestCase()
    {
        // std::as_const keeps the range loop from detaching the shared list.
        for (const QString &code : std::as_const(m_created))
            dropQuietly(code);
        dropQuietly(DataConfig::SystemAccountSet);
    }

    void systemAccountSetListsItself()
    {
        const QList<AccountSetEntry> entries = AccountSetService(m_settings).list();
        // Exactly one entry holds only because QTest runs slots in declaration order and this one
        // comes before any test that creates a set.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().code, QStringLiteral("maindata"));
        QCOMPARE(entries.first().name, QStringLiteral("系统帐套"));
        QVERIFY(!entries.first().createdAt.isEmpty());
    }

    void createdAccountSetIsUsable()
    {
        const QString code = TestBackend::uniqueCode(QStringLiteral("shop"));
        AccountSetService(m_settings).create(code, QStringLiteral("一号店"), QStringLiteral("1"), QStringLiteral("YH0001"));
        // Added only after create returns; a throwing create leaves nothing to drop.
        m_created << code;
        Database db(m_settings, code);
        QCOMPARE(db.scalar(QStringLiteral("SELECT USER_QS FROM USER_XX WHERE USER_ID = 'YH0001'")).toString(),
                 QStringLiteral("管理员"));
        bool listed = false;
        for (const AccountSetEntry &e : AccountSetService(m_settings).list())
            listed = listed || (e.code == code && e.name == QStringLiteral("一号店"));
        QVERIFY(listed);
    }

    // Made and removed, each logged once where the account sets are listed;
    // the new set's own log starts with its making.
    void creationAndDeletionAreLogged()
    {
        const QString code = TestBackend::uniqueCode(QStringLiteral("logged"));
        const QList<QStringList> before = logOf(DataConfig::SystemAccountSet);
        AccountSetService(m_settings).create(code, QStringLiteral("二号店"), QStringLiteral("1"), QStringLiteral("YH0007"));
        m_created << code;
        const QStringList made{"YH0007", LoggedAction::AccountSetCreated, "ZTXXB", code, "→ 新帐套"};
        // The new set's own log holds exactly one row, with the placeholder detail "→ 新帐套" rather
        // than the given name.
        QCOMPARE(logOf(code), QList<QStringList>{made});
        const QStringList created{"YH0007", LoggedAction::AccountSetCreated, "ZTXXB", code, "→ 二号店"};
        // The system log grows by exactly one row, appended after what was there before.
        QCOMPARE(logOf(DataConfig::SystemAccountSet), before + QList<QStringList>{created});

        AccountSetService(m_settings).remove(code, DataConfig::SystemAccountSet, QStringLiteral("YH0008"));
        const QStringList deleted{"YH0008", LoggedAction::AccountSetDeleted, "ZTXXB", code, "二号店 → 已删除"};
        QCOMPARE(logOf(DataConfig::SystemAccountSet), before + (QList<QStringList>{created, deleted}));
        // Removing a code that is already gone must throw, and the count check below shows that
        // this failed attempt writes no log row.
        QVERIFY_THROWS_EXCEPTION(AccountSetError, AccountSetService(m_settings).remove(code, DataConfig::SystemAccountSet,
                                                                                      QStringLiteral("YH0008")));
        QCOMPARE(logOf(DataConfig::SystemAccountSet).size(), before.size() + 2);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Both duplicate cases expect the same message, whether the code or the name collides.
        const QString exists = QStringLiteral("创建失败！您所创建的帐套信息已经存在");
        QTest::newRow("existing code") << "maindata" << "新帐套" << exists;
        QTest::newRow("existing name") << "fresh_code" << "系统帐套" << exists;
        QTest::newRow("sql in the code") << "a;drop" << "x" << "无效";
        QTest::newRow("path in the code") << "../x" << "x" << "无效";
        QTest::newRow("empty code") << "" << "x" << "无效";
        QTest::newRow("leading digit") << "1shop" << "x" << "无效";
        QTest::newRow("chinese code") << "一号店" << "x" << "无效";
        // A name of only spaces counts as empty.
        QTest::newRow("empty name") << "shop_x" << "  " << "请输入帐套名称";
    }
    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Snapshots taken before the attempt; a refusal must change neither the list nor the
        // system log.
        const int before = AccountSetService(m_settings).list().size();
        const QList<QStringList> logged = logOf(DataConfig::SystemAccountSet);
        try {
            AccountSetService(m_settings).create(code, name, QStringLiteral("1"), QStringLiteral("YH0001"));
            // If the creation unexpectedly succeeds, the code is recorded for cleanup before the
            // test fails.
            m_created << code;
            QFAIL("the account set was created");
        } catch (const AccountSetError &e) {
            // A substring match; the full message is printed when it does not match.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(AccountSetService(m_settings).list().size(), before);
        QCOMPARE(logOf(DataConfig::SystemAccountSet), logged);
        // Skipped for "maindata", whose storage rightly exists.
        if (code != QLatin1String("maindata"))
            QVERIFY(!SqlDriver::create(m_settings)->accountSetExists(code));
    }

    // The administrator's command line on an empty program folder.
    void stockctlInitIntoAnEmptyFolder()
    {
        if (TestBackend::isPostgres())
            QSKIP("stockctl is checked on the embedded default");
        QTemporaryDir folder;
        QProcess ctl;
        ctl.start(QStringLiteral(STOCKCTL_PATH), {QStringLiteral("--folder"), folder.path(), QStringLiteral("init")});
        QVERIFY(ctl.waitForFinished(60000));
        QCOMPARE(ctl.exitCode(), 0);

        ProgramFolder::setPath(folder.path());
        ConnectionSettings embedded = ConnectionSettings::fromDataConfig();
        // On the embedded backend each account set is a file, located through SqliteDriver for the
        // configuration that init wrote.
        QVERIFY(QFile::exists(SqliteDriver(embedded).fileFor(QStringLiteral("maindata"))));
        Database db(embedded, QStringLiteral("maindata"));
        // Every column the schema defines must be present in every table init created.
        for (const TableDef &table : Schema::tables()) {
            const QSqlRecord record = db.record(table.name);
            for (const QString &column : table.columnNames())
                QVERIFY2(record.indexOf(column) >= 0, qPrintable(table.name + QLatin1Char('.') + column));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT ZTNM FROM ZTXXB WHERE ZTBH = 'maindata'")).toString(),
                 QStringLiteral("系统帐套"));
        QVERIFY(!db.scalar(QStringLiteral("SELECT ztsj FROM ZTXXB")).toString().isEmpty());
        const QString stored = db.scalar(QStringLiteral("SELECT USER_PWD FROM USER_XX WHERE USER_ID = 'YH0001'")).toString();
        // The administrator's password is stored as an argon2id hash string.
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        // Reset before running the next command, so this process no longer reads the scratch
        // folder's configuration.
        ProgramFolder::setPath(QString());

        QProcess bad;
        bad.start(QStringLiteral(STOCKCTL_PATH),
                  {QStringLiteral("--folder"), folder.path(), QStringLiteral("create-account-set"), QStringLiteral("a;drop"),
                   QStringLiteral("坏帐套")});
        QVERIFY(bad.waitForFinished(60000));
        // An invalid code makes stockctl exit with 1 and explain itself on standard error.
        QCOMPARE(bad.exitCode(), 1);
        QVERIFY(QString::fromUtf8(bad.readAllStandardError()).contains(QStringLiteral("无效")));
    }

    void stockctlRefusesAnUnknownBackend()
    {
        if (TestBackend::isPostgres())
            QSKIP("stockctl is checked on the embedded default");
        QTemporaryDir folder;
        QFile config(QDir(folder.path()).filePath(QStringLiteral("datacfg.ini")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // An unrecognised kind in the dataps section, with CRLF line ends, next to an address.
        config.write("[dataps]\r\nlx=postgres-15\r\n[uscfg]\r\nusdz=dbserver:5432\r\n");
        config.close();
        QProcess ctl;
        ctl.start(QStringLiteral(STOCKCTL_PATH), {QStringLiteral("--folder"), folder.path(), QStringLiteral("init")});
        QVERIFY(ctl.waitForFinished(60000));
        QCOMPARE(ctl.exitCode(), 1);
        QVERIFY(QString::fromUtf8(ctl.readAllStandardError()).contains(QStringLiteral("请先配置数据连接")));
        // No file may appear named after the address, so the address was not used as an embedded
        // data path.
        QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("dbserver:5432"))));
    }

    // Two administrators create the same account set at the same moment:
    // one gets it whole and listed, the other is told it exists.
    void simultaneousCreationsOfOneCode()
    {
        // Several rounds raise the chance that the two processes really overlap.
        for (int round = 0; round < 8; ++round) {
            const QString code = TestBackend::uniqueCode(QStringLiteral("twice"));
            // Recorded before starting, since either process may end up creating it.
            m_created << code;
            QObject owner;
            const QStringList args{QStringLiteral("create-account-set"), code, QStringLiteral("并发店%1").arg(round)};
            QList<QProcess *> runs{startCtl(args, &owner), startCtl(args, &owner)};
            int succeeded = 0;
            for (QProcess *run : runs) {
                QVERIFY(run->waitForFinished(60000));
                // Both streams are read together, since the check does not depend on which one
                // carries the message.
                const QString said = QString::fromUtf8(run->readAllStandardOutput() + run->readAllStandardError());
                if (run->exitCode() == 0)
                    ++succeeded;
                else
                    QVERIFY2(said.contains(QStringLiteral("已经存在")), qPrintable(said));
            }
            // Exactly one success per round; the other run must have reported that the set exists.
            QCOMPARE(succeeded, 1);
            verifyWhole(code);
        }
    }

    // Two first starts on an empty data folder (or server) at once: both
    // find one whole system account set.
    void simultaneousInitsShareOneSystemAccountSet()
    {
        for (int round = 0; round < 4; ++round) {
            // Each round starts with no system account set, so both inits race to create it.
            dropQuietly(DataConfig::SystemAccountSet);
            QObject owner;
            QList<QProcess *> runs{startCtl({QStringLiteral("init")}, &owner), startCtl({QStringLiteral("init")}, &owner)};
            for (QProcess *run : runs) {
                QVERIFY(run->waitForFinished(60000));
                QVERIFY2(run->exitCode() == 0, run->readAllStandardError().constData());
            }
            verifyWhole(DataConfig::SystemAccountSet);
        }
    }

    // A creation killed at any moment leaves nothing that a later start takes
    // for a finished account set: the next init makes it whole.
    void killedInitIsFinishedByTheNext_data()
    {
        QTest::addColumn<int>("killAfterMs");
        // Kill delays from 0 to 800 ms, to interrupt init at different stages of its work.
        for (int ms : {0, 20, 50, 100, 200, 400, 800})
            QTest::addRow("%d ms", ms) << ms;
    }
    void killedInitIsFinishedByTheNext()
    {
        QFETCH(int, killAfterMs);
        dropQuietly(DataConfig::SystemAccountSet);
        QObject owner;
        QProcess *killed = startCtl({QStringLiteral("init")}, &owner);
        // Waits until the process runs, so the kill interrupts a live init rather than a process
        // that never started.
        QVERIFY(killed->waitForStarted(60000));
        QThread::msleep(killAfterMs);
        killed->kill();
        QVERIFY(killed->waitForFinished(60000));

        // Started on the same folder as the killed run; it must exit with 0 and leave a whole set.
        QProcess *next = startCtl({QStringLiteral("init")}, &owner);
        QVERIFY(next->waitForFinished(60000));
        QVERIFY2(next->exitCode() == 0, next->readAllStandardError().constData());
        verifyWhole(DataConfig::SystemAccountSet);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestAccountSets)
#include "test_account_sets.moc"
