/*
 * Turns typed values into connection settings and, for one set of them, makes, tests or records
 * the main data connection. configure checks the address, refuses when the server already has the
 * system account set, creates it, and only then records password and location. save records the
 * same without any check. connectionProblem opens the account set and reports why that failed.
 */
#include "tools/dbconfig/DataConnectionSetup.h"

#include "UserError.h"
#include "admin/AccountSetService.h"
#include "config/DataConfig.h"
#include "db/Database.h"
#include "db/PasswordFile.h"

namespace {

UserError notWritten(const QString &fileName)
{
    return UserError(QStringLiteral("保存失败：无法写入 ") + fileName);
}

}

DataConnectionSetup::DataConnectionSetup(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

ConnectionSettings DataConnectionSetup::sqlite(const QString &dataFolder)
{
    ConnectionSettings s;
    s.backend = ConnectionSettings::Backend::Sqlite;
    // Only trimmed: "  data " becomes "data", and an empty folder stays empty here.
    s.address = dataFolder.trimmed();
    return s;
}

ConnectionSettings DataConnectionSetup::postgres(const QString &host, const QString &port, const QString &user,
                                                 const QString &password)
{
    ConnectionSettings s;
    s.backend = ConnectionSettings::Backend::Postgres;
    const QString h = host.trimmed();
    const QString p = port.trimmed();
    // Without a server there is no address, whatever the port says.
    s.address = h.isEmpty() || p.isEmpty() ? h : h + QLatin1Char(':') + p;
    s.user = user.trimmed();
    // Not trimmed, so spaces around a typed password stay part of it.
    s.password = password;
    return s;
}

bool DataConnectionSetup::storePassword() const
{
    // Nothing is stored for SQLite or an empty password. That counts as success, so the callers'
    // && chains go on.
    if (m_settings.backend != ConnectionSettings::Backend::Postgres || m_settings.password.isEmpty())
        return true;
    return PasswordFile::store(m_settings.host(), m_settings.port(), m_settings.user, m_settings.password);
}

DataConnectionSetup::Outcome DataConnectionSetup::configure(const QString &adminPassword) const
{
    // libpq would take an empty address for the local socket and fail with
    // its own message; the operator is asked for the server instead.
    if (m_settings.backend == ConnectionSettings::Backend::Postgres && m_settings.address.isEmpty())
        return Outcome::AddressMissing;
    // Reaching the server comes first, so an unreachable one is reported with
    // the client's own message and nothing is made or written.
    if (SqlDriver::create(m_settings)->existingAccountSets().contains(DataConfig::SystemAccountSet))
        return Outcome::Refused;
    AccountSetService(m_settings).createSystemAccountSet(adminPassword);
    // A failed write also gives Refused, and maindata has already been made by then.
    if (!storePassword() || !writeLocation())
        return Outcome::Refused;
    return Outcome::Configured;
}

bool DataConnectionSetup::writeLocation() const
{
    const QString kind = m_settings.backend == ConnectionSettings::Backend::Postgres ? DataConfig::PostgresKind
                                                                                      : DataConfig::SqliteKind;
    // The && chain stops at the first failed write; keys written before it stay written.
    return DataConfig::setMainConnection(m_settings.toConnectionString(DataConfig::SystemAccountSet))
           && DataConfig::setAddress(m_settings.address) && DataConfig::setKind(kind);
}

QString DataConnectionSetup::connectionProblem() const
{
    try {
        // Opening maindata is the whole test: the object is dropped at once, and only DbError is
        // turned into text.
        Database maindata(m_settings, DataConfig::SystemAccountSet);
        return {};
    } catch (const DbError &error) {
        return error.message();
    }
}

void DataConnectionSetup::save() const
{
    // The password goes first; each failure throws naming the file concerned.
    if (!storePassword())
        throw notWritten(PasswordFile::path());
    if (!writeLocation() || !DataConfig::setAccountSet(DataConfig::SystemAccountSet))
        throw notWritten(DataConfig::fileName());
}
