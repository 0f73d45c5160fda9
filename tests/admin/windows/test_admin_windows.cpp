/*
 * Drives the administration windows the way a user would. The account-set window creates and
 * deletes sets, the backup window backs up, restores and initialises, and the running program
 * reaches them through its menu commands. A MessageRecorder made in init captures each message box
 * and gives the answers set beforehand, so tests compare box texts and captions. init rebuilds the
 * system account set before each test, and cleanup drops every listed set, the system set last, so
 * each test starts with that one set only.
 */
#include "support/LoginHelpers.h"
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"

#include "../BackupSamples.h"
#include "admin/AccountSetService.h"
#include "admin/windows/AccountSetWindow.h"
#include "admin/windows/BackupWindow.h"
#include "app/StockDeskApp.h"
#include "app/windows/MainWindow.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "grid/StringGridModel.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace {

// The refusal shown when the new set's code or name is already taken.
const QString kExists = QStringLiteral("创建失败！您所创建的帐套信息已经存在");
// The login filled into the running program's login form; its account set, 系统帐套, is also the name
// creationRefusals tries to reuse.
const Credentials kAdmin{QStringLiteral("系统帐套"), QStringLiteral("YH0001"), QStringLiteral("1"), QStringLiteral("管理员")};

// True when the server's account-set list has an entry with this code.
bool listed(const ConnectionSettings &settings, const QString &code)
{
    for (const AccountSetEntry &entry : AccountSetService(settings).list())
        if (entry.code == code)
            return true;
    return false;
}

// Types into the line edit found by its object name, the way these windows name their controls.
void type(QWidget &window, const char *name, const QString &text)
{
    control<QLineEdit>(window, name)->setText(text);
}

// An administrator session on a scratch set; the set name 测试帐套 is the one the restore question
// must quote.
Session operatorOf(const ScratchAccountSet &set)
{
    Session session;
    session.userId = QStringLiteral("YH0001");
    session.role = Session::AdminRole;
    session.accountSetCode = set.code();
    session.accountSetName = QStringLiteral("测试帐套");
    return session;
}

// Reads YH0001's drzt flag as a boolean; the backup test sets it and expects the backup to clear
// it.
bool loggedIn(Database &db)
{
    return db.scalar(QStringLiteral("SELECT drzt FROM USER_XX WHERE USER_ID = 'YH0001'")).toBool();
}

}

class TestAdminWindows : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    ConnectionSettings m_settings;
    std::unique_ptr<MessageRecorder> m_boxes;
    QTemporaryDir m_files;

    // Swallows DbError, so dropping storage that is already gone does not fail init or cleanup.
    void dropQuietly(const QString &code)
    {
        try {
            SqlDriver::create(m_settings)->dropStorage(code);
        } catch (const DbError &) {
        }
    }

    // A created account set, dropped again when the test function ends.
    QString createSet(const QString &name)
    {
        // uniqueCode gives a fresh code for each call; cleanup drops the set because it is listed.
        const QString code = TestBackend::uniqueCode(QStringLiteral("win"));
        AccountSetService(m_settings).create(code, name, QStringLiteral("1"), QStringLiteral("YH0001"));
        return code;
    }

