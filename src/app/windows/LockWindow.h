#pragma once

#include "app/UserService.h"

#include <QDialog>

class QLineEdit;

// 系统锁定中: covers the main window (lock timer, 锁定系统(F2), F2) until the
// locked operator gives the password again. Only its two buttons close it.
class LockWindow : public QDialog
{
    Q_OBJECT

public:
    // exec() results.
    enum Outcome {
        Unlocked = QDialog::Accepted,
        // "退出": the login flag is cleared; the caller ends the program at
        // once, without the exit question or the backup prompt.
        EndProgram = QDialog::Accepted + 1,
    };

    LockWindow(Database &db, const Session &session, QWidget *parent = nullptr);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void unlock();
    void endProgram();

    Database &m_db;
    UserService m_service;
    Session m_session;
    QLineEdit *m_password;
};
