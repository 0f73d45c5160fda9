/*
 * Runs the login dialog. The constructor builds the form and wires it. loadAccountSets fills the
 * account-set list, choosing a set loads that set's users, and logIn passes the chosen set, user,
 * password and role to the LoginService. m_accountSets and the account-set combo keep the same row
 * order, so chosenAccountSet maps the combo's current row back to its entry. An AlreadyLoggedIn
 * result opens a clearing path: the checkbox asks for confirmation, then shows "异常处理", and a
 * successful clearStuckLogin closes the path again. A successful login stores the result and
 * accepts the dialog.
 */
#include "app/windows/LoginWindow.h"

#include "ProgramFolder.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "db/DbError.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kInfoCaption = QStringLiteral("系统信息");
const QString kHintCaption = QStringLiteral("提示");
}

LoginWindow::LoginWindow(const LoginService &service, const QString &defaultPassword, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_service(service)
    , m_user(named(new QComboBox(this), "YHM"))
    , m_password(named(new QLineEdit(this), "PwD"))
    , m_role(named(new QComboBox(this), "QX"))
    , m_accountSet(named(new QComboBox(this), "ztxz"))
    , m_clearBox(named(new QCheckBox(QStringLiteral("清除异常缓存"), this), "CheckBox1"))
    , m_clearButton(namedButton(QStringLiteral("BitBtn3"), QStringLiteral("异常处理"), this))
{
    setObjectName(QStringLiteral("TForm2"));
    // The title shows the default password passed in by the caller.
    setWindowTitle(QStringLiteral("默认用户名：YH0001 密码：") + defaultPassword);
    setWindowIcon(QIcon(ProgramFolder::file(QStringLiteral("ico/dl.ico"))));
    setFixedSize(381, 257);

    auto *heading = named(new QLabel(QStringLiteral("岚舟进销存管理软件（单机版/局域网/互联网）"), this), "Label5");
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_user->setEditable(true);
    asciiOnly(m_user->lineEdit());
    maskPassword(m_password, u'*');
    // Index -1 leaves no role chosen, so currentText() is empty and logIn passes an empty role
    // until the operator picks one.
    m_role->addItems({Session::OrdinaryRole, Session::AdminRole});
    m_role->setCurrentIndex(-1);

    auto *keep = named(new QCheckBox(QStringLiteral("保存登录信息"), this), "bc");
    keep->setEnabled(false);
    // Starts with both the checkbox and the button hidden. The checkbox is unchecked with signals
    // blocked, so clearBoxToggled does not run.
    setClearingPathVisible(false);

    auto *login = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("登录"), this, true);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QStringLiteral("权限"), m_role);
    form->addRow(QStringLiteral("账套选择"), m_accountSet);

    auto *checks = new QHBoxLayout;
    checks->addWidget(keep);
    checks->addWidget(m_clearBox);
    checks->addStretch();
    // "异常处理" stays hidden until the clearing path opens.
    QHBoxLayout *buttons = buttonRow({m_clearButton, login, quit});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // activated fires only on the operator's choice, not on setCurrentIndex, so clearing the
    // selection in loadAccountSets or here loads no users.
    connect(m_accountSet, &QComboBox::activated, this, &LoginWindow::accountSetChosen);
    connect(login, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_clearBox, &QCheckBox::toggled, this, &LoginWindow::clearBoxToggled);
    connect(m_clearButton, &QPushButton::clicked, this, &LoginWindow::clearStuckLogin);
}

bool LoginWindow::loadAccountSets()
{
    try {
        // On a DbError the assignment never happens, so the previous list and combo rows stay as
        // they were.
        m_accountSets = m_service.accountSets();
    } catch (const DbError &error) {
        // The reason first: a server that is down needs no new configuration.
        Messages::warning(this, QStringLiteral("无法连接"),
                          error.message() + QStringLiteral("\n如果数据连接还没有配置，请先运行数据连接配置（dbconfig）"));
        return false;
    }
    m_accountSet->clear();
    // Rows are added in list order, so combo row n is m_accountSets[n]. The index of -1 afterwards
    // means no set is chosen yet.
    for (const AccountSetEntry &entry : std::as_const(m_accountSets))
        m_accountSet->addItem(entry.name);
    m_accountSet->setCurrentIndex(-1);
    return true;
}

const AccountSetEntry *LoginWindow::chosenAccountSet() const
{
    const int index = m_accountSet->currentIndex();
    // Gives nullptr for -1 (nothing chosen) and for any row past the end of the list.
    return index >= 0 && index < m_accountSets.size() ? &m_accountSets.at(index) : nullptr;
}

