#pragma once

#include "config/AppConfig.h"
#include "session/Session.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// 软件设置, opened by 系统设置 (M5): shows the settings the program started
// with and saves new ones for the next start.
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    SettingsWindow(const StartupSettings &startup, const Session &session, QWidget *parent = nullptr);

private:
    void save();

    StartupSettings m_startup;
    Session m_session;
    QCheckBox *m_lock;
    QLineEdit *m_lockMinutes;
    QCheckBox *m_backup;
    QLineEdit *m_backupMinutes;
    QCheckBox *m_autostart;
    QCheckBox *m_keepLogin;
    QCheckBox *m_backupOnExit;
    QCheckBox *m_dateWindow;
};
