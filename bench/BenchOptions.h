#pragma once

#include "db/ConnectionSettings.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

// The command line every database benchmark takes: [rows] [runs] [sqlite|postgresql].
struct BenchOptions
{
    qint64 rows;
    int runs;
    bool postgres;

    static BenchOptions parse(int argc, char *argv[], qint64 defaultRows)
    {
        return {argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRows, argc > 2 ? std::max(1, std::atoi(argv[2])) : 5,
                argc > 3 && QLatin1String(argv[3]) == QLatin1String("postgresql")};
    }

    // SQLite files go into `folder`; PostgreSQL is the server STOCKDESK_TEST_PG names
    // (scripts/test-services.sh).
    ConnectionSettings settings(const QString &folder) const
    {
        if (postgres)
            return ConnectionSettings::parse(qEnvironmentVariable("STOCKDESK_TEST_PG"));
        ConnectionSettings sqlite;
        sqlite.address = folder;
        return sqlite;
    }
};
