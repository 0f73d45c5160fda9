/*
 * Drives the data connection tool's two windows through their named controls and checks the
 * message boxes that MessageRecorder catches, the saved data configuration, the libpq password
 * file and the maindata account set. Each test function gets a new program folder holding only
 * config.ini, no password file and no maindata; cleanup drops maindata again. The same functions
 * run under SQLite and under PostgreSQL, switching on TestBackend, and a few skip under one of the
 * two.
 */
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"

#include "app/LoginService.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "db/PasswordFile.h"
#include "db/SqliteDriver.h"
#include "tools/dbconfig/windows/ConnectionKindWindow.h"
#include "tools/dbconfig/windows/DataMaintenanceWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The box a second automatic configuration must end with; see expectRefused.
const QString kRefused = QStringLiteral("配置失败：服务器上已经有数据库 maindata，之前已经自动配置过。"
                                        "其他电脑请用“测试连接”和“保存设置”连接它");
// The warning that every press of "zdpz" shows first; configure() checks it before anything else
// happens.
const QString kServerOnly = QStringLiteral("此功能用于第一次配置程序连接且只能运行在服务端电脑上使用，对其他客户端电脑不起作用");
// The code and name the login must list after configuration; the third member is left empty.
const AccountSetEntry kMaindata{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}};

