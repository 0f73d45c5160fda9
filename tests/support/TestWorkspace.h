#pragma once

#include "app/Workspace.h"
#include "app/windows/MainWindow.h"
#include "common/session/Session.h"

// The running program's side of the command wiring, over a test's database:
// wire a subsystem's commands into it and trigger them on its main window.
class TestWorkspace : public Workspace
{
public:
    TestWorkspace(Database &db, PrintDatabase &printDb, const Session &session = {})
        : m_db(db)
        , m_printDb(printDb)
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
