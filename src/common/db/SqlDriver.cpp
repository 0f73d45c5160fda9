#include "db/SqlDriver.h"

#include "db/PostgresDriver.h"
#include "db/SqliteDriver.h"

std::unique_ptr<SqlDriver> SqlDriver::create(const ConnectionSettings &settings)
{
    if (settings.backend == ConnectionSettings::Backend::Postgres)
        return std::make_unique<PostgresDriver>(settings);
    return std::make_unique<SqliteDriver>(settings);
}
