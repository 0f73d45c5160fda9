/*
 * Drives the whole StockDeskApp against a real database backend, through the login, the main
 * window's commands, the lock window and the exit question. Because these windows are modal, each
 * test registers a whenShown handler before the action that opens a window; the handler then fills
 * in, clicks or closes it so that the blocking call returns. The main window's status labels, the
 * drzt column of USER_XX and DataConfig's account set are checked afterwards to see what a step
 * changed. MessageRecorder captures message boxes and supplies their answers. init and cleanup
 * drop the system account set's storage, so every test starts with a new login.
 */
#include "support/LoginHelpers.h"
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"

#include "app/StockDeskApp.h"
#include "app/windows/MainWindow.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "security/PasswordHash.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Closes the next modal window with the given object name; notes that it came.
void closeWhenShown(const QString &objectName, bool *shown)
{
    // Only sets the flag and closes; returning from the handler lets the modal call that opened
    // the window finish.
    whenShown(objectName, [shown](QWidget *modal) {
        *shown = true;
        modal->close();
    });
}

// Types the credentials into the next login window and presses "登录"
// (or "退出" when no user is given).
void answerLoginWhenShown(const Credentials &c)
{
    // Registered before the call that shows the login window, because that window blocks until it
    // is answered.
    whenShown(QStringLiteral("TForm2"), [c](QWidget *login) {
        if (c.user.isEmpty())
            QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        else
            fillAndLogIn(login, c);
    });
}

// On PostgreSQL init creates the system account set with "1", the same text as this entry's
// password.
const Credentials kAdmin{QStringLiteral("系统帐套"), QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员")};
// "abc" matches the password that addClerk hashes into USER_XX for YH0002.
const Credentials kClerk{QStringLiteral("系统帐套"), QStringLiteral("YH0002"), QStringLiteral("abc"), QStringLiteral("普通用户")};

}

