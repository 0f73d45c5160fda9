/*
 * Reads and changes the users of one account set in USER_XX and their permission rows in QSLB,
 * through the Database passed in. Each change runs inside a Transaction, and commit() is its last
 * step, so a refusal or database error thrown on the way leaves before committing. Where the log
 * must show what a change replaced, the method first locks the row with a no-op UPDATE and reads
 * it back inside the same transaction. Refusals are thrown as UserError with the text to show, and
 * password hashing runs before any transaction opens.
 */
#include "app/UserService.h"

#include "app/LoginService.h"
#include "app/Permissions.h"
#include "config/AppConfig.h"
#include "db/Database.h"
#include "numbering/Numbering.h"
#include "oplog/OperationLog.h"
#include "schema/PermissionRow.h"
#include "security/PasswordHash.h"
#include "values/AppClock.h"

#include <QStringList>

#include <stdexcept>

namespace {

const QString kIncomplete = QStringLiteral("信息不完全,带*号为必填项,请核对");

// proposeUserId and create both use this series, so an ID the window shows is claimed from the
// series it was drawn from.
NumberSeries userSeries()
{
    return NumberSeries::masterData(QStringLiteral("USER_ID"), QStringLiteral("USER_XX"), QStringLiteral("用户编号"));
}

// Called first by create and update, before any database work; ID, name and role must each hold
// more than whitespace.
void requireComplete(const UserRecord &user)
{
    if (user.userId.trimmed().isEmpty() || user.name.trimmed().isEmpty() || user.role.trimmed().isEmpty())
        throw UserError(kIncomplete);
    // Any other text would give a user without a permission row.
    if (user.role != Session::AdminRole && user.role != Session::OrdinaryRole)
        throw UserError(QStringLiteral("权限只能是“%1”或“%2”，请重新选择").arg(Session::OrdinaryRole, Session::AdminRole));
}

// Placeholder names shared by the INSERT in create and the UPDATE in update, where :id also
// selects the row.
SqlParams detailParams(const UserRecord &user)
{
    return {{QStringLiteral(":id"), user.userId},      {QStringLiteral(":nm"), user.name},
            {QStringLiteral(":qs"), user.role},        {QStringLiteral(":sex"), user.sex},
            {QStringLiteral(":zj"), user.idDocument},  {QStringLiteral(":zjh"), user.idNumber},
            {QStringLiteral(":tel"), user.telephone}};
}

// The columns of a UserRecord, in its order.
const QString kUserColumns = QStringLiteral("USER_ID, USER_QS, USER_NM, USER_SEX, USER_ZJ, USER_ZJH, USER_TEL");

// Reads by position, so the SELECT or RETURNING list must be kUserColumns; reordering that list
// without this one would put values into the wrong fields.
UserRecord recordFrom(const QSqlQuery &row)
{
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
            row.value(4).toString(), row.value(5).toString(), row.value(6).toString()};
}

// Table name written to the operation log for user changes; permission changes log QSLB instead.
const QString kUserTable = QStringLiteral("USER_XX");

// The log's text for a user's details, from `before` to `after`.
QString userChanges(const UserRecord &before, const UserRecord &after)
{
    // The ID is not compared, since update finds the row by it.
    return OperationLog::joined({OperationLog::fieldChange(QStringLiteral("姓名"), before.name, after.name),
                                 OperationLog::fieldChange(QStringLiteral("权限"), before.role, after.role),
                                 OperationLog::fieldChange(QStringLiteral("性别"), before.sex, after.sex),
                                 OperationLog::fieldChange(QStringLiteral("证件"), before.idDocument, after.idDocument),
                                 OperationLog::fieldChange(QStringLiteral("证件号"), before.idNumber, after.idNumber),
                                 OperationLog::fieldChange(QStringLiteral("电话"), before.telephone, after.telephone)});
}

