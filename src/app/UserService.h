#pragma once

#include "UserError.h"
#include "session/Session.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// One row of USER_XX as the user-management window shows and edits it; the
// password hash and the login flag never leave the service.
struct UserRecord
{
    QString userId;      // USER_ID
    QString role;        // USER_QS
    QString name;        // USER_NM
    QString sex;         // USER_SEX, "男" or "女"
    QString idDocument;  // USER_ZJ
    QString idNumber;    // USER_ZJH
    QString telephone;   // USER_TEL
};

// The users of one account set, their passwords and their permission rows.
// Refusals are thrown as UserError with the text to show.
class UserService
{
public:
    explicit UserService(Database &db);

    QList<UserRecord> users();
    std::optional<UserRecord> user(const QString &userId);

    // The user ID shown when "创建" is pressed. Throws NumberingError.
    QString proposeUserId();

    struct Created
    {
        QString userId;
        QString initialPassword;   // announced by the window, stored only as a hash
    };

    // Saves a new user with the initial password of the installation and the
    // initial permission row of the role, all or nothing. Throws
    // DuplicateUserIdError when another user holds the proposed ID; when only
    // the number is taken (by a save on another workstation or by a deleted
    // user) the user gets the next free number, which the result names.
    // Each change below is logged under the operator who makes it.
    Created create(const UserRecord &user, const QString &operatorId);

    // Name, role, identity document, telephone and sex; neither the password
    // nor the permission row. Throws when the user no longer exists.
    void update(const UserRecord &user, const QString &operatorId);

    // The user and the user's permission row, together. Refused for the
    // operator's own account and for the last administrator, so the account
    // set always keeps someone who can manage its users.
    void remove(const QString &operatorId, const QString &userId);

    // The old password must match the stored one and the new one its
    // confirmation; an empty new password is taken.
    void changePassword(const QString &userId, const QString &oldPassword, const QString &newPassword,
                        const QString &confirmation);

    // The lock window lets the locked operator back in with the same role only.
    bool credentialsHold(const QString &userId, const QString &password, const QString &role);

    // Flags of lines 0 … 48 of the editor; empty when the user has no row.
    std::optional<QList<bool>> permissions(const QString &userId);

    static bool canEditPermissions(const Session &operatorSession);
    // Throws the refusal that an operator who may not edit permissions sees.
    static void requirePermissionEditor(const Session &operatorSession);

    // Stores the editor's lines for a user that has a row, keeping the
    // stored lines the editor cannot change. False when the user has no row.
    // Refused for an operator who may not edit permissions.
    bool savePermissions(const Session &operatorSession, const QString &userId, const QList<bool> &flags);

private:
    Database &m_db;
};

// The ID shown in the window belongs to another user by now; the window
// draws a fresh one.
class DuplicateUserIdError : public UserError
{
public:
    DuplicateUserIdError();
};