private slots:
    // Skips the whole class when the backend is unreachable.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void init()
    {
        QVERIFY(m_folder.renew());
        m_settings = configureDataConnection(TestBackend::settings(QStringLiteral("data")));
        AppConfig::markFeedbackSent();
        // Dropping first means the system set is rebuilt empty, and afterwards the list holds only
        // this set.
        dropQuietly(DataConfig::SystemAccountSet);
        AccountSetService(m_settings).ensureSystemAccountSet(QStringLiteral("1"));
        // Made after the setup, so only the boxes raised by the test itself are recorded.
        m_boxes = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_boxes.reset();
        // Drops every listed set except the system set, then the system set itself.
        for (const AccountSetEntry &entry : AccountSetService(m_settings).list())
            if (entry.code != DataConfig::SystemAccountSet)
                dropQuietly(entry.code);
        dropQuietly(DataConfig::SystemAccountSet);
    }

    void creationRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // "maindata" is the code of the system set, the only set listed after init.
        QTest::newRow("existing code") << "maindata" << "新帐套" << kExists;
        QTest::newRow("existing name") << "fresh_code" << "系统帐套" << kExists;
        // A name of only a space counts as empty.
        QTest::newRow("empty name") << "fresh_code" << " " << "创建失败";
        QTest::newRow("empty code") << "" << "新帐套" << "创建失败";
        // A code that is not a plain name is refused before anything is built.
        QTest::newRow("code not a name") << "a;drop" << "新帐套" << "创建失败";
    }
    void creationRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        AccountSetWindow window(m_settings, DataConfig::SystemAccountSet, QStringLiteral("YH0001"));
        window.reload();
        window.show();
        type(window, "ztbh", code);
        type(window, "ztm", name);
        click(window, "BitBtn1");
        // Exactly one box with the refusal; the window stays open and the list still holds only
        // the system set.
        QCOMPARE(m_boxes->texts(), QStringList{message});
        QVERIFY(window.isVisible());
        QCOMPARE(AccountSetService(m_settings).list().size(), 1);
    }

    // An installation that lost config.ini is told to be installed again,
    // and the program ends before anything is created.
    void creationWithoutConfigFileEndsTheProgram()
    {
        // config.ini is removed before the click, so the creation meets a missing configuration
        // file.
        QVERIFY(QFile::remove(AppConfig::fileName()));
        AccountSetWindow window(m_settings, DataConfig::SystemAccountSet, QStringLiteral("YH0001"));
        window.reload();
        window.show();
        type(window, "ztbh", TestBackend::uniqueCode(QStringLiteral("new")));
        type(window, "ztm", QStringLiteral("二号店"));
        click(window, "BitBtn1");
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("配置文件丢失，建议重新安装程序")});
        QCOMPARE(m_boxes->last().caption, QStringLiteral("配置错误"));
        QCOMPARE(m_boxes->last().icon, QMessageBox::Warning);
        // The window's result asks the program to end, and the list shows that no set was created.
        QCOMPARE(window.result(), AccountSetWindow::EndProgram);
        QCOMPARE(AccountSetService(m_settings).list().size(), 1);
    }

    // Created from the window, listed, picked by double-click and deleted:
    // its database goes first, then its row.
    void createThenDelete()
    {
        AccountSetWindow creating(m_settings, DataConfig::SystemAccountSet, QStringLiteral("YH0001"));
        creating.reload();
        creating.show();
        const QString code = TestBackend::uniqueCode(QStringLiteral("new"));
        type(creating, "ztbh", code);
        type(creating, "ztm", QStringLiteral("二号店"));
        click(creating, "BitBtn1");
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("创建成功")});
        QVERIFY(!creating.isVisible());
        QVERIFY(listed(m_settings, code));

        // A second window, reloaded, so its grid lists the new set.
        AccountSetWindow deleting(m_settings, DataConfig::SystemAccountSet, QStringLiteral("YH0001"));
        deleting.reload();
        deleting.show();
        auto *grid = control<QTableView>(deleting, "DBGrid1");
        const auto *model = static_cast<const StringGridModel *>(grid->model());
        int row = 0;
        // Walks the grid model to the new code's row; listed confirmed above that the code is
        // there, so the walk stops within range.
        while (model->rows().at(row).first() != code)
            ++row;
        // Double-clicking a row fills the form fields, here the name 二号店.
        emit grid->doubleClicked(model->index(row, 0));
        QCOMPARE(control<QLineEdit>(deleting, "ztm")->text(), QStringLiteral("二号店"));
        m_boxes->clear();
        click(deleting, "BitBtn2");
        // The confirmation question comes first, then the success message.
        QCOMPARE(m_boxes->texts(), (QStringList{QStringLiteral("删除帐套后将无法恢复，您确定要继续操作吗?"),
                                                QStringLiteral("删除操作成功")}));
        QVERIFY(!listed(m_settings, code));
        // The set's storage is gone from the server, not just its list row.
        QVERIFY(!SqlDriver::create(m_settings)->accountSetExists(code));
    }

    void deletionRefusals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("answered cancel") << "cancel" << QString();
        QTest::newRow("nothing chosen") << "empty" << "请选择表中数据";
        QTest::newRow("code not in the list") << "typed" << "请选择表中数据";
        QTest::newRow("system account set") << "system" << "系统帐套不能删除";
        QTest::newRow("set in use") << "in use" << "不能删除正在使用的帐套";
    }
    void deletionRefusals()
    {
        QFETCH(QString, which);
        QFETCH(QString, message);
        const QString code = createSet(QStringLiteral("三号店"));
        // A set on the server that ZTXXB does not list is not deleted either.
        const QString unlisted = TestBackend::uniqueCode(QStringLiteral("unlisted"));
        // Built on the server without a ZTXXB entry, so typing its code must not delete it.
        AccountSetService::build(m_settings, unlisted, false, QStringLiteral("1"));
        // For "in use" the window runs with the new set as its current set.
        AccountSetWindow window(m_settings, which == QLatin1String("in use") ? code : DataConfig::SystemAccountSet, QStringLiteral("YH0001"));
        window.reload();
        window.show();
        const QHash<QString, QString> chosen = {{QStringLiteral("cancel"), code},
                                                {QStringLiteral("empty"), QString()},
                                                {QStringLiteral("typed"), unlisted},
                                                {QStringLiteral("system"), DataConfig::SystemAccountSet},
                                                {QStringLiteral("in use"), code}};
        type(window, "ztbh", chosen.value(which));
        if (which == QLatin1String("cancel"))
            m_boxes->answer(QMessageBox::Cancel);
        click(window, "BitBtn2");

        // Answered Cancel, one box appears; each refusal gives two boxes, with the refusal last.
        QCOMPARE(m_boxes->boxes.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(m_boxes->last().text, message);
        QVERIFY(window.isVisible());
        // Nothing was deleted: both listed sets remain, and both the new set's and the unlisted
        // set's storage still exist.
        QVERIFY(listed(m_settings, code) && listed(m_settings, DataConfig::SystemAccountSet));
        QVERIFY(SqlDriver::create(m_settings)->accountSetExists(code));
        QVERIFY(SqlDriver::create(m_settings)->accountSetExists(unlisted));
        // cleanup drops only listed sets, so the unlisted one is dropped here.
        dropQuietly(unlisted);
    }

    void eachCommandEnablesOneGroup_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("group");
        QTest::newRow("backup") << int(BackupWindow::Task::Backup) << "数据备份";
        QTest::newRow("restore") << int(BackupWindow::Task::Restore) << "数据还原";
        QTest::newRow("initialise") << int(BackupWindow::Task::Initialise) << "数据初始化";
    }
    void eachCommandEnablesOneGroup()
    {
        QFETCH(int, task);
        QFETCH(QString, group);
        ScratchAccountSet set;
        BackupWindow window(set.db(), operatorOf(set), BackupWindow::Task(task), {});
        QStringList enabled;
        const auto groups = window.findChildren<QGroupBox *>();
        for (const QGroupBox *box : groups) {
            // All three groups stay visible; the task only chooses which one is enabled.
            QVERIFY(box->isVisibleTo(&window));
            if (box->isEnabled())
                enabled << box->title();
        }
        QCOMPARE(groups.size(), 3);
        QCOMPARE(enabled, QStringList{group});
    }

    void backupThenEndTheProgram()
    {
        ScratchAccountSet set;
        // Marks every user as logged in, so the test can see the backup clear YH0001's flag.
        set.db().exec(QStringLiteral("UPDATE USER_XX SET drzt = :on"), {{QStringLiteral(":on"), true}});
        // Makes this set the configured one; a successful backup must set the configuration back
        // to maindata.
        DataConfig::setAccountSet(set.code());
        BackupWindow window(set.db(), operatorOf(set), BackupWindow::Task::Backup, {});
        window.show();
        click(window, "BitBtn1");
        QCOMPARE(m_boxes->last().caption, QStringLiteral("出错"));
        // Clicking with no path shows this error, and the window stays open.
        QCOMPARE(m_boxes->last().text, QStringLiteral("请先选择备份路径"));
        QVERIFY(window.isVisible());

        // A folder that does not exist makes the backup fail, leaving the window open.
        type(window, "lj", m_files.filePath(QStringLiteral("no/such/folder/x.bak")));
        click(window, "BitBtn1");
        QCOMPARE(m_boxes->last().text, QStringLiteral("备份失败。"));
        QVERIFY(window.isVisible());

        const QString file = m_files.filePath(QStringLiteral("window.bak"));
        type(window, "lj", file);
        click(window, "BitBtn1");
        QCOMPARE(m_boxes->last().text, QStringLiteral("数据备份成功,程序已经退出"));
        QCOMPARE(window.result(), BackupWindow::EndProgram);
        QVERIFY(QFile::exists(file));
        // After the backup the configuration points at maindata again and YH0001 is logged out.
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
        QVERIFY(!loggedIn(set.db()));
    }

    void restoreRefusalAndSuccess()
    {
        ScratchAccountSet set;
        BackupSamples::fill(set.db());
        const QString good = m_files.filePath(QStringLiteral("restore.bak"));
        BackupService(set.db()).backup(good);
        // The sales rows are deleted after the backup, so a restore shows up in the row count.
        set.db().exec(QStringLiteral("DELETE FROM SP_XSB"));
        const auto changed = BackupSamples::contents(set.db());
        const QString foreign = m_files.filePath(QStringLiteral("foreign.bak"));
        // A text file that is not a backup, used for the failing restore.
        QFile text(foreign);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a backup");
        text.close();

        BackupWindow refused(set.db(), operatorOf(set), BackupWindow::Task::Restore, {});
        refused.show();
        click(refused, "Button5");
        // Clicking before a file is chosen only asks for a file.
        QCOMPARE(m_boxes->last().text, QStringLiteral("请先选择和备份的数据库"));
        type(refused, "hy", foreign);
        click(refused, "Button5");
        QCOMPARE(m_boxes->last().caption, QStringLiteral("错误"));
        QCOMPARE(m_boxes->last().text, QStringLiteral("还原失败。"));
        // A failed restore closes the window as Rejected and leaves the changed data as it was.
        QVERIFY(!refused.isVisible());
        QCOMPARE(refused.result(), int(QDialog::Rejected));
        QCOMPARE(BackupSamples::contents(set.db()), changed);

        BackupWindow restoring(set.db(), operatorOf(set), BackupWindow::Task::Restore, {});
        restoring.show();
        type(restoring, "hy", good);
        click(restoring, "Button5");
        QCOMPARE(m_boxes->last().text,
                 QStringLiteral("数据还原成功,程序自动退出!\n若仍无您所要的数据请重启服务器及本程序再进行还原操作"));
        QCOMPARE(restoring.result(), BackupWindow::EndProgram);
        // The three sales rows come back from the backup.
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM SP_XSB")).toInt(), 3);
    }

    // The restore names the account set and the backup's time and says that
    // the data is replaced; No leaves everything as it is.
    void restoreAsksFirst()
    {
        ScratchAccountSet set;
        BackupSamples::fill(set.db());
        const QString good = m_files.filePath(QStringLiteral("asked.bak"));
        // Taken one second early because the question shows the backup time in whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        BackupService(set.db()).backup(good);
        set.db().exec(QStringLiteral("DELETE FROM SP_XSB"));
        const auto changed = BackupSamples::contents(set.db());

        BackupWindow window(set.db(), operatorOf(set), BackupWindow::Task::Restore, {});
        window.show();
        type(window, "hy", good);
        m_boxes->answer(QMessageBox::No);
        click(window, "Button5");
        QCOMPARE(m_boxes->boxes.size(), 1);
        const Messages::Box &question = m_boxes->last();
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.caption, QStringLiteral("提示"));
        const QRegularExpressionMatch asked =
            QRegularExpression(QStringLiteral("^您确定要用(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)备份的数据还原帐套“测试帐套”吗\\?\n"
                                              "帐套中现有的数据将全部被备份中的数据替换，无法恢复$"))
                .match(question.text);
        QVERIFY2(asked.hasMatch(), qPrintable(question.text));
        const QDateTime stamp = QDateTime::fromString(asked.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The quoted time must lie between two seconds before the backup began and now.
        QVERIFY(stamp >= before.addSecs(-1) && stamp <= QDateTime::currentDateTime());
        QVERIFY(window.isVisible());
        QCOMPARE(BackupSamples::contents(set.db()), changed);
    }

    void initialiseAsksFirst()
    {
        ScratchAccountSet set;
        BackupSamples::fill(set.db());
        BackupWindow window(set.db(), operatorOf(set), BackupWindow::Task::Initialise, {});
        window.show();
        m_boxes->answer(QMessageBox::No);
        click(window, "Button1");
        QCOMPARE(m_boxes->last().text,
                 QStringLiteral("您确定要清除账套中的所有数据吗?\n此项操作将无法恢复以往的数据\n清除请点击确定"));
        QVERIFY(window.isVisible());
        // Answering No keeps the window open and leaves the 3 purchase rows.
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM SP_CGB")).toInt(), 3);

        // The second click goes through: purchases are emptied, one user row is left, and the
        // result ends the program.
        click(window, "Button1");
        QCOMPARE(window.result(), BackupWindow::EndProgram);
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM SP_CGB")).toInt(), 0);
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT count(*) FROM USER_XX")).toInt(), 1);
    }

    // 返回 asks the main window's exit question; the window goes only when
    // the program ends.
    void backAsksTheExitQuestion()
    {
        ScratchAccountSet set;
        bool ending = false;
        int asked = 0;
        // The exit-question callback counts its calls and returns ending; the window closes only
        // when it returns true.
        BackupWindow window(set.db(), operatorOf(set), BackupWindow::Task::Restore, [&] {
            ++asked;
            return ending;
        });
        window.show();
        click(window, "Button6");
        QVERIFY(window.isVisible());
        ending = true;
        click(window, "Button6");
        QCOMPARE(asked, 2);
        QVERIFY(!window.isVisible());
    }

    // Through the running program: the account-set commands, compaction and
    // the backup offered on exit.
    void commandsOfTheRunningProgram()
    {
        // Turns on the backup that the program offers on exit.
        AppConfig::file().writeBool(QStringLiteral("RJSZ"), QStringLiteral("TCBF"), true);
        StockDeskApp app(0);
        // Each whenShown handler acts on the window with that object name when it appears; here it
        // fills in the login form with kAdmin.
        whenShown(QStringLiteral("TForm2"), [](QWidget *login) { fillAndLogIn(login, kAdmin); });
        QVERIFY(app.start());
        MainWindow &main = app.mainWindow();

        bool accountSets = false;
        whenShown(QStringLiteral("TForm13"), [&accountSets](QWidget *window) {
            accountSets = true;
            window->close();
        });
        // N78 must open the account-set window TForm13, which the handler closes at once.
        main.command(QStringLiteral("N78"))->trigger();
        QVERIFY(accountSets);

        m_boxes->clear();
        main.command(QStringLiteral("M9"))->trigger();
        // Compaction asks first, then reports success.
        QCOMPARE(m_boxes->texts(), (QStringList{QStringLiteral("您确定要压缩当前数据库吗"), QStringLiteral("数据压缩成功")}));

        QStringList enabled;
        // On exit, the backup window TForm15 opens; the handler records its enabled groups and
        // clicks BitBtn2.
        whenShown(QStringLiteral("TForm15"), [&enabled](QWidget *window) {
            for (const QGroupBox *box : window->findChildren<QGroupBox *>())
                if (box->isEnabled())
                    enabled << box->title();
            click(*window, "BitBtn2");
        });
        main.command(QStringLiteral("N10"))->trigger();
        QCOMPARE(enabled, QStringList{QStringLiteral("数据备份")});
        // Afterwards the main window is hidden and the configuration points at maindata again.
        QVERIFY(!main.isVisible());
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
    }
};

QTEST_MAIN(TestAdminWindows)
#include "test_admin_windows.moc"