// "开启：…；关闭：…" for the editor lines that a save switches.
QString permissionChanges(const QList<bool> &before, const QList<bool> &after)
{
    QStringList on;
    QStringList off;
    for (int line = 0; line < Permissions::Count; ++line) {
        if (before.value(line) == after.value(line))
            continue;
        (after.value(line) ? on : off) << Permissions::editorNames().value(line);
    }
    // A side with no switched lines contributes an empty string rather than a bare heading.
    return OperationLog::joined({on.isEmpty() ? QString() : QStringLiteral("开启：") + on.join(QStringLiteral("、")),
                                 off.isEmpty() ? QString() : QStringLiteral("关闭：") + off.join(QStringLiteral("、"))});
}

}

DuplicateUserIdError::DuplicateUserIdError()
    : UserError(QStringLiteral("用户ID已经存在，已重新生成用户ID，请核对后再保存"))
{
}

UserService::UserService(Database &db)
    : m_db(db)
{
}

QList<UserRecord> UserService::users()
{
    // Every user in USER_ID order; an empty table gives an empty list.
    QSqlQuery rows = m_db.exec(QStringLiteral("SELECT %1 FROM USER_XX ORDER BY USER_ID").arg(kUserColumns));
    QList<UserRecord> list;
    while (rows.next())
        list << recordFrom(rows);
    return list;
}

std::optional<UserRecord> UserService::user(const QString &userId)
{
    QSqlQuery row = m_db.exec(QStringLiteral("SELECT %1 FROM USER_XX WHERE USER_ID = :A").arg(kUserColumns),
                              {{QStringLiteral(":A"), userId}});
    // An unknown ID gives nullopt.
    if (!row.next())
        return std::nullopt;
    return recordFrom(row);
}

QString UserService::proposeUserId()
{
    // The date handed to the series comes from the program's clock, which the date window can
    // move.
    return Numbering(m_db).next(userSeries(), AppClock::today());
}

UserService::Created UserService::create(const UserRecord &user, const QString &operatorId)
{
    requireComplete(user);
    // Every new user starts with the same configured password; it is returned in Created so the
    // window can announce it.
    const QString initialPassword = AppConfig::defaultPassword();
    // Hashing is slow on purpose; done before the transaction so the claimed
    // number is not held meanwhile.
    const QString passwordHash = PasswordHash::hash(initialPassword);
    Transaction transaction(m_db);
    // The operator hands the shown ID on as the new user's login name, so an
    // ID that belongs to someone by now is refused, not quietly replaced.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM USER_XX WHERE USER_ID = :A"), {{QStringLiteral(":A"), user.userId}})
            .toInt()
        > 0)
        throw DuplicateUserIdError();
    UserRecord saved = user;
    // claim can return an ID other than user.userId; saved carries whatever it returns into the
    // insert, the permission row, the log entry and the result.
    saved.userId = Numbering(m_db).claim(userSeries(), user.userId);
    SqlParams params = detailParams(saved);
    params.insert(QStringLiteral(":pwd"), passwordHash);
    // A new user starts with the login flag off.
    params.insert(QStringLiteral(":drzt"), false);
    try {
        m_db.exec(QStringLiteral("INSERT INTO USER_XX (USER_ID, USER_NM, USER_PWD, drzt, USER_QS, USER_ZJ, USER_ZJH, "
                                 "USER_TEL, USER_SEX) VALUES (:id, :nm, :pwd, :drzt, :qs, :zj, :zjh, :tel, :sex)"),
                  params);
    } catch (const DbError &error) {
        // Another workstation can insert the same ID between the count check and this INSERT; that
        // unique-key failure becomes the same duplicate-ID refusal, while any other database error
        // is rethrown unchanged.
        if (m_db.isUniqueViolation(error))
            throw DuplicateUserIdError();
        throw;
    }
    // The row comes from the role, which requireComplete has limited to the administrator or the
    // ordinary role.
    PermissionRow::insert(m_db, saved.userId, Permissions::initialFlags(saved.role));
    // Logged as a change from nothing to "name role".
    OperationLog::record(m_db, operatorId, LoggedAction::UserCreated, kUserTable, saved.userId,
                         OperationLog::change(QString(), QStringLiteral("%1 %2").arg(saved.name, saved.role)));
    transaction.commit();
    return {saved.userId, initialPassword};
}

