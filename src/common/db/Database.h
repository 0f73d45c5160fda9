#pragma once

#include "db/ConnectionSettings.h"
#include "db/DbError.h"
#include "db/LockWait.h"
#include "db/SqlDriver.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class Money;

// Named parameters of a statement: {":A", value}.
using SqlParams = QVariantMap;

// One open connection to one account set. Statements are always prepared with
// bound values; a failure throws DbError with the client's message.
class Database
{
public:
    Database(const ConnectionSettings &settings, const QString &accountSet);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &accountSet() const { return m_accountSet; }
    const ConnectionSettings &settings() const { return m_settings; }
    const SqlDriver &driver() const { return *m_driver; }
    QSqlDatabase connection() const;
    // The columns of a table, found by its unquoted name on either backend.
    QSqlRecord record(const QString &table) const;
    bool hasTable(const QString &table) const;

    // Prepares, binds and runs; the returned query is positioned before the first row.
    QSqlQuery exec(const QString &sql, const SqlParams &params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const SqlParams &params = {});
    // Rows changed by a statement without a result set.
    int execAffected(const QString &sql, const SqlParams &params = {});
    // A statement prepared once and run many times (the lines of one
    // document), which spares the server a parse per run.
    QSqlQuery prepare(const QString &sql);
    // Binds the values and runs a prepared statement; throws DbError.
    static void run(QSqlQuery &query, const SqlParams &params);

    QDateTime serverNow() const;

    // The logged-in user whose work this connection does. Once set, every
    // transaction first makes sure the user still exists, and keeps the
    // user's row from being deleted until it ends: a user deleted at another
    // workstation saves nothing more.
    void setSessionUser(const QString &userId) { m_sessionUser = userId; }
    bool isUniqueViolation(const DbError &error) const;

    // Runs `body`, which opens its own Transaction, again when another
    // program's lock stopped it: while the lock is held (waiting in steps, so
    // the LockWait observer can keep the windows painted) up to
    // LockWait::limit(), and once after a deadlock. Then the DbError is
    // thrown with its own text. `body` must leave nothing behind when it
    // throws but what its transaction undoes. Inside an open transaction the
    // body runs once, as the outer work is lost anyway.
    template<typename Body>
    auto retrying(Body &&body) -> decltype(body());

private:
    friend class Transaction;
    // Runs `step` (one statement, or one prepare) on an open connection,
    // opening a lost one again when no transaction was running on it.
    template<typename Step>
    auto reconnecting(Step &&step) -> decltype(step());
    void reopen();
    // Decides after a failed attempt of retrying(): rethrows, or returns to
    // run the body again.
    void afterFailedAttempt(const DbError &error, LockWait &wait, bool &deadlockSeen);

    ConnectionSettings m_settings;
    std::unique_ptr<SqlDriver> m_driver;
    QString m_accountSet;
    QString m_connectionName;
    int m_openTransactions = 0;
    bool m_retrying = false;
    QString m_sessionUser;
};

// An amount read from a money column: exact from decimal text, rounded to the
// fen from the binary number that SQLite may hand back.
Money moneyFromSql(const QVariant &value);

// The exact sum of a money column on both backends: SQLite keeps a numeric as
// a binary double, and adding many doubles drifts, so the sum is taken in
// whole fen. Read the result with moneyFromFenSum.
QString fenSum(const QString &column);
Money moneyFromFenSum(const QVariant &sum);

// One unit of work: begun on construction, rolled back on destruction unless
// committed. Every write of more than one row runs inside one.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    void rollback();

    Database &m_db;
    bool m_open = true;
};

template<typename Body>
auto Database::retrying(Body &&body) -> decltype(body())
{
    if (m_retrying || m_openTransactions > 0)
        return body();
    m_retrying = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_retrying};
    LockWait wait;
    bool deadlockSeen = false;
    for (;;) {
        try {
            return body();
        } catch (const DbError &error) {
            afterFailedAttempt(error, wait, deadlockSeen);
        }
    }
}
