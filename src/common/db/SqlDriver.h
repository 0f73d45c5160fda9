#pragma once

#include "db/ConnectionSettings.h"
#include "schema/Schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <memory>

// What differs between the backends; everything else speaks one SQL.
class SqlDriver
{
public:
    virtual ~SqlDriver() = default;

    static std::unique_ptr<SqlDriver> create(const ConnectionSettings &settings);

    virtual ConnectionSettings::Backend backend() const = 0;
    // Opens a named connection to an existing account set; throws DbError.
    virtual QSqlDatabase open(const QString &connectionName, const QString &accountSet) const = 0;
    virtual QStringList existingAccountSets() const = 0;
    virtual bool accountSetExists(const QString &code) const = 0;
    // Creates an empty database (or file) for a new account set; throws DbError.
    virtual void createStorage(const QString &code) const = 0;
    // Removes the database or file; throws DbError when the backend refuses.
    virtual void dropStorage(const QString &code) const = 0;

    virtual QString columnType(ColumnType type) const = 0;
    // The name the catalogue keeps for an unquoted identifier.
    virtual QString foldIdentifier(const QString &name) const = 0;
    virtual QString beginStatement() const = 0;
    virtual QDateTime serverNow(const QSqlDatabase &db) const = 0;
    virtual bool isUniqueViolation(const QSqlError &error) const = 0;

    // Begins a read-only transaction that sees the whole account set as it
    // stood at one moment, so a backup is consistent while others write.
    virtual QString snapshotStatement() const = 0;
    // After rows were inserted with their own identity values: the statement
    // that makes the next generated value follow the largest one, or empty
    // when the backend keeps track by itself.
    virtual QString identityRestartStatement(const QString &table, const QString &column) const = 0;
};
