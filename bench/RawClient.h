/*
 * Opens the database's own C client on the file or PostgreSQL database that a Database is already
 * connected to, so benchmarks can time the same statements without the program's layers. After
 * construction exactly one of m_sqlite and m_pg is set, and every method branches on m_sqlite.
 * Calls go in order: construct, prepare() each statement once, then run() or readAll() with the
 * returned handle as often as needed. Every failure is thrown as std::runtime_error carrying the
 * client's message.
 */
#pragma once

// The database's own C client on the same account set as a Database: the
// baseline the benchmarks hold our layers against (sqlite3 C API, libpq).

#include "db/Database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArrayList>
#include <QStringList>

#include <stdexcept>

class RawClient
{
public:
    // The SQLite file is the Database connection's database name; the PostgreSQL conninfo takes
    // host, port and user from the settings and the database name from that same connection.
    explicit RawClient(Database &db)
    {
        const QSqlDatabase connection = db.connection();
        if (db.settings().backend == ConnectionSettings::Backend::Sqlite) {
            if (sqlite3_open(connection.databaseName().toUtf8().constData(), &m_sqlite) != SQLITE_OK)
                throw std::runtime_error("sqlite3_open failed");
            // Waits up to ten seconds on a lock held by another connection, such as the Database's
            // own, instead of failing at once with SQLITE_BUSY.
            sqlite3_busy_timeout(m_sqlite, 10000);
        } else {
            const QString info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                     .arg(db.settings().host())
                                     .arg(db.settings().port())
                                     .arg(connection.databaseName(), db.settings().user);
            m_pg = PQconnectdb(info.toUtf8().constData());
            if (PQstatus(m_pg) != CONNECTION_OK)
                throw std::runtime_error(PQerrorMessage(m_pg));
        }
    }
    ~RawClient()
    {
        // Statements are finalized first, since SQLite will not close a connection that still has
        // unfinalized statements.
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        if (m_sqlite)
            sqlite3_close(m_sqlite);
        if (m_pg)
            PQfinish(m_pg);
    }
    // Copies would finalize and close the same handles twice in their destructors.
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    void exec(const char *sql)
    {
        if (m_sqlite) {
            if (sqlite3_exec(m_sqlite, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_sqlite));
            return;
        }
        check(PQexec(m_pg, sql));
    }

    // Prepares a statement with placeholders $1..$n (PostgreSQL) or ?1..?n
    // (SQLite); returns its handle for run().
    int prepare(const char *sqliteSql, const char *postgresSql, int parameters)
    {
        // Only one of the two lists grows on a given backend, so handles run 0, 1, 2 in order of
        // preparing and each is its statement's index; the third prepare() returns 2 and, on
        // PostgreSQL, names the statement "s2".
        const int handle = int(m_statements.size() + m_pgNames.size());
        if (m_sqlite) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(m_sqlite, sqliteSql, -1, &statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_sqlite));
            m_statements << statement;
        } else {
            const QByteArray name = "s" + QByteArray::number(handle);
            check(PQprepare(m_pg, name.constData(), postgresSql, parameters, nullptr));
            m_pgNames << name;
        }
        return handle;
    }

    // Runs a prepared statement with text values, as the services bind them.
    void run(int handle, const QStringList &values)
    {
        // The UTF-8 copies live until the call ends: SQLite copies them on binding
        // (SQLITE_TRANSIENT) and libpq reads them through the pointer list during PQexecPrepared.
        QByteArrayList bytes;
        for (const QString &value : values)
            bytes << value.toUtf8();
        if (m_sqlite) {
            sqlite3_stmt *statement = m_statements.at(handle);
            for (int i = 0; i < bytes.size(); ++i)
                sqlite3_bind_text(statement, i + 1, bytes.at(i).constData(), int(bytes.at(i).size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(statement);
            // Reset comes before the check, so the statement can run again even after a failed
            // step; bindings are kept, and each call binds the values it is given.
            sqlite3_reset(statement);
            // A row counts as success: only the first step runs, so a statement returning rows
            // stops there.
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw std::runtime_error(sqlite3_errmsg(m_sqlite));
            return;
        }
        QList<const char *> pointers;
        for (const QByteArray &b : bytes)
            pointers << b.constData();
        check(PQexecPrepared(m_pg, m_pgNames.at(handle).constData(), int(pointers.size()), pointers.constData(),
                             nullptr, nullptr, 0));
    }

    // Runs a prepared query and reads every column of every row as text, as
    // a list window does; returns the number of rows.
    qint64 readAll(int handle, const QStringList &values)
    {
        QByteArrayList bytes;
        for (const QString &value : values)
            bytes << value.toUtf8();
        qint64 rows = 0;
        if (m_sqlite) {
            sqlite3_stmt *statement = m_statements.at(handle);
            for (int i = 0; i < bytes.size(); ++i)
                sqlite3_bind_text(statement, i + 1, bytes.at(i).constData(), int(bytes.at(i).size()), SQLITE_TRANSIENT);
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                // Asking for each column's text makes SQLite produce it, the work a list window
                // pays; the pointer itself is discarded.
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    sqlite3_column_text(statement, column);
                ++rows;
            }
            sqlite3_reset(statement);
            if (rc != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(m_sqlite));
            return rows;
        }
        QList<const char *> pointers;
        for (const QByteArray &b : bytes)
            pointers << b.constData();
        PGresult *result = PQexecPrepared(m_pg, m_pgNames.at(handle).constData(), int(pointers.size()),
                                          pointers.constData(), nullptr, nullptr, 0);
        // Only a query with rows passes; a plain command here throws.
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            PQclear(result);
            throw std::runtime_error(PQerrorMessage(m_pg));
        }
        rows = PQntuples(result);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < PQnfields(result); ++column)
                PQgetvalue(result, row, column);
        }
        PQclear(result);
        return rows;
    }

private:
    // The status is read before PQclear frees the result; command and row results both pass, and a
    // null result reads as PGRES_FATAL_ERROR.
    void check(PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(m_pg));
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    // Used only on SQLite, and m_pgNames only on PostgreSQL; in each, a statement's position is
    // its handle.
    QList<sqlite3_stmt *> m_statements;
    QByteArrayList m_pgNames;
};
