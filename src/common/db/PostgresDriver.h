#pragma once

#include "db/SqlDriver.h"

// One PostgreSQL database per account set on a shared server. Passwords come
// from libpq's password file (~/.pgpass or PGPASSFILE) or a service file.
class PostgresDriver final : public SqlDriver
{
public:
    explicit PostgresDriver(ConnectionSettings settings);

    ConnectionSettings::Backend backend() const override { return ConnectionSettings::Backend::Postgres; }
    QSqlDatabase open(const QString &connectionName, const QString &accountSet) const override;
    QStringList existingAccountSets() const override;
    bool accountSetExists(const QString &code) const override;
    std::optional<ConnectionSettings> createStorage(const QString &code) const override;
    bool publishStorage(const QString &code, const ConnectionSettings &built) const override;
    void discardStorage(const QString &code, const ConnectionSettings &built) const override;
    void dropStorage(const QString &code) const override;
    QString columnType(ColumnType type) const override;
    QString foldIdentifier(const QString &name) const override { return name.toLower(); }
    QString beginStatement() const override;
    QString lockStepStatement(std::chrono::milliseconds step) const override;
    QDateTime serverNow(const QSqlDatabase &db) const override;
    bool isUniqueViolation(const QSqlError &error) const override;
    QString snapshotStatement() const override;
    QString keepRowsClause() const override { return QStringLiteral(" FOR SHARE"); }
    QString identityRestartStatement(const QString &table, const QString &column) const override;
    QString emptyTableStatement(const QString &table) const override;

private:
    QSqlDatabase connect(const QString &connectionName, const QString &database) const;
    // Why the connection to `database` failed, in words the operator can act on.
    QString connectionFailureText(const QString &database, const QSqlError &error) const;
    // Runs one statement on the server's maintenance database.
    void administer(const QString &sql) const;
    ConnectionSettings m_settings;
};
