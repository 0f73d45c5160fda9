/*
 * Builds the password-change dialog. It shows the operator's id, name, sex and role, takes the old
 * password and the new one twice, and hands all three to UserService::changePassword, which
 * reports a refusal as a UserError. The sex is looked up once, during construction. A red label is
 * shown or hidden after each keystroke in either new field, depending on whether the two entries
 * differ. The change button stays usable either way, and the dialog is accepted only when the
 * service returns without an error.
 */
#include "app/windows/PasswordWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each password field gets its object name and is passed to maskPassword with '#' as the mask
// character.
QLineEdit *maskedWithHash(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    maskPassword(edit, u'#');
    return edit;
}

}

PasswordWindow::PasswordWindow(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_session(session)
    , m_old(maskedWithHash(QStringLiteral("JMM"), this))
    , m_new(maskedWithHash(QStringLiteral("XMM"), this))
    , m_confirmation(maskedWithHash(QStringLiteral("MMQR"), this))
    , m_mismatch(new QLabel(QStringLiteral("两次密码输入一致!!!!"), this))
{
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("密码修改"));
    LockTimer::watch(this);

    QString sex;
    try {
        // A user with no record leaves the sex label empty. A lookup error is shown, but the
        // dialog is still built.
        if (const std::optional<UserRecord> self = m_service.user(session.userId))
            sex = self->sex;
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
    }

    m_mismatch->setObjectName(QStringLiteral("YZ"));
    m_mismatch->setStyleSheet(QStringLiteral("color: red;"));
    // The label starts hidden because both new fields start empty and therefore equal.
    m_mismatch->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员:"), new QLabel(session.userId, this));
    form->addRow(QStringLiteral("姓名:"), new QLabel(session.userName, this));
    form->addRow(QStringLiteral("性别:"), new QLabel(sex, this));
    form->addRow(QStringLiteral("权限:"), new QLabel(session.role, this));
    form->addRow(QStringLiteral("旧密码"), m_old);
    form->addRow(QStringLiteral("新密码"), m_new);
    form->addRow(QStringLiteral("确认密码"), m_confirmation);
    form->addRow(QString(), m_mismatch);

    auto *change = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("修改"), this, true);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({change, quit}));

    // Both new fields trigger the comparison, so the label reflects whichever field was edited
    // last.
    connect(m_new, &QLineEdit::textChanged, this, &PasswordWindow::compareNewPasswords);
    connect(m_confirmation, &QLineEdit::textChanged, this, &PasswordWindow::compareNewPasswords);
    connect(change, &QPushButton::clicked, this, &PasswordWindow::change);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordWindow::compareNewPasswords()
{
    // This is an exact text comparison, so "abc" and "abc " count as different.
    m_mismatch->setVisible(m_new->text() != m_confirmation->text());
}

void PasswordWindow::change()
{
    try {
        // All checks on the old password and the confirmation are left to the service. A UserError
        // shows its message and leaves the dialog open with the entries as typed.
        m_service.changePassword(m_session.userId, m_old->text(), m_new->text(), m_confirmation->text());
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
        return;
    }
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("密码修改成功;请记住您的新密码"));
    // The dialog is accepted only after a successful change.
    accept();
}
