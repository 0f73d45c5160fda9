// Importing the goods catalogue from a spreadsheet: 100,000 generated goods
// exported to .xlsx, then read, checked and written by the import (the
// stockctl and window path), against the raw inserts of the same rows in one
// transaction through the database's own C client (sqlite3 / libpq), each the
// median of several runs in the same process. Goal: ratio at most 2.
// On SQLite, or on the PostgreSQL server that STOCKDESK_TEST_PG names:
//
//   bench_import [goods] [runs] [sqlite|postgresql]

#include "BenchOptions.h"
#include "db/Database.h"
#include "db/SqliteDriver.h"
#include "grid/StringGridModel.h"
#include "masterdata/DemoGoods.h"
#include "masterdata/GoodsCatalogService.h"
#include "masterdata/MasterDataImport.h"
#include "reports/SpreadsheetExport.h"
#include "admin/AccountSetService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// prepare runs before the clock starts in every run, so it is never timed. The times are sorted
// and the middle one is taken. With 4 runs that is ms[2], the upper of the two middle values.
double medianMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        ms << clock.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Prints the message to stderr and ends the process with status 1. Being noreturn lets it stand
// where no value follows.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Both raw paths share this prefix, and each appends its own 11-placeholder list.
const char *kInsert = "INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_DW, SP_GG, SP_GJDJ, SP_LSJ, "
                      "SP_GYS, BZ) VALUES ";

// The rows as the catalogue stores them: prices as plain decimals.
QList<QList<QByteArray>> storedRows(const QList<QStringList> &gridRows)
{
    QList<QList<QByteArray>> rows;
    for (const QStringList &grid : gridRows) {
        QList<QByteArray> row;
        // Only the cost and retail price columns are reparsed through Money and written as plain
        // decimals. Every other column keeps its grid text, encoded as UTF-8.
        for (int column = 0; column < GoodsColumn::Count; ++column) {
            const QString &text = grid.at(column);
            const bool price = column == GoodsColumn::Cost || column == GoodsColumn::Retail;
            row << (price ? Money::parse(text)->toPlainText() : text).toUtf8();
        }
        rows << row;
    }
    return rows;
}

