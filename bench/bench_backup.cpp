// Backup and restore of an account set with many document lines (half
// purchase lines SP_CGB, half sales lines SP_XSB), each the median of several
// runs, beside the same rows copied by hand through the raw C clients in the
// same run: the sqlite3 C API, and libpq (single-row reads, COPY FROM STDIN
// writes) on PostgreSQL. Run on SQLite or on the PostgreSQL server that
// STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   bench_backup [lines] [runs] [sqlite|postgresql]

#include "Median.h"
#include "admin/BackupService.h"
#include "db/Database.h"
#include "db/SqliteDriver.h"
#include "schema/AccountSetTemplate.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The two tables generateLines fills and both raw copies move, in this order.
const QStringList kLineTables = {QStringLiteral("SP_CGB"), QStringLiteral("SP_XSB")};

// Lines with a number per document of ten, goods, amounts with fen and dates.
void generateLines(Database &db, qint64 lines)
{
    const bool postgres = db.driver().backend() == ConnectionSettings::Backend::Postgres;
    Transaction transaction(db);
    for (int t = 0; t < kLineTables.size(); ++t) {
        const TableDef *table = Schema::table(kLineTables.at(t));
        const QStringList columns = table->columnNames().mid(0, 12);   // number … amount, partner, date
        // Each table gets rows numbered 1 .. lines / 2: 1000000 lines give 500000 rows each, and
        // an odd count loses one.
        const QString series = postgres ? QStringLiteral("SELECT g AS n FROM generate_series(1, %1) g").arg(lines / 2)
                                        : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                                                         "WHERE n < %1) SELECT n FROM s").arg(lines / 2);
        // Twelve values in the order of the twelve columns above. Integer n / 10 groups rows into
        // documents (n = 1..9 in D0, 10..19 in D1), goods repeat every 5000, and for n = 1001 the
        // price is 4 × 0.01 + 1 = 1.04, quantity 1001 % 50 = 1, amount 1.04.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT 'D' || (n / 10), 'TM' || (n % 5000), 'SP' || (n % 5000), "
                               "'商品' || (n % 5000), 'SPJM', '食品', '标准', '个', (n % 997) * 0.01 + 1, "
                               "(n % 991) * 0.01 + 2, n % 50, (n % 50) * ((n % 997) * 0.01 + 1) FROM (%3) q")
                    .arg(table->name, columns.join(QStringLiteral(", ")), series));
    }
    transaction.commit();
}

// The sqlite3 side of both raw copies.
class RawSqlite
{
public:
    // sqlite3_open creates the file when it is missing, which the backup copy relies on for its
    // new file.
    explicit RawSqlite(const QString &file)
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    ~RawSqlite() { sqlite3_close(m_db); }
    void exec(const QString &sql)
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }
    // Expects SQLITE_DONE, so it suits only statements that return no rows, and resets the
    // statement for the next row.
    void step(sqlite3_stmt *insert)
    {
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(insert);
    }

private:
    sqlite3 *m_db = nullptr;
};

// One '?' per entry of table.columns; this column list and selectSql's both come from
// columnNames(), so column c read by selectSql binds to parameter c + 1.
QString insertSql(const TableDef &table)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table.name, table.columnNames().join(QStringLiteral(", ")),
             QStringList(table.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

QString selectSql(const TableDef &table)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(table.columnNames().join(QStringLiteral(", ")), table.name);
}

// Columns carry no types, constraints or keys: a plain copy target.
void createPlainTable(RawSqlite &file, const TableDef &table)
{
    file.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, table.columnNames().join(QStringLiteral(", "))));
}

// SQLite account set → new file, and back (delete, insert), row by row.
void rawSqliteCopy(const QString &from, const QString &to, bool intoNewFile)
{
    RawSqlite source(from);
    RawSqlite target(to);
    // A new file is written with no rollback journal; writing back into the account file sets WAL.
    target.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(intoNewFile ? QStringLiteral("OFF") : QStringLiteral("WAL")));
    target.exec(QStringLiteral("BEGIN"));
    for (const QString &name : kLineTables) {
        const TableDef &table = *Schema::table(name);
        // A new file gets bare tables; the account file has its rows deleted before the copy.
        if (intoNewFile)
            createPlainTable(target, table);
        else
            target.exec(QStringLiteral("DELETE FROM %1").arg(name));
        sqlite3_stmt *read = source.prepare(selectSql(table));
        sqlite3_stmt *insert = target.prepare(insertSql(table));
        while (sqlite3_step(read) == SQLITE_ROW) {
            // sqlite3_bind_value takes each value with its type, so NULLs and numbers arrive as
            // they were read.
            for (int c = 0; c < table.columns.size(); ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(read, c));
            target.step(insert);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
    }
    target.exec(QStringLiteral("COMMIT"));
}

