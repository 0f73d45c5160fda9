#pragma once

#include "admin/BackupService.h"
#include "session/Session.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;

// TForm15, opened by 数据备份(局域网) (M6), 数据还原(局域网) (M7) and 数据初始化
// (M8), and on exit when backing up on exit is set: backs up, restores or
// initialises the account set in use; each ends the program when it succeeds.
class BackupWindow : public QDialog
{
    Q_OBJECT

public:
    // The one group of the window that the opening command enables.
    enum class Task { Backup, Restore, Initialise };
    // exec() gives this when the task succeeded and the program must end now.
    static constexpr int EndProgram = 2;

    // `exitQuery` is the main window's exit question (返回); it returns true
    // when the program is ending.
    BackupWindow(Database &db, const Session &session, Task task, std::function<bool()> exitQuery,
                 QWidget *parent = nullptr);

private:
    QGroupBox *buildBackup();
    QGroupBox *buildRestore();
    QGroupBox *buildInitialise();
    void chooseBackupFile();
    void chooseRestoreFile();
    void backUp();
    void restore();
    void initialise();
    void askExit();

    BackupService m_service;
    Database &m_db;
    Session m_session;
    std::function<bool()> m_exitQuery;
    QLineEdit *m_backupPath = nullptr;
    QLineEdit *m_restorePath = nullptr;
};
