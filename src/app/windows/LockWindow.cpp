/*
 * Keeps the program locked until the logged-in operator types the password again or ends the
 * program. The window shows the session's user, account set and role, checks the password through
 * a UserService on the same connection, and closes with Unlocked or EndProgram as its result.
 * Escape and the window's close do nothing, so those two buttons are the way out.
 */
#include "app/windows/LockWindow.h"

#include "app/LoginService.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *shown(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}

LockWindow::LockWindow(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_db(db)
    , m_service(db)
    , m_session(session)
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TForm27"));
    setWindowTitle(QStringLiteral("系统锁定中......."));

    m_password->setObjectName(QStringLiteral("mm"));
    // Typed characters show as '@'.
    maskPassword(m_password, u'@');
    m_password->setMinimumWidth(180);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前用户名："), shown(QStringLiteral("yh"), session.userId, this));
    form->addRow(QStringLiteral("当前帐套："), shown(QStringLiteral("zt"), session.accountSetName, this));
    form->addRow(QStringLiteral("当前权限："), shown(QStringLiteral("qx"), session.role, this));
    form->addRow(QStringLiteral("密码"), m_password);

    auto *unlock = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("解锁"), this, true);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({unlock, quit}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(unlock, &QPushButton::clicked, this, &LockWindow::unlock);
    connect(quit, &QPushButton::clicked, this, &LockWindow::endProgram);
}

void LockWindow::unlock()
{
    bool holds = false;
    try {
        // Checked against the session's own role, so only the same operator in the same role can
        // lift the lock.
        holds = m_service.credentialsHold(m_session.userId, m_password->text(), m_session.role);
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
        return;
    }
    // A wrong password leaves the window open with the field as typed.
    if (!holds) {
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("密码错误"));
        return;
    }
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("欢迎回来"));
    done(Unlocked);
}

void LockWindow::endProgram()
{
    try {
        // Clears the operator's login flag first, so the account is not left marked as logged in.
        LoginService::clearLoginFlag(m_db, m_session.userId);
    } catch (const UserError &e) {
        // The program ends all the same; the login window can clear a stuck flag.
        Messages::error(this, e.caption(), e.message());
    }
    done(EndProgram);
}

// Escape and the window manager's close both arrive here; neither may lift
// the lock without the password.
void LockWindow::reject()
{
}

void LockWindow::keyPressEvent(QKeyEvent *event)
{
    // F4 is dropped here; other keys go to QDialog, where Escape reaches the empty reject().
    if (event->key() != Qt::Key_F4)
        QDialog::keyPressEvent(event);
}
