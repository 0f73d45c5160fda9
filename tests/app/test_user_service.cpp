/*
 * Tests UserService on a fresh account set made by UserAccounts, which starts with the one user
 * YH0001. Users are created with a permission row in QSLB that follows their role, then updated,
 * removed and given new passwords; the tests also cover checking credentials and saving permission
 * rows. Tests check results through the service and also through direct SQL on USER_XX and QSLB,
 * so they see what was actually written. m_users is a pointer into m_accounts, taken again in each
 * init, and is only valid until cleanup resets the accounts. The last test searches every table
 * and the program's files to make sure no password that was given is stored in clear.
 */
#include "app/UserAccounts.h"

#include "app/Permissions.h"
#include "app/UserService.h"
#include "config/AppConfig.h"
#include "schema/Schema.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("管理员");
const QString kOrdinary = QStringLiteral("普通用户");

// Only ID, role and name vary between tests; the other fields are fixed so that a test can check
// they are kept.
UserRecord newUser(const QString &id, const QString &role, const QString &name = QStringLiteral("王小明"))
{
    return {id, role, name, QStringLiteral("男"), QStringLiteral("身份证"), QStringLiteral("110101"), QStringLiteral("13800138000")};
}

// The operator is always YH0001; only the role changes, which is what canEditPermissions and
// savePermissions look at.
Session operatorWithRole(const QString &role)
{
    return Session{QStringLiteral("YH0001"), role, QStringLiteral("系统帐户"), QStringLiteral("系统帐套"), QStringLiteral("maindata")};
}

// The lines that are switched on, as line numbers.
QList<int> onLines(const QList<bool> &flags)
{
    // Example: flags {false, true, true} gives {1, 2}.
    QList<int> lines;
    for (int i = 0; i < flags.size(); ++i)
        if (flags.at(i))
            lines << i;
    return lines;
}

}

class TestUserService : public QObject
{
    Q_OBJECT

private:
    UserAccounts m_accounts;
    // Not owned; it points into m_accounts.users and is taken again in each init.
    UserService *m_users = nullptr;

    QString storedPassword(const QString &userId)
    {
        return m_accounts.db()
            .scalar(QStringLiteral("SELECT USER_PWD FROM USER_XX WHERE USER_ID = :a"), {{QStringLiteral(":a"), userId}})
            .toString();
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void init()
    {
        // Gives a new account set holding only YH0001, so proposeUserId starts at YH0002.
        QVERIFY(m_accounts.renew(QStringLiteral("users")));
        m_users = m_accounts.users.get();
    }

    void cleanup() { m_accounts.reset(); }

    void newUserGetsTheRowOfItsRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QList<int>>("granted");
        QTest::newRow("administrator") << kAdmin << true << QList<int>{0, 1, 2};
        QTest::newRow("ordinary user") << kOrdinary << true << QList<int>{1};
    }