// A missing or unreadable file reads as an empty array, so a comparison fails instead of the test
// stopping.
QByteArray fileContents(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// The data connection tool run as an operator would: choose server or
// client, type where the data lives, then set up, test and save.
class TestDbconfigWindows : public QObject
{
    Q_OBJECT

private:
    // Renewed in init(), so files the tool writes never carry over from one test function to the
    // next.
    TempProgramFolder m_folder;
    // Lives for the whole test case and holds only the PGPASSFILE target set in initTestCase().
    QTemporaryDir m_home;
    // The test cluster's superuser or the test's data folder: for looking
    // behind the tool's back and cleaning up.
    ConnectionSettings m_backend;

    // The drop fails whenever maindata does not exist yet, for example in init() before a first
    // configuration, so DbError is ignored.
    void dropMaindata()
    {
        try {
            SqlDriver::create(m_backend)->dropStorage(DataConfig::SystemAccountSet);
        } catch (const DbError &) {
        }
    }

    // Types the backend under test into the maintenance window: the test
    // cluster, or the data folder "data" below the program folder.
    void typeBackend(QWidget &w, const QString &user = {}, const QString &password = {})
    {
        // Under PostgreSQL the password stays empty unless the caller passes one; only the
        // password-role test does.
        if (TestBackend::isPostgres()) {
            typeServer(w, m_backend.host(), QString::number(m_backend.port()), user.isEmpty() ? m_backend.user : user,
                       password);
        } else {
            // Index 0 of "sjk" is the SQLite kind and index 1 the server kind;
            // reopenedToolShowsTheSavedSettings relies on the same order.
            control<QComboBox>(w, "sjk")->setCurrentIndex(0);
            control<QLineEdit>(w, "sjml")->setText(QStringLiteral("data"));
        }
    }
    static void typeServer(QWidget &w, const QString &host, const QString &port, const QString &user,
                           const QString &password)
    {
        control<QComboBox>(w, "sjk")->setCurrentIndex(1);
        control<QLineEdit>(w, "IPDZ")->setText(host);
        control<QLineEdit>(w, "dk")->setText(port);
        control<QLineEdit>(w, "yhm")->setText(user);
        control<QLineEdit>(w, "mm")->setText(password);
    }

    // Clears earlier boxes so texts() holds only this press. A failed QVERIFY or QCOMPARE here
    // leaves only this helper, and the calling test function goes on while QTest records the
    // failure.
    static void configure(QWidget &w, MessageRecorder &boxes)
    {
        boxes.clear();
        click(w, "zdpz");
        QVERIFY(!boxes.boxes.isEmpty());
        QCOMPARE(boxes.boxes.first().text, kServerOnly);
        QCOMPARE(boxes.boxes.first().caption, QStringLiteral("温馨提示"));
        QCOMPARE(boxes.boxes.first().icon, QMessageBox::Warning);
    }

    static void expectConfigured(const MessageRecorder &boxes)
    {
        // Exactly two boxes: the server-only warning, then success.
        QCOMPARE(boxes.texts(), QStringList({kServerOnly, QStringLiteral("自动配置完成")}));
        QCOMPARE(boxes.last().caption, QStringLiteral("操作成功"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
    }

    void configureOnce(QWidget &w, MessageRecorder &boxes)
    {
        typeBackend(w);
        configure(w, boxes);
        expectConfigured(boxes);
    }

    static void expectRefused(const MessageRecorder &boxes)
    {
        // The refusal is shown with the Question icon, not Warning.
        QCOMPARE(boxes.texts(), QStringList({kServerOnly, kRefused}));
        QCOMPARE(boxes.last().caption, QStringLiteral("失败"));
        QCOMPARE(boxes.last().icon, QMessageBox::Question);
    }

    // Where the main program looks after the tool has written datacfg.ini.
    static ConnectionSettings mainProgramSettings() { return ConnectionSettings::fromDataConfig(); }

private slots:
    // Skipping in initTestCase() skips every function of this test case when the PostgreSQL run
    // lacks its cluster. libpq reads PGPASSFILE, so setting it here keeps the runner's own
    // password file out of reach.
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // Never the password file of whoever runs the tests.
        qputenv("PGPASSFILE", m_home.filePath(QStringLiteral("pgpass")).toLocal8Bit());
    }

    void init()
    {
        // Runs first because m_backend below is resolved inside the new temporary folder.
        QVERIFY(m_folder.renew());
        // An installed program has its config.ini.
        QVERIFY(QFile(AppConfig::fileName()).open(QIODevice::WriteOnly));
        // Removes a password file left by an earlier function, so tests that expect none see none.
        QFile::remove(PasswordFile::path());
        m_backend = TestBackend::settings(m_folder.filePath(QStringLiteral("data")));
        // Needs m_backend, so it must come after the settings are resolved.
        dropMaindata();
    }

    void cleanup() { dropMaindata(); }

    // At the start neither radio button is checked. Button1 with no choice only warns and keeps
    // the window open, and Button2 closes it.
    void nextNeedsAChoice()
    {
        MessageRecorder boxes;
        ConnectionKindWindow w;
        QCOMPARE(w.objectName(), QStringLiteral("TForm1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("岚舟软件数据连接测试"));
        w.show();
        QVERIFY(!control<QAbstractButton>(w, "xjpz0")->isChecked());
        QVERIFY(!control<QAbstractButton>(w, "xjpz1")->isChecked());
        click(w, "Button1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择配置类型")});
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY(w.isVisible());
        click(w, "Button2");
        QVERIFY(!w.isVisible());
    }

    // Only the server computer may set up maindata; "退出" ends the whole tool.
    void choiceDecidesAutomaticConfiguration_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("boxTexts");
        QTest::addColumn<bool>("configurable");
        // Only the server choice shows a hint box when chosen; the client choice shows none.
        QTest::newRow("server") << "xjpz0" << QStringList{QStringLiteral("此功能仅用于服务端电脑")} << true;
        QTest::newRow("client") << "xjpz1" << QStringList{} << false;
    }
    void choiceDecidesAutomaticConfiguration()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, boxTexts);
        QFETCH(bool, configurable);
        MessageRecorder boxes;
        ConnectionKindWindow w;
        w.show();
        click(w, qPrintable(item));
        QCOMPARE(boxes.texts(), boxTexts);
        if (!boxTexts.isEmpty()) {
            QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
            QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        }
        // Set up before the click because Button1 opens "TForm2" modally and click() returns only
        // after that window's exec() ends. The timer polls every 10 ms, and capturing by reference
        // is fine because the lambda runs inside that click.
        bool shown = false;
        whenShown(QStringLiteral("TForm2"), [&](QWidget *second) {
            shown = true;
            QCOMPARE(second->windowTitle(), QStringLiteral("岚舟软件数据维护工具"));
            // "zdpz" is enabled only when the server choice led to the second window.
            QCOMPARE(control<QPushButton>(*second, "zdpz")->isEnabled(), configurable);
            // Button4 ends the second window; after that the first window has hidden itself.
            click(*second, "Button4");
        });
        click(w, "Button1");
        QVERIFY(shown);
        QVERIFY(!w.isVisible());
    }

    // Set up on an empty folder or server, maindata is what the main
    // program's login lists and logs into.
    void automaticConfigurationLeadsTheLoginToMaindata()
    {
        MessageRecorder boxes;
        DataMaintenanceWindow w(true);
        w.show();
        configureOnce(w, boxes);

        // Read back the way the main program reads the file the tool just wrote.
        const ConnectionSettings settings = mainProgramSettings();
        QCOMPARE(settings.backend, m_backend.backend);
        // With SQLite the account set must be a maindata.db file inside the program folder's data
        // folder.
        if (!TestBackend::isPostgres())
            QVERIFY(QFile::exists(m_folder.filePath(QStringLiteral("data/maindata.db"))));
        LoginService login(settings);
        const QList<AccountSetEntry> sets = login.accountSets();
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().code, kMaindata.code);
        QCOMPARE(sets.first().name, kMaindata.name);
        // The user list of maindata offers YH0001, who logs in with password "1".
        QVERIFY(login.chooseAccountSet(sets.first()).contains(QStringLiteral("YH0001")));
        QCOMPARE(login.logIn(sets.first(), QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员")).outcome,
                 LoginService::Outcome::LoggedIn);
    }

    // An installation that lost config.ini is told to be installed again,
    // and the tool ends before it writes anything.
    void configurationWithoutConfigFileEndsTheTool()
    {
        // Removes the config.ini that init() created.
        QVERIFY(QFile::remove(AppConfig::fileName()));
        MessageRecorder boxes;
        DataMaintenanceWindow w(true);
        w.show();
        typeBackend(w);
        configure(w, boxes);
        QCOMPARE(boxes.texts(), QStringList({kServerOnly, QStringLiteral("配置文件丢失，建议重新安装程序")}));
        QCOMPARE(boxes.last().caption, QStringLiteral("配置错误"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        // The window ends the whole tool, and neither maindata nor the data configuration file
        // exists afterwards.
        QCOMPARE(w.result(), DataMaintenanceWindow::EndProgram);
        QVERIFY(!SqlDriver::create(m_backend)->accountSetExists(kMaindata.code));
        QVERIFY(!QFile::exists(DataConfig::fileName()));
    }

    void secondConfigurationIsRefusedAndTouchesNothing()
    {
        MessageRecorder boxes;
        DataMaintenanceWindow w(true);
        w.show();
        configureOnce(w, boxes);
        {
            Database maindata(m_backend, DataConfig::SystemAccountSet);
            maindata.exec(QStringLiteral("INSERT INTO ZTXXB (ZTBH, ZTNM) VALUES ('shop1', '一店')"));
        }
        // A marker in the data configuration that the refused run must leave as it is.
        DataConfig::setMainConnection(QStringLiteral("kept"));

        configure(w, boxes);
        expectRefused(boxes);
        Database maindata(m_backend, DataConfig::SystemAccountSet);
        QCOMPARE(maindata.scalar(QStringLiteral("SELECT ZTNM FROM ZTXXB WHERE ZTBH = 'shop1'")).toString(),
                 QStringLiteral("一店"));
        QCOMPARE(DataConfig::mainConnection(), QStringLiteral("kept"));
    }

    // The failure text depends on the backend, so only its start is compared; QVERIFY2 prints the
    // actual text when it differs.
    void testConnectionReachesMaindataOnly()
    {
        MessageRecorder boxes;
        DataMaintenanceWindow w(false);
        w.show();
        typeBackend(w);
        click(w, "Button2");
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.last().text.startsWith(TestBackend::isPostgres()
                                                  ? QStringLiteral("连接失败：服务器上还没有数据库“maindata”")
                                                  : QStringLiteral("连接失败：帐套数据文件不存在")),
                 qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);

        // Creates maindata directly with password "1"; after this the same button reports success,
        // and testing the connection still writes no data configuration.
        AccountSetService(m_backend).ensureSystemAccountSet(QStringLiteral("1"));
        boxes.clear();
        click(w, "Button2");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("连接成功")});
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QVERIFY(!QFile::exists(DataConfig::fileName()));
    }

    // The four keys, whatever was there; an empty address is written empty
    // and leads SQLite to the default data folder.
    void saveWritesTheFourKeys_data()
    {
        QTest::addColumn<bool>("emptyAddress");
        QTest::newRow("typed address") << false;
        QTest::newRow("empty address") << true;
    }
    void saveWritesTheFourKeys()
    {
        QFETCH(bool, emptyAddress);
        // A different account set saved earlier shows that saving replaces it with maindata.
        DataConfig::setAccountSet(QStringLiteral("shop1"));
        MessageRecorder boxes;
        DataMaintenanceWindow w(false);
        w.show();
        typeBackend(w);
        if (emptyAddress) {
            control<QLineEdit>(w, "sjml")->clear();
            control<QLineEdit>(w, "IPDZ")->clear();
            control<QLineEdit>(w, "dk")->clear();
        }
        // Nothing answers there yet: the window asks, and the answer Yes saves.
        click(w, "Button1");
        QCOMPARE(boxes.boxes.size(), 2);
        QVERIFY(boxes.boxes.first().text.startsWith(QStringLiteral("连接失败：")));
        QVERIFY(boxes.boxes.first().text.endsWith(QStringLiteral("\n仍然保存这些设置吗？")));
        QCOMPARE(boxes.last().text, QStringLiteral("保存成功"));
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);

        const bool pg = TestBackend::isPostgres();
        // For a cluster at localhost port 5433 with user pg, the key reads "Driver=postgresql;User
        // ID=pg;Initial Catalog=maindata;Data Source=localhost:5433". With the address cleared, it
        // ends right after "Data Source=".
        const QString address = emptyAddress ? QString()
                                : pg         ? QStringLiteral("%1:%2").arg(m_backend.host()).arg(m_backend.port())
                                             : QStringLiteral("data");
        const QString driver = pg ? QStringLiteral("Driver=postgresql;User ID=%1;").arg(m_backend.user)
                                  : QStringLiteral("Driver=sqlite;");
        QCOMPARE(DataConfig::mainConnection(), driver + QStringLiteral("Initial Catalog=maindata;Data Source=") + address);
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
        QCOMPARE(DataConfig::address(), address);
        QCOMPARE(DataConfig::kind(), pg ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
        // Both rows resolve to the program folder's data folder: the typed "data" directly, and
        // the empty address through the default.
        if (!pg)
            QCOMPARE(SqliteDriver(mainProgramSettings()).dataFolder(), m_folder.filePath(QStringLiteral("data")));
    }

    // Settings that reach nothing are not saved unless the operator says so;
    // ones that reach maindata are saved without a question.
    void saveTriesTheConnectionFirst()
    {
        MessageRecorder boxes;
        DataMaintenanceWindow w(false);
        w.show();
        typeBackend(w);
        // With the answer No, only the question box appears and no data configuration file is
        // written.
        boxes.answer(QMessageBox::No);
        click(w, "Button1");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY(!QFile::exists(DataConfig::fileName()));

        // Once maindata exists, the connection succeeds and saving happens without a question.
        AccountSetService(m_backend).ensureSystemAccountSet(QStringLiteral("1"));
        boxes.clear();
        click(w, "Button1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("保存成功")});
        QVERIFY(QFile::exists(DataConfig::fileName()));
    }

    // Opened again, the tool shows what the workstation uses, but never a password.
    void reopenedToolShowsTheSavedSettings()
    {
        // Created outside the block so it also catches the boxes of the first window.
        MessageRecorder boxes;
        {
            // Destroyed at the end of the block, so the window opened next can only know what the
            // first one saved.
            DataMaintenanceWindow first(false);
            typeBackend(first, {}, QStringLiteral("secret"));
            if (!TestBackend::isPostgres())
                control<QLineEdit>(first, "sjml")->setText(QStringLiteral("shopdata"));
            // maindata does not exist, so the save goes through the question, which the recorder
            // answers Yes as in saveWritesTheFourKeys.
            click(first, "Button1");
        }
        DataMaintenanceWindow again(false);
        const bool pg = TestBackend::isPostgres();
        QCOMPARE(control<QComboBox>(again, "sjk")->currentIndex(), pg ? 1 : 0);
        QVERIFY(control<QLineEdit>(again, "mm")->text().isEmpty());
        if (pg) {
            QCOMPARE(control<QLineEdit>(again, "IPDZ")->text(), m_backend.host());
            QCOMPARE(control<QLineEdit>(again, "dk")->text(), QString::number(m_backend.port()));
            QCOMPARE(control<QLineEdit>(again, "yhm")->text(), m_backend.user);
            // The control that does not belong to the saved kind is disabled: "sjml" for a server,
            // "IPDZ" for SQLite.
            QVERIFY(!control<QLineEdit>(again, "sjml")->isEnabled());
        } else {
            QCOMPARE(control<QLineEdit>(again, "sjml")->text(), QStringLiteral("shopdata"));
            QVERIFY(!control<QLineEdit>(again, "IPDZ")->isEnabled());
        }
    }

    // A file that cannot be written is reported, never "保存成功".
    void saveThatCannotWriteSaysSo()
    {
        // A folder standing at the file's path makes the write fail while everything before it
        // succeeds.
        QVERIFY(QDir().mkpath(DataConfig::fileName()));
        // maindata exists, so the save skips the question and goes straight to writing the file.
        AccountSetService(m_backend).ensureSystemAccountSet(QStringLiteral("1"));
        MessageRecorder boxes;
        DataMaintenanceWindow w(false);
        w.show();
        typeBackend(w);
        click(w, "Button1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("保存失败：无法写入 ") + DataConfig::fileName()});
        QCOMPARE(boxes.last().caption, QStringLiteral("错误"));
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
    }

    // Typed into the tool, the password reaches libpq's password file, owner
    // only, and nowhere else; the main program then logs in with the file.
    void postgresPasswordLivesInThePasswordFileOnly()
    {
        const auto [role, password] = TestBackend::passwordRole();
        if (role.isEmpty())
            QSKIP("needs the PostgreSQL test cluster's password role");
        {
            // The account that sets up a server may create databases.
            Database cluster(m_backend, QStringLiteral("postgres"));
            cluster.exec(QStringLiteral("ALTER ROLE \"%1\" CREATEDB").arg(role));
        }

        MessageRecorder boxes;
        DataMaintenanceWindow w(true);
        w.show();
        typeBackend(w, role, password);
        QCOMPARE(control<QLineEdit>(w, "mm")->echoMode(), QLineEdit::Password);
        configure(w, boxes);
        expectConfigured(boxes);
        click(w, "Button1");
        QCOMPARE(boxes.last().text, QStringLiteral("保存成功"));

        // One libpq line of the form host:port:database:user:password, with "*" for any database,
        // for example "localhost:5433:*:clerk:pw".
        QCOMPARE(fileContents(PasswordFile::path()),
                 QStringLiteral("%1:%2:*:%3:%4\n").arg(m_backend.host()).arg(m_backend.port()).arg(role, password).toUtf8());
        // Qt's mask 0x7077 keeps the owner, group and other bits and drops the current-user bits.
        // The comparison therefore asks that the owner may only read and write, and that group and
        // others have no access at all.
        QCOMPARE(QFile::permissions(PasswordFile::path()) & QFile::Permissions(0x7077),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!fileContents(DataConfig::fileName()).contains(password.toUtf8()));
        for (const Messages::Box &box : std::as_const(boxes.boxes))
            QVERIFY(!box.text.contains(password));

        const ConnectionSettings settings = mainProgramSettings();
        QCOMPARE(settings.user, role);
        // The settings carry no password, so the connection below can only succeed through the
        // password file that PGPASSFILE points at.
        QVERIFY(settings.password.isEmpty());
        const QList<AccountSetEntry> sets = LoginService(settings).accountSets();
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().name, kMaindata.name);
        Database maindata(settings, DataConfig::SystemAccountSet);
        // current_user confirms the session really runs as the password role, not as the
        // superuser.
        QCOMPARE(maindata.scalar(QStringLiteral("SELECT current_user")).toString(), role);
    }

    // Neither needs a running server, so they run with the SQLite pass.
    void serverProblemsStopBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::newRow("no address") << "" << "请先输入服务器IP地址 " << "提示" << int(QMessageBox::Information);
        QTest::newRow("unreachable server") << "127.0.0.1" << "" << "错误" << int(QMessageBox::Critical);
    }
    void serverProblemsStopBeforeAnythingIsWritten()
    {
        QFETCH(QString, host);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        // These checks need no server, so only the SQLite pass runs them.
        if (TestBackend::isPostgres())
            QSKIP("runs without a server");
        MessageRecorder boxes;
        DataMaintenanceWindow w(true);
        w.show();
        // Nothing listens on port 1.
        typeServer(w, host, QStringLiteral("1"), QStringLiteral("clerk"), QStringLiteral("secret"));
        configure(w, boxes);
        // The server-only warning comes first, then the problem itself.
        QCOMPARE(boxes.boxes.size(), 2);
        // An empty expected text means any non-empty message other than the refusal.
        if (text.isEmpty())
            QVERIFY(!boxes.last().text.isEmpty() && boxes.last().text != kRefused);
        else
            QCOMPARE(boxes.last().text, text);
        QCOMPARE(boxes.last().caption, caption);
        QCOMPARE(int(boxes.last().icon), icon);
        QVERIFY(!QFile::exists(DataConfig::fileName()));
        // A failed setup writes neither the data configuration nor the password file, even though
        // a password was typed.
        QVERIFY(!QFile::exists(PasswordFile::path()));
    }
};

// The test includes Qt Widgets, so QTEST_MAIN creates a QApplication, which the windows need.
QTEST_MAIN(TestDbconfigWindows)
#include "test_dbconfig_windows.moc"
