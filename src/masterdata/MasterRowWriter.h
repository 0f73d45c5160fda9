#pragma once

#include "db/Database.h"

#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

// Writes whole rows of one master-data table keyed by its first column: the
// statements are prepared once, so one save and an import of many rows go
// through the same code at the speed of the database.
class MasterRowWriter
{
public:
    // `columns` names the table's columns in the order of the values; the key comes first.
    MasterRowWriter(Database &db, const QString &table, const QStringList &columns);

    // Rewrites every column but the key of the row under values[0]; false when no row has that key.
    bool update(const QStringList &values);
    void insert(const QStringList &values);
    // The keys stored now.
    QSet<QString> keys();

private:
    QSqlQuery &prepared(std::optional<QSqlQuery> &query, const QString &sql);
    static void run(QSqlQuery &query, const QStringList &values);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    std::optional<QSqlQuery> m_update;
    std::optional<QSqlQuery> m_insert;
};
