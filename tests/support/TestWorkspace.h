#pragma once

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "support/TestSession.h"

// The running program's side of the command wiring, over the test's
// databases: a main window to trigger commands on, signed in as `session`.
class TestWorkspace : public Workspace
{
public:
    TestWorkspace(Database &db, PrintDatabase &printDb, const Session &session = withEveryPermission({}))
        : m_db(db), m_printDb(printDb)
    {
        m_main.setSession(session);
    }

    MainWindow &mainWindow() override { return m_main; }
    Database &database() override { return m_db; }
    PrintDatabase &printDatabase() override { return m_printDb; }

private:
    MainWindow m_main;
    Database &m_db;
    PrintDatabase &m_printDb;
};
