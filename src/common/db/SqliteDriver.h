/*
 * Declares the SQLite side of SqlDriver, where each account set is one file named after its code
 * in a data folder. dataFolder and fileFor are public so that a second SqliteDriver, built on a
 * copy of the settings whose address is a staging folder, can name the file inside that folder.
 * createStorage builds that copy and publishStorage moves its file to the name fileFor gives under
 * the real settings. Nothing in the class changes after construction, so every method is const.
 */
#pragma once

#include "db/SqlDriver.h"

// One SQLite file per account set in the data folder: the embedded default
// for a single workstation. There is no server, so "server time" is the
// local clock.
class SqliteDriver final : public SqlDriver
{
public:
    explicit SqliteDriver(ConnectionSettings settings);

    // The settings' address, or "data" when it is empty, resolved through ProgramFolder::file and
    // cleaned of redundant separators.
    QString dataFolder() const;
    // Gives dataFolder plus "/", the code and ".db". The code is not checked here, so callers
    // validate it with isValidAccountSetCode before touching the file.
    QString fileFor(const QString &code) const;

    ConnectionSettings::Backend backend() const override { return ConnectionSettings::Backend::Sqlite; }
    QSqlDatabase open(const QString &connectionName, const QString &accountSet) const override;
    QStringList existingAccountSets() const override;
    bool accountSetExists(const QString &code) const override;
    std::optional<ConnectionSettings> createStorage(const QString &code) const override;
    bool publishStorage(const QString &code, const ConnectionSettings &built) const override;
    void discardStorage(const QString &code, const ConnectionSettings &built) const override;
    void dropStorage(const QString &code) const override;
    QString columnType(ColumnType type) const override;
    // SQLite keeps identifiers as written, so the name comes back unchanged.
    QString foldIdentifier(const QString &name) const override { return name; }
    QString beginStatement() const override;
    QString lockStepStatement(std::chrono::milliseconds step) const override;
    QDateTime serverNow(const QSqlDatabase &db) const override;
    bool isUniqueViolation(const QSqlError &error) const override;
    QString snapshotStatement() const override;
    QString keepRowsClause() const override { return QString(); }
    QString identityRestartStatement(const QString &table, const QString &column) const override;
    QString emptyTableStatement(const QString &table) const override;

private:
    // Adds the named QSQLITE connection with a busy time-out of one LockWait step and switches it
    // to WAL. On failure it removes the connection name again and throws DbError.
    QSqlDatabase connect(const QString &connectionName, const QString &file) const;
    // createStorage copies these settings with a different address to build a new file out of
    // sight.
    ConnectionSettings m_settings;
};