void UserService::update(const UserRecord &user, const QString &operatorId)
{
    requireComplete(user);
    Transaction transaction(m_db);
    // Held until the change commits, so the log's "before" is what it replaced.
    QSqlQuery held = m_db.exec(QStringLiteral("UPDATE USER_XX SET USER_NM = USER_NM WHERE USER_ID = :A RETURNING %1")
                                   .arg(kUserColumns),
                               {{QStringLiteral(":A"), user.userId}});
    // The no-op UPDATE returns no row when the ID is gone, and that is the not-found refusal.
    if (!held.next())
        throw UserError(QStringLiteral("信息保存失败,\n系统找不到该用户"));
    const UserRecord before = recordFrom(held);
    // Frees the returned row before the next statement runs on the same connection; the row lock
    // itself lasts until commit.
    held.finish();
    // Only the detail columns; USER_PWD and drzt stay as they are.
    m_db.exec(QStringLiteral("UPDATE USER_XX SET USER_NM = :nm, USER_QS = :qs, USER_ZJ = :zj, USER_ZJH = :zjh, "
                             "USER_TEL = :tel, USER_SEX = :sex WHERE USER_ID = :id"),
              detailParams(user));
    // A save that changes nothing is no change to log.
    if (const QString changes = userChanges(before, user); !changes.isEmpty())
        OperationLog::record(m_db, operatorId, LoggedAction::UserChanged, kUserTable, user.userId, changes);
    // A user saved without a row (under a role text no role had) gets the
    // role's first row now; an existing row keeps what was granted.
    if (!permissions(user.userId))
        PermissionRow::insert(m_db, user.userId, Permissions::initialFlags(user.role));
    transaction.commit();
}

void UserService::remove(const QString &operatorId, const QString &userId)
{
    // Refused before a transaction opens; any attempt on the operator's own ID fails here.
    if (userId == operatorId)
        throw UserError(QStringLiteral("不能删除当前登录的用户"), QStringLiteral("提示"));
    const SqlParams params{{QStringLiteral(":A"), userId}};
    const SqlParams admins{{QStringLiteral(":admin"), Session::AdminRole}};
    Transaction transaction(m_db);
    // Locks every administrator row first, so two workstations deleting the
    // last two administrators at once cannot both pass the count below.
    m_db.exec(QStringLiteral("UPDATE USER_XX SET USER_QS = USER_QS WHERE USER_QS = :admin"), admins);
    const bool isAdmin = m_db.scalar(QStringLiteral("SELECT count(*) FROM USER_XX WHERE USER_ID = :A AND USER_QS = :admin"),
                                     {{QStringLiteral(":A"), userId}, {QStringLiteral(":admin"), Session::AdminRole}})
                             .toInt() > 0;
    // The administrator count is only consulted when the target is an administrator. Example: with
    // two administrators, deleting one passes (2 > 1), and deleting the other afterwards is
    // refused (1 <= 1).
    if (isAdmin && m_db.scalar(QStringLiteral("SELECT count(*) FROM USER_XX WHERE USER_QS = :admin"), admins).toInt() <= 1)
        throw UserError(QStringLiteral("不能删除最后一个管理员，否则将无人能管理用户"), QStringLiteral("提示"));
    // Read before the DELETE so the log can name who was removed; an unknown ID deletes nothing,
    // logs nothing and still commits.
    const std::optional<UserRecord> gone = user(userId);
    m_db.exec(QStringLiteral("DELETE FROM USER_XX WHERE USER_ID = :A"), params);
    // The permission row goes in the same transaction, so no QSLB row outlives its user.
    m_db.exec(QStringLiteral("DELETE FROM QSLB WHERE USER_ID = :A"), params);
    if (gone)
        OperationLog::record(m_db, operatorId, LoggedAction::UserDeleted, kUserTable, userId,
                             OperationLog::change(QStringLiteral("%1 %2").arg(gone->name, gone->role), QStringLiteral("已删除")));
    transaction.commit();
}

