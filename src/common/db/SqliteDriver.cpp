#include "db/SqliteDriver.h"

#include "ProgramFolder.h"
#include "db/DbError.h"
#include "db/LockWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

SqliteDriver::SqliteDriver(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

QString SqliteDriver::dataFolder() const
{
    return QDir::cleanPath(ProgramFolder::file(m_settings.address.isEmpty() ? QStringLiteral("data")
                                                                           : m_settings.address));
}

QString SqliteDriver::fileFor(const QString &code) const
{
    return dataFolder() + QLatin1Char('/') + code + QStringLiteral(".db");
}

QSqlDatabase SqliteDriver::connect(const QString &connectionName, const QString &file) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // A second program on the same file waits for a writer instead of
    // failing: one step here, and Database runs the statement again while
    // the LockWait lasts.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWait::step().count()));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(error.text(), error);
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return db;
}

QSqlDatabase SqliteDriver::open(const QString &connectionName, const QString &accountSet) const
{
    if (!isValidAccountSetCode(accountSet) || !accountSetExists(accountSet))
        throw DbError(QStringLiteral("帐套数据文件不存在：%1").arg(fileFor(accountSet)));
    return connect(connectionName, fileFor(accountSet));
}

QStringList SqliteDriver::existingAccountSets() const
{
    QStringList codes;
    for (const QFileInfo &info : QDir(dataFolder()).entryInfoList({QStringLiteral("*.db")}, QDir::Files))
        codes << info.completeBaseName();
    return codes;
}

bool SqliteDriver::accountSetExists(const QString &code) const
{
    return isValidAccountSetCode(code) && QFileInfo::exists(fileFor(code));
}

std::optional<ConnectionSettings> SqliteDriver::createStorage(const QString &code) const
{
    if (!isValidAccountSetCode(code))
        throw DbError(QStringLiteral("帐套编号无效：%1").arg(code));
    if (!QDir().mkpath(dataFolder()))
        throw DbError(QStringLiteral("无法创建数据目录：%1").arg(dataFolder()));
    if (accountSetExists(code))
        return std::nullopt;
    // A folder of its own beside the data files: the file is filled there,
    // unseen by every other program, and moved into place only when whole.
    QTemporaryDir staging(dataFolder() + QStringLiteral("/.") + code + QStringLiteral("-creating-XXXXXX"));
    if (!staging.isValid())
        throw DbError(QStringLiteral("无法创建帐套数据文件：%1（%2）").arg(fileFor(code), staging.errorString()));
    staging.setAutoRemove(false);
    ConnectionSettings built = m_settings;
    built.address = staging.path();
    QFile file(SqliteDriver(built).fileFor(code));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        staging.remove();
        throw DbError(QStringLiteral("无法创建帐套数据文件：%1（%2）").arg(file.fileName(), file.errorString()));
    }
    return built;
}

bool SqliteDriver::publishStorage(const QString &code, const ConnectionSettings &built) const
{
    const QByteArray from = QFile::encodeName(SqliteDriver(built).fileFor(code));
    const QByteArray to = QFile::encodeName(fileFor(code));
    // Never replaces a file: of two programs creating the same code, the
    // second finds the first one's file and leaves it alone.
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without that rename: a hard link is just as exclusive.
        result = ::link(from.constData(), to.constData());
    }
    const int error = result == 0 ? 0 : errno;
    discardStorage(code, built);
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw DbError(QStringLiteral("无法创建帐套数据文件：%1（%2）").arg(fileFor(code), QString::fromLocal8Bit(std::strerror(error))));
    // The new name survives a power cut only once the folder is written out.
    const int folder = ::open(QFile::encodeName(dataFolder()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void SqliteDriver::discardStorage(const QString &, const ConnectionSettings &built) const
{
    QDir(built.address).removeRecursively();
}

void SqliteDriver::dropStorage(const QString &code) const
{
    if (!accountSetExists(code))
        throw DbError(QStringLiteral("帐套数据文件不存在：%1").arg(fileFor(code)));
    const QString file = fileFor(code);
    if (!QFile::remove(file))
        throw DbError(QStringLiteral("无法删除帐套数据文件：%1").arg(file));
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
}

QString SqliteDriver::columnType(ColumnType type) const
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::DateText:
        return QStringLiteral("TEXT");
    case ColumnType::Money:
        return QStringLiteral("NUMERIC");
    case ColumnType::Quantity:
        return QStringLiteral("INTEGER");
    case ColumnType::Fen:
        return QStringLiteral("BIGINT");
    case ColumnType::Flag:
        return QStringLiteral("INTEGER DEFAULT 0");
    case ColumnType::CreatedAt:
        return QStringLiteral("TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))");
    case ColumnType::Identity:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDriver::beginStatement() const
{
    // Take the write lock at once, so two writers queue instead of deadlocking.
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDriver::lockStepStatement(std::chrono::milliseconds) const
{
    // The busy time-out set when the file is opened is one step already.
    return {};
}

QDateTime SqliteDriver::serverNow(const QSqlDatabase &) const
{
    return QDateTime::currentDateTime();
}

bool SqliteDriver::isUniqueViolation(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    return (code == QLatin1String("19") || code == QLatin1String("2067") || code == QLatin1String("1555"))
           && error.databaseText().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive);
}

QString SqliteDriver::snapshotStatement() const
{
    // A deferred transaction reads one snapshot of the write-ahead log and
    // leaves the write lock to others.
    return QStringLiteral("BEGIN");
}

QString SqliteDriver::identityRestartStatement(const QString &, const QString &) const
{
    // AUTOINCREMENT remembers every inserted key, given or generated.
    return {};
}

QString SqliteDriver::emptyTableStatement(const QString &table) const
{
    // The AUTOINCREMENT counter is a row of sqlite_sequence, as transactional as any.
    return QStringLiteral("DELETE FROM %1").arg(table);
}
