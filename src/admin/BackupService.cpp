#include "admin/BackupService.h"

#include "db/Database.h"
#include "schema/AccountSetTemplate.h"
#include "schema/PermissionRow.h"
#include "schema/Schema.h"
#include "values/Money.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

namespace {

const QString kFormatName = QStringLiteral("StockDesk account-set backup");
// KEY, VALUE: format, version, schema, backend, account_set, created.
const QString kHeaderTable = QStringLiteral("STOCKDESK_BACKUP");
// TABLE_NAME, ROW_COUNT: every table the file holds, with its rows.
const QString kContentsTable = QStringLiteral("STOCKDESK_BACKUP_TABLES");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The installation's own records: the list of account sets names the
// databases that exist here now, and the schema version the tables that do.
bool describesInstallation(const TableDef &table)
{
    return table.name == QLatin1String("ZTXXB") || table.name == QLatin1String("XT_BB");
}

[[noreturn]] void fail(const QSqlQuery &query)
{
    throw DbError(query.lastError().text(), query.lastError());
}

void run(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        fail(query);
}

// Many rows per statement save a server round trip each. SQLite has no
// round trips and looks its parameters up by name (cost grows with the
// square of their number), so it gets a few rows per statement; PostgreSQL
// stays well within its 65535 parameters.
int rowsPerStatement(const QSqlDatabase &db, int columns)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return 16;
    return qBound(1, 30000 / qMax(1, columns), 500);
}

// Inserts rows many at a time: one statement per batch, so a server round
// trip is not paid once per row.
class BatchInsert
{
public:
    BatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
        , m_batch(rowsPerStatement(db, int(columns.size())))
        , m_full(prepared(m_batch))
    {
        m_pending.reserve(m_batch * columns.size());
    }

    void add(const QVariant &value)
    {
        m_pending << value;
        if (m_pending.size() == m_batch * m_columns.size())
            flush(m_full);
    }

    // Writes what is left; returns the rows inserted in all.
    qint64 finish()
    {
        if (!m_pending.isEmpty()) {
            QSqlQuery rest = prepared(int(m_pending.size() / m_columns.size()));
            flush(rest);
        }
        return m_rows;
    }

private:
    QSqlQuery prepared(int rows) const
    {
        const QString row = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                            + QLatin1Char(')');
        // Table and column names come from the schema declaration.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(m_table, m_columns.join(QStringLiteral(", ")),
                                     QStringList(rows, row).join(QLatin1Char(',')));
        QSqlQuery query(m_db);
        if (!query.prepare(sql))
            fail(query);
        return query;
    }

    void flush(QSqlQuery &query)
    {
        for (int i = 0; i < m_pending.size(); ++i)
            query.bindValue(i, m_pending.at(i));
        if (!query.exec())
            fail(query);
        m_rows += m_pending.size() / m_columns.size();
        m_pending.clear();
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    QSqlQuery m_full;
    QVariantList m_pending;
    qint64 m_rows = 0;
};

// A connection of its own to a backup file, closed with this object.
class BackupFile
{
public:
    enum class Mode { Write, Read };

    BackupFile(const QString &path, Mode mode)
        : m_name(QStringLiteral("backup-file-%1").arg(counter().fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (mode == Mode::Read)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw DbError(db.lastError().text(), db.lastError());
        QSqlQuery pragma(db);
        if (mode == Mode::Write) {
            // A file nobody else sees until it is complete needs no journal.
            run(pragma, QStringLiteral("PRAGMA journal_mode=OFF"));
            run(pragma, QStringLiteral("PRAGMA synchronous=FULL"));
        }
    }
    ~BackupFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    BackupFile(const BackupFile &) = delete;
    BackupFile &operator=(const BackupFile &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery query(db());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            fail(query);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec())
            fail(query);
        return query;
    }

private:
    static QAtomicInt &counter()
    {
        static QAtomicInt value;
        return value;
    }
    QString m_name;
};

QString fileColumnType(ColumnType type)
{
    switch (type) {
    case ColumnType::Quantity:
    case ColumnType::Flag:
    case ColumnType::Identity:
    case ColumnType::Fen:
        return QStringLiteral("INTEGER");
    case ColumnType::Text:
    case ColumnType::Money:
    case ColumnType::DateText:
    case ColumnType::CreatedAt:
        break;
    }
    // Money as exact decimal text: the file never holds a binary fraction.
    return QStringLiteral("TEXT");
}

// A value of the account set as the backup file keeps it.
QVariant toFile(ColumnType type, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Money:
        return moneyFromSql(value).toPlainText();
    case ColumnType::Quantity:
    case ColumnType::Identity:
    case ColumnType::Fen:
        return value.toLongLong();
    case ColumnType::Flag:
        return value.toBool() ? 1 : 0;
    case ColumnType::CreatedAt:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(kStampFormat);
        break;
    case ColumnType::Text:
    case ColumnType::DateText:
        break;
    }
    return value.toString();
}

