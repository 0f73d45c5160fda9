#pragma once

#include "admin/AccountSetService.h"
#include "db/ConnectionSettings.h"
#include "masterdata/GoodsCatalogService.h"
#include "session/Session.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

class Database;

// The road from the account-set list to a logged-in operator: password and
// role check against the stored hash, the single-login flag, server time and
// the permission row. Holds no window state.
class LoginService
{
public:
    enum class Outcome { LoggedIn, WrongCredentials, AlreadyLoggedIn };

    struct Result
    {
        Outcome outcome = Outcome::WrongCredentials;
        Session session;
        QDateTime serverTime;
        // N1 … N49 of the user's permission row; empty when the user has none.
        std::optional<QList<bool>> permissions;
        // Barcodes several goods items share, found on every opening until
        // they are mended (an account set from an older release may have them).
        QList<SharedBarcode> sharedBarcodes;
    };

    explicit LoginService(ConnectionSettings settings);

    // The account sets of maindata; throws DbError when maindata cannot be reached.
    QList<AccountSetEntry> accountSets() const;

    // Remembers the chosen account set in datacfg.ini (usnm) and returns its user IDs.
    QStringList chooseAccountSet(const AccountSetEntry &accountSet) const;

    // Checks the credentials and, when they hold, sets the login flag in one
    // conditional update so two workstations can never both log the user in.
    Result logIn(const AccountSetEntry &accountSet, const QString &userId, const QString &password,
                 const QString &role) const;

    // Clears a login flag left behind by a crash; false when the user does not exist.
    bool clearStuckLogin(const AccountSetEntry &accountSet, const QString &userId) const;

    // Clears the operator's login flag on the current connection (exit, log in
    // again, update); false when the user does not exist.
    static bool clearLoginFlag(Database &db, const QString &userId);

    // The 49 permission flags of a user, empty when the user has no row.
    static std::optional<QList<bool>> permissionsOf(Database &db, const QString &userId);

private:
    ConnectionSettings m_settings;
};
