/*
 * Shows the startup settings as check boxes and minute fields, and writes the operator's choices
 * through SoftwareSettings::save together with the session and the program's own file path. The
 * backup box, its minutes and the keep-login box are shown but disabled. Edited values are written
 * over a copy of the settings the window started with, so fields it does not show keep their start
 * values. The window changes no running state itself, and it stays open after saving.
 */
#include "app/windows/SettingsWindow.h"

#include "UserError.h"
#include "app/SoftwareSettings.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox *checkBox(const QString &name, const QString &caption, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// Creates a narrow minute field, passed through digitsOnly, with its object name.
QLineEdit *minutesBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = digitsOnly(new QLineEdit(text, parent));
    edit->setObjectName(name);
    edit->setMaximumWidth(60);
    return edit;
}

// A switched-off lock or backup shows "0" minutes, as it will be stored.
void zeroWhenOff(QCheckBox *box, QLineEdit *minutes)
{
    // minutes is the connection's context object, so the lambda goes away with the field. Only
    // switching off writes "0"; switching on leaves "0" in place until the operator types a value.
    QObject::connect(box, &QCheckBox::toggled, minutes, [minutes](bool on) {
        if (!on)
            minutes->setText(QStringLiteral("0"));
    });
}

}

// The custom window hints give a title bar without the standard system buttons, and a fixed-size
// dialog.
SettingsWindow::SettingsWindow(const StartupSettings &startup, const Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_startup(startup)
    , m_session(session)
    , m_lock(checkBox(QStringLiteral("sd"), QStringLiteral("自动锁定功能"), startup.autoLock, this))
    , m_lockMinutes(minutesBox(QStringLiteral("SDSJ"), startup.lockMinutes.isEmpty() ? QStringLiteral("0") : startup.lockMinutes, this))
    , m_backup(checkBox(QStringLiteral("bf"), QStringLiteral("自动备份数据"), startup.autoBackup, this))
    , m_backupMinutes(minutesBox(QStringLiteral("BFSJ"), startup.backupMinutes, this))
    , m_autostart(checkBox(QStringLiteral("zdyx"), QStringLiteral("开机自动运行"), startup.autostart, this))
    , m_keepLogin(checkBox(QStringLiteral("bcxx"), QStringLiteral("保存登录信息"), startup.keepLogin, this))
    , m_backupOnExit(checkBox(QStringLiteral("tcbf"), QStringLiteral("退出时提示备份"), startup.backupOnExit, this))
    , m_dateWindow(checkBox(QStringLiteral("rqts"), QStringLiteral("日期设置提示"), startup.dateWindow, this))
{
    setObjectName(QStringLiteral("TForm26"));
    setWindowTitle(QStringLiteral("软件设置"));
    LockTimer::watch(this);

    // Automatic backup is not offered; its settings are only shown.
    m_backup->setEnabled(false);
    m_backupMinutes->setEnabled(false);
    m_keepLogin->setEnabled(false);
    zeroWhenOff(m_lock, m_lockMinutes);
    zeroWhenOff(m_backup, m_backupMinutes);

    auto *grid = new QGridLayout;
    grid->addWidget(m_lock, 0, 0);
    grid->addWidget(m_lockMinutes, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 0, 2);
    grid->addWidget(m_backup, 1, 0);
    grid->addWidget(m_backupMinutes, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 1, 2);
    grid->addWidget(m_autostart, 2, 0);
    grid->addWidget(m_keepLogin, 2, 1, 1, 2);
    grid->addWidget(m_backupOnExit, 3, 0);
    grid->addWidget(m_dateWindow, 3, 1, 1, 2);

    auto *save = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);
    QHBoxLayout *buttons = buttonRow({save, quit});
    // The note about the next start is placed to the left of the two buttons.
    buttons->insertWidget(0, new QLabel(QStringLiteral("设置在下次启动时生效"), this));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(save, &QPushButton::clicked, this, &SettingsWindow::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingsWindow::save()
{
    // Starting from the start-up copy keeps every field this window does not edit.
    StartupSettings chosen = m_startup;
    chosen.autoLock = m_lock->isChecked();
    // Minutes are stored as the text typed. When the box is off, zeroWhenOff has already set that
    // text to "0".
    chosen.lockMinutes = m_lockMinutes->text();
    chosen.autoBackup = m_backup->isChecked();
    chosen.backupMinutes = m_backupMinutes->text();
    chosen.autostart = m_autostart->isChecked();
    chosen.keepLogin = m_keepLogin->isChecked();
    chosen.backupOnExit = m_backupOnExit->isChecked();
    chosen.dateWindow = m_dateWindow->isChecked();
    try {
        SoftwareSettings::save(chosen, m_session, QCoreApplication::applicationFilePath());
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
        // On an error the dialog stays open with the choices intact. On success it also stays
        // open, since save never calls accept.
        return;
    }
    Messages::information(this, QStringLiteral("系统提示"), QStringLiteral("保存成功，设置将在下次启动时生效"));
}
