/*
 * Qt Test cases for LoginService and LoginWindow against the system account set on the configured
 * backend. init renews a temporary program folder, points the data connection at it, drops and
 * recreates the system account set with initial password "1", and opens m_main on it so tests can
 * set up rows and inspect the drzt login flag directly; cleanup drops the set again. The cases
 * cover refused credentials, a successful login with its session and permissions, warnings about
 * shared barcodes, empty account-set and user lists, and the already-logged-in refusal with its
 * clearing path. They also cover schema upgrade and two login races, one of which starts this same
 * executable again as worker processes through main's --workstation branch.
 */
#include "support/LoginHelpers.h"
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"

#include "app/LoginService.h"
#include "app/windows/LoginWindow.h"
#include "config/DataConfig.h"
#include "schema/Schema.h"
#include "security/PasswordHash.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QThread>

#include <cstdio>
#include <thread>

namespace {
// The one message expected for every credential failure, including an account set with no users at
// all.
const QString kWrong = QStringLiteral("错误:用户名/密码/口令 输入有错误,您不能登录系统");
// The administrator that ensureSystemAccountSet creates with password "1", as the login window's
// title also shows.
const Credentials kAdmin{QStringLiteral("系统帐套"), QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员")};
}

class TestLogin : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_main;

    void dropMaindata()
    {
        // m_main is released first so this fixture's connection is closed before its storage is
        // dropped.
        m_main.reset();
        try {
            // DbError is ignored so the drop also works when the storage does not exist, as on the
            // first init or after unreachableMaindataEndsTheProgram already dropped it.
            SqlDriver::create(m_settings)->dropStorage(DataConfig::SystemAccountSet);
        } catch (const DbError &) {
        }
    }

    void addUser(const QString &id, const QString &name, const QString &password, const QString &role)
    {
        // The password is stored through PasswordHash::hash, the same form that logins check, and
        // drzt starts false so the new user is not counted as logged in.
        m_main->exec(QStringLiteral("INSERT INTO USER_XX (USER_ID, USER_NM, USER_PWD, USER_QS, drzt) VALUES (:a, :b, :c, :d, :e)"),
                     {{QStringLiteral(":a"), id}, {QStringLiteral(":b"), name},
                      {QStringLiteral(":c"), PasswordHash::hash(password)}, {QStringLiteral(":d"), role},
                      {QStringLiteral(":e"), false}});
    }

