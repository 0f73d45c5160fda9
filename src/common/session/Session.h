#pragma once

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

    static inline const QString OrdinaryRole = QStringLiteral("普通用户");
    static inline const QString AdminRole = QStringLiteral("管理员");
    // The name under which maindata, the system account set, is listed.
    static inline const QString SystemAccountSetName = QStringLiteral("系统帐套");

    bool isLoggedIn() const { return !userId.isEmpty(); }
    bool isAdmin() const { return role == AdminRole; }
    bool inSystemAccountSet() const { return accountSetName == SystemAccountSetName; }
};
