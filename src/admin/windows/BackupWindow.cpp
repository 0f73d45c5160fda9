/*
 * A dialog with three groups: backup to a file, restore from a file, and initialise. Only the
 * group matching the Task it was opened with is enabled. Every action goes through BackupService
 * on the shared Database. A successful action ends with done(EndProgram), which the callers turn
 * into closing the main window. A backup also resets the starting account set and clears the
 * operator's login flag. The restore group's return button asks the main window through exitQuery
 * instead of simply closing.
 */
#include "admin/windows/BackupWindow.h"

#include "app/LoginService.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "db/Database.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used by both the save dialog and the open dialog, so backup files default to .bak.
const QString kFileFilters = QStringLiteral("备份文件 (*.bak);;所有文件 (*)");

// An object name and a UTF-8 caption for a button made by fileGroup().
struct ButtonSpec
{
    const char *name;
    const char *caption;
};

// The widgets are returned so the caller can keep the path box and connect the buttons to its own
// slots.
struct FileGroup
{
    QGroupBox *group;
    QLineEdit *path;
    QPushButton *browse;
    QPushButton *start;
    QPushButton *leave;
};

// A group with a file path box, its "..." button, and the group's two
// buttons below them.
FileGroup fileGroup(QWidget *parent, const char *groupName, const char *title, const char *pathName,
                    const char *label, ButtonSpec browse, ButtonSpec start, ButtonSpec leave)
{
    auto *group = named(new QGroupBox(QString::fromUtf8(title), parent), groupName);
    FileGroup parts{group, named(new QLineEdit(group), pathName),
                    namedButton(QLatin1String(browse.name), QString::fromUtf8(browse.caption), group),
                    namedButton(QLatin1String(start.name), QString::fromUtf8(start.caption), group),
                    namedButton(QLatin1String(leave.name), QString::fromUtf8(leave.caption), group)};
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(label), group));
    // A stretch of 1 gives the path box all the extra width in its row.
    row->addWidget(parts.path, 1);
    row->addWidget(parts.browse);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(row);
    layout->addLayout(buttonRow({parts.start, parts.leave}));
    return parts;
}

}

BackupWindow::BackupWindow(Database &db, const Session &session, Task task, std::function<bool()> exitQuery,
                           QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_db(db)
    , m_session(session)
    , m_exitQuery(std::move(exitQuery))
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QString());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // All three groups are always built and shown; the task only decides which one is enabled.
    // Building them here also sets m_backupPath and m_restorePath, which the slots read.
    const QList<std::pair<Task, QGroupBox *>> groups = {
        {Task::Backup, buildBackup()}, {Task::Restore, buildRestore()}, {Task::Initialise, buildInitialise()}};
    auto *layout = new QVBoxLayout(this);
    for (const auto &[which, group] : groups) {
        group->setEnabled(which == task);
        layout->addWidget(group);
    }
    resize(520, 360);
    LockTimer::watch(this);
}

QGroupBox *BackupWindow::buildBackup()
{
    const FileGroup parts = fileGroup(this, "GroupBox1", "数据备份", "lj", "备份路径", {"Button3", "..."},
                                      {"BitBtn1", "备份后退出"}, {"BitBtn2", "直接退出"});
    m_backupPath = parts.path;
    connect(parts.browse, &QPushButton::clicked, this, &BackupWindow::chooseBackupFile);
    connect(parts.start, &QPushButton::clicked, this, &BackupWindow::backUp);
    connect(parts.leave, &QPushButton::clicked, this, &QDialog::reject);
    return parts.group;
}

QGroupBox *BackupWindow::buildRestore()
{
    const FileGroup parts = fileGroup(this, "GroupBox2", "数据还原", "hy", "备份时路径 ", {"Button4", "..."},
                                      {"Button5", "还原数据"}, {"Button6", "返回"});
    m_restorePath = parts.path;
    connect(parts.browse, &QPushButton::clicked, this, &BackupWindow::chooseRestoreFile);
    connect(parts.start, &QPushButton::clicked, this, &BackupWindow::restore);
    connect(parts.leave, &QPushButton::clicked, this, &BackupWindow::askExit);
    return parts.group;
}