QByteArray conninfo(const QString &code)
{
    QString info = qEnvironmentVariable("STOCKDESK_TEST_PG");
    info.replace(QLatin1Char(';'), QLatin1Char(' '));
    return (info + QStringLiteral(" dbname=") + code).toUtf8();
}

PGconn *connectPg(const QString &code)
{
    // PQconnectdb returns a connection object even on failure, so the status decides and its
    // message is thrown.
    PGconn *pg = PQconnectdb(conninfo(code).constData());
    if (PQstatus(pg) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(pg));
    return pg;
}

void pgCommand(PGconn *pg, const char *sql)
{
    PGresult *result = PQexec(pg, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        throw std::runtime_error(PQerrorMessage(pg));
}

// PostgreSQL account set → new SQLite file: single-row reads, one insert per row.
void rawPgBackup(const QString &code, const QString &file)
{
    PGconn *pg = connectPg(code);
    // Closes the connection on every way out, including a throw from the SQLite side.
    const auto closePg = qScopeGuard([pg] { PQfinish(pg); });
    RawSqlite target(file);
    target.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    target.exec(QStringLiteral("BEGIN"));
    for (const QString &name : kLineTables) {
        const TableDef &table = *Schema::table(name);
        createPlainTable(target, table);
        sqlite3_stmt *insert = target.prepare(insertSql(table));
        PQsendQuery(pg, selectSql(table).toUtf8().constData());
        // Single-row mode must be set right after PQsendQuery, before the first PQgetResult; each
        // row then arrives as its own PGRES_SINGLE_TUPLE result, so memory holds one row at a
        // time.
        PQsetSingleRowMode(pg);
        // The loop runs until PQgetResult returns null, which libpq needs before the connection
        // takes the next query.
        while (PGresult *result = PQgetResult(pg)) {
            // The closing PGRES_TUPLES_OK result carries no row and is only cleared.
            if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
                for (int c = 0; c < table.columns.size(); ++c) {
                    // PQgetvalue gives an empty string for NULL, so the null flag keeps NULL apart
                    // from empty text; other values go in as text, SQLITE_TRANSIENT copying them
                    // before the result is cleared.
                    if (PQgetisnull(result, 0, c))
                        sqlite3_bind_null(insert, c + 1);
                    else
                        sqlite3_bind_text(insert, c + 1, PQgetvalue(result, 0, c), PQgetlength(result, 0, c),
                                          SQLITE_TRANSIENT);
                }
                target.step(insert);
            }
            PQclear(result);
        }
        sqlite3_finalize(insert);
    }
    target.exec(QStringLiteral("COMMIT"));
}

