#pragma once

#include <QList>
#include <QString>

class Database;

// A user's row of QSLB: USER_ID and one flag per permission-controlled
// command, N1 … N49.
namespace PermissionRow {

constexpr int ColumnCount = 49;

// flags[i] goes to column N(i + 1).
void insert(Database &db, const QString &userId, const QList<bool> &flags);

}
