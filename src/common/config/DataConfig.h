#pragma once

#include "config/IniFile.h"

#include <QString>

// datacfg.ini in the program folder: how this workstation reaches its data.
// `lx` names the backend ("sqlite" or "postgresql"), `usdz` is the data
// folder (SQLite) or the server address "host[:port]" (PostgreSQL), `mincon`
// holds "key=value;" pairs for the system database, `usnm` the account set of
// the running login. No password is ever stored here.
class DataConfig
{
public:
    static inline const QString SystemAccountSet = QStringLiteral("maindata");
    static inline const QString SqliteKind = QStringLiteral("sqlite");
    static inline const QString PostgresKind = QStringLiteral("postgresql");

    static QString fileName();
    static IniFile file();

    static QString kind();            // dataps/lx, "sqlite" when absent
    static QString address();         // uscfg/usdz
    static QString mainConnection();  // main/mincon
    static QString accountSet();      // uscfg/usnm, "maindata" when absent
    static QString updateMarker();    // updata/gxwjm

    static bool setKind(const QString &kind);
    static bool setAddress(const QString &address);
    static bool setMainConnection(const QString &connection);
    static bool setAccountSet(const QString &code);
    static bool setUpdateMarker(const QString &marker);
};
