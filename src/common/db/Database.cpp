#include "db/Database.h"

#include "values/Money.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>

#include <cmath>

namespace {
QString nextConnectionName(const QString &accountSet)
{
    static QAtomicInt counter;
    return QStringLiteral("stockdesk-%1-%2").arg(accountSet).arg(counter.fetchAndAddRelaxed(1));
}

// A number too large for its column or for the arithmetic: PostgreSQL's
// numeric_value_out_of_range ("integer out of range", "numeric field
// overflow"), SQLite's integer overflow of SUM. The client's English text
// means nothing to the operator, so such a failure is said in words.
bool isOutOfRange(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("22003")
           || error.databaseText().contains(QLatin1String("integer overflow"), Qt::CaseInsensitive);
}

// Whether the client's connection is gone: libpq says so once the server
// ended it, though the statement's error may not carry a code for it.
bool connectionBroken(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    // Qt names libpq's connection by its struct.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

DbError failure(const QSqlError &error)
{
    // A statement on a connection the client already closed fails without
    // any error: that is a lost connection, never an empty box.
    if (error.type() == QSqlError::NoError)
        return DbError(QStringLiteral("connection not open"),
                       QSqlError(QString(), QStringLiteral("connection not open"), QSqlError::ConnectionError,
                                 QStringLiteral("08003")));
    if (isOutOfRange(error))
        return DbError(QStringLiteral("数量或金额超出了系统允许的范围，操作没有完成，数据没有改变"), error);
    return DbError(error.text(), error);
}

DbError failure(const QSqlQuery &query)
{
    if (connectionBroken(query.driver()))
        return DbError(query.lastError().text(),
                       QSqlError(query.lastError().driverText(), query.lastError().databaseText(),
                                 QSqlError::ConnectionError, QStringLiteral("08006")));
    return failure(query.lastError());
}

// Runs a statement (the prepared one when `sql` is null). An SQLite file
// whose write lock another program holds refuses the statement after one
// wait step without doing anything, so it simply runs again until the
// lock is free or the wait is spent.
void execute(QSqlQuery &query, const QString &sql = QString())
{
    LockWait wait;
    for (;;) {
        if (sql.isNull() ? query.exec() : query.exec(sql))
            return;
        DbError error = failure(query);
        if (error.kind() != DbError::Kind::Busy || !wait.another())
            throw error;
    }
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

template<typename Step>
auto Database::reconnecting(Step &&step) -> decltype(step())
{
    // Outside a transaction nothing is lost with a broken connection: the
    // first statement of the next piece of work finds it broken, the
    // connection is opened again and the statement runs on the new one.
    // Inside a transaction the work is gone, and the error says so.
    if (m_openTransactions == 0 && !connection().isOpen())
        reopen();
    try {
        return step();
    } catch (const DbError &error) {
        if (error.kind() != DbError::Kind::ConnectionLost || m_openTransactions > 0)
            throw;
    }
    reopen();
    return step();
}

void Database::reopen()
{
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        throw DbError(QStringLiteral("无法重新连接数据库服务器：%1").arg(db.lastError().text()), db.lastError());
}

QSqlQuery Database::exec(const QString &sql, const SqlParams &params)
{
    // PostgreSQL cannot prepare DDL or transaction control: statements
    // without parameters run directly.
    if (params.isEmpty()) {
        return reconnecting([&] {
            QSqlQuery query(connection());
            query.setForwardOnly(true);
            execute(query, sql);
            return query;
        });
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
    return reconnecting([&] {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failure(query);
        return query;
    });
}

void Database::run(QSqlQuery &query, const SqlParams &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(it.key(), it.value());
    execute(query);
}

QDateTime Database::serverNow() const
{
    return m_driver->serverNow(connection());
}

bool Database::isUniqueViolation(const DbError &error) const
{
    return m_driver->isUniqueViolation(error.sqlError());
}

void Database::afterFailedAttempt(const DbError &error, LockWait &wait, bool &deadlockSeen)
{
    switch (error.kind()) {
    case DbError::Kind::Deadlock:
        // The other transaction went on when this one was undone; a second
        // deadlock means the two keep meeting, and the user had better know.
        if (deadlockSeen)
            throw error;
        deadlockSeen = true;
        return;
    case DbError::Kind::LockTimeout:
        if (!wait.another())
            throw error;
        return;
    case DbError::Kind::Busy:
        // The statement waited the whole time already.
    case DbError::Kind::ConnectionLost:
        // The work may have been cut half way: the user decides whether to
        // do it again, as the message asks.
    case DbError::Kind::Other:
        break;
    }
    throw error;
}

namespace {

// The backends hand numeric columns back as "-123.45" (PostgreSQL) or as a
// whole number (SQLite): read those directly, since a list reads thousands.
std::optional<Money> plainDecimal(const QString &text)
{
    const qsizetype size = text.size();
    qsizetype i = size > 0 && text.at(0) == QLatin1Char('-') ? 1 : 0;
    const bool negative = i == 1;
    qint64 units = 0;
    int digits = 0;
    for (; i < size && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++digits)
        units = units * 10 + (text.at(i).unicode() - u'0');
    if (digits == 0 || digits > 15)
        return std::nullopt;
    qint64 fen = units * 100;
    if (i < size) {
        if (text.at(i) != QLatin1Char('.') || size - i - 1 > 2)
            return std::nullopt;
        int scale = 10;
        for (++i; i < size; ++i, scale /= 10) {
            if (!text.at(i).isDigit() || text.at(i).unicode() >= 128)
                return std::nullopt;
            fen += (text.at(i).unicode() - u'0') * scale;
        }
    }
    return Money::fromFen(negative ? -fen : fen);
}

}

Money moneyFromSql(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return Money::fromFen(std::llround(value.toDouble() * 100.0));
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Money::fromYuan(value.toLongLong());
    default:
        break;
    }
    const QString text = value.toString();
    if (const std::optional<Money> plain = plainDecimal(text))
        return *plain;
    return Money::fromStoredText(text).value_or(Money());
}

QString fenSum(const QString &column)
{
    return QStringLiteral("COALESCE(SUM(ROUND(%1 * 100)), 0)").arg(column);
}

Money moneyFromFenSum(const QVariant &sum)
{
    // A whole number of fen: a double on SQLite, a numeric text on PostgreSQL.
    return Money::fromFen(std::llround(sum.toDouble()));
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    db.exec(db.driver().beginStatement());
    ++db.m_openTransactions;
    if (!db.m_sessionUser.isEmpty() && db.m_openTransactions == 1) {
        bool present = false;
        try {
            present = db.exec(QStringLiteral("SELECT 1 FROM USER_XX WHERE USER_ID = :u") + db.driver().keepRowsClause(),
                              {{QStringLiteral(":u"), db.m_sessionUser}})
                          .next();
        } catch (const DbError &) {
            rollback();
            throw;
        }
        if (!present) {
            rollback();
            throw UserError(QStringLiteral("用户“%1”已被管理员删除，本次操作没有保存。请退出程序，用其他用户登录")
                                .arg(db.m_sessionUser),
                            QStringLiteral("提示"));
        }
    }
    // Under retrying() a lock wait ends after one step, so the observer hears
    // of it and the transaction runs again, instead of blocking the program
    // for the whole wait inside one statement.
    if (db.m_retrying && db.m_openTransactions == 1) {
        const QString step = db.driver().lockStepStatement(LockWait::step());
        if (!step.isEmpty()) {
            try {
                db.exec(step);
            } catch (const DbError &) {
                rollback();
                throw;
            }
        }
    }
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

void Transaction::rollback()
{
    m_open = false;
    --m_db.m_openTransactions;
    // A broken connection has rolled back on the server already.
    if (!m_db.connection().isOpen())
        return;
    QSqlQuery query(m_db.connection());
    query.exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
    --m_db.m_openTransactions;
}
