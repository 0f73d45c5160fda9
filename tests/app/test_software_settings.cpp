/*
 * Tests that SoftwareSettings::save turns a StartupSettings choice into keys of the RJSZ and BCDL
 * sections of AppConfig's file, and adds or removes a desktop autostart entry. Before each test,
 * init gives a fresh program folder and points XDG_CONFIG_HOME at a new temporary directory, so
 * both the settings and the autostart entry start empty. The two readers pull values back out of
 * the file so each test can check what one save wrote. The last test shows the order inside save:
 * RJSZ keys are written first, then the autostart entry, and BCDL is not reached when the entry
 * fails.
 */
#include "support/TempProgramFolder.h"

#include "UserError.h"
#include "app/SoftwareSettings.h"
#include "config/AppConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The operator passed to every save; its first two fields are what the BCDL keys DLYH and DLQX
// must carry when login is kept.
const Session kOperator{QStringLiteral("YH0003"), QStringLiteral("管理员"), QStringLiteral("王小明"),
                        QStringLiteral("系统帐套"), QStringLiteral("maindata")};
}

class TestSoftwareSettings : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    std::unique_ptr<QTemporaryDir> m_configHome;

    // Reads with the default "<absent>", so a key that was never written can be told apart from
    // one written as an empty or "0" value.
    static QString rjsz(const QString &key)
    {
        return AppConfig::file().readString(QStringLiteral("RJSZ"), key, QStringLiteral("<absent>"));
    }
    static QString bcdl(const QString &key)
    {
        return AppConfig::file().readString(QStringLiteral("BCDL"), key, QStringLiteral("<absent>"));
    }

