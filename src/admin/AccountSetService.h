#pragma once

#include "db/ConnectionSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include "UserError.h"

// A refusal with the text to show the user.
class AccountSetError : public UserError
{
public:
    using UserError::UserError;
};

struct AccountSetEntry
{
    QString code;   // ZTBH
    QString name;   // ZTNM
    QString createdAt;
};

// Account sets as the system account set maindata lists them in ZTXXB, each
// backed by its own database (PostgreSQL) or file (SQLite).
class AccountSetService
{
public:
    explicit AccountSetService(ConnectionSettings settings);

    // Creates maindata from the template when it does not exist yet (the
    // first start of a fresh installation), or finishes an interrupted
    // creation; otherwise brings its tables up to date. True when it was made.
    bool ensureSystemAccountSet(const QString &adminPassword);

    // Creates maindata from the template; throws DbError when it exists
    // already (left untouched) or cannot be made (nothing left behind).
    void createSystemAccountSet(const QString &adminPassword);

    // A new account set from the template, recorded in ZTXXB. Throws
    // AccountSetError with a clear message when refused or when it fails;
    // a failed creation leaves neither a database nor a ZTXXB row behind.
    // Logged under `operatorId` in the new account set and in maindata.
    void create(const QString &code, const QString &name, const QString &adminPassword, const QString &operatorId);

    QList<AccountSetEntry> list() const;

    // Drops the account set's database or file, then its ZTXXB row. Refuses
    // the system account set, the set in use and codes ZTXXB does not list
    // (AccountSetError); a failed drop keeps the row (DbError). Logged under
    // `operatorId` in maindata, which lists the account sets.
    void remove(const QString &code, const QString &inUseCode, const QString &operatorId);

    // Checked before a code becomes a database or file name; empty when valid.
    static QString checkCode(const QString &code);

    // Makes account set `code` from the template so that it appears whole or
    // not at all: SQLite fills a hidden file and moves it into place; on
    // PostgreSQL the row of XT_BB that the template's transaction writes
    // marks a finished database (Schema::isFinished). An existing account set
    // without that row was interrupted: it is filled now when it holds no table, and reported
    // (DbError) otherwise. False when the account set exists whole (another
    // program may just have made it); then nothing was changed. Not recorded
    // in ZTXXB. The new set's log starts with its creation by `creatorId`
    // (empty when the installation makes it).
    static bool build(const ConnectionSettings &settings, const QString &code, bool system,
                      const QString &adminPassword, const QString &creatorId = QString());

private:
    ConnectionSettings m_settings;
};
