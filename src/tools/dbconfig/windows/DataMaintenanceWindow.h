#pragma once

#include "db/ConnectionSettings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// 岚舟软件数据维护工具: the second window of the data connection tool. Takes
// the backend and where it is, then sets up maindata on first use, tests
// the connection or saves the settings. "退出" ends the whole tool.
class DataMaintenanceWindow : public QDialog
{
    Q_OBJECT

public:
    // The result when "退出" closes the window: the tool ends.
    static constexpr int EndProgram = 2;

    // "首次使用自动配置" is offered on the server computer only.
    explicit DataMaintenanceWindow(bool onServer, QWidget *parent = nullptr);

private:
    void showSettings(const ConnectionSettings &settings);
    bool postgresChosen() const;
    void backendChosen();
    ConnectionSettings typedSettings() const;
    void configureAutomatically();
    void testConnection();
    void saveSettings();

    QComboBox *m_backend;
    QLineEdit *m_dataFolder;
    QLineEdit *m_address;
    QLineEdit *m_port;
    QLineEdit *m_user;
    QLineEdit *m_password;
};
