/*
 * Keeps a local SQLite scratch file of fixed print tables that reports read from. tables()
 * declares every table and its text columns. open() creates the folder, connects under the named
 * connection and creates any missing table. fill() copies an item model's rows into a table,
 * clear() empties one, and rows() reads one back in insertion order. Each of these first checks
 * the table and field names against tables() through knownFields(). A failure stores its message
 * through fail() and yields false or nullopt. The destructor closes and removes the named
 * connection.
 */
#include "reports/PrintDatabase.h"

#include "ProgramFolder.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

const QList<PrintDatabase::Table> &PrintDatabase::tables()
{
    // Built once by the lambda on first use.
    static const QList<Table> all = [] {
        const QStringList cgxx{"ID", "NM", "DL", "GG", "DW", "DJ", "SL", "JE", "GYS", "RQ", "JBR"};
        const QStringList cgth{"ID", "MC", "DL", "CGID", "GYS", "DJ", "SL", "GG", "DW", "JE",
                               "JBR", "CGRQ", "THRQ", "SM"};
        const QStringList goodsLines{"ID", "TM", "NM", "JM", "FL", "GG", "DW", "DJ", "SL", "JE"};
        const QStringList partners{"ID", "MC", "LX", "LXR", "DH", "YX", "CZ"};
        // The sales twins differ from the purchase tables only in who the partner is.
        auto sales = [](QStringList columns) {
            columns.replaceInStrings(QStringLiteral("GYS"), QStringLiteral("KH"));
            columns.replaceInStrings(QStringLiteral("CGID"), QStringLiteral("XSID"));
            return columns;
        };
        return QList<Table>{
            {"KC", {"ID", "TM", "NM", "DL", "GG", "DW", "GJDJ", "SL", "JE", "LSJ", "GYS", "JBR", "RQ"}},
            {"JCXXB", {"bh", "tm", "mc", "jm", "fl", "dw", "gg", "dj", "lsj", "gys", "sm"}},
            {"CWB", {"编号", "收付款项目", "金额", "收付款方式", "收付单位", "经手人", "类型",
                     "收付款日期", "说明"}},
            {"SPPSB", goodsLines},
            {"CGDD", goodsLines},
            {"CGXXB", cgxx},
            {"XSXXB", sales(cgxx)},
            {"CGTHB", cgth},
            {"XSTHB", sales(cgth)},
            {"GYS", partners},
            {"KH", partners},
            {"TJXX", {"ID", "TM", "NM", "JM", "FL", "GG", "DW", "DJ", "SL", "JBR", "RQ"}},
            {"CBHS", {"BH", "SPBH", "NM", "DL", "GG", "DW", "SL", "DJ", "JE", "CBJ", "CBJE"}},
        };
    }();
    return all;
}

const PrintDatabase::Table *PrintDatabase::table(const QString &name)
{
    // A linear search. The returned pointer points into the static list, so it stays valid for the
    // program's lifetime.
    for (const Table &t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

QString PrintDatabase::defaultFile()
{
    return ProgramFolder::file(QStringLiteral("pttemp/pttmp.db"));
}

PrintDatabase::PrintDatabase(const QString &file, const QString &connectionName)
    : m_file(file), m_connection(connectionName)
{
}

PrintDatabase::~PrintDatabase()
{
    // When the connection was never added, there is nothing to close.
    if (!QSqlDatabase::contains(m_connection))
        return;
    // Passing false fetches the connection without opening it. It is closed before
    // removeDatabase() drops it.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool PrintDatabase::open()
{
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：%1").arg(QFileInfo(m_file).absolutePath()));
    // Reuses an existing connection of the same name, so open() can run more than once.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_file);
    if (!db.open())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    // Scratch rows are written again at every print: waiting for the disk
    // after each write would buy nothing.
    query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // All tables are created in one transaction, so a failing CREATE leaves none of this run's
    // tables behind.
    if (!db.transaction())
        return fail(db.lastError().text());
    for (const Table &t : tables()) {
        QStringList columns;
        for (const QString &c : t.columns)
            columns << quoted(c) + QStringLiteral(" TEXT");
        if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                            .arg(quoted(t.name), columns.join(QStringLiteral(", "))))) {
            db.rollback();
            return fail(query.lastError().text());
        }
    }
    if (!db.commit())
        return fail(db.lastError().text());
    // Clears any message left by an earlier failure.
    m_error.clear();
    return true;
}

bool PrintDatabase::fill(const QString &table, const QAbstractItemModel &grid,
                         const QList<FieldSource> &sources, FillMode mode, const Progress &progress)
{
    QStringList fields;
    for (const FieldSource &s : sources)
        fields << s.field;
    // Validates the table and field names before any SQL text is built from them.
    if (!knownFields(table, fields))
        return false;

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    // Rolls back the whole transaction, including the Replace delete, then records the error and
    // returns false.
    auto abort = [&](const QSqlError &error) {
        db.rollback();
        return fail(error.text());
    };
    // Replace empties the table inside the same transaction. Any other mode appends after the
    // existing rows.
    if (mode == FillMode::Replace && !query.exec(QStringLiteral("DELETE FROM ") + quoted(table)))
        return abort(query.lastError());

    QStringList columns;
    for (const QString &f : fields)
        columns << quoted(f);
    // One placeholder per field; three fields give "?,?,?".
    const QString placeholders = QStringList(QList<QString>(fields.size(), QStringLiteral("?")))
                                     .join(QLatin1Char(','));
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoted(table), columns.join(QLatin1Char(',')), placeholders)))
        return abort(query.lastError());

    const int rowCount = grid.rowCount();
    for (int row = 0; row < rowCount; ++row) {
        for (int i = 0; i < sources.size(); ++i)
            query.bindValue(i, sources[i].source.read(grid, row));
        if (!query.exec())
            return abort(query.lastError());
        // Reports after every 1000 rows: after rows 999 and 1999 it reports 1000 and 2000 done. A
        // final count that is not a multiple of 1000 is not reported.
        if (progress && row % 1000 == 999)
            progress(row + 1, rowCount);
    }
    if (!db.commit())
        return abort(db.lastError());
    return true;
}

bool PrintDatabase::clear(const QString &table)
{
    // An empty field list checks only that the table exists.
    if (!knownFields(table, {}))
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("DELETE FROM ") + quoted(table)))
        return fail(query.lastError().text());
    return true;
}

std::optional<QList<QStringList>> PrintDatabase::rows(const QString &table, const QStringList &fields)
{
    if (!knownFields(table, fields))
        return std::nullopt;
    QStringList columns;
    for (const QString &f : fields)
        columns << quoted(f);
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // ORDER BY rowid returns rows in insertion order, which for fill() is the grid's row order.
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                        .arg(columns.join(QLatin1Char(',')), quoted(table)))) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    QList<QStringList> result;
    while (query.next()) {
        QStringList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << query.value(i).toString();
        result << row;
    }
    return result;
}

bool PrintDatabase::fail(const QString &message)
{
    m_error = message;
    return false;
}

// Table and column names never come from outside: only names of the declared
// print tables reach an SQL text.
bool PrintDatabase::knownFields(const QString &name, const QStringList &fields)
{
    const Table *t = table(name);
    if (!t)
        return fail(QStringLiteral("没有打印表 %1").arg(name));
    for (const QString &f : fields)
        if (!t->columns.contains(f))
            return fail(QStringLiteral("打印表 %1 没有字段 %2").arg(name, f));
    return true;
}

QString PrintDatabase::quoted(const QString &identifier)
{
    // Wraps the name in double quotes, making it an SQL identifier. The names reaching here come
    // from tables(), and none of them holds a quote.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}
