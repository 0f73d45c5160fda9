#pragma once

#include "UserError.h"

#include <QDateTime>
#include <QString>

class Database;

// A backup file that cannot be written, or read back into an account set.
class BackupError : public UserError
{
public:
    using UserError::UserError;
};

// Backup, restore, initialisation and compaction of the account set that
// `db` is connected to, on either backend.
//
// A backup is one SQLite file holding every table of the account set with
// its rows as they stood at one moment, and a header naming the format, the
// schema version, the source backend and the time. Money is kept as exact
// decimal text, so a file written from one backend restores into the other
// without a fen lost.
class BackupService
{
public:
    // Raised when the file layout changes in a way older programs cannot read.
    static constexpr int FormatVersion = 1;

    explicit BackupService(Database &db);

    // Writes the backup to `file`, which appears (or is replaced) only once
    // it is complete. The account set is only read: login flags stay as they
    // are, but the copy marks nobody as logged in. Throws BackupError.
    void backup(const QString &file);

    // Replaces the rows of every table with those of the backup, in one
    // transaction, after checking that the file is a complete backup this
    // program can read. ZTXXB (the list of account sets) and the schema
    // version describe this installation, not the backup, and stay as they
    // are. Throws BackupError, leaving the account set as it was. The log
    // holds the backup's rows and then the restore, under `operatorId`.
    void restore(const QString &file, const QString &operatorId);
    // When the backup in `file` was written (the database's time then).
    // Throws BackupError for a file that is not a backup of this program.
    static QDateTime createdAt(const QString &file);

    // Empties every table but ZTXXB and the schema version and adds the
    // default administrator YH0001 with the given password and the
    // permissions N1 to N3, in one transaction. The emptied log starts
    // with the initialisation, under `operatorId`.
    void initialise(const QString &adminPassword, const QString &operatorId);

    // Gives the space of deleted rows back to the file system (VACUUM).
    void compact();

private:
    Database &m_db;
};