    bool loggedIn(const QString &id)
    {
        return m_main->scalar(QStringLiteral("SELECT drzt FROM USER_XX WHERE USER_ID = :a"), {{QStringLiteral(":a"), id}})
            .toBool();
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void init()
    {
        QVERIFY(m_folder.renew());
        // The order matters: the settings must point at the fresh folder before the old set is
        // dropped and recreated, and m_main can only open once the set exists.
        m_settings = configureDataConnection(TestBackend::settings(QStringLiteral("data")));
        dropMaindata();
        AccountSetService(m_settings).ensureSystemAccountSet(QStringLiteral("1"));
        m_main = std::make_unique<Database>(m_settings, DataConfig::SystemAccountSet);
    }

    void cleanup() { dropMaindata(); }

    void wrongCredentialsAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::newRow("wrong password") << "YH0001" << "2" << "管理员";
        QTest::newRow("right password, other role") << "YH0001" << "1" << "普通用户";
        QTest::newRow("unknown user") << "YH0404" << "1" << "管理员";
        // The empty password is a marker; the test replaces it with the stored USER_PWD value, so
        // typing the hash itself must not log in.
        QTest::newRow("stored hash typed as password") << "YH0001" << "" << "管理员";
    }
    void wrongCredentialsAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, role);
        if (password.isEmpty())
            password = m_main->scalar(QStringLiteral("SELECT USER_PWD FROM USER_XX WHERE USER_ID = 'YH0001'")).toString();
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QVERIFY(w.loadAccountSets());
        fillAndLogIn(&w, {QStringLiteral("系统帐套"), user, password, role});
        QCOMPARE(boxes.texts(), QStringList{kWrong});
        QCOMPARE(boxes.last().caption, QStringLiteral("系统信息"));
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // A refused login must leave the drzt flag cleared, or the user would be locked out by the
        // next attempt.
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
    }

    void rightCredentialsLogIn()
    {
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("默认用户名：YH0001 密码：1"));
        QVERIFY(w.loadAccountSets());
        // Set to another name before logging in; the check at the end shows that choosing 系统帐套
        // overwrote it with "maindata".
        DataConfig::setAccountSet(QStringLiteral("other"));
        fillAndLogIn(&w, kAdmin);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Only the welcome box with the server time is shown, since no goods share a barcode here.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("欢迎系统帐户使用本系统\n服务器时间为:")));
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("\n如果与本机不符系统将自动调整")));
        const LoginService::Result &r = w.loginResult();
        QCOMPARE(r.session.userId, QStringLiteral("YH0001"));
        QCOMPARE(r.session.role, QStringLiteral("管理员"));
        QCOMPARE(r.session.userName, QStringLiteral("系统帐户"));
        QCOMPARE(r.session.accountSetName, QStringLiteral("系统帐套"));
        QVERIFY(r.serverTime.isValid());
        QVERIFY(r.permissions.has_value());
        // The administrator's permission set has 49 entries on a fresh system account set.
        QCOMPARE(r.permissions->size(), 49);
        QVERIFY(loggedIn(QStringLiteral("YH0001")));
        // Choosing the account set wrote it into the connection settings.
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
    }

    // Goods that share a barcode (stored by an older release) have their stock
    // merged: every opening lists them until they are mended.
    void sharedBarcodesAreReportedAfterLogin()
    {
        // Two goods stored under the same barcode; after the welcome box a second, warning box
        // lists the barcode with both codes.
        for (const char *code : {"SP0001", "SP0002"})
            m_main->exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM) VALUES (:bh, '6921168509256', '笔')"),
                         {{QStringLiteral(":bh"), QString::fromUtf8(code)}});
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QVERIFY(w.loadAccountSets());
        fillAndLogIn(&w, kAdmin);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY2(boxes.last().text.endsWith(QStringLiteral("\n条码 6921168509256：SP0001、SP0002")),
                 qPrintable(boxes.last().text));

        m_main->exec(QStringLiteral("UPDATE SP_JCXXB SET SP_TM = '6901' WHERE SP_BH = 'SP0002'"));
        // The first login set drzt, so it is cleared here; without that, the second logIn would be
        // refused as already logged in before the barcodes were checked.
        LoginService::clearLoginFlag(*m_main, QStringLiteral("YH0001"));
        QVERIFY(service.logIn(AccountSetEntry{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}},
                              QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员"))
                    .sharedBarcodes.isEmpty());
    }

    void withoutAnAccountSetNothingHappens()
    {
        // With ZTXXB empty, the account-set box has no entries and logging in only asks for an
        // account set to be chosen.
        m_main->exec(QStringLiteral("DELETE FROM ZTXXB"));
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QVERIFY(w.loadAccountSets());
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("ztxz"))->count(), 0);
        fillAndLogIn(&w, kAdmin);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择帐套")});
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
    }

    void accountSetWithoutUsers()
    {
        m_main->exec(QStringLiteral("DELETE FROM USER_XX"));
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QVERIFY(w.loadAccountSets());
        fillAndLogIn(&w, kAdmin);
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("YHM"))->count(), 0);
        QCOMPARE(boxes.texts(), QStringList{kWrong});
    }

    // A close request of the window system (Alt+F4, the title bar's ×) and
    // Escape leave the login open; only "退出" ends it.
    void onlyQuitLeavesTheLogin()
    {
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QVERIFY(w.loadAccountSets());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCloseEvent request;
        // Marked spontaneous so the window handles it as a close from the window system; the test
        // then expects the event to be ignored.
        QSpontaneKeyEvent::setSpontaneous(&request);   // as the window system sends it
        qApp->notify(&w, &request);
        QVERIFY(!request.isAccepted());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        // BitBtn2 is the 退出 button: it hides the dialog with Rejected.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void unreachableMaindataEndsTheProgram()
    {
        // Dropping the storage before loading makes loadAccountSets fail; the first line of the
        // message depends on whether the backend is PostgreSQL.
        dropMaindata();
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        QVERIFY(!w.loadAccountSets());
        // The cause first, then the way to a connection not configured yet.
        QCOMPARE(boxes.boxes.size(), 1);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith(TestBackend::isPostgres() ? QStringLiteral("服务器上还没有数据库“maindata”")
                                                           : QStringLiteral("帐套数据文件不存在")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\n如果数据连接还没有配置，请先运行数据连接配置（dbconfig）")));
        QCOMPARE(boxes.last().caption, QStringLiteral("无法连接"));
    }

    void alreadyLoggedInAndTheClearingPath()
    {
        // Every user is flagged as logged in beforehand, which stands for a session elsewhere or
        // an abnormal exit.
        m_main->exec(QStringLiteral("UPDATE USER_XX SET drzt = :t"), {{QStringLiteral(":t"), true}});
        MessageRecorder boxes;
        LoginService service(m_settings);
        LoginWindow w(service, QStringLiteral("1"));
        w.show();
        QVERIFY(w.loadAccountSets());
        auto *clearBox = w.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        auto *clearButton = w.findChild<QPushButton *>(QStringLiteral("BitBtn3"));
        // The clearing checkbox stays hidden until a login has been refused for this reason.
        QVERIFY(!clearBox->isVisible());
        fillAndLogIn(&w, kAdmin);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("对不起，由于系统帐户用户已经在别的地方被登录，或上次异常退出导致您现在不能正常登录")});
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(clearBox->isVisible());
        QVERIFY(!clearButton->isVisible());

        boxes.clear();
        // Answering Cancel to the confirmation unchecks the box again and keeps the clearing
        // button hidden.
        boxes.answer(QMessageBox::Cancel);
        clearBox->setChecked(true);
        QVERIFY(!clearBox->isChecked());
        QVERIFY(!clearButton->isVisible());

        clearBox->setChecked(true);   // answered OK
        // Two boxes, because the list was not cleared after the cancelled confirmation: that one
        // and this one.
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("系统为了保护您的帐户安全，请核实该帐户未在其他地方登录"));
        QVERIFY(clearButton->isVisible());
        boxes.clear();
        // Clicking BitBtn3 clears the flag, reports completion and hides both controls, after
        // which the same credentials log in.
        QTest::mouseClick(clearButton, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("操作完成，您可以正常登录了")});
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
        QVERIFY(!clearBox->isVisible() && !clearButton->isVisible());

        fillAndLogIn(&w, kAdmin);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void userWithoutPermissionRow()
    {
        addUser(QStringLiteral("YH0002"), QStringLiteral("店员"), QStringLiteral("abc"), QStringLiteral("普通用户"));
        // A user without a permission row still logs in; permissions is then empty rather than an
        // empty set.
        const LoginService::Result r = LoginService(m_settings).logIn(
            AccountSetEntry{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}}, QStringLiteral("YH0002"),
            QStringLiteral("abc"), QStringLiteral("普通用户"));
        QCOMPARE(r.outcome, LoginService::Outcome::LoggedIn);
        QVERIFY(!r.permissions.has_value());
    }

    void loginUpgradesAnOlderAccountSet()
    {
        // As a release before the version was counted left it.
        m_main->exec(QStringLiteral("UPDATE XT_BB SET BBH = 0"));
        // With the version set to 0 and zdyps dropped, login must run the upgrade: the stored
        // version becomes CurrentVersion and the table is back.
        m_main->exec(QStringLiteral("DROP TABLE zdyps"));
        const LoginService::Result r = LoginService(m_settings).logIn(
            AccountSetEntry{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}}, QStringLiteral("YH0001"),
            QStringLiteral("1"), QStringLiteral("管理员"));
        QCOMPARE(r.outcome, LoginService::Outcome::LoggedIn);
        QCOMPARE(Schema::storedVersion(*m_main), Schema::CurrentVersion);
        QVERIFY(m_main->hasTable(QStringLiteral("zdyps")));
    }

    void clearingTheFlagOnExit()
    {
        const AccountSetEntry maindata{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}};
        LoginService service(m_settings);
        QCOMPARE(service.logIn(maindata, QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员")).outcome,
                 LoginService::Outcome::LoggedIn);
        // Returns true for an existing user and false for the unknown YH0404.
        QVERIFY(LoginService::clearLoginFlag(*m_main, QStringLiteral("YH0001")));
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
        QVERIFY(!LoginService::clearLoginFlag(*m_main, QStringLiteral("YH0404")));
    }

    // Another workstation is in the middle of logging the same user in (its
    // flag is set but not yet committed) while this one checks: this one must
    // not get in too once the other commits.
    void loginThatOverlapsAnotherIsRefused()
    {
        const AccountSetEntry maindata{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}};
        auto other = std::make_unique<Database>(m_settings, DataConfig::SystemAccountSet);
        // This second connection sets the flag inside a transaction and does not commit it yet.
        auto otherSave = std::make_unique<Transaction>(*other);
        other->exec(QStringLiteral("UPDATE USER_XX SET drzt = :t WHERE USER_ID = 'YH0001'"), {{QStringLiteral(":t"), true}});

        // Starts as WrongCredentials, so a thread that never assigns the outcome fails the final
        // comparison.
        LoginService::Outcome outcome = LoginService::Outcome::WrongCredentials;
        std::thread here([&] {
            outcome = LoginService(m_settings)
                          .logIn(maindata, QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员"))
                          .outcome;
        });
        QThread::msleep(1500);   // long enough for "here" to reach the flag
        // Committing after the sleep: AlreadyLoggedIn is expected, so the login in "here" must end
        // up with the committed flag and not the value from before the other transaction.
        otherSave->commit();
        here.join();
        QCOMPARE(outcome, LoginService::Outcome::AlreadyLoggedIn);
    }

    // Two workstations (two processes, each with its own connection) log the
    // same user in at the same moment: exactly one gets in. Both wait at a
    // barrier (a file the test creates once both are ready), so neither can
    // finish before the other starts.
    void simultaneousLoginsLetOneIn()
    {
        QTemporaryDir barrier;
        // Three rounds, each with a cleared flag and its own go file, so a file left from an
        // earlier round cannot release the next pair early.
        for (int round = 0; round < 3; ++round) {
            LoginService::clearLoginFlag(*m_main, QStringLiteral("YH0001"));
            const QString go = barrier.filePath(QStringLiteral("go%1").arg(round));
            QList<QProcess *> workstations;
            for (int i = 0; i < 2; ++i) {
                auto *p = new QProcess(this);
                // Each worker gets the program folder so it reads the same connection settings as
                // this test.
                p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--workstation"), ProgramFolder::path(), go});
                workstations << p;
            }
            for (QProcess *p : std::as_const(workstations)) {
                // Both workers must report "ready" before the go file exists, so neither can log
                // in before the other has started.
                while (!p->canReadLine())
                    QVERIFY(p->waitForReadyRead(60000));
                QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
            }
            QFile(go).open(QIODevice::WriteOnly);
            QStringList outcomes;
            for (QProcess *p : std::as_const(workstations)) {
                QVERIFY(p->waitForFinished(60000));
                outcomes << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
                delete p;
            }
            outcomes.sort();
            // Sorted, the two outputs must be exactly one "already" and one "in"; two "in" outputs
            // would mean both got in.
            QCOMPARE(outcomes, QStringList({QStringLiteral("already"), QStringLiteral("in")}));
        }
    }
};