// The file is opened read-write without the create flag, so the target account set must already
// exist on disk.
void rawSqlite(const QString &file, const QList<QList<QByteArray>> &rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("sqlite3_open: %1").arg(file));
    auto close = qScopeGuard([db] { sqlite3_close(db); });
    // The same settings the program's connections use.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    const QByteArray sql = QByteArray(kInsert) + "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QList<QByteArray> &row : rows) {
        for (int c = 0; c < row.size(); ++c)
            sqlite3_bind_text(insert, c + 1, row[c].constData(), int(row[c].size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        // Resetting lets the one prepared statement be reused for the next row, whose binds
        // replace these.
        sqlite3_reset(insert);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(insert);
}

// The user part is appended only when a user is set. Otherwise the string ends after dbname and
// libpq picks the user itself.
void rawPostgres(const ConnectionSettings &settings, const QString &database, const QList<QList<QByteArray>> &rows)
{
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3%4")
                                .arg(settings.host())
                                .arg(settings.port())
                                .arg(database, settings.user.isEmpty() ? QString() : QStringLiteral(" user=") + settings.user)
                                .toUtf8();
    PGconn *pg = PQconnectdb(info.constData());
    auto finish = qScopeGuard([pg] { PQfinish(pg); });
    if (PQstatus(pg) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(pg)));
    // Every result here, from the prepare, BEGIN, each insert and COMMIT, must be PGRES_COMMAND_OK
    // or the process exits. The result is cleared only on success.
    const auto run = [pg](PGresult *result) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(QString::fromUtf8(PQresultErrorMessage(result)));
        PQclear(result);
    };
    const QByteArray sql = QByteArray(kInsert) + "($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
    run(PQprepare(pg, "insert", sql.constData(), 11, nullptr));
    run(PQexec(pg, "BEGIN"));
    // One pointer array is reused for every row. Null lengths and formats pass all 11 values as
    // text.
    const char *values[11];
    for (const QList<QByteArray> &row : rows) {
        for (int c = 0; c < 11; ++c)
            values[c] = row[c].constData();
        run(PQexecPrepared(pg, "insert", 11, values, nullptr, nullptr, 0));
    }
    run(PQexec(pg, "COMMIT"));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchOptions options = BenchOptions::parse(argc, argv, 100000);
    const qint64 goods = options.rows;
    const int runs = options.runs;
    const bool postgres = options.postgres;
    // The temporary folder receives the .xlsx, and the connection settings are built from its
    // path.
    QTemporaryDir folder;
    const ConnectionSettings settings = options.settings(folder.path());
    // The process id in both names keeps concurrent runs from sharing storage.
    const QString source = QStringLiteral("bench_import_src_%1").arg(QCoreApplication::applicationPid());
    const QString target = QStringLiteral("bench_import_dst_%1").arg(QCoreApplication::applicationPid());
    // Two account sets are built: the source is filled and exported, and the target is imported
    // into, emptied and refilled.
    for (const QString &code : {source, target})
        AccountSetService::build(settings, code, false, QStringLiteral("1"));
    // This guard is declared before `database`, so the target's last connection is already closed
    // when the storage is dropped.
    auto dropStorage = qScopeGuard([&] {
        for (const QString &code : {source, target})
            SqlDriver::create(settings)->dropStorage(code);
    });

    // The file: the catalogue's own export of generated goods.
    const QString path = folder.filePath(QStringLiteral("goods.xlsx"));
    // The rows are kept for two uses: building the raw inserts and comparing the imported
    // catalogue afterwards.
    QList<QStringList> gridRows;
    {
        // The source connection lives only inside this block and closes before any timing starts.
        Database db(settings, source);
        DemoGoods::add(db, goods);
        gridRows = GoodsCatalogService(db).gridRows();
        StringGridModel grid(GoodsCatalogService::gridTitles());
        grid.setRows(gridRows);
        SpreadsheetLayout layout;
        layout.sheetName = QStringLiteral("商品基础信息表");
        layout.titles = GoodsCatalogService::exportTitles();
        QString error;
        if (!SpreadsheetExport::writeTo(path, grid, layout, &error))
            fail(error);
    }
    // The rows are converted once, outside every timed run.
    const QList<QList<QByteArray>> rows = storedRows(gridRows);

    auto database = std::make_unique<Database>(settings, target);
    Database &db = *database;
    // Used as the untimed prepare step, so every import and raw run starts from an empty
    // catalogue.
    const auto empty = [&db] { db.exec(QStringLiteral("DELETE FROM SP_JCXXB")); };

    double readMs = 0, checkMs = 0, writeMs = 0;
    // The phase times are overwritten in each run, so the printed breakdown is from the last run,
    // not the median.
    const double imported = medianMs(runs, empty, [&] {
        QElapsedTimer phase;
        phase.start();
        const MasterDataImport::Table table = MasterDataImport::readTable(ImportKind::Goods, path);
        readMs = phase.nsecsElapsed() / 1e6;
        phase.restart();
        MasterDataImport import(db, ImportKind::Goods);
        const MasterDataImport::Preview preview =
            import.check(table, MasterDataImport::matchTitles(ImportKind::Goods, table.titles, table.hidden), false);
        checkMs = phase.nsecsElapsed() / 1e6;
        phase.restart();
        // A short write aborts the benchmark instead of reporting a time for partial work.
        if (import.write(preview) != goods)
            fail(QStringLiteral("the import wrote a different number of rows"));
        writeMs = phase.nsecsElapsed() / 1e6;
    });
    // After the last run, the catalogue must equal the exported grid rows exactly, or the figures
    // are rejected.
    if (GoodsCatalogService(db).gridRows() != gridRows)
        fail(QStringLiteral("the imported catalogue differs from the exported one"));

    const QString sqliteFile = postgres ? QString() : SqliteDriver(settings).fileFor(target);
    // Each raw run opens and closes its own connection inside the timed span.
    const double raw = medianMs(runs, empty, [&] {
        if (postgres)
            rawPostgres(settings, target, rows);
        else
            rawSqlite(sqliteFile, rows);
    });

    std::printf("backend: %s, %lld goods, file %.1f MB, median of %d runs\n", postgres ? "PostgreSQL" : "SQLite",
                goods, QFileInfo(path).size() / 1e6, runs);
    std::printf("import from .xlsx (read + check + write, one transaction): %.0f ms "
                "(last run: read %.0f ms, check %.0f ms, write %.0f ms)\n",
                imported, readMs, checkMs, writeMs);
    std::printf("raw inserts of the same rows, one transaction (%s): %.0f ms\n",
                postgres ? "libpq PQexecPrepared" : "sqlite3 C API", raw);
    // The ratio is the median import time divided by the median raw-insert time.
    std::printf("ratio %.2f (goal: at most 2)\n", imported / raw);
    database.reset();   // the storage is dropped after the last connection closes
    return 0;
}