// SQLite file → PostgreSQL account set: delete, then COPY FROM STDIN, in one transaction.
void rawPgRestore(const QString &file, const QString &code)
{
    PGconn *pg = connectPg(code);
    const auto closePg = qScopeGuard([pg] { PQfinish(pg); });
    RawSqlite source(file);
    pgCommand(pg, "BEGIN");
    for (const QString &name : kLineTables) {
        const TableDef &table = *Schema::table(name);
        // Delete and COPY share the transaction opened above, so the table is replaced at COMMIT.
        pgCommand(pg, QStringLiteral("DELETE FROM %1").arg(name).toUtf8().constData());
        PGresult *copy = PQexec(pg, QStringLiteral("COPY %1 (%2) FROM STDIN")
                                        .arg(name, table.columnNames().join(QStringLiteral(", ")))
                                        .toUtf8()
                                        .constData());
        // COPY FROM STDIN leaves the connection in PGRES_COPY_IN, ready for PQputCopyData.
        if (PQresultStatus(copy) != PGRES_COPY_IN)
            throw std::runtime_error(PQerrorMessage(pg));
        PQclear(copy);
        sqlite3_stmt *read = source.prepare(selectSql(table));
        QByteArray buffer;
        // Rows go in COPY's text format: tab between columns, \N for NULL, newline at the end.
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < table.columns.size(); ++c) {
                if (c > 0)
                    buffer += '\t';
                if (sqlite3_column_type(read, c) == SQLITE_NULL) {
                    buffer += "\\N";
                    continue;
                }
                // SQLite gives a number's text form here, so every value travels as text.
                const QByteArray text(reinterpret_cast<const char *>(sqlite3_column_text(read, c)));
                for (char ch : text) {
                    // A backslash, tab, newline or carriage return in a value gets a backslash
                    // before it, and COPY reads that as a data character instead of a column or
                    // row break: a tab inside a name goes as backslash-tab.
                    if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r')
                        buffer += '\\';
                    buffer += ch;
                }
            }
            buffer += '\n';
            // Sending once the buffer passes 1 MiB (1 << 20 = 1048576 bytes) keeps memory bounded
            // for large tables.
            if (buffer.size() > (1 << 20)) {
                PQputCopyData(pg, buffer.constData(), int(buffer.size()));
                buffer.clear();
            }
        }
        sqlite3_finalize(read);
        // The rest, possibly empty, goes before PQputCopyEnd; PQgetResult then reports whether the
        // server accepted the whole COPY.
        PQputCopyData(pg, buffer.constData(), int(buffer.size()));
        PQputCopyEnd(pg, nullptr);
        PGresult *done = PQgetResult(pg);
        const bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
        PQclear(done);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(pg));
    }
    pgCommand(pg, "COMMIT");
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Defaults: 1000000 lines and 3 runs.
    const qint64 lines = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 3;
    const bool postgres = args.size() > 3 && args.at(3) == QLatin1String("postgresql");

    QTemporaryDir dir;
    ConnectionSettings settings;
    if (postgres) {
        settings = ConnectionSettings::parse(qEnvironmentVariable("STOCKDESK_TEST_PG"));
    } else {
        // SQLite account sets live in a data folder inside the temporary directory, beside the
        // backup and raw files.
        settings.address = dir.filePath(QStringLiteral("data"));
    }
    // The code is fixed, so a set left by an earlier run is dropped before the storage is created.
    const QString code = QStringLiteral("bench_backup");
    const auto driver = SqlDriver::create(settings);
    if (driver->accountSetExists(code))
        driver->dropStorage(code);
    driver->createStorage(code);
    // A DbError from the drop is swallowed, since leaving the guard's destructor it would end the
    // program; db lives inside the try block, so its connection is closed before this runs.
    const auto dropAfter = qScopeGuard([&] {
        try {
            driver->dropStorage(code);
        } catch (const DbError &) {
        }
    });

    try {
        auto db = std::make_unique<Database>(settings, code);
        // The template creates the tables in the empty storage before lines are generated.
        AccountSetTemplate::apply(*db, false, QStringLiteral("1"), QString());
        generateLines(*db, lines);
        const QString file = dir.filePath(QStringLiteral("bench.bak"));
        const QString rawFile = dir.filePath(QStringLiteral("raw.db"));

        BackupService service(*db);
        const double backupMs = medianMs(runs, [&] { service.backup(file); });
        // Restore reads the file the last timed backup wrote.
        const double restoreMs = medianMs(runs, [&] { service.restore(file, QStringLiteral("bench")); });

        double rawBackupMs = 0;
        double rawRestoreMs = 0;
        if (postgres) {
            rawBackupMs = medianMs(runs, [&] {
                // Each backup starts from no file, since createPlainTable would fail on tables
                // already there.
                QFile::remove(rawFile);
                rawPgBackup(code, rawFile);
            });
            rawRestoreMs = medianMs(runs, [&] { rawPgRestore(rawFile, code); });
        } else {
            const QString accountFile = SqliteDriver(settings).fileFor(code);
            db.reset();   // the raw client works on the file alone
            rawBackupMs = medianMs(runs, [&] {
                QFile::remove(rawFile);
                rawSqliteCopy(accountFile, rawFile, true);
            });
            // Writes the rows back into the account file, deleting its lines first, in WAL mode.
            rawRestoreMs = medianMs(runs, [&] { rawSqliteCopy(rawFile, accountFile, false); });
        }
        std::printf("%s, %lld lines, median of %d runs\n", postgres ? "postgresql" : "sqlite", lines, runs);
        // Ratios are service over raw; the size is the service's backup file in MB of 10^6 bytes.
        std::printf("backup:  %9.0f ms   raw copy %9.0f ms   ratio %.2f   file %.1f MB\n", backupMs, rawBackupMs,
                    backupMs / rawBackupMs, QFileInfo(file).size() / 1e6);
        std::printf("restore: %9.0f ms   raw copy %9.0f ms   ratio %.2f\n", restoreMs, rawRestoreMs,
                    restoreMs / rawRestoreMs);
    } catch (const UserError &e) {
        // Either kind of error prints its message to stderr and ends with exit code 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