// With --workstation FOLDER GOFILE the executable is one workstation of the
// race above: it says "ready", waits until GOFILE exists, logs YH0001 in
// through the folder's connection settings and prints "in" or "already".
int workstationLogin(const QString &folder, const QString &goFile)
{
    // The path is set before fromDataConfig so the settings come from the test's folder.
    ProgramFolder::setPath(folder);
    LoginService service(ConnectionSettings::fromDataConfig());
    const AccountSetEntry maindata{QStringLiteral("maindata"), QStringLiteral("系统帐套"), {}};
    std::printf("ready\n");
    // Flushed so the parent's canReadLine sees "ready" while this process is still waiting.
    std::fflush(stdout);
    while (!QFile::exists(goFile))
        QThread::usleep(200);
    const auto outcome =
        service.logIn(maindata, QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员")).outcome;
    // Any outcome other than LoggedIn prints "already".
    std::printf("%s\n", outcome == LoginService::Outcome::LoggedIn ? "in" : "already");
    return 0;
}

int main(int argc, char *argv[])
{
    // The worker branch needs exactly four arguments and runs under QCoreApplication, without
    // widgets; every other start runs the tests under QApplication, since they show windows.
    if (argc == 4 && qstrcmp(argv[1], "--workstation") == 0) {
        QCoreApplication app(argc, argv);
        return workstationLogin(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestLogin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_login.moc"
