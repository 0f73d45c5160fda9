// Auditing a 100-line purchase receipt (status, register lines, stock of
// every line) through DocumentAuditService, beside the same statements sent
// through the database's own C client (sqlite3 / libpq) in one transaction,
// each the median of several runs on receipts of the same shape. Goal: the
// audit within 3x the raw client. On SQLite, or on the PostgreSQL server
// that STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   bench_audit [runs] [sqlite|postgresql]

#include "db/Database.h"
#include "db/SqliteDriver.h"
#include "documents/DocumentAuditService.h"
#include "admin/AccountSetService.h"
#include "values/DateText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Lines on each receipt and also the number of goods seeded: receipt lines and stock rows both use
// goods 0..99, each once.
constexpr int kLines = 100;
const QDate kToday(2024, 3, 5);

// The statements of one receipt audit, with $n parameters.
const char *const kMarkAudited =
    "UPDATE SP_DDB SET DDZT = '已审核' WHERE PS_DDH = $1 AND LX = '采购入库单' AND DDZT = '未审核'";
// Fourteen columns: Row indices 0..12 carry the line's values and index 13 its ID, which rawAudit
// hands to kRegisterLines. Ordering by SP_TM and ID gives the same order every time, so
// registerLines[i] belongs to lines[i].
const char *const kReadLines = "SELECT SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, SP_SL, ZJE, GK, "
                               "JBR, ID FROM SP_DDB WHERE PS_DDH = $1 AND LX = '采购入库单' ORDER BY SP_TM, ID";
// Removes the SP_CGB row seed() writes with only RK_BH set; COALESCE lets a null SP_TM match as
// well as an empty one.
const char *const kDropPlaceholder = "DELETE FROM SP_CGB WHERE RK_BH = $1 AND COALESCE(SP_TM, '') = ''";
// Copies one SP_DDB line, chosen by ID ($3), into SP_CGB with $1 as RDRQ and $2 as CZY; the
// returned ID becomes the movement's HH.
const char *const kRegisterLines =
    "INSERT INTO SP_CGB (RK_BH, SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, SP_GJSL, SP_CGJE, "
    "SP_GYS, RQ, RDRQ, JBR, CZY) SELECT PS_DDH, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, SP_SL, "
    "ZJE, GK, DDRQ, $1, JBR, $2 FROM SP_DDB WHERE ID = $3 RETURNING ID";
// Upserts the stock row by SP_TM, adding quantities and adding amounts as whole fen before
// dividing by 100.0: a held 1.03 plus 2.06 becomes (103 + 206) / 100.0 = 3.09. It returns the new
// quantity and the amount in fen, here 309.
const char *const kStockIn =
    "INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJSL, SP_GJDJ, SP_LSJ, SP_CGJE, SP_GYS, "
    "JBR, RQ, RDRQ) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15) "
    "ON CONFLICT (SP_TM) DO UPDATE SET SP_GJSL = COALESCE(SP_XXB.SP_GJSL, 0) + excluded.SP_GJSL, "
    "SP_CGJE = (ROUND(COALESCE(SP_XXB.SP_CGJE, 0) * 100) + ROUND(excluded.SP_CGJE * 100)) / 100.0"
    " RETURNING COALESCE(SP_GJSL, 0), CAST(ROUND(COALESCE(SP_CGJE, 0) * 100) AS BIGINT)";
// The stock ledger: the row held and read before it moves, and the movement.
const char *const kHoldStock = "UPDATE SP_XXB SET SP_GJSL = SP_GJSL WHERE SP_TM = $1"
                               " RETURNING COALESCE(SP_GJSL, 0), CAST(ROUND(COALESCE(SP_CGJE, 0) * 100) AS BIGINT)";
// SL and DJSL both take the moved quantity and JE the moved amount in fen; LX is fixed in the
// text.
const char *const kMovement = "INSERT INTO KC_LSB (SJ, CZY, GZZ, LX, DJBH, HH, SP_TM, SL, JE, DJSL) "
                              "VALUES ($1, $2, $3, '入库', $4, $5, $6, $7, $8, $9)";

// A line as read back: thirteen text columns.
using Row = std::vector<std::string>;

class RawClient
{
public:
    virtual ~RawClient() = default;
    virtual void exec(const char *sql) = 0;
    // Runs a statement; returns its rows.
    virtual std::vector<Row> run(const char *sql, const std::vector<std::string> &params) = 0;
};

