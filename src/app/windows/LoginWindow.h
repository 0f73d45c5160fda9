#pragma once

#include "app/LoginService.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// 登录: choose the account set, user, password and role. Shown after the
// splash and by 重新登录. Accepted when the operator is logged in; rejected
// by "退出", which ends the program.
class LoginWindow : public QDialog
{
    Q_OBJECT

public:
    LoginWindow(const LoginService &service, const QString &defaultPassword, QWidget *parent = nullptr);

    // Fills the account-set list; false (after the message) when maindata
    // cannot be reached, in which case the program ends.
    bool loadAccountSets();

    // Valid once the window has been accepted.
    const LoginService::Result &loginResult() const { return m_result; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accountSetChosen(int index);
    void logIn();
    void clearBoxToggled(bool checked);
    void clearStuckLogin();
    const AccountSetEntry *chosenAccountSet() const;
    void setClearingPathVisible(bool visible);

    const LoginService &m_service;
    QList<AccountSetEntry> m_accountSets;
    LoginService::Result m_result;

    QComboBox *m_user;
    QLineEdit *m_password;
    QComboBox *m_role;
    QComboBox *m_accountSet;
    QCheckBox *m_clearBox;
    QPushButton *m_clearButton;
};
