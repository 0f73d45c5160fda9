#include "admin/BackupService.h"

#include "db/Database.h"
#include "oplog/OperationLog.h"
#include "schema/AccountSetTemplate.h"
#include "schema/PermissionRow.h"
#include "schema/Schema.h"
#include "values/Money.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

const QString kFormatName = QStringLiteral("StockDesk account-set backup");
// What a file without our header, or no SQLite file at all, is refused with.
const QString kForeignFile = QStringLiteral("所选文件不是本软件的备份文件");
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

// The value as a message shows it: short, and with no character that would
// break the line.
QString shown(const QVariant &value)
{
    QString text = value.toString().left(40);
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    }
    return text;
}

// A value of the backup file as the account set takes it, checked strictly
// by the column's type: text is text, a quantity a whole number, an amount
// exact decimal text within the range the database keeps. Empty when the
// value does not fit; NULL stands for NULL, except for a row key.
std::optional<QVariant> fromFile(ColumnType type, const QVariant &value)
{
    if (value.isNull())
        return type == ColumnType::Identity ? std::nullopt : std::optional<QVariant>(QVariant());
    const int kind = value.typeId();
    switch (type) {
    case ColumnType::Money: {
        // NUMERIC(18,2): sixteen digits before the point.
        constexpr qint64 kLimit = 1'000'000'000'000'000'000;
        const auto amount = kind == QMetaType::QString ? Money::parse(value.toString()) : std::nullopt;
        if (!amount || amount->fen() <= -kLimit || amount->fen() >= kLimit)
            return std::nullopt;
        return amount->toPlainText();
    }
    case ColumnType::Quantity:
    case ColumnType::Identity: {
        // Both are INTEGER (SERIAL) columns on PostgreSQL; a row key is a
        // generated, positive number.
        const qint64 lowest = type == ColumnType::Identity ? 1 : std::numeric_limits<qint32>::min();
        if (kind != QMetaType::LongLong || value.toLongLong() < lowest
            || value.toLongLong() > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return value.toLongLong();
    }
    case ColumnType::Fen:
        // BIGINT on both backends.
        if (kind != QMetaType::LongLong)
            return std::nullopt;
        return value.toLongLong();
    case ColumnType::Flag:
        if (kind != QMetaType::LongLong || (value.toLongLong() != 0 && value.toLongLong() != 1))
            return std::nullopt;
        return value.toLongLong() != 0;
    case ColumnType::Text:
    case ColumnType::DateText:
    case ColumnType::CreatedAt:
        break;
    }
    // PostgreSQL keeps no NUL in text, and text cut at one is text lost.
    if (kind != QMetaType::QString || value.toString().contains(QChar(0)))
        return std::nullopt;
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

// A version of the header within [lowest, highest]; throws BackupError for
// a newer one (this program must be upgraded first) and for one that is no
// version at all (`unknown` with the text found).
int versionBetween(const BackupFile &file, const QString &key, int lowest, int highest, const QString &unknown)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
    const QString text = headerValue(file, key);
    if (!digits.match(text).hasMatch())
        throw BackupError(unknown.arg(shown(text)));
    const int value = text.toInt();
    if (value > highest)
        throw BackupError(QStringLiteral("备份文件来自较新版本的程序，请先升级本程序"));
    if (value < lowest)
        throw BackupError(unknown.arg(text));
    return value;
}

// Reading a view runs its query, which a planted file can make endless, and
// a generated or virtual column runs code of the file's choosing too: only
// plain tables (and their indexes) are read. Returns the tables.
QStringList checkedPlainTables(const BackupFile &file)
{
    QSqlQuery objects = file.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    QStringList tables;
    while (objects.next()) {
        const QString type = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        const bool virtualTable = objects.value(2).toString().simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
        if (type == QLatin1String("table") && !virtualTable)
            tables << name;
        else if (type != QLatin1String("index"))
            throw BackupError(QStringLiteral("备份文件中的 %1 不是数据表，文件已被改动过，不能还原").arg(shown(name)));
    }
    for (const QString &table : tables) {
        QSqlQuery columns = file.exec(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"), {table});
        while (columns.next()) {
            if (columns.value(1).toInt() != 0)
                throw BackupError(QStringLiteral("备份文件中表 %1 的列 %2 不是普通的列，文件已被改动过，不能还原")
                                      .arg(shown(table), shown(columns.value(0))));
        }
    }
    return tables;
}

// The columns of a table as the file holds them, for the checks before a restore.
QStringList fileColumns(const BackupFile &file, const QString &table)
{
    QStringList names;
    QSqlQuery columns = file.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (columns.next())
        names << columns.value(0).toString();
    return names;
}

// What a restore reads from a file that passed every check made before the
// account set is touched.
struct RestorePlan
{
    int schema = Schema::CurrentVersion;
    // Per table of the schema: the columns to read and the rows the header promises.
    QHash<QString, QStringList> columns;
    QHash<QString, qint64> rows;
};

// Checks that the file is a complete backup this program can read: its
// header, its versions, every table of the schema listed and present with
// its columns. Throws BackupError for anything else, before anything changes.
RestorePlan checkedPlan(const BackupFile &file)
{
    try {
        QSqlQuery check = file.exec(QStringLiteral("PRAGMA quick_check"));
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            throw BackupError(QStringLiteral("备份文件已损坏"));
        const QStringList tables = checkedPlainTables(file);
        if (headerValue(file, QStringLiteral("format")) != kFormatName)
            throw BackupError(kForeignFile);
        if (!tables.contains(kContentsTable, Qt::CaseInsensitive))
            throw BackupError(QStringLiteral("备份文件不完整，缺少表：%1").arg(kContentsTable));
    } catch (const DbError &) {
        // Not an SQLite file, a damaged one, or one without our header.
        throw BackupError(kForeignFile);
    }
    versionBetween(file, QStringLiteral("version"), 1, BackupService::FormatVersion,
                   QStringLiteral("备份文件的格式版本无法识别：%1"));
    RestorePlan plan;
    plan.schema = versionBetween(file, QStringLiteral("schema"), Schema::FirstVersion, Schema::CurrentVersion,
                                 QStringLiteral("备份文件的数据版本无法识别：%1"));

    // Bounded by the number of tables there can be, so a planted list is not read to its end.
    const qsizetype known = Schema::tables().size();
    QSqlQuery listed = file.exec(QStringLiteral("SELECT TABLE_NAME, ROW_COUNT FROM %1 LIMIT %2").arg(kContentsTable).arg(known + 1));
    while (listed.next()) {
        const TableDef *table = listed.value(0).typeId() == QMetaType::QString ? Schema::table(listed.value(0).toString()) : nullptr;
        if (!table)
            throw BackupError(QStringLiteral("备份文件含有本程序不认识的表：%1").arg(shown(listed.value(0))));
        if (plan.rows.contains(table->name))
            throw BackupError(QStringLiteral("备份文件把表 %1 列出了两次").arg(table->name));
        if (listed.value(1).typeId() != QMetaType::LongLong || listed.value(1).toLongLong() < 0)
            throw BackupError(QStringLiteral("备份文件中表 %1 的行数无法读取：%2").arg(table->name, shown(listed.value(1))));
        plan.rows.insert(table->name, listed.value(1).toLongLong());
    }
    if (listed.lastError().isValid())
        fail(listed);

    for (const TableDef &table : Schema::tables()) {
        // A table younger than the backup is left empty; the upgrade's row
        // steps fill it as they filled the account set's own.
        if (plan.schema < table.since && !plan.rows.contains(table.name))
            continue;
        const QString missing = QStringLiteral("备份文件不完整，缺少表：%1").arg(table.name);
        if (!plan.rows.contains(table.name))
            throw BackupError(missing);
        const QStringList present = fileColumns(file, table.name);
        if (present.isEmpty())
            throw BackupError(missing);
        for (const QString &column : present) {
            if (!table.columnNames().contains(column, Qt::CaseInsensitive))
                throw BackupError(QStringLiteral("备份文件含有本程序不认识的列：%1.%2").arg(table.name, shown(column)));
        }
        QStringList read;
        for (const ColumnDef &column : table.columns) {
            if (present.contains(column.name, Qt::CaseInsensitive))
                read << column.name;
            // A file from before the row keys lacks them, and the rows get
            // new ones; one from before a later column leaves it empty for
            // the upgrade's row steps.
            else if (plan.schema >= column.since
                     && (plan.schema >= Schema::RowKeysVersion || column.type != ColumnType::Identity))
                throw BackupError(QStringLiteral("备份文件不完整，缺少列：%1.%2").arg(table.name, column.name));
        }
        plan.columns.insert(table.name, read);
    }
    return plan;
}

void copyTableFromFile(Database &db, const BackupFile &file, const TableDef &table, const RestorePlan &plan)
{
    const QStringList columns = plan.columns.value(table.name);
    const qint64 expectedRows = plan.rows.value(table.name);
    QList<ColumnType> types;
    for (const QString &name : columns)
        types << std::find_if(table.columns.cbegin(), table.columns.cend(), [&name](const ColumnDef &c) { return c.name == name; })->type;
    const QString wrongCount = QStringLiteral("备份文件不完整：表 %1 的行数不符").arg(table.name);

    // One row past the promised count is enough to know the count is wrong.
    QSqlQuery rows = file.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT ?").arg(columns.join(QStringLiteral(", ")), table.name),
                               {std::min(expectedRows, std::numeric_limits<qint64>::max() - 1) + 1});
    BatchInsert insert(db.connection(), table.name, columns);
    qint64 read = 0;
    while (rows.next()) {
        if (++read > expectedRows)
            throw BackupError(wrongCount);
        for (int c = 0; c < columns.size(); ++c) {
            const std::optional<QVariant> value = fromFile(types.at(c), rows.value(c));
            if (!value)
                throw BackupError(QStringLiteral("备份文件中表 %1 第 %2 行 %3 列的值无法读取：%4")
                                      .arg(table.name)
                                      .arg(read)
                                      .arg(columns.at(c), shown(rows.value(c))));
            insert.add(*value);
        }
    }
    if (rows.lastError().isValid())
        fail(rows);
    if (insert.finish() != expectedRows)
        throw BackupError(wrongCount);
}

// The next generated row key of every table follows the restored ones.
void restartIdentities(Database &db)
{
    for (const TableDef &table : Schema::tables()) {
        for (const ColumnDef &column : table.columns) {
            if (column.type != ColumnType::Identity || describesInstallation(table))
                continue;
            if (const QString restart = db.driver().identityRestartStatement(table.name, column.name); !restart.isEmpty())
                db.exec(restart);
        }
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

void BackupService::restore(const QString &file, const QString &operatorId)
{
    if (!QFileInfo(file).isFile())
        throw BackupError(QStringLiteral("备份文件不存在：%1").arg(file));
    try {
        BackupFile in(file, BackupFile::Mode::Read);
        const RestorePlan plan = checkedPlan(in);
        Transaction transaction(m_db);
        for (const TableDef &table : Schema::tables()) {
            if (!describesInstallation(table))
                m_db.exec(m_db.driver().emptyTableStatement(table.name));
        }
        for (const TableDef &table : Schema::tables()) {
            if (!describesInstallation(table) && plan.columns.contains(table.name))
                copyTableFromFile(m_db, in, table, plan);
        }
        // Rows of an older version get what the upgrade gave the account
        // set's own rows when it reached this version.
        Schema::upgradeRows(m_db, plan.schema);
        // Last, once nothing can refuse the file any more: PostgreSQL does not
        // undo a sequence's new value with the rest of a rolled-back transaction.
        restartIdentities(m_db);
        // The log came back with the rest of the backup; the restore itself
        // follows it, with a row key after the restored ones.
        OperationLog::record(m_db, operatorId, LoggedAction::Restore, QString(), m_db.accountSet(),
                             QStringLiteral("备份文件 %1（备份于 %2）").arg(QFileInfo(file).absoluteFilePath(),
                                                                      headerValue(in, QStringLiteral("created"))));
        transaction.commit();
    } catch (const DbError &error) {
        throw BackupError(error.message());
    }
}

QDateTime BackupService::createdAt(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw BackupError(QStringLiteral("备份文件不存在：%1").arg(file));
    QDateTime created;
    try {
        BackupFile in(file, BackupFile::Mode::Read);
        if (headerValue(in, QStringLiteral("format")) != kFormatName)
            throw BackupError(kForeignFile);
        created = QDateTime::fromString(headerValue(in, QStringLiteral("created")), kStampFormat);
    } catch (const DbError &) {
        throw BackupError(kForeignFile);
    }
    if (!created.isValid())
        throw BackupError(kForeignFile);
    return created;
}

void BackupService::initialise(const QString &adminPassword, const QString &operatorId)
{
    QList<bool> permissions(PermissionRow::ColumnCount, false);
    for (int i = 0; i < 3; ++i)
        permissions[i] = true;
    Transaction transaction(m_db);
    emptyDataTables(m_db);
    AccountSetTemplate::insertAdministrator(m_db, adminPassword, permissions);
    // The log is emptied with the rest; this row starts it again.
    OperationLog::record(m_db, operatorId, LoggedAction::Initialisation, QString(), m_db.accountSet(),
                         OperationLog::change(QStringLiteral("原有数据"), QStringLiteral("全部清空，管理员 %1")
                                                                            .arg(AccountSetTemplate::AdminUserId)));
    transaction.commit();
}

void BackupService::compact()
{
    m_db.exec(QStringLiteral("VACUUM"));
}
