/*
 * Drives the user management, password, permission and lock windows against a freshly renewed
 * account store, checking both what each window shows and what UserService then holds. Each test
 * opens a window with a Session built from a stored user and the account set's code. It works the
 * window's controls through click, control and the helpers below, then compares the message boxes
 * MessageRecorder captured. The store is renewed before and reset after each test, and m_users is
 * valid only between those two steps. One user, YH0001, is present at the start, so added users
 * and proposed IDs follow it.
 */
#include "support/MessageRecorder.h"
#include "support/WindowControls.h"

#include "app/Permissions.h"
#include "app/UserAccounts.h"
#include "app/UserService.h"
#include "app/windows/LockWindow.h"
#include "app/windows/PasswordWindow.h"
#include "app/windows/PermissionWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/UserManagementWindow.h"
#include "common/windows/LockTimer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QApplication>
#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kOrdinary = QStringLiteral("普通用户");

// Clicks the row's first cell at its centre to make it current, then double-clicks the same point
// when twice is set; the management window asks for a double-clicked record before changing or
// deleting.
void clickItem(QAbstractItemView *view, int row, bool twice = false)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Picks the role in the 权限 box with the arrow keys, as an operator does:
// the box takes no typed text.
void chooseRole(QWidget &window, const QString &role)
{
    auto *box = control<QComboBox>(window, "qx");
    QVERIFY(!box->isEditable());
    // Stops after count + 1 presses, so a role missing from the box ends the loop and fails the
    // comparison instead of looping forever.
    for (int presses = 0; box->currentText() != role && presses <= box->count(); ++presses)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), role);
}

bool checked(QListView *view, int row)
{
    // A row counts as ticked only when its check state is fully Qt::Checked; partial or missing
    // state reads as false.
    return view->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

}

class TestUserWindows : public QObject
{
    Q_OBJECT

private:
    UserAccounts m_accounts;
    UserService *m_users = nullptr;

    Session operatorSession(const QString &userId, const QString &role)
    {
        // Dereferences the stored user, so the ID must already exist. The name comes from the
        // store while the role is the one passed, which lets a test give a user a role it does not
        // hold.
        return Session{userId, role, m_users->user(userId)->name, QStringLiteral("系统帐套"), m_accounts.set->code()};
    }

    // Presses 创建, fills the required fields and presses 保存.
    void createThroughWindow(UserManagementWindow &w, const QString &name, const QString &role)
    {
        click(w, "tj");
        control<QLineEdit>(w, "yhxm")->setText(name);
        chooseRole(w, role);
        click(w, "bc");
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // As under the program's skin: an application-wide style sheet.
        qApp->setStyleSheet(QStringLiteral("QPushButton { color: navy; }"));
    }

    void init()
    {
        // Each test gets a fresh store; m_users borrows from m_accounts and must not be used after
        // cleanup resets it.
        QVERIFY(m_accounts.renew(QStringLiteral("uwin")));
        m_users = m_accounts.users.get();
    }

    void cleanup() { m_accounts.reset(); }

    void createUserThroughTheWindow()
    {
        MessageRecorder boxes;
        UserManagementWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("Tform7"));
        auto *grid = control<QTableView>(w, "DBGrid1");
        auto *detail = control<QLineEdit>(w, "yhid")->parentWidget();
        // The grid starts with the one stored user, and the detail panel stays locked until tj is
        // pressed.
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(!detail->isEnabled());

        // tj proposes the next free ID, YH0002 after YH0001, unlocks the details and swaps tj for
        // bc while xg is disabled.
        click(w, "tj");
        QCOMPARE(control<QLineEdit>(w, "yhid")->text(), QStringLiteral("YH0002"));
        QVERIFY(detail->isEnabled());
        QVERIFY(control<QPushButton>(w, "bc")->isVisible() && !control<QPushButton>(w, "tj")->isVisible());
        QVERIFY(!control<QPushButton>(w, "xg")->isEnabled());

