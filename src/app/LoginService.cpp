/*
 * Carries out the login steps, opening a fresh Database for the chosen account set on each call.
 * chooseAccountSet records the set and lists its user IDs. logIn upgrades the schema, checks the
 * stored hash and claims the drzt flag with a conditional update; clearStuckLogin and
 * clearLoginFlag release that flag. Only the connection settings are kept between calls.
 * permissionsOf reads a QSLB row into 49 booleans.
 */
#include "app/LoginService.h"

#include "config/DataConfig.h"
#include "db/Database.h"
#include "schema/Schema.h"
#include "security/PasswordHash.h"

LoginService::LoginService(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

QList<AccountSetEntry> LoginService::accountSets() const
{
    return AccountSetService(m_settings).list();
}

QStringList LoginService::chooseAccountSet(const AccountSetEntry &accountSet) const
{
    // Written before the connection is opened, so the choice is recorded even if the query below
    // throws.
    DataConfig::setAccountSet(accountSet.code);
    Database db(m_settings, accountSet.code);
    QSqlQuery query = db.exec(QStringLiteral("SELECT USER_ID FROM USER_XX"));
    QStringList ids;
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

LoginService::Result LoginService::logIn(const AccountSetEntry &accountSet, const QString &userId,
                                         const QString &password, const QString &role) const
{
    Database db(m_settings, accountSet.code);
    // An account set made by an older release is brought up to date before use.
    Schema::upgrade(db);
    Result result;
    // Read before the credential check, so a failed login still carries the server time.
    result.serverTime = db.serverNow();

    QString userName;
    QString storedHash;
    {
        // Finished before the update: on SQLite an open read would keep the
        // update from taking the write lock.
        QSqlQuery user = db.exec(QStringLiteral("SELECT USER_NM, USER_PWD FROM USER_XX WHERE USER_ID = :A AND USER_QS = :C"),
                                 {{QStringLiteral(":A"), userId}, {QStringLiteral(":C"), role}});
        // No row for this ID and role leaves the default WrongCredentials outcome.
        if (!user.next())
            return result;
        userName = user.value(0).toString();
        storedHash = user.value(1).toString();
    }
    if (!PasswordHash::verify(storedHash, password))
        return result;

    // Filled in before the flag update, so an AlreadyLoggedIn result also carries the session.
    result.session = Session{userId, role, userName, accountSet.name, accountSet.code};
    const int taken = db.execAffected(
        QStringLiteral("UPDATE USER_XX SET drzt = :on WHERE USER_ID = :A AND (drzt IS NULL OR drzt = :off)"),
        {{QStringLiteral(":on"), true}, {QStringLiteral(":off"), false}, {QStringLiteral(":A"), userId}});
    // An affected-row count of 0 means drzt was already set, and the login is refused.
    if (taken != 1) {
        result.outcome = Outcome::AlreadyLoggedIn;
        return result;
    }
    result.outcome = Outcome::LoggedIn;
    result.permissions = permissionsOf(db, userId);
    result.sharedBarcodes = GoodsCatalogService(db).sharedBarcodes();
    return result;
}

bool LoginService::clearStuckLogin(const AccountSetEntry &accountSet, const QString &userId) const
{
    Database db(m_settings, accountSet.code);
    return clearLoginFlag(db, userId);
}

bool LoginService::clearLoginFlag(Database &db, const QString &userId)
{
    // Unconditional, unlike the update in logIn: any matching row counts as cleared, even when its
    // flag was already off.
    return db.execAffected(QStringLiteral("UPDATE USER_XX SET drzt = :off WHERE USER_ID = :A"),
                           {{QStringLiteral(":off"), false}, {QStringLiteral(":A"), userId}})
           > 0;
}

std::optional<QList<bool>> LoginService::permissionsOf(Database &db, const QString &userId)
{
    QSqlQuery row = db.exec(QStringLiteral("SELECT * FROM QSLB WHERE USER_ID = :A"), {{QStringLiteral(":A"), userId}});
    if (!row.next())
        return std::nullopt;
    QList<bool> flags;
    // Columns are read by name, so list index i − 1 holds Ni whatever the column order in QSLB.
    for (int i = 1; i <= 49; ++i)
        flags << row.value(QStringLiteral("N%1").arg(i)).toBool();
    return flags;
}
