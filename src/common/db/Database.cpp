#include "db/Database.h"

#include "values/Money.h"

#include <QAtomicInt>
#include <QSqlError>

#include <cmath>

namespace {
QString nextConnectionName(const QString &accountSet)
{
    static QAtomicInt counter;
    return QStringLiteral("stockdesk-%1-%2").arg(accountSet).arg(counter.fetchAndAddRelaxed(1));
}
}

Database::Database(const ConnectionSettings &settings, const QString &accountSet)
    : m_settings(settings)
    , m_driver(SqlDriver::create(settings))
    , m_accountSet(accountSet)
    , m_connectionName(nextConnectionName(accountSet))
{
    QSqlDatabase db = m_driver->open(m_connectionName, accountSet);
    // Decimal columns come back as exact text instead of double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlRecord Database::record(const QString &table) const
{
    return connection().record(m_driver->foldIdentifier(table));
}

bool Database::hasTable(const QString &table) const
{
    return connection().tables().contains(m_driver->foldIdentifier(table));
}

QSqlQuery Database::exec(const QString &sql, const SqlParams &params)
{
    // PostgreSQL cannot prepare DDL or transaction control: statements
    // without parameters run directly.
    if (params.isEmpty()) {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throw DbError(query.lastError().text(), query.lastError());
        return query;
    }
    QSqlQuery query = prepare(sql);
    run(query, params);
    return query;
}

QVariant Database::scalar(const QString &sql, const SqlParams &params)
{
    QSqlQuery query = exec(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

int Database::execAffected(const QString &sql, const SqlParams &params)
{
    return exec(sql, params).numRowsAffected();
}

QSqlQuery Database::prepare(const QString &sql)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError().text(), query.lastError());
    return query;
}

void Database::run(QSqlQuery &query, const SqlParams &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec())
        throw DbError(query.lastError().text(), query.lastError());
}

QDateTime Database::serverNow() const
{
    return m_driver->serverNow(connection());
}

bool Database::isUniqueViolation(const DbError &error) const
{
    return m_driver->isUniqueViolation(error.sqlError());
}

Money moneyFromSql(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return Money::fromFen(std::llround(value.toDouble() * 100.0));
    return Money::fromStoredText(value.toString()).value_or(Money());
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    db.exec(db.driver().beginStatement());
}

Transaction::~Transaction()
{
    if (m_open) {
        QSqlQuery rollback(m_db.connection());
        rollback.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
}
