#pragma once

#include "UserError.h"

#include <QSqlError>

// A failed connection, statement or commit. Carries the database client's own
// message, except where another program's lock stopped the work: that is
// told in the program's own words, since the client's text ("database is
// locked") means nothing to the user.
class DbError : public UserError
{
public:
    enum class Kind {
        Other,
        // Another connection holds the write lock of an SQLite file; the
        // statement did nothing and may simply run again.
        Busy,
        // A lock wait that ran out of time (PostgreSQL's lock_timeout or a
        // statement cancelled for its duration); the transaction is lost.
        LockTimeout,
        // Two transactions waited on each other and the server undid this
        // one; running the transaction again normally succeeds.
        Deadlock,
        // The server ended the connection (a restart, an administrator) or
        // it broke; what the transaction had done is gone with it.
        ConnectionLost,
    };

    explicit DbError(const QString &message, const QSqlError &error = QSqlError())
        : DbError(kindOf(error), message, error)
    {
    }
    const QSqlError &sqlError() const { return m_error; }
    Kind kind() const { return m_kind; }

    // What the user reads when the wait for another program's lock ran out.
    static QString busyText();
    // What the user reads when a transaction was undone twice for a deadlock.
    static QString deadlockText();
    // What the user reads when the connection broke under the work.
    static QString connectionLostText();
    static Kind kindOf(const QSqlError &error);

private:
    DbError(Kind kind, const QString &message, const QSqlError &error);

    QSqlError m_error;
    Kind m_kind;
};
