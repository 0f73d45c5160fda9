/*
 * Connects the main window's command names to the administration windows: account sets, backup,
 * restore, initialisation, compaction and the operation log. It also opens the backup window at
 * exit. Each handler reads the database and session from the workspace when it runs, so it always
 * uses the current login. When a window returns its EndProgram code, the main window closes
 * without asking.
 */
#include "admin/windows/AdminCommands.h"

#include "admin/BackupService.h"
#include "admin/windows/AccountSetWindow.h"
#include "admin/windows/BackupWindow.h"
#include "admin/windows/OperationLogWindow.h"
#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "common/windows/Messages.h"
#include "db/Database.h"

namespace {

// Returns what the window's exec() gave.
int openBackupWindow(Workspace &workspace, BackupWindow::Task task)
{
    MainWindow &main = workspace.mainWindow();
    // The exit query calls main.close() and reports whether the main window agreed to close. main
    // outlives the window, because the window exists only during this call.
    BackupWindow window(workspace.database(), main.session(), task, [&main] { return main.close(); }, &main);
    return window.exec();
}

// Compacts the account set in use, which the question names: the current
// database rather than always the system one.
void compact(Workspace &workspace)
{
    QWidget *main = &workspace.mainWindow();
    if (!Messages::askYesNo(main, QStringLiteral("提示"), QStringLiteral("您确定要压缩当前数据库吗"),
                            QMessageBox::Information))
        return;
    try {
        // A temporary BackupService is made only for this call. Failures of UserError type get the
        // failure message; any other exception is not caught here.
        BackupService(workspace.database()).compact();
    } catch (const UserError &) {
        Messages::information(main, QStringLiteral("系统错误"), QStringLiteral("数据压缩失败"));
        return;
    }
    Messages::information(main, QStringLiteral("提示"), QStringLiteral("数据压缩成功"));
}

}

void wireAdminCommands(Workspace &workspace)
{
    MainWindow &main = workspace.mainWindow();
    // MainWindow lets these two through only in the system account set.
    const auto accountSets = [&workspace] {
        const Session &session = workspace.mainWindow().session();
        if (AccountSetWindow::open(&workspace.mainWindow(), workspace.database().settings(), session.accountSetCode,
                                   session.userId))
            workspace.mainWindow().closeWithoutAsking();
    };
    main.setCommandHandler(QStringLiteral("N77"), accountSets);
    main.setCommandHandler(QStringLiteral("N78"), accountSets);

    // Produces a separate handler for each task. M6, M7 and M8 differ only in which group
    // BackupWindow enables.
    const auto maintenance = [&workspace](BackupWindow::Task task) {
        return [&workspace, task] {
            if (openBackupWindow(workspace, task) == BackupWindow::EndProgram)
                workspace.mainWindow().closeWithoutAsking();
        };
    };
    main.setCommandHandler(QStringLiteral("M6"), maintenance(BackupWindow::Task::Backup));
    main.setCommandHandler(QStringLiteral("M7"), maintenance(BackupWindow::Task::Restore));
    main.setCommandHandler(QStringLiteral("M8"), maintenance(BackupWindow::Task::Initialise));
    main.setCommandHandler(QStringLiteral("M9"), [&workspace] { compact(workspace); });
    // MainWindow lets this one through only for administrators.
    main.setCommandHandler(QStringLiteral("czrz"),
                           [&workspace] { OperationLogWindow::open(&workspace.mainWindow(), workspace.database()); });
}

void offerBackupOnExit(Workspace &workspace)
{
    // The result of exec() is ignored, because the program ends after this whatever the user did.
    openBackupWindow(workspace, BackupWindow::Task::Backup);
}
