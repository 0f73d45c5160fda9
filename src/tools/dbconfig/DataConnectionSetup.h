#pragma once

#include "db/ConnectionSettings.h"

#include <QString>

// What the data connection tool does for one workstation: make the system
// account set maindata from the template on the chosen backend, test that
// maindata answers, and write datacfg.ini. A PostgreSQL password typed into
// the tool is used for its own connections and kept only in libpq's
// password file.
class DataConnectionSetup
{
public:
    enum class Outcome {
        Configured,
        AddressMissing,   // PostgreSQL without a server address
        Refused,          // maindata exists already, or the settings could not be recorded
    };

    explicit DataConnectionSetup(ConnectionSettings settings);

    // The settings the tool's boxes describe. The SQLite data folder is taken
    // relative to the program folder; an empty one is the default "data".
    static ConnectionSettings sqlite(const QString &dataFolder);
    // The address is "host", or "host:port" when a port is given; empty
    // without a host.
    static ConnectionSettings postgres(const QString &host, const QString &port, const QString &user,
                                       const QString &password);

    // First-use set-up: maindata from the template (SQLite: a new file in the
    // data folder; PostgreSQL: a new database on the server), then the password
    // file and the keys that lead the main program to it (main/mincon,
    // uscfg/usdz, dataps/lx). An existing maindata is never touched. Throws
    // DbError saying why when the server cannot be reached or maindata cannot
    // be made there (a role that may not create databases).
    Outcome configure(const QString &adminPassword) const;

    // Empty when maindata opens with these settings; otherwise why not, in
    // words the operator can act on.
    QString connectionProblem() const;

    // Writes main/mincon, uscfg/usnm "maindata", uscfg/usdz and dataps/lx, and
    // a typed password into the password file. Nothing is checked here (the
    // window tries the connection first); an empty address is written as
    // empty. Throws UserError naming the file that could not be written.
    void save() const;

private:
    bool storePassword() const;
    // main/mincon ("...;Initial Catalog=maindata;Data Source=<address>"),
    // uscfg/usdz and dataps/lx: where maindata lives.
    bool writeLocation() const;

    ConnectionSettings m_settings;
};
