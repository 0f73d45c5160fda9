#pragma once

#include "db/Database.h"
#include "db/SqlDriver.h"
#include "oplog/OperationLog.h"
#include "schema/Schema.h"
#include "values/Money.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

// Rows in every table of an account set, and a comparable picture of them,
// for the backup and restore tests.
namespace BackupSamples {

// Row keys far from the template's own, with gaps, so a restore that
// renumbers rows is caught.
inline const QList<qint64> kRowKeys = {1007, 1019, 5000};

// The installation's own tables, which a restore leaves as they are.
inline bool describesInstallation(const TableDef &table)
{
    return table.name == QLatin1String("ZTXXB") || table.name == QLatin1String("XT_BB");
}

// Row r of a table: quotes and Chinese text, negative, small and large
// amounts, and a row of NULLs (the row key excepted).
inline QVariant sample(const TableDef &table, const ColumnDef &column, int r)
{
    if (column.type == ColumnType::Identity)
        return kRowKeys.at(r);
    if (column.name == QLatin1String("drzt"))
        return false;   // login flags have a test of their own
    if (r == 2)
        return {};
    switch (column.type) {
    case ColumnType::Text:
        return QStringLiteral("甲'乙\"%1-%2-%3").arg(table.name, column.name).arg(r);
    case ColumnType::Money:
        return QStringList{QStringLiteral("-1234.56"), QStringLiteral("98765432109.99")}.at(r);
    case ColumnType::Quantity:
        return QList<int>{-5, 2147483647}.at(r);
    case ColumnType::Fen:
        return QList<qint64>{-123456, 9000000000000001}.at(r);
    case ColumnType::Flag:
        return r == 0;
    case ColumnType::DateText:
        return QStringLiteral("2026-12-%1").arg(r + 10);
    case ColumnType::CreatedAt:
        return QStringLiteral("2026-12-13 08:30:%1").arg(r + 10);
    case ColumnType::Identity:
        break;
    }
    return {};
}

inline void fill(Database &db)
{
    Transaction transaction(db);
    for (const TableDef &table : Schema::tables()) {
        if (describesInstallation(table))
            continue;
        QStringList holders;
        for (int c = 0; c < table.columns.size(); ++c)
            holders << QStringLiteral(":p%1").arg(c);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table.name, table.columnNames().join(QStringLiteral(", ")),
                                     holders.join(QStringLiteral(", ")));
        for (int r = 0; r < kRowKeys.size(); ++r) {
            SqlParams params;
            for (int c = 0; c < table.columns.size(); ++c)
                params.insert(holders.at(c), sample(table, table.columns.at(c), r));
            db.exec(sql, params);
        }
    }
    transaction.commit();
}

inline QString normalised(ColumnType type, const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (type) {
    case ColumnType::Money:
        return QString::number(moneyFromSql(value).fen());
    case ColumnType::Flag:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ColumnType::Quantity:
    case ColumnType::Identity:
    case ColumnType::Fen:
        return QString::number(value.toLongLong());
    case ColumnType::CreatedAt:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        break;
    case ColumnType::Text:
    case ColumnType::DateText:
        break;
    }
    return value.toString();
}

// Every data table's rows, each row as one line of exact values (money in
// fen), sorted, so two account sets compare whatever their backend.
inline QMap<QString, QStringList> contents(Database &db)
{
    QMap<QString, QStringList> all;
    for (const TableDef &table : Schema::tables()) {
        if (describesInstallation(table))
            continue;
        QSqlQuery rows = db.exec(QStringLiteral("SELECT %1 FROM %2").arg(table.columnNames().join(QStringLiteral(", ")), table.name));
        QStringList lines;
        while (rows.next()) {
            QStringList cells;
            for (int c = 0; c < table.columns.size(); ++c)
                cells << normalised(table.columns.at(c).type, rows.value(c));
            lines << cells.join(QLatin1Char('|'));
        }
        std::sort(lines.begin(), lines.end());
        all.insert(table.name, lines);
    }
    return all;
}

// A restore brings the backup's rows back and logs itself last: the
// contents without that one row of the operation log, which must be the
// restore's (nothing at all when it is not, so a comparison fails).
inline QMap<QString, QStringList> contentsBesideOwnRestore(Database &db)
{
    QMap<QString, QStringList> all = contents(db);
    QSqlQuery last = db.exec(QStringLiteral("SELECT ID, CZLX FROM %1 ORDER BY ID DESC LIMIT 1").arg(OperationLog::Table));
    if (!last.next() || last.value(1).toString() != LoggedAction::Restore)
        return {};
    const QString key = QString::number(last.value(0).toLongLong()) + QLatin1Char('|');
    QStringList &log = all[OperationLog::Table];
    log.erase(std::remove_if(log.begin(), log.end(), [&key](const QString &line) { return line.startsWith(key); }),
              log.end());
    return all;
}

// A new row without a key of its own takes one past the restored ones.
inline qint64 keyOfNewLine(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES ('after-restore')"));
    return db.scalar(QStringLiteral("SELECT ID FROM SP_CGB WHERE RK_BH = 'after-restore'")).toLongLong();
}

// Where each table's next generated row key comes from: PostgreSQL's
// sequences (value and whether it was drawn), SQLite's sqlite_sequence.
inline QStringList identityCounters(Database &db)
{
    QStringList counters;
    for (const TableDef &table : Schema::tables()) {
        for (const ColumnDef &column : table.columns) {
            if (column.type != ColumnType::Identity)
                continue;
            if (db.driver().backend() == ConnectionSettings::Backend::Postgres) {
                const QString sequence = db.scalar(QStringLiteral("SELECT pg_get_serial_sequence(:t, :c)"),
                                                   {{QStringLiteral(":t"), table.name},
                                                    {QStringLiteral(":c"), db.driver().foldIdentifier(column.name)}})
                                             .toString();
                QSqlQuery state = db.exec(QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence));
                state.next();
                counters << QStringLiteral("%1 %2 %3").arg(table.name, state.value(0).toString(), state.value(1).toString());
            } else {
                counters << table.name + QLatin1Char(' ')
                                + db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :t"),
                                            {{QStringLiteral(":t"), table.name}})
                                      .toString();
            }
        }
    }
    return counters;
}

}
