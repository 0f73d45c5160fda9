/*
 * Picks the backend driver named by the connection settings and hands it the settings. No driver
 * exists for an unknown backend, so the caller gets a DbError telling the operator which setting
 * to fix.
 */
#include "db/SqlDriver.h"

#include "db/DbError.h"
#include "db/PostgresDriver.h"
#include "db/SqliteDriver.h"

std::unique_ptr<SqlDriver> SqlDriver::create(const ConnectionSettings &settings)
{
    switch (settings.backend) {
    case ConnectionSettings::Backend::Sqlite:
        return std::make_unique<SqliteDriver>(settings);
    case ConnectionSettings::Backend::Postgres:
        return std::make_unique<PostgresDriver>(settings);
    case ConnectionSettings::Backend::Unknown:
        break;
    }
    // Reached for Unknown, and for any value the switch does not list, because the switch has no
    // default.
    throw DbError(QStringLiteral("请先配置数据连接：datacfg.ini 中 [dataps] 的 lx 只能是 sqlite 或 postgresql"));
}
