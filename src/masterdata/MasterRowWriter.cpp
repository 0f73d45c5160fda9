/*
 * Builds and caches the UPDATE and INSERT statements of one keyed table from its column list,
 * binds a row's values to them by position, and reads the stored keys.
 */
#include "masterdata/MasterRowWriter.h"

#include <QSqlError>

MasterRowWriter::MasterRowWriter(Database &db, const QString &table, const QStringList &columns)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
{
}

QSqlQuery &MasterRowWriter::prepared(std::optional<QSqlQuery> &query, const QString &sql)
{
    // The statement is prepared on first use and kept in the optional, so later calls reuse it.
    // When prepare fails, the optional is emptied again, so the next call prepares anew instead of
    // using a query that failed.
    if (!query) {
        query.emplace(m_db.connection());
        if (!query->prepare(sql)) {
            const QSqlError error = query->lastError();
            query.reset();
            throw DbError(error.text(), error);
        }
    }
    return *query;
}

void MasterRowWriter::run(QSqlQuery &query, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i).isNull() ? QStringLiteral("") : values.at(i));
    if (!query.exec())
        throw DbError(query.lastError().text(), query.lastError());
}

bool MasterRowWriter::update(const QStringList &values)
{
    QStringList assignments;
    for (int column = 1; column < m_columns.size(); ++column)
        assignments << m_columns.at(column) + QStringLiteral(" = ?");
    // The key is bound last, so the values are reordered to follow the placeholders.
    QSqlQuery &query = prepared(m_update, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                              .arg(m_table, assignments.join(QStringLiteral(", ")), m_columns.first()));
    // Example: columns K, A, B give "UPDATE t SET A = ?, B = ? WHERE K = ?", and values k, a, b
    // are bound as a, b, k.
    run(query, values.mid(1) << values.first());
    return query.numRowsAffected() > 0;
}

void MasterRowWriter::insert(const QStringList &values)
{
    const QStringList placeholders(m_columns.size(), QStringLiteral("?"));
    run(prepared(m_insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m_table, m_columns.join(QStringLiteral(", ")),
                                    placeholders.join(QStringLiteral(", ")))),
        values);
}

QSet<QString> MasterRowWriter::keys()
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT %1 FROM %2").arg(m_columns.first(), m_table));
    QSet<QString> keys;
    while (query.next())
        keys.insert(query.value(0).toString());
    return keys;
}
