#pragma once

#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"

#include "app/UserService.h"

// A scratch account set with its user service and an empty program folder,
// new for each test function (call renew() in init(), reset() in cleanup()).
class UserAccounts
{
public:
    bool renew(const QString &stem)
    {
        reset();
        if (!m_folder.renew())
            return false;
        set = std::make_unique<ScratchAccountSet>(stem);
        users = std::make_unique<UserService>(set->db());
        return true;
    }
    void reset()
    {
        users.reset();
        set.reset();
    }

    Database &db() { return set->db(); }
    QString programFolder() const { return m_folder.filePath(QString()); }

    // A user under the next number; with a password, the initial one is changed to it.
    QString add(const QString &role, const QString &password = QString())
    {
        const QString id = users->create({users->proposeUserId(), role, QStringLiteral("张三"), QStringLiteral("女"),
                                          QStringLiteral("身份证"), QStringLiteral("110101"), QStringLiteral("13800138000")},
                                         AccountSetTemplate::AdminUserId)
                               .userId;
        if (!password.isEmpty())
            users->changePassword(id, QStringLiteral("1"), password, password);
        return id;
    }

    // How many rows of a table belong to the user.
    int rows(const QString &table, const QString &userId)
    {
        return db()
            .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE USER_ID = :a").arg(table), {{QStringLiteral(":a"), userId}})
            .toInt();
    }

    std::unique_ptr<ScratchAccountSet> set;
    std::unique_ptr<UserService> users;

private:
    TempProgramFolder m_folder;
};
