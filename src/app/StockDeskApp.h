#pragma once

#include "app/LoginService.h"
#include "app/Workspace.h"
#include "config/AppConfig.h"
#include "db/ConnectionSettings.h"

#include <QObject>

#include <memory>

class Database;
class MainWindow;
class PrintDatabase;

// The running program: start-up (first-start database, splash, login), the
// one shared connection to the current account set, and the flows of the main
// window that need the database: exit, log in again, online update.
class StockDeskApp : public QObject, public Workspace
{
    Q_OBJECT

public:
    // The splash stays this long before the login opens.
    explicit StockDeskApp(int splashMilliseconds = 2500);
    ~StockDeskApp() override;

    // Runs everything up to the shown main window; false when the program
    // should end instead (no connection, or "退出" in the login).
    bool start();

    MainWindow &mainWindow() override { return *m_main; }
    Database &database() override { return *m_db; }
    // Opened at the main window's first showing; a command that comes sooner opens it.
    PrintDatabase &printDatabase() override;

private:
    // Shows the login window; true when an operator logged in.
    bool logIn(QWidget *parent);
    void wireMainWindow();
    void exitProgram();
    void logInAgain();
    void startOnlineUpdate();
    void openPrintDatabase();
    void lock();
    // Clears the operator's login flag and closes the shared connection.
    void leaveAccountSet();

    int m_splashMilliseconds;
    ConnectionSettings m_settings;
    StartupSettings m_startup;
    LoginService m_login;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<PrintDatabase> m_printDb;
};
