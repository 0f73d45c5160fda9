#pragma once

#include <QString>

// How this workstation reaches its account sets, read from datacfg.ini.
// SQLite: `address` is the data folder (relative to the program folder).
// PostgreSQL: `address` is "host[:port]"; the password comes from libpq's
// password file or service file, never from a settings file.
struct ConnectionSettings
{
    // Unknown: datacfg.ini names neither backend; nothing can be opened.
    enum class Backend { Sqlite, Postgres, Unknown };

    Backend backend = Backend::Sqlite;
    QString address = QStringLiteral("data");
    QString user;        // PostgreSQL role ("User ID" in mincon)
    QString service;     // optional libpq service name ("Service" in mincon)
    // A password typed into the connection tool, used for its own connections
    // only: never part of the connection string, never written to a settings file.
    QString password;

    static ConnectionSettings fromDataConfig();
    // Parses "Driver=...;User ID=...;Service=...;Initial Catalog=...;Data Source=..."
    // (the mincon form) or "host=...;port=...;user=..." (used by tests).
    static ConnectionSettings parse(const QString &text);
    // The mincon text for the system database.
    QString toConnectionString(const QString &database) const;

    QString host() const;
    int port() const;    // 5432 when not given
};

// Account-set codes become database and file names: letters, digits and
// underscores only, starting with a letter, at most 40 characters.
bool isValidAccountSetCode(const QString &code);