class TestStockDeskApp : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    ConnectionSettings m_settings;
    std::unique_ptr<MessageRecorder> m_boxes;

    // Opens a new connection on the system account set each time, so checks read committed data
    // and not the application's own connection.
    std::unique_ptr<Database> maindata() { return std::make_unique<Database>(m_settings, DataConfig::SystemAccountSet); }

    bool loggedIn(const QString &id)
    {
        // drzt is true while the user is logged in; login sets it and leaving or logging in again
        // clears it.
        return maindata()->scalar(QStringLiteral("SELECT drzt FROM USER_XX WHERE USER_ID = :a"), {{QStringLiteral(":a"), id}}).toBool();
    }

    QString panel(StockDeskApp &app, int index)
    {
        // Labels are named panel1, panel2 and so on; the tests read 1, 3, 5, 7 and 10.
        return app.mainWindow().findChild<QLabel *>(QStringLiteral("panel%1").arg(index))->text();
    }

    void dropMaindata()
    {
        try {
            // Any DbError is ignored, so init and cleanup go on whatever the state of the storage.
            SqlDriver::create(m_settings)->dropStorage(DataConfig::SystemAccountSet);
        } catch (const DbError &) {
        }
    }

    // A clerk whose permission row switches the purchase order command off.
    void addClerk(bool withPermissionRow)
    {
        auto db = maindata();
        // drzt starts false, so the clerk does not count as logged in before the login.
        db->exec(QStringLiteral("INSERT INTO USER_XX (USER_ID, USER_NM, USER_PWD, USER_QS, drzt) VALUES ('YH0002', '店员', :p, '普通用户', :f)"),
                 {{QStringLiteral(":p"), PasswordHash::hash(QStringLiteral("abc"))}, {QStringLiteral(":f"), false}});
        if (withPermissionRow)
            db->exec(QStringLiteral("INSERT INTO QSLB (USER_ID, N2, N24) VALUES ('YH0002', :t, :t)"), {{QStringLiteral(":t"), true}});
    }

    bool startAs(StockDeskApp &app, const Credentials &c)
    {
        // Must come before start(), which shows the login window and returns only once it is
        // answered; start() returns false when the login is quit.
        answerLoginWhenShown(c);
        return app.start();
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void init()
    {
        QVERIFY(m_folder.renew());
        m_settings = configureDataConnection(TestBackend::settings(QStringLiteral("data")));
        AppConfig::markFeedbackSent();
        dropMaindata();
        // On SQLite no account set is created here.
        if (TestBackend::isPostgres())
            AccountSetService(m_settings).ensureSystemAccountSet(QStringLiteral("1"));
        // Made last, so message boxes from earlier steps of init are not recorded.
        m_boxes = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // Resetting first stops the recorder before the storage is dropped.
        m_boxes.reset();
        dropMaindata();
    }

    void firstStartLogsTheAdministratorIn()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        QVERIFY(app.mainWindow().isVisible());
        QCOMPARE(panel(app, 1), QStringLiteral("YH0001"));
        QCOMPARE(panel(app, 3), QStringLiteral("管理员"));
        // Panel 5 shows a user name and panel 7 the account set's display name, while the database
        // works on "maindata", as the last check shows.
        QCOMPARE(panel(app, 5), QStringLiteral("系统帐户"));
        QCOMPARE(panel(app, 7), QStringLiteral("系统帐套"));
        QVERIFY(loggedIn(QStringLiteral("YH0001")));
        QCOMPARE(app.database().accountSet(), QStringLiteral("maindata"));
    }

    void quittingTheLoginEndsTheProgram()
    {
        StockDeskApp app(0);
        QVERIFY(!startAs(app, Credentials{}));
        QVERIFY(!app.mainWindow().isVisible());
    }

    // A typo in the backend's name must not turn the server address into a
    // private data folder: the program asks for the connection instead.
    void unknownBackendAsksForTheConnection()
    {
        QVERIFY(DataConfig::setKind(QStringLiteral("postgres-15")));
        QVERIFY(DataConfig::setAddress(QStringLiteral("dbserver:5432")));
        StockDeskApp app(0);
        QVERIFY(!app.start());
        // Exactly one message box appears, and no data file is created for the address.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("请先配置数据连接：datacfg.ini 中 [dataps] 的 lx")));
        QVERIFY(!QFileInfo::exists(m_folder.filePath(QStringLiteral("dbserver:5432"))));
    }

    void exitAnsweredNoChangesNothing()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        // Stands in for a login that chose another set, so the test can see whether exit writes
        // the set back.
        DataConfig::setAccountSet(QStringLiteral("shop"));   // as if the login had chosen another set
        m_boxes->answer(QMessageBox::No);
        app.mainWindow().command(QStringLiteral("N10"))->trigger();
        // Answering No leaves the window open, the user logged in and the changed set untouched.
        QCOMPARE(m_boxes->last().text, QStringLiteral("您确定要退出系统吗?"));
        QVERIFY(app.mainWindow().isVisible());
        QVERIFY(loggedIn(QStringLiteral("YH0001")));
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("shop"));
    }

    void exitAnsweredYesLeavesCleanly()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        DataConfig::setAccountSet(QStringLiteral("shop"));
        m_boxes->answer(QMessageBox::Yes);
        app.mainWindow().command(QStringLiteral("N10"))->trigger();
        QVERIFY(!app.mainWindow().isVisible());
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
        // Leaving by Yes clears drzt and writes this session's set, "maindata", back over "shop".
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
    }

    void logInAgainAsAnotherUser()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        addClerk(true);
        // The administrator can use M14 before the clerk logs in.
        QVERIFY(app.mainWindow().command(QStringLiteral("M14"))->isEnabled());

        answerLoginWhenShown(kClerk);
        // N2 shows the login window again over the running main window; the handler registered
        // above answers it as the clerk.
        app.mainWindow().command(QStringLiteral("N2"))->trigger();

        QCOMPARE(panel(app, 1), QStringLiteral("YH0002"));
        QCOMPARE(panel(app, 3), QStringLiteral("普通用户"));
        // The earlier user's drzt is cleared when the next user logs in.
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
        QVERIFY(loggedIn(QStringLiteral("YH0002")));
        // The clerk's row: purchase orders off, sales orders on.
        QVERIFY(!app.mainWindow().command(QStringLiteral("M14"))->isEnabled());
        QVERIFY(app.mainWindow().command(QStringLiteral("M24"))->isEnabled());
    }

    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        // Each row pairs a command's object name with the object name of the window it should
        // open; names are used exactly as written.
        QTest::newRow("units") << "M5H" << "TForm10";
        QTest::newRow("banks") << "M13H" << "TForm10";
        QTest::newRow("numbering rules") << "M14H" << "TForm10";
        QTest::newRow("stock warning") << "N40H" << "TForm10";
        QTest::newRow("goods catalogue") << "N34H" << "TForm23";
        QTest::newRow("feedback card") << "N4" << "TForm37";
        QTest::newRow("users") << "M1" << "Tform7";
        QTest::newRow("password") << "M2" << "TForm9";
        QTest::newRow("permissions") << "M3" << "TForm21";
        QTest::newRow("settings") << "M5" << "TForm26";
        QTest::newRow("staff") << "N81" << "TForm20";
        QTest::newRow("add customer") << "N16" << "TForm3";
        QTest::newRow("add supplier") << "N23" << "TForm3";
        QTest::newRow("change customers") << "N18" << "TForm4";
        QTest::newRow("delete customers") << "N20" << "TForm4";
        QTest::newRow("change suppliers") << "N24" << "TForm4";
        QTest::newRow("purchase order") << "M14" << "TForm33";
        QTest::newRow("sales order") << "M24" << "TForm33";
        QTest::newRow("purchase receipt") << "m15" << "TForm34";
        QTest::newRow("sales delivery") << "M25" << "TForm34";
        QTest::newRow("purchase register") << "m16" << "TForm5";
        QTest::newRow("purchase data edit") << "M17" << "TForm5";
        QTest::newRow("purchase returns register") << "M19" << "TForm5";
        QTest::newRow("sales register") << "M26" << "TForm5";
        QTest::newRow("sales data edit") << "M27" << "TForm5";
        QTest::newRow("sales returns register") << "M30" << "TForm5";
        QTest::newRow("purchase statistics") << "M20" << "TForm19";
        QTest::newRow("sales statistics") << "M31" << "TForm19";
        QTest::newRow("sales ranking") << "M28" << "TForm18";
        QTest::newRow("distribution order") << "M33" << "TForm31";
        QTest::newRow("custom inbound") << "M23" << "TForm36";
        QTest::newRow("custom distribution") << "M34" << "TForm36";
        QTest::newRow("custom audit") << "M42" << "TForm36";
    }
    void commandsOpenTheirWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        bool shown = false;
        // The window is closed as soon as it is shown, so trigger returns and shown records that
        // it appeared.
        closeWhenShown(window, &shown);
        app.mainWindow().command(command)->trigger();
        // The command name is printed on failure, so the failing row can be found.
        QVERIFY2(shown, qPrintable(command));
    }

    void lockAndLeaveFromTheLock()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        bool locked = false;
        whenShown(QStringLiteral("TForm27"), [&locked](QWidget *lock) {
            locked = true;
            QTest::mouseClick(lock->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        });
        // sdxt locks at once, without waiting for the lock timer.
        app.mainWindow().findChild<QAbstractButton *>(QStringLiteral("sdxt"))->click();
        QVERIFY(locked);
        QVERIFY(!app.mainWindow().isVisible());
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
        // Leaving from the lock keeps this login's account set in the settings.
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
        // Leaving from the lock never asks the exit question: either no box was shown or the last
        // one was a different text.
        QVERIFY(m_boxes->boxes.isEmpty() || m_boxes->last().text != QStringLiteral("您确定要退出系统吗?"));
    }

    // "退出" in a lock that came from inside a working window ends everything.
    void leavingFromALockInsideAWorkingWindow()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        // This handler and the lock handler below run in order: the users window shows, F2 opens
        // the lock from it, and the lock's BitBtn2 leaves.
        whenShown(QStringLiteral("Tform7"), [](QWidget *users) {
            // F2 is a window shortcut: it answers only once the window is the active one.
            QVERIFY(QTest::qWaitForWindowActive(users));
            QTest::keyClick(users, Qt::Key_F2);
        });
        whenShown(QStringLiteral("TForm27"), [](QWidget *lock) {
            QTest::mouseClick(lock->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        });
        app.mainWindow().command(QStringLiteral("M1"))->trigger();
        QVERIFY(!app.mainWindow().isVisible());
        // Every top-level window, the users window included, must be hidden; a visible one is
        // reported by its object name.
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        QVERIFY(!loggedIn(QStringLiteral("YH0001")));
    }

    void lockTimerWaitsWhileLoggingInAgain()
    {
        // Switches the lock on with SDSJ set to 5 minutes, so Timer4 is started after login.
        AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("ZDSD"), {}, true, AppConfig::WriteBool);
        AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("SDSJ"), QStringLiteral("5"), false,
                         AppConfig::WriteString);
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        auto *lockTimer = app.mainWindow().findChild<QTimer *>(QStringLiteral("Timer4"));
        QVERIFY(lockTimer->isActive());
        bool activeDuringLogin = true;
        whenShown(QStringLiteral("TForm2"), [&](QWidget *login) {
            // Records the timer's state while the login window is open, before the login is
            // completed.
            activeDuringLogin = lockTimer->isActive();
            fillAndLogIn(login, kAdmin);
        });
        app.mainWindow().command(QStringLiteral("N2"))->trigger();
        QVERIFY(!activeDuringLogin);
        // After logging in again the timer runs once more, so the lock waits during the login
        // only.
        QVERIFY(lockTimer->isActive());
    }

    void dateWindowComesBetweenLoginAndMainWindow()
    {
        // RQSZ on makes TForm25 appear after the login.
        AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("RQSZ"), {}, true, AppConfig::WriteBool);
        StockDeskApp app(0);
        bool mainVisibleMeanwhile = true;
        whenShown(QStringLiteral("TForm25"), [&](QWidget *dates) {
            // The main window must still be hidden while the date window is open.
            mainVisibleMeanwhile = app.mainWindow().isVisible();
            QTest::mouseClick(dates->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        QVERIFY(startAs(app, kAdmin));
        QVERIFY(!mainVisibleMeanwhile);
        // Panel 10 holds a text starting with " 今天是:   " once the main window is shown.
        QVERIFY(panel(app, 10).startsWith(QStringLiteral(" 今天是:   ")));
    }

    // Without a permission row a user opens nothing, whatever the previous
    // user of the workstation could.
    void userWithoutPermissionRowOpensNothing()
    {
        StockDeskApp app(0);
        QVERIFY(startAs(app, kAdmin));
        addClerk(false);
        // Turning N14 off for the administrator and logging in again shows that the permission row
        // is read at each login, because M14 becomes disabled.
        maindata()->exec(QStringLiteral("UPDATE QSLB SET N14 = :f WHERE USER_ID = 'YH0001'"), {{QStringLiteral(":f"), false}});
        answerLoginWhenShown(kAdmin);
        app.mainWindow().command(QStringLiteral("N2"))->trigger();
        QVERIFY(!app.mainWindow().command(QStringLiteral("M14"))->isEnabled());

        answerLoginWhenShown(kClerk);
        app.mainWindow().command(QStringLiteral("N2"))->trigger();
        QCOMPARE(panel(app, 1), QStringLiteral("YH0002"));
        // For the clerk without a row, each of these commands must be disabled or hidden; either
        // state counts as not opening.
        for (const QString &name : {QStringLiteral("M14"), QStringLiteral("M24"), QStringLiteral("M1"),
                                    QStringLiteral("M11"), QStringLiteral("M3")})
            QVERIFY2(!app.mainWindow().command(name)->isEnabled() || !app.mainWindow().command(name)->isVisible(),
                     qPrintable(name));
    }
};

QTEST_MAIN(TestStockDeskApp)
#include "test_stockdesk_app.moc"