        control<QLineEdit>(w, "yhxm")->setText(QStringLiteral("李四"));
        chooseRole(w, kAdmin);
        control<QLineEdit>(w, "TEL")->setText(QStringLiteral("0571"));
        click(w, "bc");
        // Success is an Information box captioned 系统; afterwards the grid has two rows and the
        // store holds the typed telephone.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("信息保存成功\n此用户初始密码为1\n请到密码修改中更改密码")});
        QCOMPARE(boxes.last().caption, QStringLiteral("系统"));
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(m_users->user(QStringLiteral("YH0002"))->telephone, QStringLiteral("0571"));
        // After saving, the form is emptied and locked again, yet yhid still shows the saved ID
        // and tj is back in place of bc.
        QCOMPARE(control<QLineEdit>(w, "yhxm")->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "yhid")->text(), QStringLiteral("YH0002"));
        QVERIFY(!detail->isEnabled());
        QVERIFY(control<QPushButton>(w, "tj")->isVisible() && !control<QPushButton>(w, "bc")->isVisible());
    }

    void incompleteUserStaysInTheForm()
    {
        MessageRecorder boxes;
        UserManagementWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        // An empty name is refused with a warning before anything is stored, and bc stays visible
        // so the form can be finished.
        createThroughWindow(w, QString(), kAdmin);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("信息不完全,带*号为必填项,请核对")});
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY(control<QPushButton>(w, "bc")->isVisible());
        QCOMPARE(m_users->users().size(), 1);
    }

    // Another workstation saves the shown ID first: the window says so,
    // shows a fresh ID and keeps what was typed.
    void duplicateIdDrawsAFreshOne()
    {
        MessageRecorder boxes;
        UserManagementWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        click(w, "tj");
        // Another create takes YH0002 between tj and bc, so the clash can only be found on save.
        m_users->create({QStringLiteral("YH0002"), kOrdinary, QStringLiteral("别处"), QStringLiteral("男"), {}, {}, {}}, QStringLiteral("YH0001"));
        control<QLineEdit>(w, "yhxm")->setText(QStringLiteral("李四"));
        chooseRole(w, kOrdinary);
        click(w, "bc");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("用户ID已经存在，已重新生成用户ID，请核对后再保存")});
        // The window draws the next ID, YH0003, and keeps the typed name, so a second bc succeeds
        // without retyping and leaves the other record untouched.
        QCOMPARE(control<QLineEdit>(w, "yhid")->text(), QStringLiteral("YH0003"));
        QCOMPARE(control<QLineEdit>(w, "yhxm")->text(), QStringLiteral("李四"));
        click(w, "bc");
        QCOMPARE(m_users->user(QStringLiteral("YH0003"))->name, QStringLiteral("李四"));
        QCOMPARE(m_users->user(QStringLiteral("YH0002"))->name, QStringLiteral("别处"));
    }

    void changeADoubleClickedUser()
    {
        const QString id = m_accounts.add(kOrdinary, QStringLiteral("pw"));
        MessageRecorder boxes;
        UserManagementWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        // Without a double-clicked record, xg refuses with an error captioned 出错.
        click(w, "xg");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请双击表中记录再进行操作")});
        QCOMPARE(boxes.last().caption, QStringLiteral("出错"));

        // Row 1 is the added user, since YH0001 is row 0; double-clicking loads its ID, v and its
        // role into the details.
        clickItem(control<QTableView>(w, "DBGrid1"), 1, true);
        QCOMPARE(control<QLineEdit>(w, "yhid")->text(), id);
        QVERIFY(control<QRadioButton>(w, "v")->isChecked());
        QCOMPARE(control<QComboBox>(w, "qx")->currentText(), kOrdinary);
        // xg switches to editing: bc2 appears and tj is disabled.
        click(w, "xg");
        QVERIFY(control<QPushButton>(w, "bc2")->isVisible());
        QVERIFY(!control<QPushButton>(w, "tj")->isEnabled());
        control<QLineEdit>(w, "yhxm")->setText(QStringLiteral("张三丰"));
        chooseRole(w, kAdmin);
        boxes.clear();
        click(w, "bc2");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("信息保存成功,\n如要修改密码请到密码修改中更改密码")});
        QCOMPARE(m_users->user(id)->name, QStringLiteral("张三丰"));
        QCOMPARE(m_users->user(id)->role, kAdmin);
        // Changing name and role keeps the password: pw still holds, now checked against the new
        // role.
        QVERIFY(m_users->credentialsHold(id, QStringLiteral("pw"), kAdmin));
        // Column 2 of the user's grid row shows the new name, so the grid reflects the save.
        QCOMPARE(control<QTableView>(w, "DBGrid1")->model()->index(1, 2).data().toString(), QStringLiteral("张三丰"));
        QCOMPARE(control<QLineEdit>(w, "yhid")->text(), id);
        QVERIFY(control<QLineEdit>(w, "yhxm")->text().isEmpty());
    }

    void deleteAsksFirst_data()
    {
        // Each row answers the confirmation and states how many rows the deleted user should keep:
        // none on Yes, one on No.
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("remaining");
        QTest::newRow("no") << QMessageBox::No << 1;
        QTest::newRow("yes") << QMessageBox::Yes << 0;
    }
    void deleteAsksFirst()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, remaining);
        const QString id = m_accounts.add(kAdmin, QStringLiteral("pw"));
        MessageRecorder boxes;
        UserManagementWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        // sc without a double-clicked record only asks for one.
        click(w, "sc");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请先双击表格内的记录进行选择")});

        clickItem(control<QTableView>(w, "DBGrid1"), 1, true);
        // The grid's current row moves on; the user in the details is the one deleted.
        clickItem(control<QTableView>(w, "DBGrid1"), 0);
        // Clearing the record and presetting the answer make the next box the confirmation,
        // answered with this row's choice.
        boxes.clear();
        boxes.answer(answer);
        click(w, "sc");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("您确定要删除该用户吗?")});
        QCOMPARE(boxes.last().caption, QStringLiteral("警告"));
        // Yes removes the user from both USER_XX and QSLB, No leaves both, and YH0001 is never
        // touched; the grid shows YH0001 plus whatever remains.
        QCOMPARE(m_accounts.rows(QStringLiteral("USER_XX"), id), remaining);
        QCOMPARE(m_accounts.rows(QStringLiteral("QSLB"), id), remaining);
        QCOMPARE(m_accounts.rows(QStringLiteral("USER_XX"), QStringLiteral("YH0001")), 1);
        QCOMPARE(control<QTableView>(w, "DBGrid1")->model()->rowCount(), 1 + remaining);
    }

    void deletingOneselfIsRefused()
    {
        MessageRecorder boxes;
        UserManagementWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        // The operator double-clicks their own row and confirms; the refusal comes after the
        // confirmation, so both boxes are recorded and the row stays.
        clickItem(control<QTableView>(w, "DBGrid1"), 0, true);
        boxes.answer(QMessageBox::Yes);
        click(w, "sc");
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("您确定要删除该用户吗?"), QStringLiteral("不能删除当前登录的用户")}));
        QCOMPARE(m_accounts.rows(QStringLiteral("USER_XX"), QStringLiteral("YH0001")), 1);
    }

    void passwordWindow_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        // Each row gives the old, new and confirmation texts, the one message expected and whether
        // the stored password changes; only the first row has both a correct old password and a
        // matching confirmation.
        QTest::newRow("changed") << "old" << "new" << "new" << "密码修改成功;请记住您的新密码" << true;
        QTest::newRow("wrong old password") << "bad" << "new" << "new" << "旧密码输入错误,请重新输入" << false;
        QTest::newRow("mismatch") << "old" << "new" << "neW" << "两次密码输入一致,请重新输入" << false;
    }
    void passwordWindow()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        const QString id = m_accounts.add(kOrdinary, QStringLiteral("old"));
        MessageRecorder boxes;
        PasswordWindow w(m_accounts.db(), operatorSession(id, kOrdinary));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TForm9"));
        // YZ flags a mismatch: hidden at first, then visible exactly when the two new entries
        // differ once the confirmation is typed.
        auto *mismatch = control<QLabel>(w, "YZ");
        QVERIFY(!mismatch->isVisible());
        QTest::keyClicks(control<QLineEdit>(w, "JMM"), oldPassword);
        // The old-password field shows one '#' per typed character.
        QCOMPARE(control<QLineEdit>(w, "JMM")->displayText(), QString(oldPassword.size(), u'#'));
        QTest::keyClicks(control<QLineEdit>(w, "XMM"), newPassword);
        QTest::keyClicks(control<QLineEdit>(w, "MMQR"), confirmation);
        QCOMPARE(mismatch->isVisible(), newPassword != confirmation);
        click(w, "BitBtn1");
        QCOMPARE(boxes.texts(), QStringList{message});
        // A refused change shows a Critical box, leaves the result Rejected and keeps old as the
        // stored password; only a change accepts the dialog.
        QCOMPARE(boxes.last().icon, changed ? QMessageBox::Information : QMessageBox::Critical);
        QCOMPARE(w.result(), changed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QVERIFY(m_users->credentialsHold(id, changed ? newPassword : QStringLiteral("old"), kOrdinary));
    }

    void ordinaryUserCannotEditPermissions()
    {
        const QString self = m_accounts.add(kOrdinary, QStringLiteral("pw"));
        MessageRecorder boxes;
        PermissionWindow w(m_accounts.db(), operatorSession(self, kOrdinary));
        w.show();
        // qx starts with the operator's role.
        QCOMPARE(control<QLineEdit>(w, "qx")->text(), kOrdinary);
        // What the box says does not matter; the operator's role does.
        control<QLineEdit>(w, "qx")->setText(kAdmin);
        clickItem(control<QListView>(w, "yhlb"), 1);
        // Both BitBtn1 and BitBtn2 are refused with the same Critical box captioned 权限限制, and the
        // permission list and the bjxx group stay disabled.
        click(w, "BitBtn1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("普通用户无法进行权限修改操作")});
        QCOMPARE(boxes.last().caption, QStringLiteral("权限限制"));
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QVERIFY(!control<QListView>(w, "zgr")->isEnabled());
        QVERIFY(!control<QGroupBox>(w, "bjxx")->isEnabled());
        control<QCheckBox>(w, "CheckBox9")->setChecked(true);
        click(w, "BitBtn2");
        QCOMPARE(boxes.last().text, QStringLiteral("普通用户无法进行权限修改操作"));
        // Ticking CheckBox9 and saving changes nothing: the stored flags still equal the initial
        // flags for an ordinary user.
        QCOMPARE(*m_users->permissions(self), Permissions::initialFlags(kOrdinary));
    }

    void systemMaintenanceLeavesCompactionAndMonthEnd()
    {
        const QString user = m_accounts.add(kOrdinary, QStringLiteral("pw"));
        // Sets the user's N9 column straight in QSLB before the window loads, so the flags the
        // window shows come from the store.
        m_accounts.db().exec(QStringLiteral("UPDATE QSLB SET N9 = :t WHERE USER_ID = :a"),
                         {{QStringLiteral(":t"), true}, {QStringLiteral(":a"), user}});
        MessageRecorder boxes;
        PermissionWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TForm21"));
        auto *users = control<QListView>(w, "yhlb");
        auto *lines = control<QListView>(w, "zgr");
        // The permission list has one line per Permissions flag, Permissions::Count in all.
        QCOMPARE(lines->model()->rowCount(), Permissions::Count);

        clickItem(users, 0);
        QVERIFY(checked(lines, 48));   // YH0001 holds every command
        clickItem(users, 1);
        QVERIFY(!checked(users, 0) && checked(users, 1));
        QVERIFY(checked(lines, 1) && checked(lines, 8) && !checked(lines, 9) && !checked(lines, 48));

        // For an administrator, BitBtn1 enables the permission list for editing.
        click(w, "BitBtn1");
        QVERIFY(lines->isEnabled());
        auto *maintenance = control<QCheckBox>(w, "CheckBox3");
        QCOMPARE(maintenance->text(), QStringLiteral("系统维护(全选) "));
        maintenance->setChecked(true);
        for (int line = 4; line <= 7; ++line)
            QVERIFY(checked(lines, line));
        QVERIFY(checked(lines, 8) && !checked(lines, 9));
        maintenance->setChecked(false);
        QVERIFY(!checked(lines, 7) && checked(lines, 8) && !checked(lines, 9));
        // Neither can a click change them.
        clickItem(lines, 9);
        QVERIFY(!checked(lines, 9));
        QVERIFY(!(lines->model()->flags(lines->model()->index(8, 0)) & Qt::ItemIsUserCheckable));
        control<QCheckBox>(w, "CheckBox9")->setChecked(true);

        click(w, "BitBtn2");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("权限设定成功")});
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QList<bool> expected = Permissions::initialFlags(kOrdinary);
        expected[Permissions::CompactionLine] = true;
        for (int line = 42; line <= 47; ++line)
            expected[line] = true;
        QCOMPARE(*m_users->permissions(user), expected);
    }

    void workingWindowsRestartTheLockAndPassF2_data()
    {
        // Each row gives a window's object name; the matching window is built with the YH0001
        // session.
        QTest::addColumn<QString>("form");
        QTest::newRow("user management") << "Tform7";
        QTest::newRow("password") << "TForm9";
        QTest::newRow("settings") << "TForm26";
    }
    void workingWindowsRestartTheLockAndPassF2()
    {
        QFETCH(QString, form);
        int restarts = 0;
        int locks = 0;
        // Counting callbacks: building each window must restart the lock timer once, and F2 inside
        // it must lock once without a further restart.
        LockTimer::install([&restarts] { ++restarts; }, [&locks] { ++locks; });
        const Session self = operatorSession(QStringLiteral("YH0001"), kAdmin);
        std::unique_ptr<QDialog> w;
        if (form == QLatin1String("Tform7"))
            w = std::make_unique<UserManagementWindow>(m_accounts.db(), self);
        else if (form == QLatin1String("TForm9"))
            w = std::make_unique<PasswordWindow>(m_accounts.db(), self);
        else
            w = std::make_unique<SettingsWindow>(StartupSettings{}, self);
        QCOMPARE(w->objectName(), form);
        QCOMPARE(restarts, 1);
        w->show();
        // The window must be active for F2 to reach it.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F2);
        // Installing empty callbacks before the checks keeps later lock-timer calls from reaching
        // lambdas bound to this test's locals.
        LockTimer::install({}, {});
        QCOMPARE(locks, 1);
        QCOMPARE(restarts, 1);
    }

    void lockWindow_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        // The user's own password unlocks with LockWindow::Unlocked; another stored user's
        // password and an empty entry both fail with 0.
        QTest::newRow("own password") << "mine" << "欢迎回来" << int(LockWindow::Unlocked);
        QTest::newRow("another user's password") << "theirs" << "密码错误" << 0;
        QTest::newRow("nothing typed") << "" << "密码错误" << 0;
    }
    void lockWindow()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, result);
        const QString locked = m_accounts.add(kOrdinary, QStringLiteral("mine"));
        // A second user with password theirs makes that row fail on identity rather than on a
        // password nobody has.
        m_accounts.add(kOrdinary, QStringLiteral("theirs"));
        MessageRecorder boxes;
        LockWindow w(m_accounts.db(), operatorSession(locked, kOrdinary));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TForm27"));
        QCOMPARE(control<QLabel>(w, "yh")->text(), locked);
        QCOMPARE(control<QLabel>(w, "zt")->text(), QStringLiteral("系统帐套"));
        QCOMPARE(control<QLabel>(w, "qx")->text(), kOrdinary);
        // Escape, Alt+F4 and close() all leave the lock window visible.
        QTest::keyClick(&w, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
        w.close();
        QVERIFY(w.isVisible());

        QTest::keyClicks(control<QLineEdit>(w, "mm"), password);
        // The password field shows one '@' per typed character.
        QCOMPARE(control<QLineEdit>(w, "mm")->displayText(), QString(password.size(), u'@'));
        click(w, "BitBtn1");
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.last().caption, QStringLiteral("提示"));
        // A failure keeps the window shown with result 0; success hides it.
        QCOMPARE(w.isVisible(), result == 0);
        QCOMPARE(w.result(), result);
    }

    void lockWindowNeedsTheSameRole()
    {
        const QString locked = m_accounts.add(kOrdinary, QStringLiteral("mine"));
        MessageRecorder boxes;
        // The session gives the locked user the administrator role while the store has it as
        // ordinary; the right password is still refused, so the role must match too.
        LockWindow w(m_accounts.db(), operatorSession(locked, kAdmin));
        w.show();
        QTest::keyClicks(control<QLineEdit>(w, "mm"), QStringLiteral("mine"));
        click(w, "BitBtn1");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("密码错误")});
        QVERIFY(w.isVisible());
    }

    void leavingTheLockEndsTheLogin()
    {
        // Sets drzt true for every user so the check below can see it cleared.
        m_accounts.db().exec(QStringLiteral("UPDATE USER_XX SET drzt = :t"), {{QStringLiteral(":t"), true}});
        MessageRecorder boxes;
        LockWindow w(m_accounts.db(), operatorSession(QStringLiteral("YH0001"), kAdmin));
        w.show();
        // BitBtn2 ends without any box, returning EndProgram, hiding the window and clearing drzt
        // for the session's user.
        click(w, "BitBtn2");
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(w.result(), int(LockWindow::EndProgram));
        QVERIFY(!w.isVisible());
        QVERIFY(!m_accounts.db().scalar(QStringLiteral("SELECT drzt FROM USER_XX WHERE USER_ID = 'YH0001'")).toBool());
    }
};

QTEST_MAIN(TestUserWindows)
#include "test_user_windows.moc"
