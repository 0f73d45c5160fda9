#pragma once

#include "reports/GridSource.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class QAbstractItemModel;

// One print field and the grid cell it is filled from.
struct FieldSource
{
    QString field;
    CellSource source;
};

// The workstation's scratch print database: a SQLite file of its own, so two
// workstations printing at once never see each other's rows. Windows copy a
// grid into one of its print tables and the report reads that table back.
class PrintDatabase
{
public:
    struct Table
    {
        QString name;
        QStringList columns;
    };
    // Every print table and its columns; reports and fills are checked against it.
    static const QList<Table> &tables();
    static const Table *table(const QString &name);

    static QString defaultFile();   // pttemp/pttmp.db in the program folder

    explicit PrintDatabase(const QString &file = defaultFile(),
                           const QString &connectionName = QStringLiteral("pttmp"));
    ~PrintDatabase();
    PrintDatabase(const PrintDatabase &) = delete;
    PrintDatabase &operator=(const PrintDatabase &) = delete;

    // Opens the file, creating it and any missing table.
    bool open();
    QString lastError() const { return m_error; }
    QString file() const { return m_file; }

    enum class FillMode { Replace, Append };
    // Writes one print row per grid row in grid order, in one transaction
    // together with emptying the table (Replace), so a failed fill leaves the
    // previous rows as they were.
    bool fill(const QString &table, const QAbstractItemModel &grid,
              const QList<FieldSource> &sources, FillMode mode = FillMode::Replace,
              const Progress &progress = {});
    bool clear(const QString &table);
    // The table's rows in the order they were written, the given fields only.
    std::optional<QList<QStringList>> rows(const QString &table, const QStringList &fields);

private:
    bool fail(const QString &message);
    bool knownFields(const QString &table, const QStringList &fields);
    static QString quoted(const QString &identifier);

    QString m_file;
    QString m_connection;
    QString m_error;
};