    // A role text that is neither role would leave the user without a
    // permission row: refused, nothing written, the ID still free.
    // A user deleted at another workstation saves nothing more: the next
    // transaction of their session is refused in words and writes nothing.
    void deletedUsersNextSaveIsRefused()
    {
        const QString clerk = m_accounts.add(kOrdinary);
        // A second connection that acts as the clerk, as if the clerk were working at another
        // workstation while YH0001 deletes them.
        auto session = m_accounts.set->connectAgain();
        session->setSessionUser(clerk);
        // Captures session by reference; each call runs one transaction that inserts one row into
        // SP_DDB.
        const auto save = [&](const QString &text) {
            Transaction transaction(*session);
            session->exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, SP_SL) VALUES (:n, 1)"), {{QStringLiteral(":n"), text}});
            transaction.commit();
        };
        save(QStringLiteral("BEFORE"));
        m_users->remove(QStringLiteral("YH0001"), clerk);
        try {
            save(QStringLiteral("AFTER"));
            QFAIL("a deleted user's save went through");
        } catch (const UserError &error) {
            // The refusal names the deleted user's ID.
            QCOMPARE(error.message(),
                     QStringLiteral("用户“%1”已被管理员删除，本次操作没有保存。请退出程序，用其他用户登录").arg(clerk));
        }
        // Only the "BEFORE" row is in SP_DDB, so the refused transaction wrote nothing.
        QCOMPARE(m_accounts.db().scalar(QStringLiteral("SELECT count(*) FROM SP_DDB")).toInt(), 1);
    }

    void unknownRoleIsRefused()
    {
        const QString proposed = m_users->proposeUserId();
        try {
            // "通用户" is contained in the ordinary role's text but is still refused, so only the
            // whole text counts as a role.
            m_users->create(newUser(proposed, QStringLiteral("通用户")), QStringLiteral("YH0001"));
            QFAIL("an unknown role was saved");
        } catch (const UserError &error) {
            QCOMPARE(error.message(), QStringLiteral("权限只能是“普通用户”或“管理员”，请重新选择"));
        }
        QVERIFY(!m_users->user(proposed));
        QCOMPARE(m_accounts.rows(QStringLiteral("QSLB"), proposed), 0);
        // The refusal does not use up the proposed number: it is proposed again.
        QCOMPARE(m_users->proposeUserId(), proposed);
    }

    // A user stored without a row (under a role text from before) gets its
    // role's row when changed; a row that exists keeps what was granted.
    void changeGivesAMissingRowItsRole()
    {
        const QString id = m_users->create(newUser(m_users->proposeUserId(), kOrdinary), QStringLiteral("YH0001")).userId;
        // Deleting the row stands for a user stored before rows were kept.
        m_accounts.db().exec(QStringLiteral("DELETE FROM QSLB WHERE USER_ID = :a"), {{QStringLiteral(":a"), id}});
        m_users->update(newUser(id, kAdmin), QStringLiteral("YH0001"));
        QCOMPARE(onLines(*m_users->permissions(id)), (QList<int>{0, 1, 2}));
        m_users->update(newUser(id, kOrdinary), QStringLiteral("YH0001"));
        QCOMPARE(onLines(*m_users->permissions(id)), (QList<int>{0, 1, 2}));
    }
    void newUserGetsTheRowOfItsRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, hasRow);
        QFETCH(QList<int>, granted);

        const QString proposed = m_users->proposeUserId();
        QCOMPARE(proposed, QStringLiteral("YH0002"));
        const UserService::Created created = m_users->create(newUser(proposed, role), QStringLiteral("YH0001"));
        QCOMPARE(created.userId, proposed);
        // "1" is the initial password when the settings give none;
        // initialPasswordComesFromTheSettings sets CSMM to change it.
        QCOMPARE(created.initialPassword, QStringLiteral("1"));

        const std::optional<UserRecord> stored = m_users->user(proposed);
        QVERIFY(stored);
        QCOMPARE(stored->role, role);
        QCOMPARE(stored->telephone, QStringLiteral("13800138000"));
        // The new user can log in at once with the initial password and the role it was created
        // with.
        QVERIFY(m_users->credentialsHold(proposed, QStringLiteral("1"), role));

        const std::optional<QList<bool>> flags = m_users->permissions(proposed);
        QCOMPARE(flags.has_value(), hasRow);
        if (hasRow)
            QCOMPARE(onLines(*flags), granted);
        // Both data rows have hasRow true, so each created user ends up with exactly one QSLB row.
        QCOMPARE(m_accounts.rows(QStringLiteral("QSLB"), proposed), hasRow ? 1 : 0);
    }

    void initialPasswordComesFromTheSettings()
    {
        QVERIFY(AppConfig::write(QStringLiteral("XTSZ"), QStringLiteral("CSMM"), QStringLiteral("8"), false,
                                 AppConfig::WriteString));
        const QString id = m_users->proposeUserId();
        QCOMPARE(m_users->create(newUser(id, kOrdinary), QStringLiteral("YH0001")).initialPassword, QStringLiteral("8"));
        QVERIFY(m_users->credentialsHold(id, QStringLiteral("8"), kOrdinary));
        QVERIFY(!m_users->credentialsHold(id, QStringLiteral("1"), kOrdinary));
    }

    void incompleteUserIsRefused_data()
    {
        QTest::addColumn<UserRecord>("user");
        QTest::newRow("no ID") << newUser(QString(), kAdmin);
        // A name of two blanks counts as missing, so the name is checked after blanks are removed.
        QTest::newRow("no name") << newUser(QStringLiteral("YH0002"), kAdmin, QStringLiteral("  "));
        QTest::newRow("no role") << newUser(QStringLiteral("YH0002"), QString());
    }
    void incompleteUserIsRefused()
    {
        QFETCH(UserRecord, user);
        try {
            m_users->create(user, QStringLiteral("YH0001"));
            QFAIL("an incomplete user was saved");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("信息不完全,带*号为必填项,请核对"));
        }
        // Only YH0001 is left, so the refused create wrote no user.
        QCOMPARE(m_users->users().size(), 1);
    }

    // The shown ID was saved by another workstation meanwhile: nothing is
    // written and the window is told to draw a fresh number.
    void duplicateUserIdIsRefused()
    {
        const QString id = m_users->proposeUserId();
        m_users->create(newUser(id, kAdmin), QStringLiteral("YH0001"));
        // DuplicateUserIdError is a separate type from the other refusals, so the caller can tell
        // this case apart and draw a new ID.
        QVERIFY_THROWS_EXCEPTION(DuplicateUserIdError, m_users->create(newUser(id, kOrdinary, QStringLiteral("李四")), QStringLiteral("YH0001")));
        QCOMPARE(m_users->user(id)->name, QStringLiteral("王小明"));
        QCOMPARE(onLines(*m_users->permissions(id)), (QList<int>{0, 1, 2}));
        QCOMPARE(m_users->users().size(), 2);
        // The proposal moves past the taken ID to YH0003.
        QCOMPARE(m_users->proposeUserId(), QStringLiteral("YH0003"));
    }

    // A deleted user's number stays claimed; the next user does not wait on it forever.
    void numberOfADeletedUserIsNotReused()
    {
        const QString deleted = m_accounts.add(kOrdinary);
        m_users->remove(QStringLiteral("YH0001"), deleted);
        // proposeUserId still offers the deleted user's number YH0002, yet create stores the new
        // user under YH0003 and the deleted number stays free of any user.
        QCOMPARE(m_users->proposeUserId(), deleted);
        const QString next = m_users->create(newUser(deleted, kOrdinary), QStringLiteral("YH0001")).userId;
        QCOMPARE(next, QStringLiteral("YH0003"));
        QVERIFY(!m_users->user(deleted));
    }

    void updateKeepsPasswordAndPermissions()
    {
        const QString id = m_accounts.add(kAdmin);
        // Starting from the initial password "1", the password becomes "secret" before the update.
        m_users->changePassword(id, QStringLiteral("1"), QStringLiteral("secret"), QStringLiteral("secret"));
        m_users->update(newUser(id, kOrdinary, QStringLiteral("王大明")), QStringLiteral("YH0001"));

        const UserRecord stored = *m_users->user(id);
        QCOMPARE(stored.name, QStringLiteral("王大明"));
        QCOMPARE(stored.role, kOrdinary);
        QCOMPARE(stored.sex, QStringLiteral("男"));
        QVERIFY(m_users->credentialsHold(id, QStringLiteral("secret"), kOrdinary));
        QCOMPARE(onLines(*m_users->permissions(id)), (QList<int>{0, 1, 2}));
    }

    void updatingAMissingUserIsRefused()
    {
        try {
            // YH0404 was never created; the only user in the set is YH0001.
            m_users->update(newUser(QStringLiteral("YH0404"), kAdmin), QStringLiteral("YH0001"));
            QFAIL("a missing user was updated");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("信息保存失败,\n系统找不到该用户"));
        }
        QCOMPARE(m_users->users().size(), 1);
    }

    void removeDeletesUserAndPermissionRow()
    {
        const QString id = m_accounts.add(kAdmin);
        const QString other = m_accounts.add(kOrdinary);
        m_users->remove(QStringLiteral("YH0001"), id);
        QCOMPARE(m_accounts.rows(QStringLiteral("USER_XX"), id), 0);
        QCOMPARE(m_accounts.rows(QStringLiteral("QSLB"), id), 0);
        // Only the removed user's QSLB row goes; the other user's row stays.
        QCOMPARE(m_accounts.rows(QStringLiteral("QSLB"), other), 1);
    }

    // The account set always keeps someone who can manage its users.
    void removeKeepsAnAdministrator()
    {
        const QString ordinary = m_accounts.add(kOrdinary);
        // Each refusal must have the given message and leave the target's USER_XX row in place.
        const auto refused = [this](const QString &operatorId, const QString &userId, const QString &message) {
            try {
                m_users->remove(operatorId, userId);
                QFAIL("the user was deleted");
            } catch (const UserError &e) {
                QCOMPARE(e.message(), message);
            }
            QCOMPARE(m_accounts.rows(QStringLiteral("USER_XX"), userId), 1);
        };
        refused(QStringLiteral("YH0001"), QStringLiteral("YH0001"), QStringLiteral("不能删除当前登录的用户"));
        // An ordinary user's session cannot reach the window, but the rule holds anyway.
        refused(ordinary, QStringLiteral("YH0001"), QStringLiteral("不能删除最后一个管理员，否则将无人能管理用户"));
        // With a second administrator the set may lose YH0001; second then becomes the last
        // administrator, so removing it is refused, while removing an ordinary user still works.
        const QString second = m_accounts.add(kAdmin);
        m_users->remove(second, QStringLiteral("YH0001"));
        refused(ordinary, second, QStringLiteral("不能删除最后一个管理员，否则将无人能管理用户"));
        m_users->remove(second, ordinary);
        QCOMPARE(m_accounts.rows(QStringLiteral("USER_XX"), ordinary), 0);
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("validAfter");
        QTest::newRow("changed") << "1" << "n3w" << "n3w" << "" << "n3w";
        // An empty new password with an empty confirmation is accepted and afterwards an empty
        // password holds.
        QTest::newRow("empty new password") << "1" << "" << "" << "" << "";
        QTest::newRow("wrong old password") << "2" << "n3w" << "n3w" << "旧密码输入错误,请重新输入" << "1";
        // The stored hash is read from USER_XX and given as the old password; it is refused, so
        // only the password text itself is accepted.
        QTest::newRow("hash given as old password") << "<hash>" << "n3w" << "n3w" << "旧密码输入错误,请重新输入" << "1";
        QTest::newRow("confirmation differs") << "1" << "n3w" << "n3W" << "两次密码输入一致,请重新输入" << "1";
        // Both faults at once give the old-password message, so the old password is checked before
        // the confirmation.
        QTest::newRow("wrong old and mismatch") << "2" << "a" << "b" << "旧密码输入错误,请重新输入" << "1";
    }
    void passwordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, refusal);
        QFETCH(QString, validAfter);
        const QString id = m_accounts.add(kOrdinary);
        if (oldPassword == QLatin1String("<hash>"))
            oldPassword = storedPassword(id);
        QString message;
        try {
            m_users->changePassword(id, oldPassword, newPassword, confirmation);
        } catch (const UserError &e) {
            message = e.message();
        }
        QCOMPARE(message, refusal);
        // After a refusal the initial password "1" still holds, so a refused change writes
        // nothing.
        QVERIFY(m_users->credentialsHold(id, validAfter, kOrdinary));
    }

    void unlockNeedsTheOperatorsOwnPasswordAndRole_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("holds");
        QTest::newRow("own password and role") << "own" << kAdmin << true;
        QTest::newRow("another user's password") << "other" << kAdmin << false;
        // The right password alone is not enough: the role given must be the user's stored role
        // too.
        QTest::newRow("own password, other role") << "own" << kOrdinary << false;
        // "own" was set beforehand, so an empty password is a wrong password here, unlike the
        // empty new password accepted in passwordChange.
        QTest::newRow("empty password") << "" << kAdmin << false;
    }
    void unlockNeedsTheOperatorsOwnPasswordAndRole()
    {
        QFETCH(QString, password);
        QFETCH(QString, role);
        QFETCH(bool, holds);
        const QString locked = m_accounts.add(kAdmin);
        const QString other = m_accounts.add(kOrdinary);
        m_users->changePassword(locked, QStringLiteral("1"), QStringLiteral("own"), QStringLiteral("own"));
        m_users->changePassword(other, QStringLiteral("1"), QStringLiteral("other"), QStringLiteral("other"));
        QCOMPARE(m_users->credentialsHold(locked, password, role), holds);
    }

    void onlyAdministratorsSavePermissions()
    {
        const QString id = m_accounts.add(kOrdinary);
        QVERIFY(UserService::canEditPermissions(operatorWithRole(kAdmin)));
        QVERIFY(!UserService::canEditPermissions(operatorWithRole(kOrdinary)));
        // A trailing blank makes the role not count as administrator, so the role is compared
        // exactly.
        QVERIFY(!UserService::canEditPermissions(operatorWithRole(QStringLiteral("管理员 "))));
        try {
            m_users->savePermissions(operatorWithRole(kOrdinary), id, QList<bool>(Permissions::Count, true));
            QFAIL("an ordinary user saved permissions");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("普通用户无法进行权限修改操作"));
            // The refusal carries its own caption as well as its message.
            QCOMPARE(e.caption(), QStringLiteral("权限限制"));
        }
        QCOMPARE(onLines(*m_users->permissions(id)), QList<int>{1});
    }

    void savingKeepsCompactionAndMonthEnd()
    {
        const QString id = m_accounts.add(kOrdinary);
        // N9 is set directly in the database, outside savePermissions.
        m_accounts.db().exec(QStringLiteral("UPDATE QSLB SET N9 = :t WHERE USER_ID = :a"),
                         {{QStringLiteral(":t"), true}, {QStringLiteral(":a"), id}});
        QList<bool> wanted(Permissions::Count, false);
        wanted[Permissions::MonthEndLine] = true;
        wanted[4] = wanted[48] = true;
        QVERIFY(m_users->savePermissions(operatorWithRole(kAdmin), id, wanted));
        QCOMPARE(onLines(*m_users->permissions(id)), (QList<int>{4, Permissions::CompactionLine, 48}));
    }

    void userWithoutRowGetsNothingSaved()
    {
        // A user stored under a role text from before roles were checked.
        const QString id = m_accounts.add(kOrdinary);
        m_accounts.db().exec(QStringLiteral("UPDATE USER_XX SET USER_QS = '仓管员' WHERE USER_ID = :a"), {{QStringLiteral(":a"), id}});
        m_accounts.db().exec(QStringLiteral("DELETE FROM QSLB WHERE USER_ID = :a"), {{QStringLiteral(":a"), id}});
        // savePermissions returns false and creates no row when the user has none.
        QVERIFY(!m_users->savePermissions(operatorWithRole(kAdmin), id, QList<bool>(Permissions::Count, true)));
        QCOMPARE(m_accounts.rows(QStringLiteral("QSLB"), id), 0);
        // An empty user ID is refused with an error rather than with false.
        QVERIFY_THROWS_EXCEPTION(UserError, m_users->savePermissions(operatorWithRole(kAdmin), QString(),
                                                                   QList<bool>(Permissions::Count, true)));
    }

    // Every value of every table and every file of the program folder is
    // searched for the passwords that were given.
    void noPasswordIsStoredInClear()
    {
        // Distinct texts that nothing else in the data would contain, so any match is one of these
        // passwords.
        const QString initial = QStringLiteral("Initial-7731");
        const QString changed = QStringLiteral("Changed-4412");
        QVERIFY(AppConfig::write(QStringLiteral("XTSZ"), QStringLiteral("CSMM"), initial, false, AppConfig::WriteString));
        const QString first = m_accounts.add(kAdmin);
        m_accounts.add(kOrdinary);
        // After this change the first user's password is changed, while the second user still has
        // the initial one.
        m_users->changePassword(first, initial, changed, changed);

        for (const TableDef &table : Schema::tables()) {
            // Each column of each row is turned into text and searched; the failure message names
            // the table.
            QSqlQuery rows = m_accounts.db().exec(QStringLiteral("SELECT * FROM %1").arg(table.name));
            while (rows.next()) {
                for (int c = 0; c < rows.record().count(); ++c) {
                    const QString value = rows.value(c).toString();
                    QVERIFY2(!value.contains(initial) && !value.contains(changed), qPrintable(table.name));
                }
            }
        }
        // The settings carry the initial password by design; the data files of
        // SQLite must not carry either.
        QStringList folders{m_accounts.programFolder()};
        if (!TestBackend::isPostgres())
            folders << m_accounts.set->settings().address;
        for (const QString &folder : folders) {
            QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                QVERIFY2(!bytes.contains(changed.toUtf8()), qPrintable(file.fileName()));
                // The program folder is the first entry, and it may hold the initial password
                // because it is in the settings; every other folder may hold neither password.
                if (folder != folders.first())
                    QVERIFY2(!bytes.contains(initial.toUtf8()), qPrintable(file.fileName()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestUserService)
#include "test_user_service.moc"