QGroupBox *BackupWindow::buildInitialise()
{
    auto *group = named(new QGroupBox(QStringLiteral("数据初始化"), this), "GroupBox3");
    auto *start = namedButton(QStringLiteral("Button1"), QStringLiteral("初始化"), group);
    auto *close = namedButton(QStringLiteral("Button2"), QStringLiteral("退出"), group);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(buttonRow({start, close}));
    connect(start, &QPushButton::clicked, this, &BackupWindow::initialise);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return group;
}

void BackupWindow::chooseBackupFile()
{
    // The current path is the dialog's starting point. An empty result means the user cancelled,
    // so the path box keeps its old text.
    const QString file = QFileDialog::getSaveFileName(this, QString(), m_backupPath->text(), kFileFilters);
    if (!file.isEmpty())
        m_backupPath->setText(file);
}

void BackupWindow::chooseRestoreFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), m_restorePath->text(), kFileFilters);
    if (!file.isEmpty())
        m_restorePath->setText(file);
}

void BackupWindow::backUp()
{
    const QString file = m_backupPath->text();
    // An empty path is refused before the service is called.
    if (file.isEmpty()) {
        Messages::information(this, QStringLiteral("出错"), QStringLiteral("请先选择备份路径"));
        return;
    }
    try {
        m_service.backup(file);
    } catch (const UserError &) {
        // After a failed backup the window stays open and the program keeps running.
        Messages::warning(this, QStringLiteral("错误"), QStringLiteral("备份失败。"));
        return;
    }
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("数据备份成功,程序已经退出"));
    // The next start begins in the system account set, with the operator
    // logged out.
    DataConfig::setAccountSet(DataConfig::SystemAccountSet);
    try {
        // The backup has already succeeded at this point. A failure to clear the flag is only
        // shown, and the program still ends.
        LoginService::clearLoginFlag(m_db, m_session.userId);
    } catch (const DbError &error) {
        Messages::error(this, QStringLiteral("错误"), error.message());
    }
    done(EndProgram);
}

void BackupWindow::restore()
{
    const QString file = m_restorePath->text();
    if (file.isEmpty()) {
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("请先选择和备份的数据库"));
        return;
    }
    // createdAt() and restore() both throw inside this try block. A file that is not a backup
    // therefore fails before the question is asked, and a declined question returns with nothing
    // changed.
    try {
        // Nothing of the account set can be got back afterwards: the user
        // sees which account set and which backup before anything happens.
        const QDateTime created = BackupService::createdAt(file);
        if (!Messages::askYesNo(this, QStringLiteral("提示"),
                                QStringLiteral("您确定要用%1备份的数据还原帐套“%2”吗?\n"
                                               "帐套中现有的数据将全部被备份中的数据替换，无法恢复")
                                    .arg(created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                         m_session.accountSetName),
                                QMessageBox::Warning))
            return;
        m_service.restore(file, m_session.userId);
    } catch (const UserError &) {
        Messages::warning(this, QStringLiteral("错误"), QStringLiteral("还原失败。"));
        // After a failed restore the window closes without EndProgram, so the program keeps
        // running.
        reject();
        return;
    }
    Messages::information(this, QStringLiteral("提示"),
                          QStringLiteral("数据还原成功,程序自动退出!\n若仍无您所要的数据请重启服务器及本程序再进行还原操作"));
    done(EndProgram);
}

void BackupWindow::initialise()
{
    if (!Messages::askYesNo(this, QString(),
                            QStringLiteral("您确定要清除账套中的所有数据吗?\n此项操作将无法恢复以往的数据\n清除请点击确定"),
                            QMessageBox::Warning))
        return;
    // The program ends only when Messages::attempt returns true. Otherwise the window stays open.
    if (Messages::attempt(this, [this] { m_service.initialise(AppConfig::defaultPassword(), m_session.userId); }))
        done(EndProgram);
}

// If no exitQuery was given, or it answers false, the window stays open.
void BackupWindow::askExit()
{
    // The main window asks and, on Yes, does its exit work; this window then
    // goes with the program.
    if (m_exitQuery && m_exitQuery())
        reject();
}
