/*
 * Writes one QSLB row for a user in a single INSERT, building the column and placeholder lists
 * from ColumnCount so that USER_ID and N1 … N49 are all bound by name.
 */
#include "schema/PermissionRow.h"

#include "db/Database.h"

#include <QStringList>

#include <stdexcept>

void PermissionRow::insert(Database &db, const QString &userId, const QList<bool> &flags)
{
    // A list that is too short or too long is refused before anything is written.
    if (flags.size() != ColumnCount)
        throw std::invalid_argument("a permission row has one flag per column");
    QStringList columns{QStringLiteral("USER_ID")};
    QStringList holders{QStringLiteral(":id")};
    SqlParams params{{QStringLiteral(":id"), userId}};
    for (int i = 1; i <= ColumnCount; ++i) {
        columns << QStringLiteral("N%1").arg(i);
        holders << QStringLiteral(":n%1").arg(i);
        // holders.last() is the placeholder just added, so ':n1' takes flags[0] and ':n49' takes
        // flags[48].
        params.insert(holders.last(), flags.at(i - 1));
    }
    db.exec(QStringLiteral("INSERT INTO QSLB (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), holders.join(QStringLiteral(", "))),
            params);
}