// A value of the backup file as the account set takes it.
QVariant fromFile(ColumnType type, const QVariant &value, const QString &table)
{
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Money:
        if (const auto amount = Money::parse(value.toString()))
            return amount->toPlainText();
        throw BackupError(QStringLiteral("备份文件中表 %1 的金额无法读取：%2").arg(table, value.toString()));
    case ColumnType::Quantity:
    case ColumnType::Identity:
    case ColumnType::Fen:
        return value.toLongLong();
    case ColumnType::Flag:
        return value.toLongLong() != 0;
    case ColumnType::Text:
    case ColumnType::DateText:
    case ColumnType::CreatedAt:
        break;
    }
    return value.toString();
}

// Reads one moment of the account set; nothing is written through it.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db)
        : m_db(db)
    {
        db.exec(db.driver().snapshotStatement());
    }
    ~ReadSnapshot()
    {
        QSqlQuery end(m_db.connection());
        end.exec(QStringLiteral("ROLLBACK"));
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
};

QString backendName(ConnectionSettings::Backend backend)
{
    return backend == ConnectionSettings::Backend::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

qint64 copyTableToFile(Database &db, const BackupFile &file, const TableDef &table)
{
    QStringList declared;
    for (const ColumnDef &column : table.columns)
        declared << column.name + QLatin1Char(' ') + fileColumnType(column.type);
    file.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, declared.join(QStringLiteral(", "))));

    const QStringList columns = table.columnNames();
    // A restored account set starts with nobody marked as logged in.
    const int loginFlag = table.name == QLatin1String("USER_XX") ? int(columns.indexOf(QStringLiteral("drzt"))) : -1;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table.name));
    BatchInsert insert(file.db(), table.name, columns);
    while (rows.next()) {
        for (int c = 0; c < columns.size(); ++c)
            insert.add(c == loginFlag ? QVariant(0) : toFile(table.columns.at(c).type, rows.value(c)));
    }
    if (rows.lastError().isValid())
        fail(rows);
    return insert.finish();
}

void writeBackup(Database &db, const BackupFile &file)
{
    file.exec(QStringLiteral("BEGIN"));
    file.exec(QStringLiteral("CREATE TABLE %1 (KEY TEXT PRIMARY KEY, VALUE TEXT)").arg(kHeaderTable));
    file.exec(QStringLiteral("CREATE TABLE %1 (TABLE_NAME TEXT PRIMARY KEY, ROW_COUNT INTEGER)").arg(kContentsTable));
    {
        ReadSnapshot snapshot(db);
        for (const TableDef &table : Schema::tables()) {
            const qint64 rows = copyTableToFile(db, file, table);
            file.exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(kContentsTable), {table.name, rows});
        }
    }
    const QList<std::pair<QString, QString>> header = {
        {QStringLiteral("format"), kFormatName},
        {QStringLiteral("version"), QString::number(BackupService::FormatVersion)},
        {QStringLiteral("schema"), QString::number(Schema::CurrentVersion)},
        {QStringLiteral("backend"), backendName(db.driver().backend())},
        {QStringLiteral("account_set"), db.accountSet()},
        {QStringLiteral("created"), db.serverNow().toString(kStampFormat)},
    };
    for (const auto &[key, value] : header)
        file.exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(kHeaderTable), {key, value});
    file.exec(QStringLiteral("COMMIT"));
}

QString headerValue(const BackupFile &file, const QString &key)
{
    QSqlQuery query = file.exec(QStringLiteral("SELECT VALUE FROM %1 WHERE KEY = ?").arg(kHeaderTable), {key});
    return query.next() ? query.value(0).toString() : QString();
}

// The tables of a file that this program can restore, with their rows;
// throws BackupError for anything else.
QHash<QString, qint64> checkedContents(const BackupFile &file)
{
    const QString foreign = QStringLiteral("所选文件不是本软件的备份文件");
    try {
        QSqlQuery check = file.exec(QStringLiteral("PRAGMA quick_check"));
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            throw BackupError(QStringLiteral("备份文件已损坏"));
        if (headerValue(file, QStringLiteral("format")) != kFormatName)
            throw BackupError(foreign);
    } catch (const DbError &) {
        // Not an SQLite file, a damaged one, or one without our header.
        throw BackupError(foreign);
    }
    bool readable = false;
    const int version = headerValue(file, QStringLiteral("version")).toInt(&readable);
    if (!readable || version > BackupService::FormatVersion)
        throw BackupError(QStringLiteral("备份文件来自较新版本的程序，请先升级本程序"));
    const int schema = headerValue(file, QStringLiteral("schema")).toInt(&readable);
    if (!readable || schema > Schema::CurrentVersion)
        throw BackupError(QStringLiteral("备份文件来自较新版本的程序，请先升级本程序"));

    QHash<QString, qint64> contents;
    QSqlQuery listed = file.exec(QStringLiteral("SELECT TABLE_NAME, ROW_COUNT FROM %1").arg(kContentsTable));
    while (listed.next()) {
        const TableDef *table = Schema::table(listed.value(0).toString());
        if (!table)
            throw BackupError(QStringLiteral("备份文件含有本程序不认识的表：%1").arg(listed.value(0).toString()));
        const QSqlRecord columns = file.db().record(table->name);
        if (columns.isEmpty())
            throw BackupError(QStringLiteral("备份文件不完整，缺少表：%1").arg(table->name));
        for (int i = 0; i < columns.count(); ++i) {
            if (!table->columnNames().contains(columns.fieldName(i), Qt::CaseInsensitive))
                throw BackupError(QStringLiteral("备份文件含有本程序不认识的列：%1.%2").arg(table->name, columns.fieldName(i)));
        }
        contents.insert(table->name, listed.value(1).toLongLong());
    }
    return contents;
}

