#pragma once

class Database;
class MainWindow;
class PrintDatabase;

// What the subsystems' command wiring needs from the running program. Each
// trading subsystem wires its own menu commands through this, so the program
// itself stays free of their windows.
class Workspace
{
public:
    virtual ~Workspace() = default;

    virtual MainWindow &mainWindow() = 0;
    // The connection to the account set of the running login.
    virtual Database &database() = 0;
    // This workstation's scratch print database, opened at first need.
    virtual PrintDatabase &printDatabase() = 0;
};
