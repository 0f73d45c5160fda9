// Saving a 100-line purchase receipt through the document service (number
// claimed, lines and the number placeholder written in one transaction),
// beside the same inserts done with the database's own C client in one
// transaction, each the median of several runs in the same process. Goal:
// ratio at most 2. On SQLite, or on the PostgreSQL server that
// STOCKDESK_TEST_PG names (scripts/test-services.sh):
//
//   bench_documents [runs] [sqlite|postgresql]

#include "BenchSupport.h"
#include "RawClient.h"

#include "db/Database.h"
#include "documents/DocumentService.h"
#include "values/AppClock.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Every generated receipt has this many lines, and the summary prints the same count.
constexpr int kLines = 100;

// Each line differs by its index i. For i = 7: barcode "69" plus 7 padded to 11 digits
// ("6900000000007"), code "SP0007", unit price 157 fen, other price 257 fen, quantity 1 + 7 % 12 =
// 8. Quantities therefore cycle through 1 to 12.
QList<DocumentLine> receiptLines()
{
    QList<DocumentLine> lines;
    for (int i = 0; i < kLines; ++i) {
        DocumentLine line;
        line.barcode = QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
        line.code = QStringLiteral("SP%1").arg(i, 4, 10, QLatin1Char('0'));
        line.name = QStringLiteral("晨光中性笔%1").arg(i);
        line.shortCode = QStringLiteral("CGZXB");
        line.category = QStringLiteral("文具");
        line.size = QStringLiteral("0.5mm");
        line.unit = QStringLiteral("支");
        line.unitPrice = Money::fromFen(150 + i);
        line.otherPrice = Money::fromFen(250 + i);
        line.quantity = 1 + i % 12;
        lines << line;
    }
    return lines;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The default is 21 runs. A non-numeric or zero argument gives atoi 0, which is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // Only the exact word "postgresql" selects PostgreSQL. Any other second argument, or none,
    // runs on SQLite.
    const bool postgres = argc > 2 && QLatin1String(argv[2]) == QLatin1String("postgresql");
    BenchAccountSet set("bench_documents", postgres);
    Database &db = set.db();

    // The lines are built once, outside both timed spans, so neither figure includes building
    // them.
    const QList<DocumentLine> lines = receiptLines();
    DocumentService service(db);
    DocumentHeader header;
    header.partner = QStringLiteral("华东纸业有限公司");
    header.person = QStringLiteral("李四");
    header.date = AppClock::today();
    header.operatorId = QStringLiteral("YH0001");
    // Each run proposes a fresh number into the reused header before saving. Claiming the number
    // is therefore part of the measured time.
    const double saved = medianMs(runs, [&] {
        header.number = service.proposeNumber(DocumentKind::PurchaseReceipt, header.date);
        service.save(DocumentKind::PurchaseReceipt, header, lines);
    });

    RawClient raw(db);
    // The statement is given in two texts, ?N for SQLite and $N for PostgreSQL, with 20
    // parameters. The PostgreSQL text casts the price, quantity and amount parameters, because
    // every value is passed as a string.
    const int insertLine = raw.prepare(
        "INSERT INTO SP_DDB (PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, BZ, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, "
        "SP_DW, SP_GJDJ, SP_LSJ, SP_SL, ZJE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
        "?16, ?17, ?18, ?19, ?20)",
        "INSERT INTO SP_DDB (PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, BZ, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, "
        "SP_DW, SP_GJDJ, SP_LSJ, SP_SL, ZJE) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
        "$16, $17::numeric, $18::numeric, $19::integer, $20::numeric)",
        20);
    // A single-column insert into SP_CGB keyed by the document number is the raw side's
    // counterpart of the number placeholder.
    const int reserve = raw.prepare("INSERT INTO SP_CGB (RK_BH) VALUES (?1)", "INSERT INTO SP_CGB (RK_BH) VALUES ($1)", 1);
    // Incremented before each use, this gives RAW1, RAW2 and so on, a distinct number per run.
    int rawNumber = 0;
    const double rawSaved = medianMs(runs, [&] {
        const QString number = QStringLiteral("RAW%1").arg(++rawNumber);
        // BEGIN and COMMIT wrap the 100 line inserts and the placeholder, matching the service's
        // single transaction.
        raw.exec("BEGIN");
        for (const DocumentLine &line : lines)
            raw.run(insertLine, {number, QStringLiteral("采购入库单"), QStringLiteral("未审核"), QStringLiteral("2024-03-05"),
                                 header.partner, header.person, QString(), header.operatorId, QString(), line.barcode,
                                 line.code, line.name, line.shortCode, line.category, line.size, line.unit,
                                 line.unitPrice.toPlainText(), line.otherPrice.toPlainText(),
                                 QString::number(line.quantity), line.amount().toPlainText()});
        raw.run(reserve, {number});
        raw.exec("COMMIT");
    });

    std::printf("backend: %s, a %d-line purchase receipt, median of %d runs\n", postgres ? "PostgreSQL" : "SQLite",
                kLines, runs);
    // A ratio above 1 means the service is slower than the raw client. The goal allows up to twice
    // the raw time.
    std::printf("propose a number and save through the document service: %.2f ms; raw C client, same inserts in one transaction: %.2f ms; "
                "ratio %.2f (goal: at most 2)\n",
                saved, rawSaved, saved / rawSaved);
    return 0;
}
