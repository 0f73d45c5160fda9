#include "db/PostgresDriver.h"

#include "db/DbError.h"
#include "db/LockWait.h"

#include <QAtomicInt>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kMaintenanceDatabase = QStringLiteral("postgres");

bool says(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases)
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

QString uniqueConnectionName(const QString &purpose)
{
    static QAtomicInt counter;
    return QStringLiteral("pg-%1-%2").arg(purpose).arg(counter.fetchAndAddRelaxed(1));
}

// Account-set codes are checked before they get here; quoting keeps their case.
QString quoted(const QString &code)
{
    return QLatin1Char('"') + code + QLatin1Char('"');
}

}

PostgresDriver::PostgresDriver(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

QSqlDatabase PostgresDriver::connect(const QString &connectionName, const QString &database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(m_settings.host());
    db.setPort(m_settings.port());
    if (!m_settings.user.isEmpty())
        db.setUserName(m_settings.user);
    if (!m_settings.password.isEmpty())
        db.setPassword(m_settings.password);
    db.setDatabaseName(database);
    QString options = QStringLiteral("connect_timeout=10");
    if (!m_settings.service.isEmpty())
        options += QStringLiteral(";service=") + m_settings.service;
    db.setConnectOptions(options);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(connectionFailureText(database, error), error);
    }
    // "already exists, skipping" notices of an upgrade are not worth printing.
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO WARNING"));
    // A statement that waits for another workstation's lock gives up in
    // bounded time instead of hanging the program.
    QSqlQuery(db).exec(QStringLiteral("SET lock_timeout = %1").arg(LockWait::limit().count()));
    return db;
}

QSqlDatabase PostgresDriver::open(const QString &connectionName, const QString &accountSet) const
{
    if (!isValidAccountSetCode(accountSet))
        throw DbError(QStringLiteral("帐套编号无效：%1").arg(accountSet));
    return connect(connectionName, accountSet);
}

