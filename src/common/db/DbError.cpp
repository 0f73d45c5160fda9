#include "db/DbError.h"

namespace {

QString messageFor(DbError::Kind kind, const QString &message)
{
    switch (kind) {
    case DbError::Kind::Busy:
    case DbError::Kind::LockTimeout:
        return DbError::busyText();
    case DbError::Kind::Deadlock:
        return DbError::deadlockText();
    case DbError::Kind::ConnectionLost:
        return DbError::connectionLostText();
    case DbError::Kind::Other:
        break;
    }
    return message;
}

}

DbError::DbError(Kind kind, const QString &message, const QSqlError &error)
    : UserError(messageFor(kind, message), kind == Kind::Other ? QStringLiteral("错误") : QStringLiteral("提示"))
    , m_error(error)
    , m_kind(kind)
{
}

QString DbError::busyText()
{
    return QStringLiteral("其他工作站或任务正在写入数据，请稍后再试。\n本次操作没有保存任何数据。");
}

QString DbError::deadlockText()
{
    return QStringLiteral("与其他工作站的操作相互等待，未能完成。\n本次操作没有保存任何数据，请再试一次。");
}

QString DbError::connectionLostText()
{
    return QStringLiteral("与数据库服务器的连接中断了，这次操作没有保存，请再操作一次");
}

DbError::Kind DbError::kindOf(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (code.isEmpty())
        return Kind::Other;
    // SQLite gives its result code as a number of at most four digits
    // (extended codes carry the primary one in the low byte); PostgreSQL
    // gives a five-character SQLSTATE.
    if (code.size() < 5) {
        bool number = false;
        const int primary = code.toInt(&number) & 0xff;
        // SQLITE_BUSY, or SQLITE_LOCKED between connections of one process.
        return number && (primary == 5 || primary == 6) ? Kind::Busy : Kind::Other;
    }
    // connection_exception, and the server shutting down or ending the backend.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return Kind::ConnectionLost;
    if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return Kind::Deadlock;
    // lock_not_available, and query_canceled as a statement time-out ends a wait.
    if (code == QLatin1String("55P03") || code == QLatin1String("57014"))
        return Kind::LockTimeout;
    return Kind::Other;
}