void UserService::changePassword(const QString &userId, const QString &oldPassword, const QString &newPassword,
                                 const QString &confirmation)
{
    const QString stored = m_db.scalar(QStringLiteral("SELECT USER_PWD FROM USER_XX WHERE USER_ID = :A"),
                                       {{QStringLiteral(":A"), userId}})
                               .toString();
    // Verification and hashing run before the transaction, so a wrong old password writes nothing.
    if (!PasswordHash::verify(stored, oldPassword))
        throw UserError(QStringLiteral("旧密码输入错误,请重新输入"));
    // Only equality with the confirmation is checked, not length or content.
    if (newPassword != confirmation)
        throw UserError(QStringLiteral("两次密码输入一致,请重新输入"));
    const QString hash = PasswordHash::hash(newPassword);
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("UPDATE USER_XX SET USER_PWD = :B WHERE USER_ID = :A"),
              {{QStringLiteral(":A"), userId}, {QStringLiteral(":B"), hash}});
    // Neither password is ever written to the log.
    OperationLog::record(m_db, userId, LoggedAction::PasswordChanged, kUserTable, userId, QStringLiteral("密码已更改"));
    transaction.commit();
}

bool UserService::credentialsHold(const QString &userId, const QString &password, const QString &role)
{
    // The role is part of the WHERE, so the right password under another role finds no row;
    // isValid() stops that case before verify runs.
    const QVariant stored = m_db.scalar(QStringLiteral("SELECT USER_PWD FROM USER_XX WHERE USER_ID = :A AND USER_QS = :C"),
                                        {{QStringLiteral(":A"), userId}, {QStringLiteral(":C"), role}});
    return stored.isValid() && PasswordHash::verify(stored.toString(), password);
}

std::optional<QList<bool>> UserService::permissions(const QString &userId)
{
    // Shares LoginService's reading of QSLB, so both see a user's flags the same way.
    return LoginService::permissionsOf(m_db, userId);
}

bool UserService::canEditPermissions(const Session &operatorSession)
{
    // Only administrators may edit permissions.
    return operatorSession.isAdmin();
}

void UserService::requirePermissionEditor(const Session &operatorSession)
{
    if (!canEditPermissions(operatorSession))
        throw UserError(QStringLiteral("普通用户无法进行权限修改操作"), QStringLiteral("权限限制"));
}

bool UserService::savePermissions(const Session &operatorSession, const QString &userId, const QList<bool> &flags)
{
    requirePermissionEditor(operatorSession);
    if (userId.isEmpty())
        throw UserError(QStringLiteral("请先在用户列表中选择用户"));
    // Checked before any SQL is built, so a list of the wrong length never reaches the UPDATE.
    if (flags.size() != Permissions::Count)
        throw std::invalid_argument("a permission row has 49 flags");
    QStringList assignments;
    SqlParams params{{QStringLiteral(":a"), userId}};
    for (int line = 0; line < Permissions::Count; ++line) {
        if (Permissions::isLocked(line))
            continue;
        assignments << QStringLiteral("N%1 = :n%1").arg(line + 1);
        params.insert(QStringLiteral(":n%1").arg(line + 1), flags.at(line));
    }
    Transaction transaction(m_db);
    // Held until the change commits, so the log's "before" is what it replaced.
    m_db.exec(QStringLiteral("UPDATE QSLB SET USER_ID = USER_ID WHERE USER_ID = :a"), {{QStringLiteral(":a"), userId}});
    // Read after the lock; no row returns false with nothing written and nothing committed.
    const std::optional<QList<bool>> before = permissions(userId);
    if (!before)
        return false;
    m_db.exec(QStringLiteral("UPDATE QSLB SET %1 WHERE USER_ID = :a").arg(assignments.join(QStringLiteral(", "))), params);
    QList<bool> after = flags;
    // The locked lines of after take their stored values, so the log reports only lines this save
    // really switched.
    for (int line = 0; line < Permissions::Count; ++line)
        if (Permissions::isLocked(line))
            after[line] = before->at(line);
    // A save that switches no line writes no log entry.
    if (const QString changes = permissionChanges(*before, after); !changes.isEmpty())
        OperationLog::record(m_db, operatorSession.userId, LoggedAction::PermissionsChanged, QStringLiteral("QSLB"), userId,
                             changes);
    transaction.commit();
    return true;
}
