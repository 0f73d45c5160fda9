#pragma once

#include "db/ConnectionSettings.h"
#include "schema/Schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// What differs between the backends; everything else speaks one SQL.
class SqlDriver
{
public:
    virtual ~SqlDriver() = default;

    // Throws DbError for a backend this program does not know.
    static std::unique_ptr<SqlDriver> create(const ConnectionSettings &settings);

    virtual ConnectionSettings::Backend backend() const = 0;
    // Opens a named connection to an existing account set; throws DbError.
    virtual QSqlDatabase open(const QString &connectionName, const QString &accountSet) const = 0;
    virtual QStringList existingAccountSets() const = 0;
    virtual bool accountSetExists(const QString &code) const = 0;
    // A new account set is built where no other program takes it for
    // finished, then published. createStorage makes an empty database (or
    // file) and returns the settings that open it under `code`; nothing when
    // the code is taken already. Throws DbError when it cannot be made.
    virtual std::optional<ConnectionSettings> createStorage(const QString &code) const = 0;
    // Makes the storage built under `built` the account set `code`. False when
    // another program published the same code first: this program's storage
    // is then gone and the other one untouched.
    virtual bool publishStorage(const QString &code, const ConnectionSettings &built) const = 0;
    // Removes what createStorage made for `built`, and nothing else.
    virtual void discardStorage(const QString &code, const ConnectionSettings &built) const = 0;
    // Removes the database or file; throws DbError when the backend refuses.
    virtual void dropStorage(const QString &code) const = 0;

    virtual QString columnType(ColumnType type) const = 0;
    // The name the catalogue keeps for an unquoted identifier.
    virtual QString foldIdentifier(const QString &name) const = 0;
    virtual QString beginStatement() const = 0;
    // Inside a transaction: makes a statement that waits for another
    // program's lock give up after `step`; empty where the connection's own
    // wait step is short already.
    virtual QString lockStepStatement(std::chrono::milliseconds step) const = 0;
    virtual QDateTime serverNow(const QSqlDatabase &db) const = 0;
    virtual bool isUniqueViolation(const QSqlError &error) const = 0;

    // Begins a read-only transaction that sees the whole account set as it
    // stood at one moment, so a backup is consistent while others write.
    virtual QString snapshotStatement() const = 0;
    // Ends a SELECT that must keep the rows it read from being deleted until
    // the transaction ends; empty where the writing transaction holds the
    // whole file already.
    virtual QString keepRowsClause() const = 0;
    // After rows were inserted with their own identity values: the statement
    // that makes the next generated value follow the largest one, or empty
    // when the backend keeps track by itself.
    virtual QString identityRestartStatement(const QString &table, const QString &column) const = 0;
    // Empties a table in a form that a rollback undoes whole, the table's
    // identity counter included, whatever is done to that counter later in
    // the same transaction.
    virtual QString emptyTableStatement(const QString &table) const = 0;
};
