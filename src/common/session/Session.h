#pragma once

#include <QList>
#include <QString>

// Who works in which account set: the operator context that the login fills
// and that the main window shows in status panels 1, 3, 5 and 7. Windows and
// services read the operator from here, never from widget texts.
struct Session
{
    QString userId;          // panel 1, USER_XX.USER_ID
    QString role;            // panel 3, "普通用户" or "管理员"
    QString userName;        // panel 5, USER_XX.USER_NM
    QString accountSetName;  // panel 7, ZTXXB.ZTNM
    QString accountSetCode;  // ZTXXB.ZTBH: database or file name
    // N1 … N49 of the user's permission row as read at login; a user
    // without a row, or a session nobody logged into, holds none.
    QList<bool> permissions;

    static inline const QString OrdinaryRole = QStringLiteral("普通用户");
    static inline const QString AdminRole = QStringLiteral("管理员");
    // The name under which maindata, the system account set, is listed.
    static inline const QString SystemAccountSetName = QStringLiteral("系统帐套");

    // Whether the user may run the permission row's command ("M22", "m15":
    // line 22, line 15); commands outside the row are everyone's.
    bool mayRun(const QString &command) const
    {
        bool numbered = false;
        const int line = command.mid(1).toInt(&numbered);
        if (!command.startsWith(QLatin1Char('M'), Qt::CaseInsensitive) || !numbered || line < 1 || line > 49)
            return true;
        return permissions.value(line - 1, false);
    }

    bool isLoggedIn() const { return !userId.isEmpty(); }
    bool isAdmin() const { return role == AdminRole; }
    bool inSystemAccountSet() const { return accountSetName == SystemAccountSetName; }
};