QStringList PostgresDriver::existingAccountSets() const
{
    const QString name = uniqueConnectionName(QStringLiteral("list"));
    QStringList codes;
    {
        QSqlDatabase db = connect(name, kMaintenanceDatabase);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate")))
            throw DbError(query.lastError().text(), query.lastError());
        while (query.next())
            codes << query.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return codes;
}

bool PostgresDriver::accountSetExists(const QString &code) const
{
    return isValidAccountSetCode(code) && existingAccountSets().contains(code);
}

QString PostgresDriver::connectionFailureText(const QString &database, const QSqlError &error) const
{
    // libpq gives no code for a connection that failed, only its text (and
    // the server's, in English on a default cluster): the operator reads the
    // cause and what to do, with the client's words after them.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString user = m_settings.user.isEmpty() ? QStringLiteral("（默认用户）") : m_settings.user;
    QString reason;
    if (says(text, {"password authentication failed", "no password supplied", "authentication failed"}))
        reason = QStringLiteral("数据库服务器拒绝了用户“%1”的登录：密码不对，或服务器上没有这个用户。请检查用户名和密码。")
                     .arg(user);
    else if (says(text, {"no pg_hba.conf entry"}))
        reason = QStringLiteral("数据库服务器不接受这台电脑的连接：请在服务器的 pg_hba.conf 中为局域网加一行"
                                "（host all all 局域网网段 scram-sha-256），然后重新加载服务器设置。");
    else if (says(text, {"role"}) && says(text, {"does not exist"}))
        reason = QStringLiteral("数据库服务器上没有用户“%1”。").arg(user);
    else if (says(text, {"database"}) && says(text, {"does not exist"}))
        reason = QStringLiteral("服务器上还没有数据库“%1”：请先在服务器电脑上用数据连接配置的“首次使用自动配置”建立数据。")
                     .arg(database);
    else if (says(text, {"connection refused", "could not connect", "timeout expired", "could not translate host name",
                         "no route to host", "network is unreachable", "connection timed out"}))
        reason = QStringLiteral("无法连接到数据库服务器 %1（端口 %2）：请检查服务器地址和端口，服务器电脑是否已开机、"
                                "PostgreSQL 是否已启动，以及它是否允许局域网连接（listen_addresses）。")
                     .arg(m_settings.host())
                     .arg(m_settings.port());
    else
        reason = QStringLiteral("无法连接到数据库服务器 %1（端口 %2）。").arg(m_settings.host()).arg(m_settings.port());
    return reason + QStringLiteral("\n（") + text.trimmed() + QStringLiteral("）");
}

void PostgresDriver::administer(const QString &sql) const
{
    const QString name = uniqueConnectionName(QStringLiteral("admin"));
    QSqlError failure;
    {
        QSqlDatabase db = connect(name, kMaintenanceDatabase);
        QSqlQuery query(db);
        if (!query.exec(sql))
            failure = query.lastError();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (failure.isValid()) {
        // insufficient_privilege: the role may not create or drop databases.
        if (failure.nativeErrorCode() == QLatin1String("42501"))
            throw DbError(QStringLiteral("数据库用户“%1”没有建立或删除数据库的权限：请在服务器上执行 "
                                         "ALTER ROLE %1 CREATEDB，或换用有此权限的用户。\n（%2）")
                              .arg(m_settings.user, failure.databaseText().trimmed()),
                          failure);
        throw DbError(failure.text(), failure);
    }
}

std::optional<ConnectionSettings> PostgresDriver::createStorage(const QString &code) const
{
    if (!isValidAccountSetCode(code))
        throw DbError(QStringLiteral("帐套编号无效：%1").arg(code));
    try {
        administer(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoted(code)));
    } catch (const DbError &error) {
        // duplicate_database, or the catalogue's unique key when another
        // program's CREATE DATABASE of the same name ran at the same moment.
        const QString state = error.sqlError().nativeErrorCode();
        if (state == QLatin1String("42P04") || state == QLatin1String("23505"))
            return std::nullopt;
        throw;
    }
    return m_settings;
}

bool PostgresDriver::publishStorage(const QString &, const ConnectionSettings &) const
{
    // The database is visible from its creation on; what tells a finished one
    // from an interrupted one is the completion mark that the template's
    // transaction writes (Schema::isFinished).
    return true;
}

void PostgresDriver::discardStorage(const QString &code, const ConnectionSettings &) const
{
    dropStorage(code);
}

void PostgresDriver::dropStorage(const QString &code) const
{
    if (!isValidAccountSetCode(code))
        throw DbError(QStringLiteral("帐套编号无效：%1").arg(code));
    administer(QStringLiteral("DROP DATABASE %1").arg(quoted(code)));
}

QString PostgresDriver::columnType(ColumnType type) const
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::DateText:
        return QStringLiteral("TEXT");
    case ColumnType::Money:
        return QStringLiteral("NUMERIC(18,2)");
    case ColumnType::Quantity:
        return QStringLiteral("INTEGER");
    case ColumnType::Fen:
        return QStringLiteral("BIGINT");
    case ColumnType::Flag:
        return QStringLiteral("BOOLEAN DEFAULT FALSE");
    case ColumnType::CreatedAt:
        return QStringLiteral("TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0)");
    case ColumnType::Identity:
        return QStringLiteral("SERIAL PRIMARY KEY");
    }
    return QStringLiteral("TEXT");
}

QString PostgresDriver::beginStatement() const
{
    return QStringLiteral("BEGIN");
}

QString PostgresDriver::lockStepStatement(std::chrono::milliseconds step) const
{
    return QStringLiteral("SET LOCAL lock_timeout = %1").arg(step.count());
}

QDateTime PostgresDriver::serverNow(const QSqlDatabase &db) const
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT now()")) || !query.next())
        throw DbError(query.lastError().text(), query.lastError());
    return query.value(0).toDateTime().toLocalTime();
}

bool PostgresDriver::isUniqueViolation(const QSqlError &error) const
{
    return error.nativeErrorCode() == QLatin1String("23505");
}

QString PostgresDriver::snapshotStatement() const
{
    return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

QString PostgresDriver::identityRestartStatement(const QString &table, const QString &column) const
{
    // Names come from the schema declaration, never from input.
    return QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) FROM %1")
        .arg(foldIdentifier(table), foldIdentifier(column));
}

QString PostgresDriver::emptyTableStatement(const QString &table) const
{
    // setval() and nextval() are never undone by a rollback, but a sequence
    // restarted by TRUNCATE is a new one of this transaction: a rollback
    // brings back the old one with the value it had.
    return QStringLiteral("TRUNCATE TABLE %1 RESTART IDENTITY").arg(table);
}