class RawSqlite : public RawClient
{
public:
    explicit RawSqlite(const QString &file)
    {
        // Without SQLITE_OPEN_CREATE the open fails unless the account file already exists.
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2");
        sqlite3_busy_timeout(m_db, 10000);
        // The settings the program's own connection uses.
        exec("PRAGMA journal_mode=WAL");
        // synchronous holds only for this connection, so it must be set here; journal_mode=WAL
        // stays with the file once set.
        exec("PRAGMA synchronous=NORMAL");
    }
    ~RawSqlite() override
    {
        for (auto &[sql, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    void exec(const char *sql) override
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    std::vector<Row> run(const char *sql, const std::vector<std::string> &params) override
    {
        sqlite3_stmt *statement = prepared(sql);
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), params[i].c_str(), int(params[i].size()), SQLITE_STATIC);
        std::vector<Row> rows;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                row.emplace_back(text ? text : "");
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        // Reset lets the cached statement run again on the next call, which rebinds every
        // parameter.
        sqlite3_reset(statement);
        return rows;
    }

private:
    // Prepared once per statement text, "$n" read as SQLite's "?n".
    sqlite3_stmt *prepared(const char *sql)
    {
        // The match compares pointers, not text: each k* constant has one address and is found
        // again, while the same text at another address would be prepared anew.
        for (auto &[text, statement] : m_statements)
            if (text == sql)
                return statement;
        std::string own(sql);
        // "$3" becomes "?3", SQLite's numbered parameter, so binding positions stay as written;
        // every '$' is replaced, and these statements have none inside literals.
        std::replace(own.begin(), own.end(), '$', '?');
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, own.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        // The key is the caller's pointer, so the text must live as long as this client; the
        // file-scope constants do.
        m_statements.emplace_back(sql, statement);
        return statement;
    }

    sqlite3 *m_db = nullptr;
    std::vector<std::pair<const char *, sqlite3_stmt *>> m_statements;
};

// Prepares each statement text once, under "s" and its number in order of first use: s0, s1 and so
// on.
class RawPostgres : public RawClient
{
public:
    explicit RawPostgres(const std::string &conninfo)
        : m_conn(PQconnectdb(conninfo.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~RawPostgres() override { PQfinish(m_conn); }
    void exec(const char *sql) override
    {
        PGresult *result = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    std::vector<Row> run(const char *sql, const std::vector<std::string> &params) override
    {
        const std::string name = prepared(sql);
        std::vector<const char *> values;
        for (const std::string &p : params)
            values.push_back(p.c_str());
        // Null lengths and formats send every parameter as text, and result format 0 asks for text
        // back.
        PGresult *result =
            PQexecPrepared(m_conn, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PQclear(result);
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        std::vector<Row> rows;
        for (int r = 0; r < PQntuples(result); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result); ++c)
                row.emplace_back(PQgetvalue(result, r, c));
            rows.push_back(std::move(row));
        }
        PQclear(result);
        return rows;
    }

private:
    std::string prepared(const char *sql)
    {
        for (auto &[text, name] : m_statements)
            if (text == sql)
                return name;
        const std::string name = "s" + std::to_string(m_statements.size());
        // No parameter types are given, so the server infers each $n from where it stands in the
        // statement.
        PGresult *result = PQprepare(m_conn, name.c_str(), sql, 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(m_conn));
        m_statements.emplace_back(sql, name);
        return name;
    }

    PGconn *m_conn;
    std::vector<std::pair<const char *, std::string>> m_statements;
};

// The same audit as the service, statement by statement, the stock ledger's included.
void rawAudit(RawClient &client, const std::string &number)
{
    // Mark the receipt, read its lines, drop the placeholder, register every line, then for each
    // line hold and read the stock row, upsert it and log the difference, all before COMMIT.
    client.exec("BEGIN");
    client.run(kMarkAudited, {number});
    const std::vector<Row> lines = client.run(kReadLines, {number});
    client.run(kDropPlaceholder, {number});
    std::vector<std::string> registerLines;
    for (const Row &l : lines)
        registerLines.push_back(client.run(kRegisterLines, {"2024-03-05", "YH0002", l[13]}).at(0).at(0));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Row &l = lines[i];
        // seed() gives every good a stock row, so one row comes back; without it .at(0) throws.
        const Row before = client.run(kHoldStock, {l[0]}).at(0);
        // l[9] (SP_SL) feeds SP_GJSL, l[7] and l[8] the two prices, l[10] (ZJE) SP_CGJE, l[11]
        // (GK) SP_GYS and l[12] JBR.
        const Row after = client.run(kStockIn, {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[9], l[7], l[8], l[10],
                                                l[11], l[12], "2024-03-05", "2024-03-05"})
                              .at(0);
        // The movement is the change the upsert made. For good 3, cost 109 fen and quantity 4,
        // stock at 4 and 436 fen becomes 8 and 872, so SL and DJSL get 4 and JE gets 436.
        const std::string moved = std::to_string(std::stoll(after[0]) - std::stoll(before[0]));
        client.run(kMovement, {"2024-03-05 10:00:00", "YH0002", "bench", number, registerLines[i], l[0], moved,
                               std::to_string(std::stoll(after[1]) - std::stoll(before[1])), moved});
    }
    client.exec("COMMIT");
}

QString receiptNumber(int n)
{
    // Eight zero-padded digits: 7 gives "CG00000007".
    return QStringLiteral("CG%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Receipts of 100 lines on the same 100 goods, which all have stock rows.
void seed(Database &db, int receipts)
{
    Transaction transaction(db);
    QSqlQuery line = db.prepare(QStringLiteral(
        "INSERT INTO SP_DDB (PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, "
        "SP_GJDJ, SP_LSJ, SP_SL, ZJE) VALUES (:n, '采购入库单', '未审核', '2024-03-05', '华东纸业', '张三', '现金', "
        "'YH0001', :tm, :bh, :mc, 'SP', '文具', 'A4', '包', :gj, :ls, :sl, :je)"));
    // An SP_CGB row with only RK_BH, which the audit's placeholder step must delete.
    QSqlQuery placeholder = db.prepare(QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES (:n)"));
    for (int r = 0; r < receipts; ++r) {
        for (int g = 0; g < kLines; ++g) {
            // Cost is 100 + 3g fen (1.00 for good 0, 3.97 for good 99), retail 50 fen more,
            // quantity 1 + g % 7 from 1 to 7, amount cost times quantity.
            const Money cost = Money::fromFen(100 + g * 3);
            Database::run(line, {{":n", receiptNumber(r)},
                                 {":tm", QStringLiteral("69%1").arg(g, 5, 10, QLatin1Char('0'))},
                                 {":bh", QStringLiteral("SP%1").arg(g)},
                                 {":mc", QStringLiteral("商品%1").arg(g)},
                                 {":gj", cost.toPlainText()},
                                 {":ls", (cost + Money::fromFen(50)).toPlainText()},
                                 {":sl", 1 + g % 7},
                                 {":je", (cost * (1 + g % 7)).toPlainText()}});
        }
        Database::run(placeholder, {{":n", receiptNumber(r)}});
    }
    // Each good gets a stock row at zero quantity and amount, so every audit line meets an
    // existing row: HoldStock finds it and the upsert takes its ON CONFLICT path.
    for (int g = 0; g < kLines; ++g)
        db.exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_GJSL, SP_GJDJ, SP_CGJE) "
                               "VALUES (:tm, :bh, :nm, 0, 1.00, 0)"),
                {{":tm", QStringLiteral("69%1").arg(g, 5, 10, QLatin1Char('0'))},
                 {":bh", QStringLiteral("SP%1").arg(g)},
                 {":nm", QStringLiteral("商品%1").arg(g)}});
    transaction.commit();
}

// Takes the list by value and sorts it; with an even count it picks the upper middle, index 2 of
// 4.
double median(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Defaults to 9; a non-number or a value under 1 becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const bool postgres = argc > 2 && QLatin1String(argv[2]) == QLatin1String("postgresql");

    QTemporaryDir folder;
    ConnectionSettings settings;
    if (postgres)
        settings = ConnectionSettings::parse(qEnvironmentVariable("STOCKDESK_TEST_PG"));
    else
        settings.address = folder.path();
    // The process ID keeps concurrent runs from sharing an account set.
    const QString code = QStringLiteral("bench_audit_%1").arg(QCoreApplication::applicationPid());
    AccountSetService::build(settings, code, false, QStringLiteral("1"));
    // Declared before database, so on normal return it runs after the Database is destroyed.
    auto dropStorage = qScopeGuard([&] { SqlDriver::create(settings)->dropStorage(code); });
    auto database = std::make_unique<Database>(settings, code);
    Database &db = *database;
    // Receipts 0 .. runs-1 for the service, runs .. 2*runs-1 for the raw client.
    seed(db, 2 * runs);

    std::unique_ptr<RawClient> raw;
    if (postgres)
        raw = std::make_unique<RawPostgres>(
            QStringLiteral("%1 dbname=%2").arg(qEnvironmentVariable("STOCKDESK_TEST_PG").replace(QLatin1Char(';'), QLatin1Char(' ')), code).toStdString());
    else
        raw = std::make_unique<RawSqlite>(SqliteDriver(settings).fileFor(code));

    DocumentAuditService service(db);
    QList<double> audits;
    QList<double> raws;
    // Taking turns, so both meet the same growing tables.
    for (int r = 0; r < runs; ++r) {
        audits << elapsedMs([&] {
            if (service.audit(ManagedKind::PurchaseReceipt, receiptNumber(r), QStringLiteral("YH0002"), kToday)
                != AuditOutcome::Audited)
                throw std::runtime_error("audit refused");
        });
        // The raw client takes receipt runs + r, so each side audits an untouched receipt; with 9
        // runs, r = 0 audits CG00000009.
        raws << elapsedMs([&] { rawAudit(*raw, receiptNumber(runs + r).toStdString()); });
    }
    // A check that both sides did the work: each receipt adds the sum of 1 + g % 7 over 100 goods,
    // 395, so all 2 × runs audits give 790 × runs, 7110 for 9 runs.
    const qint64 total = db.scalar(QStringLiteral("SELECT SUM(SP_GJSL) FROM SP_XXB")).toLongLong();
    std::printf("backend: %s, %d-line receipt, median of %d runs (stock quantity after all: %lld)\n",
                postgres ? "PostgreSQL" : "SQLite", kLines, runs, total);
    std::printf("audit through DocumentAuditService: %.2f ms; same statements through %s: %.2f ms; ratio %.2f "
                "(goal: at most 3)\n",
                median(audits), postgres ? "libpq" : "the sqlite3 C API", median(raws), median(audits) / median(raws));
    // The raw connection closes first, then the Database, before the guard drops the storage.
    raw.reset();
    database.reset();   // the storage is dropped after the last connection closes
    return 0;
}