private slots:
    void init()
    {
        QVERIFY(m_folder.renew());
        // Reassigning the pointer deletes the previous test's directory, so no autostart entry
        // from an earlier test is left over.
        m_configHome = std::make_unique<QTemporaryDir>();
        // Autostart::entryFile is expected under this directory, as autostartEntryFollowsTheBox
        // checks, so the real user configuration is never touched.
        qputenv("XDG_CONFIG_HOME", m_configHome->path().toLocal8Bit());
    }

    void everyKeyIsWrittenToAFreshFile()
    {
        StartupSettings chosen;
        chosen.autoLock = true;
        chosen.lockMinutes = QStringLiteral("15");
        chosen.backupOnExit = true;
        chosen.dateWindow = true;
        SoftwareSettings::save(chosen, kOperator, QStringLiteral("/opt/stockdesk/stockdesk"));
        // All eight RJSZ keys are written even when their switch is off; options left at their
        // defaults come out as "0", e.g. no backup minutes are set, so BFSJ is "0".
        const QStringList keys{"ZDSD", "SDSJ", "ZDBF", "BFSJ", "TCBF", "KJYX", "BCDL", "RQSZ"};
        const QStringList expected{"1", "15", "0", "0", "1", "0", "0", "1"};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(rjsz(keys.at(i)), expected.at(i));
        // keepLogin is left off here, so nothing is written to the BCDL section.
        QCOMPARE(bcdl(QStringLiteral("DLYH")), QStringLiteral("<absent>"));

        // The values are read back through AppConfig to show that they mean the same options
        // again.
        const StartupSettings read = AppConfig::readStartup();
        QVERIFY(read.autoLock && read.backupOnExit && read.dateWindow);
        QVERIFY(!read.autostart && !read.keepLogin);
    }

    void switchedOffLockStoresNoMinutes_data()
    {
        QTest::addColumn<bool>("autoLock");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lock on") << true << "5" << "5";
        // With the lock off, the given "5" minutes are stored as "0" rather than kept.
        QTest::newRow("lock off") << false << "5" << "0";
        QTest::newRow("lock off, no minutes") << false << "" << "0";
    }
    void switchedOffLockStoresNoMinutes()
    {
        QFETCH(bool, autoLock);
        QFETCH(QString, minutes);
        QFETCH(QString, stored);
        StartupSettings chosen;
        chosen.autoLock = autoLock;
        chosen.lockMinutes = minutes;
        chosen.backupMinutes = QStringLiteral("30");
        SoftwareSettings::save(chosen, kOperator, QStringLiteral("/opt/stockdesk/stockdesk"));
        QCOMPARE(rjsz(QStringLiteral("ZDSD")), QString(autoLock ? "1" : "0"));
        QCOMPARE(rjsz(QStringLiteral("SDSJ")), stored);
        // backupMinutes of "30" is still stored as "0", because no backup switch is set in chosen.
        QCOMPARE(rjsz(QStringLiteral("BFSJ")), QStringLiteral("0"));
    }

    void keptLoginNamesTheOperator()
    {
        StartupSettings chosen;
        chosen.keepLogin = true;
        chosen.keptAccountSet = QStringLiteral("shop1");
        chosen.keptLoginString = QStringLiteral("kept");
        SoftwareSettings::save(chosen, kOperator, QStringLiteral("/opt/stockdesk/stockdesk"));
        QCOMPARE(bcdl(QStringLiteral("DLZT")), QStringLiteral("shop1"));
        QCOMPARE(bcdl(QStringLiteral("DLZFC")), QStringLiteral("kept"));
        // DLYH and DLQX come from the Session passed to save, not from the StartupSettings.
        QCOMPARE(bcdl(QStringLiteral("DLYH")), QStringLiteral("YH0003"));
        QCOMPARE(bcdl(QStringLiteral("DLQX")), QStringLiteral("管理员"));
    }

    void autostartEntryFollowsTheBox()
    {
        const QString entry = m_configHome->filePath(QStringLiteral("autostart/stockdesk.desktop"));
        // The entry path follows XDG_CONFIG_HOME, which init set to the temporary directory.
        QCOMPARE(Autostart::entryFile(), entry);
        StartupSettings chosen;
        chosen.autostart = true;
        // The path holds both non-ASCII text and a blank, so it tests how the Exec line is
        // written.
        const QString executable = QStringLiteral("/opt/岚舟 进销存/stockdesk");
        SoftwareSettings::save(chosen, kOperator, executable);
        QVERIFY(QFile::exists(entry));
        QCOMPARE(rjsz(QStringLiteral("KJYX")), QStringLiteral("1"));

        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=岚舟进销存管理软件")));
        // Quoted, because the path holds a blank.
        QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/岚舟 进销存/stockdesk\"")));
        file.close();

        chosen.autostart = false;
        SoftwareSettings::save(chosen, kOperator, executable);
        // Saving with autostart off deletes the entry file that the earlier save created.
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(rjsz(QStringLiteral("KJYX")), QStringLiteral("0"));
        // Nothing to remove is no error.
        SoftwareSettings::save(chosen, kOperator, executable);
    }

    void unwritableAutostartStopsAfterTheKeys()
    {
        // A file where the autostart folder should be.
        QFile blocker(m_configHome->filePath(QStringLiteral("autostart")));
        // Creating an empty file at the folder's path means the autostart folder cannot be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StartupSettings chosen;
        chosen.autostart = true;
        chosen.keepLogin = true;
        QVERIFY_THROWS_EXCEPTION(UserError, SoftwareSettings::save(chosen, kOperator, QStringLiteral("/x/stockdesk")));
        // KJYX is already "1" when the exception is thrown, so the RJSZ keys were written before
        // the autostart step.
        QCOMPARE(rjsz(QStringLiteral("KJYX")), QStringLiteral("1"));
        // keepLogin was on, yet DLYH is absent: the failure ends save before BCDL is written.
        QCOMPARE(bcdl(QStringLiteral("DLYH")), QStringLiteral("<absent>"));
    }
};

QTEST_GUILESS_MAIN(TestSoftwareSettings)
#include "test_software_settings.moc"