void LoginWindow::accountSetChosen(int)
{
    const AccountSetEntry *chosen = chosenAccountSet();
    if (!chosen)
        return;
    // The old user list is cleared first, so a failed load leaves it empty rather than showing the
    // previous set's users.
    m_user->clear();
    try {
        m_user->addItems(m_service.chooseAccountSet(*chosen));
    } catch (const DbError &error) {
        Messages::error(this, QStringLiteral("错误"), error.message());
    }
    // In the editable combo, -1 leaves the user text empty, so the operator must pick or type a
    // user.
    m_user->setCurrentIndex(-1);
}

void LoginWindow::logIn()
{
    const AccountSetEntry *chosen = chosenAccountSet();
    if (!chosen) {
        Messages::warning(this, kHintCaption, QStringLiteral("请选择帐套"));
        return;
    }
    LoginService::Result result;
    try {
        // The user name is trimmed, but the password is passed exactly as typed.
        result = m_service.logIn(*chosen, m_user->currentText().trimmed(), m_password->text(), m_role->currentText());
    } catch (const DbError &error) {
        Messages::error(this, QStringLiteral("错误"), error.message());
        return;
    }
    switch (result.outcome) {
    case LoginService::Outcome::WrongCredentials:
        Messages::error(this, kInfoCaption, QStringLiteral("错误:用户名/密码/口令 输入有错误,您不能登录系统"));
        return;
    case LoginService::Outcome::AlreadyLoggedIn:
        Messages::information(this, kInfoCaption,
                              QStringLiteral("对不起，由于") + result.session.userName
                                  + QStringLiteral("用户已经在别的地方被登录，或上次异常退出导致您现在不能正常登录"));
        // Only the checkbox appears here. The "异常处理" button stays hidden until clearBoxToggled
        // gets a confirmation.
        m_clearBox->setVisible(true);
        return;
    case LoginService::Outcome::LoggedIn:
        break;
    }
    Messages::information(this, kInfoCaption,
                          QStringLiteral("欢迎") + result.session.userName + QStringLiteral("使用本系统\n")
                              + QStringLiteral("服务器时间为:")
                              + result.serverTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                              + QStringLiteral("\n如果与本机不符系统将自动调整"));
    if (!result.sharedBarcodes.isEmpty())
        Messages::warning(this, kHintCaption, GoodsCatalogService::sharedBarcodesText(result.sharedBarcodes));
    // The result is stored before accept(), so loginResult() is valid by the time exec() returns.
    setWindowTitle(QStringLiteral("权限读取中，请稍候...."));
    m_result = result;
    accept();
}

void LoginWindow::clearBoxToggled(bool checked)
{
    // Short-circuit: the question is asked only when the box is checked. Unchecking skips it and
    // hides the button.
    const bool confirmed = checked
                           && Messages::askOkCancel(this, kHintCaption,
                                                    QStringLiteral("系统为了保护您的帐户安全，请核实该帐户未在其他地方登录"),
                                                    QMessageBox::Information);
    if (checked && !confirmed) {
        // The blocker stops the programmatic uncheck from re-entering this slot and asking again.
        const QSignalBlocker blocker(m_clearBox);
        m_clearBox->setChecked(false);
    }
    // The button is visible only after a confirmed check. Both a cancel and an uncheck hide it.
    m_clearButton->setVisible(confirmed);
}

void LoginWindow::clearStuckLogin()
{
    const QString userId = m_user->currentText().trimmed();
    const AccountSetEntry *chosen = chosenAccountSet();
    if (userId.isEmpty() || !chosen) {
        Messages::warning(this, kHintCaption, QStringLiteral("请先选择用户名"));
        return;
    }
    try {
        // A false result ends here silently, and the clearing path stays open for another try.
        if (!m_service.clearStuckLogin(*chosen, userId))
            return;
    } catch (const DbError &error) {
        Messages::error(this, QStringLiteral("错误"), error.message());
        return;
    }
    Messages::warning(this, kHintCaption, QStringLiteral("操作完成，您可以正常登录了"));
    setClearingPathVisible(false);
}

void LoginWindow::setClearingPathVisible(bool visible)
{
    // The blocker keeps setChecked(false) from reaching clearBoxToggled while the path is being
    // reset.
    const QSignalBlocker blocker(m_clearBox);
    m_clearBox->setChecked(false);
    m_clearBox->setVisible(visible);
    m_clearButton->setVisible(visible);
}

// Only "退出" leaves the login, as in the lock window: the window system's
// close request (Alt+F4, the title bar) is refused. Closes that the program makes
// itself (leaving, logging in) are not spontaneous and go through.
void LoginWindow::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void LoginWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Return and Enter call logIn directly instead of going through QDialog's default-button
    // handling.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        logIn();
        return;
    case Qt::Key_F4:
    // QDialog::keyPressEvent would reject on Escape, so both keys are swallowed here.
    case Qt::Key_Escape:
        // Only "退出" leaves the login.
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
