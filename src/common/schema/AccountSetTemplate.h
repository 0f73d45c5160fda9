#pragma once

#include <QList>
#include <QString>

class Database;

// The contents every new account set starts with: all tables, the
// administrator YH0001 with every command granted, the sixteen numbering
// rules and a few common definition values, so a new shop can start at once.
namespace AccountSetTemplate {

inline const QString AdminUserId = QStringLiteral("YH0001");
inline const QString AdminUserName = QStringLiteral("系统帐户");
inline const QString SystemAccountSetName = QStringLiteral("系统帐套");

// The prefix of each number type, in the order of Schema::numberTypes().
QString defaultPrefix(const QString &numberType);

// Adds the administrator YH0001, not logged in, with the password hashed
// and one permission flag per command (N1 … N49).
void insertAdministrator(Database &db, const QString &password, const QList<bool> &permissions);

// Creates the schema and the seed rows in one transaction. The system
// account set also lists itself in ZTXXB. The new log starts with the
// creation, under `creatorId` (empty when the installation makes it).
void apply(Database &db, bool systemAccountSet, const QString &adminPassword, const QString &creatorId);

}
