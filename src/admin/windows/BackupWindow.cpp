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

const QString kFileFilters = QStringLiteral("备份文件 (*.bak);;所有文件 (*)");

// A path box with its "..." button in one row.
QHBoxLayout *pathRow(const QString &label, QLineEdit *path, QPushButton *browse, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addWidget(path, 1);
    row->addWidget(browse);
    return row;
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
    auto *group = named(new QGroupBox(QStringLiteral("数据备份"), this), "GroupBox1");
    m_backupPath = named(new QLineEdit(group), "lj");
    auto *browse = namedButton(QStringLiteral("Button3"), QStringLiteral("..."), group);
    auto *start = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("备份后退出"), group);
    auto *close = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("直接退出"), group);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(pathRow(QStringLiteral("备份路径"), m_backupPath, browse, group));
    layout->addLayout(buttonRow({start, close}));
    connect(browse, &QPushButton::clicked, this, &BackupWindow::chooseBackupFile);
    connect(start, &QPushButton::clicked, this, &BackupWindow::backUp);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return group;
}

QGroupBox *BackupWindow::buildRestore()
{
    auto *group = named(new QGroupBox(QStringLiteral("数据还原"), this), "GroupBox2");
    m_restorePath = named(new QLineEdit(group), "hy");
    auto *browse = namedButton(QStringLiteral("Button4"), QStringLiteral("..."), group);
    auto *start = namedButton(QStringLiteral("Button5"), QStringLiteral("还原数据"), group);
    auto *back = namedButton(QStringLiteral("Button6"), QStringLiteral("返回"), group);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(pathRow(QStringLiteral("备份时路径 "), m_restorePath, browse, group));
    layout->addLayout(buttonRow({start, back}));
    connect(browse, &QPushButton::clicked, this, &BackupWindow::chooseRestoreFile);
    connect(start, &QPushButton::clicked, this, &BackupWindow::restore);
    connect(back, &QPushButton::clicked, this, &BackupWindow::askExit);
    return group;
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
    if (file.isEmpty()) {
        Messages::information(this, QStringLiteral("出错"), QStringLiteral("请先选择备份路径"));
        return;
    }
    try {
        m_service.backup(file);
    } catch (const UserError &) {
        Messages::warning(this, QStringLiteral("错误"), QStringLiteral("备份失败。"));
        return;
    }
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("数据备份成功,程序已经退出"));
    // The next start begins in the system account set, with the operator
    // logged out.
    DataConfig::setAccountSet(DataConfig::SystemAccountSet);
    try {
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
    try {
        m_service.restore(file);
    } catch (const UserError &) {
        Messages::warning(this, QStringLiteral("错误"), QStringLiteral("还原失败。"));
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
    if (Messages::attempt(this, [this] { m_service.initialise(AppConfig::defaultPassword()); }))
        done(EndProgram);
}

void BackupWindow::askExit()
{
    // The main window asks and, on Yes, does its exit work; this window then
    // goes with the program.
    if (m_exitQuery && m_exitQuery())
        reject();
}
