#pragma once

#include "app/UserService.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// 密码修改, opened by 修改密码 (M2): the operator changes the own password.
// Accepted once the password has been changed.
class PasswordWindow : public QDialog
{
    Q_OBJECT

public:
    PasswordWindow(Database &db, const Session &session, QWidget *parent = nullptr);

private:
    void compareNewPasswords();
    void change();

    UserService m_service;
    Session m_session;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirmation;
    QLabel *m_mismatch;
};