void copyTableFromFile(Database &db, const BackupFile &file, const TableDef &table, qint64 expectedRows)
{
    // A file of an older schema may lack columns added since: they take
    // their defaults.
    const QSqlRecord present = file.db().record(table.name);
    QStringList columns;
    QList<ColumnType> types;
    for (const ColumnDef &column : table.columns) {
        if (present.indexOf(column.name) >= 0) {
            columns << column.name;
            types << column.type;
        }
    }
    QSqlQuery rows = file.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table.name));
    BatchInsert insert(db.connection(), table.name, columns);
    while (rows.next()) {
        for (int c = 0; c < columns.size(); ++c)
            insert.add(fromFile(types.at(c), rows.value(c), table.name));
    }
    if (rows.lastError().isValid())
        fail(rows);
    if (insert.finish() != expectedRows)
        throw BackupError(QStringLiteral("备份文件不完整：表 %1 的行数不符").arg(table.name));

    for (const ColumnDef &column : table.columns) {
        if (column.type != ColumnType::Identity)
            continue;
        if (const QString restart = db.driver().identityRestartStatement(table.name, column.name); !restart.isEmpty())
            db.exec(restart);
    }
}

void emptyDataTables(Database &db)
{
    for (const TableDef &table : Schema::tables()) {
        if (!describesInstallation(table))
            db.exec(QStringLiteral("DELETE FROM %1").arg(table.name));
    }
}

}

BackupService::BackupService(Database &db)
    : m_db(db)
{
}

void BackupService::backup(const QString &file)
{
    const QFileInfo target(file);
    // The partial file sits beside the target so that the rename that
    // completes it stays on one file system.
    QTemporaryFile partial(target.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        throw BackupError(QStringLiteral("无法写入备份文件：%1（%2）").arg(file, partial.errorString()));
    partial.close();
    try {
        BackupFile out(partial.fileName(), BackupFile::Mode::Write);
        writeBackup(m_db, out);
    } catch (const DbError &error) {
        throw BackupError(error.message());
    }
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        throw BackupError(QStringLiteral("无法写入备份文件：%1").arg(file));
}

void BackupService::restore(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw BackupError(QStringLiteral("备份文件不存在：%1").arg(file));
    try {
        BackupFile in(file, BackupFile::Mode::Read);
        const QHash<QString, qint64> contents = checkedContents(in);
        Transaction transaction(m_db);
        emptyDataTables(m_db);
        for (const TableDef &table : Schema::tables()) {
            if (!describesInstallation(table) && contents.contains(table.name))
                copyTableFromFile(m_db, in, table, contents.value(table.name));
        }
        // Rows of an older version get what the upgrade gave the account
        // set's own rows when it reached this version.
        Schema::upgradeRows(m_db, headerValue(in, QStringLiteral("schema")).toInt());
        transaction.commit();
    } catch (const DbError &error) {
        throw BackupError(error.message());
    }
}

QDateTime BackupService::createdAt(const QString &file)
{
    const QString foreign = QStringLiteral("所选文件不是本软件的备份文件");
    if (!QFileInfo(file).isFile())
        throw BackupError(QStringLiteral("备份文件不存在：%1").arg(file));
    QDateTime created;
    try {
        BackupFile in(file, BackupFile::Mode::Read);
        if (headerValue(in, QStringLiteral("format")) != kFormatName)
            throw BackupError(foreign);
        created = QDateTime::fromString(headerValue(in, QStringLiteral("created")), kStampFormat);
    } catch (const DbError &) {
        throw BackupError(foreign);
    }
    if (!created.isValid())
        throw BackupError(foreign);
    return created;
}

void BackupService::initialise(const QString &adminPassword)
{
    QList<bool> permissions(PermissionRow::ColumnCount, false);
    for (int i = 0; i < 3; ++i)
        permissions[i] = true;
    Transaction transaction(m_db);
    emptyDataTables(m_db);
    AccountSetTemplate::insertAdministrator(m_db, adminPassword, permissions);
    transaction.commit();
}

void BackupService::compact()
{
    m_db.exec(QStringLiteral("VACUUM"));
}
