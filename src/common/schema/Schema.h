#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Column kinds; each backend driver maps them to its own SQL types.
enum class ColumnType {
    Text,       // free text, codes, names
    Money,      // exact decimal amount, two places, negatives allowed
    Quantity,   // whole number
    Flag,       // boolean, false by default
    DateText,   // "yyyy-MM-dd" text, compared as text
    CreatedAt,  // date-time filled by the database when the row is inserted
    Identity,   // row identity for in-place editing of small lists
    Fen,        // exact amount as a whole number of fen (64 bits), for values that are summed
};

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
    // The schema version that brought the column to a table that had been
    // there before: a backup of an older version lacks it.
    int since = 1;
};

struct IndexDef
{
    QStringList columns;
    bool unique = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    // The schema version that brought the table: a backup of an older
    // version has no such table, and the upgrade of its rows fills it.
    int since = 1;

    QStringList columnNames() const;
};

// Every table of an account set, declared in one place. Unquoted names, so
// lookups stay case-insensitive on both backends.
namespace Schema {

// 4: indexes for registers, statistics and rankings over many lines, and
// for the custom ledger's dates.
// 5: the stock ledger (KC_LSB), opened with one 期初 movement per stock row.
// 6: a return line names the register line it returns against by its row
// key (LY_ID in CG_THB and XS_THB).
// 7: the operation log (CZ_RZB), which starts empty.
inline constexpr int StockLedgerVersion = 5;
inline constexpr int ReturnSourceKeysVersion = 6;
inline constexpr int OperationLogVersion = 7;
inline constexpr int CurrentVersion = OperationLogVersion;
// The tables have been there since version 1 (but those whose TableDef::since
// names a later one); the row key (ID) of the line
// tables came with version 2.
inline constexpr int FirstVersion = 1;
inline constexpr int RowKeysVersion = 2;

const QList<TableDef> &tables();
const TableDef *table(const QString &name);

// The number type that each definition list and numbering rule belongs to.
QStringList numberTypes();   // the sixteen number types, in editor order

// Version stored in XT_BB; 0 when it has none.
int storedVersion(Database &db);
// The completion mark: the row of XT_BB is first written by the template's
// transaction, so an account set without it was cut short while being made.
bool isFinished(Database &db);
// Creates missing tables, columns and indexes and records the current
// version, inside the caller's transaction. Safe to run on a current database.
void apply(Database &db);
// apply() and upgradeRows() in a transaction of its own, when the stored
// version is older. Throws DbError for an unfinished account set.
void upgrade(Database &db);
// What an upgrade from `fromVersion` does to the rows themselves, inside the
// caller's transaction, on tables that have the current structure already: a
// database from before version 3 gets its barcodes in ASCII, one from before
// version 5 the opening movements of its stock ledger, one from before
// version 6 the source keys of its return lines. A restore runs it on rows
// from a backup of an older version.
void upgradeRows(Database &db, int fromVersion);

}
