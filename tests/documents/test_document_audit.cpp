/*
 * Tests how audits, cancellations, reversals, corrections and line deletions move stock, the
 * registers and the ledger. Helpers save documents through the document, distribution and return
 * services, or insert returns and stock rows straight into tables, then read SP_XXB, SP_CGB,
 * SP_XSB and KC_LSB back. Several tests start copies of this same executable through the modes
 * main recognises: workstations racing on documents that seedSharedDocuments wrote, or one child
 * killed at random points by killAfterLines. verifySharedDocuments then checks that each shared
 * document is wholly audited or untouched, and that stock equals the signed sum of its audited
 * lines. Each test works in its own ScratchAccountSet.
 */
#include "support/TestBackend.h"
#include "support/Workstations.h"

#include "db/Database.h"
#include "distribution/DistributionOrderService.h"
#include "documents/DocumentAuditService.h"
#include "documents/DemoDocuments.h"
#include "documents/DocumentService.h"
#include "documents/ReturnService.h"
#include "registers/RegisterService.h"
#include "UserError.h"
#include "stock/RecordCorrectionService.h"
#include "stock/StockCheckService.h"

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {

// Date of every document the helpers save and the day every audit is run for; saved dates are
// compared against it as text.
const QDate kToday(2024, 3, 5);
// Operator of audits and corrections, distinct from the YH0001 that header() records as entering
// operator, so checks can tell the two apart; the receipt register's CZY ends up holding this one.
const QString kOperator = QStringLiteral("YH0002");

// A goods line as a test writes it into a document.
struct Goods
{
    QString barcode;
    qint64 quantity;
    // Amounts are whole fen: {"6901", 3, 250, 310} is 3 of 6901 at cost 2.50 and retail 3.10.
    qint64 costFen;
    qint64 retailFen;
};

// Header shared by every saved document: a fixed person and settlement, date kToday, and entering
// operator YH0001. The partner defaults to the supplier that the receipt checks expect.
DocumentHeader header(const QString &partner = QStringLiteral("华东纸业"))
{
    DocumentHeader h;
    h.partner = partner;
    h.person = QStringLiteral("张三");
    h.date = kToday;
    h.settlement = QStringLiteral("现金");
    h.operatorId = QStringLiteral("YH0001");
    return h;
}

// Turns Goods into document lines whose code is SP plus the barcode and whose name is 商品 plus the
// barcode. A purchase kind prices the line at cost with retail as the other price; every other
// kind does the reverse. So {"6901", 3, 250, 310} gives 2.50 and 3.10 on a receipt, but 3.10 and
// 2.50 on a delivery. An empty barcode yields the bare name 商品, which the refusal in
// emptyDocumentsAreNotAudited quotes.
QList<DocumentLine> documentLines(const QList<Goods> &goods, bool purchase)
{
    QList<DocumentLine> lines;
    for (const Goods &g : goods) {
        DocumentLine l;
        l.barcode = g.barcode;
        l.code = QStringLiteral("SP") + g.barcode;
        l.name = QStringLiteral("商品") + g.barcode;
        l.shortCode = QStringLiteral("SP");
        l.category = QStringLiteral("文具");
        l.size = QStringLiteral("A4");
        l.unit = QStringLiteral("包");
        l.unitPrice = Money::fromFen(purchase ? g.costFen : g.retailFen);
        l.otherPrice = Money::fromFen(purchase ? g.retailFen : g.costFen);
        l.quantity = g.quantity;
        lines << l;
    }
    return lines;
}

// Saves an unaudited document of that kind under the number the service proposes for kToday, and
// returns the number that save reports.
QString save(Database &db, DocumentKind kind, const QList<Goods> &goods, const QString &partner = QStringLiteral("华东纸业"))
{
    DocumentService service(db);
    const QList<DocumentLine> lines = documentLines(goods, documentKind(kind).purchase);
    DocumentHeader h = header(partner);
    h.number = service.proposeNumber(kind, kToday);
    return service.save(kind, h, lines);
}

// Saves a distribution order priced at retail, dated kToday with delivery the next day, to a fixed
// receiving unit. The courier can be varied, which the list search uses.
QString saveDistribution(Database &db, const QList<Goods> &goods, const QString &courier = QStringLiteral("王五"))
{
    DistributionOrderService service(db);
    return service.save({service.proposeNumber(kToday), courier, QStringLiteral("东方商场"), kToday, kToday.addDays(1),
                         QStringLiteral("YH0001")},
                        documentLines(goods, false));
}

// A saved return line, as the returns window writes it.
void addReturn(Database &db, const char *table, const QString &number, const QString &source, const QString &barcode,
               qint64 quantity, qint64 priceFen)
{
    // Any table other than CG_THB is written as a sales return. The source, partner, price,
    // quantity and amount columns differ by table: CG_BH, SP_GYS, SP_GJDJ, SP_THSL, SP_THJE for
    // purchases, and XS_BH, SP_KH, SP_XSDJ, SP_XSSL, SP_XSJE for sales. The amount is price ×
    // quantity, e.g. 4 × 2.55 = 10.20. Rows go in unaudited with ZT '0', without passing through
    // ReturnService.
    const bool purchase = qstrcmp(table, "CG_THB") == 0;
    db.exec(QStringLiteral("INSERT INTO %1 (TH_BH, %2, SP_NM, SP_TM, SP_JM, SP_DL, SP_GG, SP_DW, %3, %4, %5, %6, JBR, "
                           "RQ, RDRQ, BZ, ZT, CZY, DJZT) VALUES (:n, :src, :nm, :tm, 'SP', '文具', 'A4', '包', '客户甲', "
                           ":price, :q, :je, '李四', :rq, :rq2, '原备注', '0', 'YH0001', '未审核')")
                .arg(QLatin1String(table), purchase ? QStringLiteral("CG_BH") : QStringLiteral("XS_BH"),
                     purchase ? QStringLiteral("SP_GYS") : QStringLiteral("SP_KH"),
                     purchase ? QStringLiteral("SP_GJDJ") : QStringLiteral("SP_XSDJ"),
                     purchase ? QStringLiteral("SP_THSL") : QStringLiteral("SP_XSSL"),
                     purchase ? QStringLiteral("SP_THJE") : QStringLiteral("SP_XSJE")),
            {{":n", number},
             {":src", source},
             {":nm", QStringLiteral("商品") + barcode},
             {":tm", barcode},
             {":price", Money::fromFen(priceFen).toPlainText()},
             {":q", quantity},
             {":je", Money::fromFen(priceFen * quantity).toPlainText()},
             {":rq", QStringLiteral("2024-03-05")},
             {":rq2", QStringLiteral("2024-03-05")}});
}

struct StockRow
{
    // False when SP_XXB has no row for the barcode; the other fields then keep their defaults.
    bool exists = false;
    int quantity = 0;
    // value reads SP_CGJE and cost reads SP_GJDJ.
    Money value;
    Money cost;
    QString supplier;
    QString code;
};

// Reads the stock row of a barcode, or returns a StockRow with exists false when there is none.
StockRow stock(Database &db, const QString &barcode)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT SP_GJSL, SP_CGJE, SP_GJDJ, SP_GYS, SP_BH FROM SP_XXB WHERE SP_TM = :tm"),
                          {{":tm", barcode}});
    StockRow row;
    if (q.next())
        row = {true, q.value(0).toInt(), moneyFromSql(q.value(1)), moneyFromSql(q.value(2)), q.value(3).toString(),
               q.value(4).toString()};
    return row;
}

// Inserts a stock row directly, with a fixed retail price and a value that is independent of
// quantity × cost. It writes no KC_LSB movement; the shared seeding calls it only with zero
// quantity and zero value.
void addStock(Database &db, const QString &barcode, qint64 quantity, qint64 costFen, qint64 valueFen)
{
    db.exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_GJSL, SP_GJDJ, SP_LSJ, SP_CGJE) "
                           "VALUES (:tm, :bh, :nm, :q, :gj, '9.99', :je)"),
            {{":tm", barcode},
             {":bh", QStringLiteral("SP") + barcode},
             {":nm", QStringLiteral("商品") + barcode},
             {":q", quantity},
             {":gj", Money::fromFen(costFen).toPlainText()},
             {":je", Money::fromFen(valueFen).toPlainText()}});
}

// Reads a single integer from a count query.
int count(Database &db, const QString &sql, const SqlParams &params = {})
{
    return db.scalar(sql, params).toInt();
}

// A return saved through the returns service against the line with that
// row key, as the returns window saves it.
QString saveReturn(Database &db, ReturnKind kind, qint64 sourceLine, qint64 quantity)
{
    // Loads the source line by its row key and aborts the run when the service returns none. It
    // then sets the returned quantity, saves, and returns the first number in the list that save
    // gives back.
    ReturnService service(db);
    std::optional<ReturnLine> line = service.sourceLine(kind, sourceLine);
    if (!line)
        qFatal("no audited line %lld", sourceLine);
    line->quantity = quantity;
    ReturnHeader h;
    h.firstNumber = service.proposeNumber(kind, kToday);
    h.person = QStringLiteral("李四");
    h.returnDate = kToday;
    h.entryDate = kToday;
    h.operatorId = QStringLiteral("YH0001");
    return service.save(kind, h, {*line}).value(0);
}

// Row key of the newest 6901 line in the table, taken as its highest ID.
qint64 lineOf(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM %1 WHERE SP_TM = '6901'").arg(QLatin1String(table))).toLongLong();
}

// The 更正 and 删除 movements: kind, document, line, quantity.
QStringList lineMovements(Database &db)
{
    // Each entry reads kind, document, line key and quantity, in ledger order, so a test can
    // compare the whole list with one expected string.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT LX, DJBH, HH, SL FROM KC_LSB WHERE LX IN ('更正', '删除') ORDER BY ID"));
    QStringList found;
    while (rows.next())
        found << QStringLiteral("%1 %2 %3 %4").arg(rows.value(0).toString(), rows.value(1).toString(),
                                                  rows.value(2).toString(), rows.value(3).toString());
    return found;
}

// ---- many workstations -------------------------------------------------

constexpr int kSharedGoods = 20;
// Goods 0-9 start with a stock row and are received and delivered; goods
// 10-19 have none, so receipts race to create their rows.
constexpr int kGoodsWithStock = 10;

// 69 followed by the goods index in four digits: goods 7 becomes 690007.
QString sharedBarcode(int goods)
{
    return QStringLiteral("69%1").arg(goods, 4, 10, QLatin1Char('0'));
}

// Every document of a goods item uses the same cost, so its stock value is
// quantity x cost whatever order the audits run in, and equals the sum of
// the audited lines exactly.
qint64 sharedCostFen(int goods)
{
    // Goods 0 costs 101 fen and goods 19 costs 101 + 19 × 37 = 804 fen.
    return 101 + goods * 37;
}

// Every third document (d % 3 == 2) is XS and the rest are CG, with d in six digits: 2 gives
// XS000002 and 3 gives CG000003. sharedKind reads this prefix back.
QString sharedNumber(int document)
{
    return QStringLiteral("%1%2").arg(document % 3 == 2 ? QStringLiteral("XS") : QStringLiteral("CG"))
        .arg(document, 6, 10, QLatin1Char('0'));
}

// Documents 0, 1, 3, 4, 6 ... are receipts, 2, 5, 8 ... deliveries; each has
// three lines on goods drawn from the shared twenty.
void seedSharedDocuments(Database &db, int documents, quint32 seed)
{
    // The seed fixes the documents, so a failing run repeats exactly. Everything is written in one
    // transaction that is committed at the end.
    QRandomGenerator random(seed);
    Transaction transaction(db);
    // Every line goes into SP_DDB, marked as delivery or receipt in LX and as unaudited in DDZT.
    QSqlQuery line = db.prepare(QStringLiteral(
        "INSERT INTO SP_DDB (PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, "
        "SP_GJDJ, SP_LSJ, SP_SL, ZJE) VALUES (:n, :lx, '未审核', '2024-03-05', '华东纸业', '张三', '现金', 'YH0001', :tm, "
        ":bh, :mc, 'SP', '文具', 'A4', '包', :gj, :ls, :sl, :je)"));
    // One register row per document carrying only its number: verifySharedDocuments expects
    // exactly one such row before audit and none after.
    QSqlQuery cgPlaceholder = db.prepare(QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES (:n)"));
    QSqlQuery xsPlaceholder = db.prepare(QStringLiteral("INSERT INTO SP_XSB (SP_XSBH) VALUES (:n)"));
    for (int d = 0; d < documents; ++d) {
        const bool delivery = d % 3 == 2;
        const QString number = sharedNumber(d);
        for (int l = 0; l < 3; ++l) {
            // Deliveries draw only from the goods that get stock rows, receipts from all twenty;
            // quantities run from 1 to 9.
            const int goods = int(random.bounded(delivery ? kGoodsWithStock : kSharedGoods));
            const qint64 quantity = 1 + random.bounded(9);
            const Money cost = Money::fromFen(sharedCostFen(goods));
            // Retail is cost plus 0.55. A delivery's ZJE is at retail and a receipt's at cost: 3
            // of goods 0 delivered is 3 × 1.56 = 4.68, received is 3 × 1.01 = 3.03.
            const Money retail = cost + Money::fromFen(55);
            Database::run(line, {{":n", number},
                                 {":lx", delivery ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单")},
                                 {":tm", sharedBarcode(goods)},
                                 {":bh", QStringLiteral("SP%1").arg(goods)},
                                 {":mc", QStringLiteral("商品%1").arg(goods)},
                                 {":gj", cost.toPlainText()},
                                 {":ls", retail.toPlainText()},
                                 {":sl", quantity},
                                 {":je", ((delivery ? retail : cost) * quantity).toPlainText()}});
        }
        Database::run(delivery ? xsPlaceholder : cgPlaceholder, {{":n", number}});
    }
    // Goods 0-9 get an empty stock row at their shared cost.
    for (int goods = 0; goods < kGoodsWithStock; ++goods)
        addStock(db, sharedBarcode(goods), 0, sharedCostFen(goods), 0);
    transaction.commit();
}

// Checks that status, register lines and stock agree for every shared
// document; returns the number of audited documents.
// After reversals a receipt's stock row stays, emptied, when its goods
// have no audited line left: `reversed` allows that.
int verifySharedDocuments(Database &db, int documents, bool reversed = false)
{
    // Signed sums of the audited lines per barcode: receipts add, deliveries subtract, and value
    // is cost × signed quantity.
    QHash<QString, qint64> quantity;
    QHash<QString, Money> value;
    int audited = 0;
    QSqlQuery lines = db.exec(QStringLiteral("SELECT PS_DDH, LX, DDZT, SP_TM, SP_SL, SP_GJDJ FROM SP_DDB ORDER BY ID"));
    QHash<QString, int> linesPerDocument;
    QHash<QString, QString> statusOf;
    while (lines.next()) {
        const QString number = lines.value(0).toString();
        const bool delivery = lines.value(1).toString() == QStringLiteral("销售出库单");
        // statusOf keeps the status of the last line read for each number.
        statusOf[number] = lines.value(2).toString();
        ++linesPerDocument[number];
        if (lines.value(2).toString() != DocumentAuditService::Audited)
            continue;
        // A delivery of 3 of goods 0 contributes -3 to quantity and -3.03 to value.
        const qint64 q = lines.value(4).toLongLong() * (delivery ? -1 : 1);
        quantity[lines.value(3).toString()] += q;
        value[lines.value(3).toString()] += moneyFromSql(lines.value(5)) * q;
    }
    for (int d = 0; d < documents; ++d) {
        const QString number = sharedNumber(d);
        const bool done = statusOf.value(number) == DocumentAuditService::Audited;
        audited += done ? 1 : 0;
        // Register lines are rows that have a barcode; placeholders are rows whose barcode is
        // NULL. An audited document must have as many register lines as SP_DDB holds for it and no
        // placeholder. An unaudited one must have no lines and exactly one placeholder.
        const QString detail = d % 3 == 2 ? QStringLiteral("SELECT count(*) FROM SP_XSB WHERE SP_XSBH = :n AND SP_TM <> ''")
                                          : QStringLiteral("SELECT count(*) FROM SP_CGB WHERE RK_BH = :n AND SP_TM <> ''");
        const QString placeholder = d % 3 == 2
                                        ? QStringLiteral("SELECT count(*) FROM SP_XSB WHERE SP_XSBH = :n AND SP_TM IS NULL")
                                        : QStringLiteral("SELECT count(*) FROM SP_CGB WHERE RK_BH = :n AND SP_TM IS NULL");
        if (count(db, detail, {{":n", number}}) != (done ? linesPerDocument.value(number) : 0)
            || count(db, placeholder, {{":n", number}}) != (done ? 0 : 1)) {
            qWarning("document %s: status %s, register lines do not agree", qPrintable(number),
                     qPrintable(statusOf.value(number)));
            return -1;
        }
    }
    for (int goods = 0; goods < kSharedGoods; ++goods) {
        const QString barcode = sharedBarcode(goods);
        const StockRow row = stock(db, barcode);
        // Goods 0-9 always have a row; goods 10-19 have one only when some audited line touched
        // them. With reversed, a row left at quantity 0 is also accepted. Quantity and value must
        // equal the sums exactly.
        const bool expectRow = goods < kGoodsWithStock || quantity.contains(barcode);
        const bool rowAsExpected = row.exists == expectRow || (reversed && row.exists && row.quantity == 0);
        if (!rowAsExpected || row.quantity != quantity.value(barcode) || row.value != value.value(barcode)) {
            qWarning("goods %s: stock %d / %s, audited lines %lld / %s", qPrintable(barcode), row.quantity,
                     qPrintable(row.value.toPlainText()), quantity.value(barcode),
                     qPrintable(value.value(barcode).toPlainText()));
            return -1;
        }
        // Prints each goods item's totals, so a run's log shows what was compared.
        std::printf("  goods %s: quantity %d, value %s (sums of audited lines: %lld, %s)\n", qPrintable(barcode),
                    row.quantity, qPrintable(row.value.toPlainText()), quantity.value(barcode),
                    qPrintable(value.value(barcode).toPlainText()));
    }
    // The ledger kept up with every stock change, whichever workstation made it.
    for (const StockDifference &d : StockCheckService(db).differences()) {
        qWarning("goods %s: stock %lld / %lld fen, ledger %lld / %lld fen", qPrintable(d.barcode), d.stock.quantity,
                 d.stock.valueFen, d.ledger.quantity, d.ledger.valueFen);
        return -1;
    }
    return audited;
}

// What a reversal must give back exactly: the stock rows, the register
// lines and placeholders, and the document's status.
struct BooksSnapshot
{
    QList<QStringList> stockRows;
    QList<QStringList> registerRows;
    QString status;

    // The defaulted equality compares all three members, so two snapshots are equal only when
    // every row and the status match.
    friend bool operator==(const BooksSnapshot &, const BooksSnapshot &) = default;
};

// All result rows as strings, cell by cell, in the order the query returns them.
QList<QStringList> rowsOf(Database &db, const QString &sql)
{
    QList<QStringList> rows;
    QSqlQuery query = db.exec(sql);
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << query.value(i).toString();
        rows << cells;
    }
    return rows;
}

// Snapshot of every stock row by barcode and of every SP_CGB and SP_XSB row, with NULL barcodes
// read as empty so that placeholders compare, plus the document's status.
BooksSnapshot books(Database &db, ManagedKind kind, const QString &number)
{
    // Amounts in fen: SQLite and PostgreSQL print stored decimals differently.
    return {rowsOf(db, QStringLiteral("SELECT SP_TM, SP_GJSL, CAST(ROUND(COALESCE(SP_CGJE, 0) * 100) AS BIGINT) FROM SP_XXB "
                                      "ORDER BY SP_TM")),
            rowsOf(db, QStringLiteral("SELECT 'CG', RK_BH, COALESCE(SP_TM, ''), SP_GJSL FROM SP_CGB UNION ALL "
                                      "SELECT 'XS', SP_XSBH, COALESCE(SP_TM, ''), SP_XSSL FROM SP_XSB ORDER BY 1, 2, 3")),
            DocumentAuditService(db).status(kind, number)};
}

// Runs write and returns the message of any UserError it throws, or an empty string when it
// returns normally; other exceptions pass through.
QString refusalOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const UserError &refusal) {
        return refusal.message();
    }
    return {};
}

// Logs every difference the stock check finds, together with its register figures, and reports
// whether there were none.
bool ledgerAgrees(Database &db)
{
    const QList<StockDifference> differences = StockCheckService(db).differences();
    for (const StockDifference &d : differences)
        qWarning("goods %s: stock %lld / %lld fen, ledger %lld / %lld fen, register part %lld, registers %lld",
                 qPrintable(d.barcode), d.stock.quantity, d.stock.valueFen, d.ledger.quantity, d.ledger.valueFen,
                 d.ledgerFromLines, d.registers);
    return differences.isEmpty();
}

// Documents of every kind that can be audited, on goods 6901 and 6902 with
// stock to deliver and return from.
QString auditableDocument(Database &db, ManagedKind kind, const QString &source = {})
{
    // Order, receipt, delivery and distribution kinds go through save or saveDistribution. The two
    // return kinds are inserted unaudited straight into the tables under the fixed numbers CT0009
    // and XT0009, pointing at source.
    switch (kind) {
    case ManagedKind::PurchaseOrder:
        return save(db, DocumentKind::PurchaseOrder, {{"6901", 2, 250, 310}});
    case ManagedKind::SalesOrder:
        return save(db, DocumentKind::SalesOrder, {{"6901", 2, 250, 310}});
    case ManagedKind::PurchaseReceipt:
        return save(db, DocumentKind::PurchaseReceipt, {{"6901", 3, 250, 310}, {"6902", 2, 125, 200}});
    case ManagedKind::SalesDelivery:
        return save(db, DocumentKind::SalesDelivery, {{"6901", 4, 240, 310}, {"6902", 1, 180, 260}},
                    QStringLiteral("客户甲"));
    case ManagedKind::DistributionOrder:
        return saveDistribution(db, {{"6901", 2, 250, 310}});
    case ManagedKind::PurchaseReturn:
        addReturn(db, "CG_THB", QStringLiteral("CT0009"), source, QStringLiteral("6901"), 2, 255);
        return QStringLiteral("CT0009");
    case ManagedKind::SalesReturn:
        addReturn(db, "XS_THB", QStringLiteral("XT0009"), source, QStringLiteral("6902"), 1, 260);
        return QStringLiteral("XT0009");
    }
    return {};
}

// Reads back the prefix that sharedNumber gives: XS is a delivery, anything else a receipt.
ManagedKind sharedKind(const QString &number)
{
    return number.startsWith(QStringLiteral("XS")) ? ManagedKind::SalesDelivery : ManagedKind::PurchaseReceipt;
}

// Starts a copy of this executable with `arguments`, reads its first line
// (`started`), lets it print `lines` more (one per document it finished)
// and kills it at once: counted in documents rather than milliseconds, so
// a fast machine cannot finish the lot first.
bool killAfterLines(const QStringList &arguments, const char *started, int lines)
{
    QProcess process;
    // The child's stderr goes straight to this test's stderr, while its stdout is read here line
    // by line.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    // False when the child prints nothing within 30 s, or when its first line is not the expected
    // marker.
    if (!process.waitForReadyRead(30000) || process.readLine().trimmed() != started)
        return false;
    int done = 0;
    while (done < lines) {
        if (!process.canReadLine() && !process.waitForReadyRead(30000))
            return false;   // it stopped before it was killed
        while (process.canReadLine() && done < lines) {
            process.readLine();
            ++done;
        }
    }
    ::kill(pid_t(process.processId()), SIGKILL);
    // After SIGKILL, success only means that the process ended within 30 s.
    return process.waitForFinished(30000);
}

constexpr int kFlipDocuments = 60;
constexpr int kWorkstations = 4;
constexpr int kOfferedEach = 250;
// Each document is offered to two of the four workstations, so 4 × 250 offers cover 500 documents.
constexpr int kSharedDocuments = kWorkstations * kOfferedEach / 2;

}

class TestDocumentAudit : public QObject
{
    Q_OBJECT

private slots:
    // Every test needs the backend; without it the whole class is skipped.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    // A receipt for new goods creates the stock row from its line; a second
    // receipt adds quantity and amount and keeps the first unit price. The
    // register gets the lines, and the number's placeholder goes.
    void receiptsCreateThenAddToStock()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        // First receipt: 3 of 6901 at 2.50, worth 7.50, and 1 of 6902 at 19.99.
        const QString first = save(db, DocumentKind::PurchaseReceipt, {{"6901", 3, 250, 310}, {"6902", 1, 1999, 2500}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, first, kOperator, kToday), AuditOutcome::Audited);

        StockRow row = stock(db, QStringLiteral("6901"));
        QVERIFY(row.exists);
        QCOMPARE(row.quantity, 3);
        QCOMPARE(row.value, Money::fromFen(750));
        QCOMPARE(row.cost, Money::fromFen(250));
        QCOMPARE(row.supplier, QStringLiteral("华东纸业"));
        QCOMPARE(row.code, QStringLiteral("SP6901"));
        // The register line carries the number, the goods, both prices, the quantity and amount,
        // the supplier, both document dates, the person, and the auditing operator in CZY.
        QSqlQuery detail = db.exec(QStringLiteral("SELECT RK_BH, SP_TM, SP_NM, SP_GJDJ, SP_LSJ, SP_GJSL, SP_CGJE, SP_GYS, "
                                                  "RQ, RDRQ, JBR, CZY FROM SP_CGB ORDER BY ID"));
        QVERIFY(detail.next());
        QCOMPARE(detail.value(0).toString(), first);
        QCOMPARE(detail.value(1).toString(), QStringLiteral("6901"));
        QCOMPARE(detail.value(2).toString(), QStringLiteral("商品6901"));
        QCOMPARE(moneyFromSql(detail.value(3)), Money::fromFen(250));
        QCOMPARE(moneyFromSql(detail.value(4)), Money::fromFen(310));
        QCOMPARE(detail.value(5).toInt(), 3);
        QCOMPARE(moneyFromSql(detail.value(6)), Money::fromFen(750));
        QCOMPARE(detail.value(7).toString(), QStringLiteral("华东纸业"));
        QCOMPARE(detail.value(8).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(detail.value(9).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(detail.value(10).toString(), QStringLiteral("张三"));
        QCOMPARE(detail.value(11).toString(), kOperator);
        QVERIFY(detail.next());
        QCOMPARE(detail.value(1).toString(), QStringLiteral("6902"));
        QVERIFY(!detail.next());

        // A second receipt from another supplier adds 4 at 2.75, worth 11.00, so 6901 holds 7
        // worth 18.50. The cost and supplier stay those of the first receipt.
        const QString second = save(db, DocumentKind::PurchaseReceipt, {{"6901", 4, 275, 330}}, QStringLiteral("华南"));
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, second, kOperator, kToday), AuditOutcome::Audited);
        row = stock(db, QStringLiteral("6901"));
        QCOMPARE(row.quantity, 7);
        QCOMPARE(row.value, Money::fromFen(750 + 1100));
        QCOMPARE(row.cost, Money::fromFen(250));
        QCOMPARE(row.supplier, QStringLiteral("华东纸业"));
        // No placeholder is left in SP_CGB once both receipts are audited.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_CGB WHERE SP_TM IS NULL")), 0);
        QCOMPARE(audit.status(ManagedKind::PurchaseReceipt, second), DocumentAuditService::Audited);
    }

    // Every write that changes a stock row records what it changed in the
    // ledger, in the same transaction: per barcode the movements add up to
    // the row in quantity and in whole fen, each names its document and
    // register line, and the audited register lines agree.
    void everyStockWriteIsInTheLedger_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("kind");
        // Each row names a scenario and the LX kind its movements must carry; the demo documents
        // are checked as 入库 movements.
        QTest::newRow("receipt audit") << "receipt" << "入库";
        QTest::newRow("delivery audit at cost") << "delivery" << "出库";
        QTest::newRow("purchase return audit") << "purchase return" << "采购退货";
        QTest::newRow("sales return audit") << "sales return" << "销售退货";
        QTest::newRow("stock edit") << "stock edit" << "盘点调整";
        QTest::newRow("demo documents") << "demo" << "入库";
    }
    void everyStockWriteIsInTheLedger()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, kind);
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        // Costs of a third of a yuan and two lines of one barcode at
        // different costs, so values do not come out round.
        const QString receipt =
            save(db, DocumentKind::PurchaseReceipt, {{"6901", 7, 333, 410}, {"6902", 3, 1999, 2500}, {"6901", 2, 251, 300}});
        // 6901 now holds 7 + 2 = 9, worth 7 × 3.33 + 2 × 2.51 = 28.33, a value that is not a round
        // number.
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, receipt, kOperator, kToday), AuditOutcome::Audited);
        QString document = receipt;
        // The delivery and sales return scenarios both need an audited delivery; the sales return
        // then takes back 1 of its 6901.
        if (scenario == QLatin1String("delivery") || scenario == QLatin1String("sales return")) {
            document = save(db, DocumentKind::SalesDelivery, {{"6901", 4, 277, 410}, {"6902", 5, 1999, 2500}});
            QCOMPARE(audit.audit(ManagedKind::SalesDelivery, document, kOperator, kToday), AuditOutcome::Audited);
        }
        if (scenario == QLatin1String("purchase return")) {
            addReturn(db, "CG_THB", QStringLiteral("CT1"), receipt, QStringLiteral("6901"), 2, 333);
            QCOMPARE(audit.audit(ManagedKind::PurchaseReturn, QStringLiteral("CT1"), kOperator, kToday), AuditOutcome::Audited);
            document = QStringLiteral("CT1");
        } else if (scenario == QLatin1String("sales return")) {
            addReturn(db, "XS_THB", QStringLiteral("XT1"), document, QStringLiteral("6901"), 1, 410);
            QCOMPARE(audit.audit(ManagedKind::SalesReturn, QStringLiteral("XT1"), kOperator, kToday), AuditOutcome::Audited);
            document = QStringLiteral("XT1");
        } else if (scenario == QLatin1String("stock edit")) {
            // The stock edit sets 6901 from 9 to 5 through the correction service, a movement of
            // -4 that belongs to no document line.
            RecordCorrectionService correction(db);
            const CorrectionKey key = CorrectionKey::stock(QStringLiteral("6901"));
            const CorrectionRecord loaded = *correction.load(key);
            CorrectionRecord edited = loaded;
            edited.quantity = QStringLiteral("5");
            correction.save(key, loaded, edited, kOperator, kToday);
            document = QStringLiteral("6901");
        } else if (scenario == QLatin1String("demo")) {
            // Adds demo documents and clears document, so this scenario stops after the time and
            // GZZ checks, before the operator and document checks.
            QVERIFY(DemoDocuments::add(db, 60, 40) > 0);
            document.clear();
        }

        // The stock check finds no difference before the raw sums are compared.
        QCOMPARE(StockCheckService(db).differences().size(), 0);
        // The same sums straight from the tables: quantity, and value in whole fen.
        QSqlQuery sums = db.exec(QStringLiteral(
            "SELECT s.SP_TM, s.SP_GJSL, CAST(ROUND(s.SP_CGJE * 100) AS BIGINT), "
            "(SELECT SUM(SL) FROM KC_LSB m WHERE m.SP_TM = s.SP_TM), (SELECT SUM(JE) FROM KC_LSB m WHERE m.SP_TM = s.SP_TM) "
            "FROM SP_XXB s"));
        int rows = 0;
        while (sums.next()) {
            ++rows;
            QCOMPARE(sums.value(3).toLongLong(), sums.value(1).toLongLong());
            QCOMPARE(sums.value(4).toLongLong(), sums.value(2).toLongLong());
        }
        // At least 6901 and 6902 have stock rows.
        QVERIFY(rows >= 2);

        QSqlQuery movements = db.exec(QStringLiteral("SELECT SJ, CZY, GZZ, DJBH, HH, SP_TM, SL, JE, DJSL FROM KC_LSB "
                                                     "WHERE LX = :lx ORDER BY ID"),
                                      {{":lx", kind}});
        QVERIFY(movements.next());
        QCOMPARE(movements.value(0).toString().size(), 19);   // yyyy-MM-dd HH:mm:ss
        // GZZ must be filled on the first movement of the kind.
        QVERIFY(!movements.value(2).toString().isEmpty());
        if (scenario == QLatin1String("demo"))
            return;
        QCOMPARE(movements.value(1).toString(), kOperator);
        QCOMPARE(movements.value(3).toString(), document);
        const bool edit = scenario == QLatin1String("stock edit");
        // DJSL repeats SL on document movements; the stock edit has no document quantity, so it
        // holds 0.
        QCOMPARE(movements.value(8).toLongLong(), edit ? 0 : movements.value(6).toLongLong());
        if (edit) {
            // Stock edit: 5 - 9 = -4, and no register line key.
            QCOMPARE(movements.value(6).toLongLong(), 5 - 9);
            QVERIFY(movements.value(4).isNull());
            return;
        }
        // The line row key names the register line (or return row) of the same goods.
        static const QHash<QString, QString> lineTables{{"入库", "SP_CGB"}, {"出库", "SP_XSB"},
                                                        {"采购退货", "CG_THB"}, {"销售退货", "XS_THB"}};
        // The movement's HH must be a row of the table matching its kind, holding the same
        // barcode.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SP_TM FROM %1 WHERE ID = :id").arg(lineTables.value(kind)),
                           {{":id", movements.value(4)}})
                     .toString(),
                 movements.value(5).toString());
    }

    // A correction window opened before an audit moved the stock cannot put
    // the old quantity back: its save compares what it loaded and is refused,
    // writing nothing. A save on a row that still holds what was loaded
    // writes only the changed field.
    void correctionOpenedBeforeAnAuditIsRefused()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        const QString receipt = save(db, DocumentKind::PurchaseReceipt, {{"6901", 10, 250, 310}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, receipt, kOperator, kToday), AuditOutcome::Audited);

        RecordCorrectionService correction(db);
        const CorrectionKey key = CorrectionKey::stock(QStringLiteral("6901"));
        const CorrectionRecord loaded = *correction.load(key);   // workstation A opens 商品编辑
        // 10 are received, then the other workstation delivers 3, leaving 7.
        const QString delivery = save(db, DocumentKind::SalesDelivery, {{"6901", 3, 250, 310}});
        QCOMPARE(audit.audit(ManagedKind::SalesDelivery, delivery, kOperator, kToday), AuditOutcome::Audited);   // B

        CorrectionRecord edited = loaded;
        edited.retail = Money::fromFen(399);
        try {
            correction.save(key, loaded, edited, kOperator, kToday);
            QFAIL("a save over a changed row went through");
        } catch (const UserError &refusal) {
            QCOMPARE(refusal.message(), QStringLiteral("该记录已被其他工作站修改，数据未修改，请重新打开后再修改"));
        }
        // The refused save left 7 in stock and the retail price at 3.10.
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 7);
        QCOMPARE(moneyFromSql(db.scalar(QStringLiteral("SELECT SP_LSJ FROM SP_XXB"))), Money::fromFen(310));

        // Opened again, the same change goes through and touches the price only.
        const CorrectionRecord reloaded = *correction.load(key);
        edited = reloaded;
        edited.retail = Money::fromFen(399);
        correction.save(key, reloaded, edited, kOperator, kToday);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 7);
        // The price-only save leaves quantity 7 and value 7 × 2.50 = 17.50, and the stock check
        // still agrees.
        QCOMPARE(stock(db, QStringLiteral("6901")).value, Money::fromFen(7 * 250));
        QCOMPARE(moneyFromSql(db.scalar(QStringLiteral("SELECT SP_LSJ FROM SP_XXB"))), Money::fromFen(399));
        QCOMPARE(StockCheckService(db).differences().size(), 0);

        // A register line corrected meanwhile by another window is refused the same way.
        const qint64 line = db.scalar(QStringLiteral("SELECT ID FROM SP_CGB WHERE SP_TM = '6901'")).toLongLong();
        const CorrectionKey lineKey = CorrectionKey::line(CorrectionTable::Purchases, line);
        const CorrectionRecord first = *correction.load(lineKey);
        CorrectionRecord other = first;
        other.remark = QStringLiteral("另一个窗口");
        // Another window's remark change goes through first; a save still based on first is then
        // refused, and the line keeps 10.
        correction.save(lineKey, first, other, kOperator, kToday);
        CorrectionRecord mine = first;
        mine.quantity = QStringLiteral("9");
        QVERIFY_THROWS_EXCEPTION(UserError, correction.save(lineKey, first, mine, kOperator, kToday));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SP_GJSL FROM SP_CGB WHERE ID = :id"), {{":id", line}}).toInt(), 10);
    }

    // Correcting the quantity of an audited line moves its goods' stock by
    // the difference, the way its audit moved it, in the ledger as 更正;
    // the stock check still agrees. The window's question names the change.
    void correctingAnAuditedLineMovesStock_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<qint64>("valueAfterFen");
        // Every corrected line holds 10 and is corrected to 7; goods cost 2.50.
        QTest::newRow("receipt 10 -> 7") << int(CorrectionTable::Purchases) << 10 << 7 << qint64(7 * 250);
        // Stock before and after each correction: a receipt of 10 cut to 7 leaves 7. With 20
        // received and 10 delivered, stock is 10, and a delivery cut to 7 gives back 3, making 13;
        // a purchase return of 10 cut to 7 does the same. With 20 received, 15 delivered and 10
        // returned by the customer, stock is 15, and the return cut to 7 takes 3 off, leaving 12.
        // Values are at 2.50.
        QTest::newRow("delivery 10 -> 7") << int(CorrectionTable::Sales) << 10 << 13 << qint64(13 * 250);
        QTest::newRow("purchase return 10 -> 7") << int(CorrectionTable::PurchaseReturns) << 10 << 13 << qint64(13 * 250);
        QTest::newRow("sales return 10 -> 7") << int(CorrectionTable::SalesReturns) << 15 << 12 << qint64(12 * 250);
    }
    void correctingAnAuditedLineMovesStock()
    {
        QFETCH(int, table);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(qint64, valueAfterFen);
        const CorrectionTable corrected = CorrectionTable(table);
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        const QString receipt =
            save(db, DocumentKind::PurchaseReceipt, {{"6901", corrected == CorrectionTable::Purchases ? 10 : 20, 250, 310}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, receipt, kOperator, kToday), AuditOutcome::Audited);
        QString number = receipt;
        // The receipt's 6901 line; it is replaced below by the delivery's or the return's line
        // when that is the one corrected.
        qint64 line = lineOf(db, "SP_CGB");
        if (corrected == CorrectionTable::Sales || corrected == CorrectionTable::SalesReturns) {
            // A delivery of 10, or of 15 when a sales return of 10 is to be taken back from it.
            number = save(db, DocumentKind::SalesDelivery, {{"6901", corrected == CorrectionTable::Sales ? 10 : 15, 250, 310}});
            QCOMPARE(audit.audit(ManagedKind::SalesDelivery, number, kOperator, kToday), AuditOutcome::Audited);
            line = lineOf(db, "SP_XSB");
        }
        if (corrected == CorrectionTable::PurchaseReturns || corrected == CorrectionTable::SalesReturns) {
            const bool purchase = corrected == CorrectionTable::PurchaseReturns;
            // A return of 10 against the line found above, audited so that correcting it moves
            // stock.
            number = saveReturn(db, purchase ? ReturnKind::Purchase : ReturnKind::Sales, line, 10);
            QCOMPARE(audit.audit(purchase ? ManagedKind::PurchaseReturn : ManagedKind::SalesReturn, number, kOperator, kToday),
                     AuditOutcome::Audited);
            line = lineOf(db, purchase ? "CG_THB" : "XS_THB");
        }
        // Stock before the correction: 10 in every row except the sales return row, which has 15.
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, before);

        RecordCorrectionService correction(db);
        const CorrectionKey key = CorrectionKey::line(corrected, line);
        const CorrectionRecord loaded = *correction.load(key);
        CorrectionRecord edited = loaded;
        edited.quantity = QStringLiteral("7");
        // The planned change is worked out before saving and names both stock levels, e.g. 10 to 7
        // for the receipt row.
        const std::optional<PlannedStockChange> planned = correction.plannedStockChange(key, loaded, edited);
        QVERIFY(planned);
        QCOMPARE(planned->confirmationText(), QStringLiteral("库存将由 %1 变为 %2（条码 6901），是否继续？").arg(before).arg(after));
        correction.save(key, loaded, edited, kOperator, kToday);

        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, after);
        QCOMPARE(stock(db, QStringLiteral("6901")).value, Money::fromFen(valueAfterFen));
        // Exactly one 更正 movement, naming the document and line, of after - before: -3 for the
        // receipt, +3 for the delivery.
        QCOMPARE(lineMovements(db), QStringList{QStringLiteral("更正 %1 %2 %3").arg(number).arg(line).arg(after - before)});
        QCOMPARE(StockCheckService(db).differences().size(), 0);
        // Corrected back, the stock is where it was.
        const CorrectionRecord now = *correction.load(key);
        CorrectionRecord back = now;
        back.quantity = QStringLiteral("10");
        correction.save(key, now, back, kOperator, kToday);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, before);
        QCOMPARE(StockCheckService(db).differences().size(), 0);
    }

    // Deleting a receipt or delivery line moves back the stock its audit
    // moved, as 删除; the stock check still agrees.
    void deletingAnAuditedLineMovesItsStockBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<qint64>("valueAfterFen");
        // A receipt of 20 deleted takes stock from 20 to 0. A delivery of 10, after a receipt of
        // 20, deleted brings stock from 10 back to 20, worth 20 × 2.50.
        QTest::newRow("receipt") << int(RegisterKind::Purchases) << 20 << 0 << qint64(0);
        QTest::newRow("delivery") << int(RegisterKind::Sales) << 10 << 20 << qint64(20 * 250);
    }
    void deletingAnAuditedLineMovesItsStockBack()
    {
        QFETCH(int, kind);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(qint64, valueAfterFen);
        const RegisterKind registerKind = RegisterKind(kind);
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        QString number = save(db, DocumentKind::PurchaseReceipt, {{"6901", 20, 250, 310}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, number, kOperator, kToday), AuditOutcome::Audited);
        qint64 line = lineOf(db, "SP_CGB");
        if (registerKind == RegisterKind::Sales) {
            number = save(db, DocumentKind::SalesDelivery, {{"6901", 10, 250, 310}});
            QCOMPARE(audit.audit(ManagedKind::SalesDelivery, number, kOperator, kToday), AuditOutcome::Audited);
            line = lineOf(db, "SP_XSB");
        }
        RegisterService registers(db);
        // The confirmation text is built before removal, from the same figures the removal then
        // applies.
        QCOMPARE(registers.plannedRemoval(registerKind, line)->confirmationText(),
                 QStringLiteral("库存将由 %1 变为 %2（条码 6901），是否继续？").arg(before).arg(after));
        QVERIFY(registers.remove(registerKind, line, kOperator));
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, after);
        QCOMPARE(stock(db, QStringLiteral("6901")).value, Money::fromFen(valueAfterFen));
        // One 删除 movement of after - before: -20 or +10.
        QCOMPARE(lineMovements(db), QStringList{QStringLiteral("删除 %1 %2 %3").arg(number).arg(line).arg(after - before)});
        QCOMPARE(StockCheckService(db).differences().size(), 0);
    }

    // A line that returns take back from cannot be deleted, nor corrected
    // below what they take; cancelled returns take nothing. A return not
    // audited moves no stock when corrected, and may not grow beyond its line.
    void returnsHoldTheirLine()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        const QString receipt = save(db, DocumentKind::PurchaseReceipt, {{"6901", 10, 250, 310}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, receipt, kOperator, kToday), AuditOutcome::Audited);
        const qint64 line = lineOf(db, "SP_CGB");
        // A return of 3, saved but not audited, against the receipt line of 10.
        const QString returned = saveReturn(db, ReturnKind::Purchase, line, 3);
        RegisterService registers(db);
        try {
            registers.remove(RegisterKind::Purchases, line, kOperator);
            QFAIL("a line with returns was deleted");
        } catch (const UserError &refusal) {
            QCOMPARE(refusal.message(), QStringLiteral("该记录已有3件退货（未撤销），不能删除。请先撤销这些退货"));
        }
        RecordCorrectionService correction(db);
        const CorrectionKey key = CorrectionKey::line(CorrectionTable::Purchases, line);
        CorrectionRecord loaded = *correction.load(key);
        CorrectionRecord edited = loaded;
        edited.quantity = QStringLiteral("2");
        // Cutting 10 to 2 would fall below the 3 returned, so it is refused; the line, the stock
        // and the ledger stay as they were.
        QVERIFY_THROWS_EXCEPTION(UserError, correction.save(key, loaded, edited, kOperator, kToday));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_CGB WHERE ID = :id AND SP_GJSL = 10"), {{":id", line}}), 1);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 10);
        QVERIFY(lineMovements(db).isEmpty());

        // The return row itself, not audited: corrected without stock moving,
        // but not beyond what the receipt line holds.
        const CorrectionKey returnKey = CorrectionKey::line(CorrectionTable::PurchaseReturns, lineOf(db, "CG_THB"));
        loaded = *correction.load(returnKey);
        edited = loaded;
        edited.quantity = QStringLiteral("11");
        // An unaudited return plans no stock change. 11 is more than the receipt line's 10 and is
        // refused; 5 is allowed.
        QVERIFY(!correction.plannedStockChange(returnKey, loaded, edited));
        QVERIFY_THROWS_EXCEPTION(UserError, correction.save(returnKey, loaded, edited, kOperator, kToday));
        edited.quantity = QStringLiteral("5");
        correction.save(returnKey, loaded, edited, kOperator, kToday);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 10);
        QVERIFY(lineMovements(db).isEmpty());

        // The receipt line cut to 5 is still not below the return's 5, so it goes through and
        // moves stock from 10 to 5.
        edited = loaded = *correction.load(key);
        edited.quantity = QStringLiteral("5");
        correction.save(key, loaded, edited, kOperator, kToday);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 5);

        // Once the return is cancelled it holds nothing, and the line can be deleted, taking stock
        // from 5 to 0.
        QCOMPARE(audit.cancel(ManagedKind::PurchaseReturn, returned, QStringLiteral("错"), kOperator), CancelOutcome::Cancelled);
        QVERIFY(registers.remove(RegisterKind::Purchases, line, kOperator));
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 0);
        QCOMPARE(StockCheckService(db).differences().size(), 0);
    }

    // A delivery takes the quantity off and values what is left at the
    // line's cost, also below zero; goods without a stock row get none.
    void deliveryValuesTheRestAtItsCostAndMayGoNegative()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        // Stock of 2 worth 5.00. The delivery takes 5 of 6901 at line cost 2.60, plus 1 of 6999,
        // which has no stock row.
        addStock(db, QStringLiteral("6901"), 2, 250, 500);
        const QString delivery = save(db, DocumentKind::SalesDelivery, {{"6901", 5, 260, 310}, {"6999", 1, 100, 120}},
                                      QStringLiteral("客户甲"));
        DocumentAuditService audit(db);
        QCOMPARE(audit.audit(ManagedKind::SalesDelivery, delivery, kOperator, kToday), AuditOutcome::Audited);
        const StockRow row = stock(db, QStringLiteral("6901"));
        // 2 - 5 = -3, valued at the line's cost as -3 × 2.60 = -7.80 rather than 5.00 - 5 × 2.60 =
        // -8.00; the row's own cost stays 2.50.
        QCOMPARE(row.quantity, -3);
        QCOMPARE(row.value, Money::fromFen(-780));
        QCOMPARE(row.cost, Money::fromFen(250));
        // No row is created for 6999, though its line is still registered: SP_XSB holds two rows.
        QVERIFY(!stock(db, QStringLiteral("6999")).exists);
        QSqlQuery detail = db.exec(QStringLiteral("SELECT SP_XSBH, SP_XSSL, SP_XSJE, SP_KH, SP_GJDJ, SP_LSJ FROM SP_XSB "
                                                  "WHERE SP_TM = '6901'"));
        QVERIFY(detail.next());
        QCOMPARE(detail.value(0).toString(), delivery);
        QCOMPARE(detail.value(1).toInt(), 5);
        // The register amount is at retail, 5 × 3.10 = 15.50, and both cost and retail are kept.
        QCOMPARE(moneyFromSql(detail.value(2)), Money::fromFen(1550));
        QCOMPARE(detail.value(3).toString(), QStringLiteral("客户甲"));
        QCOMPARE(moneyFromSql(detail.value(4)), Money::fromFen(260));
        QCOMPARE(moneyFromSql(detail.value(5)), Money::fromFen(310));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_XSB")), 2);
    }

    // A purchase return takes quantity and refund off the stock row; a sales
    // return adds the quantity back at the sold line's cost and creates the
    // row when the goods have none any more.
    void returnsMoveStockBack()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        addStock(db, QStringLiteral("6901"), 10, 250, 2500);
        // Purchase returns of 4 at 2.55 on the stocked 6901 and of 1 of 6977, which has no stock
        // row; both still audit.
        addReturn(db, "CG_THB", QStringLiteral("CT0001"), QStringLiteral("CG0001"), QStringLiteral("6901"), 4, 255);
        addReturn(db, "CG_THB", QStringLiteral("CT0002"), QStringLiteral("CG0001"), QStringLiteral("6977"), 1, 100);
        QCOMPARE(audit.audit(ManagedKind::PurchaseReturn, QStringLiteral("CT0001"), kOperator, kToday),
                 AuditOutcome::Audited);
        QCOMPARE(audit.audit(ManagedKind::PurchaseReturn, QStringLiteral("CT0002"), kOperator, kToday),
                 AuditOutcome::Audited);
        StockRow row = stock(db, QStringLiteral("6901"));
        // 10 - 4 = 6, and value 25.00 - 4 × 2.55 = 14.80: the refund comes off, not the cost.
        QCOMPARE(row.quantity, 6);
        QCOMPARE(row.value, Money::fromFen(2500 - 1020));
        QVERIFY(!stock(db, QStringLiteral("6977")).exists);

        // Delivering 3 of 6901 at cost 2.40 leaves 3 valued at 7.20; 6902 has no row, so its
        // delivery creates none.
        const QString sold = save(db, DocumentKind::SalesDelivery, {{"6901", 3, 240, 310}, {"6902", 2, 180, 260}},
                                  QStringLiteral("客户甲"));
        QCOMPARE(audit.audit(ManagedKind::SalesDelivery, sold, kOperator, kToday), AuditOutcome::Audited);
        addReturn(db, "XS_THB", QStringLiteral("XT0001"), sold, QStringLiteral("6901"), 2, 310);
        addReturn(db, "XS_THB", QStringLiteral("XT0002"), sold, QStringLiteral("6902"), 2, 260);
        QCOMPARE(audit.audit(ManagedKind::SalesReturn, QStringLiteral("XT0001"), kOperator, kToday),
                 AuditOutcome::Audited);
        QCOMPARE(audit.audit(ManagedKind::SalesReturn, QStringLiteral("XT0002"), kOperator, kToday),
                 AuditOutcome::Audited);
        row = stock(db, QStringLiteral("6901"));
        // The sales return of 2 adds back at the sold line's cost of 2.40, not its price of 3.10,
        // giving 5 worth 12.00.
        QCOMPARE(row.quantity, 6 - 3 + 2);
        QCOMPARE(row.value, Money::fromFen((6 - 3) * 240 + 2 * 240));
        // 6902 gets its row from the return: 2 × 1.80 = 3.60, with the cost and code of the sold
        // line.
        row = stock(db, QStringLiteral("6902"));
        QVERIFY(row.exists);
        QCOMPARE(row.quantity, 2);
        QCOMPARE(row.value, Money::fromFen(360));
        QCOMPARE(row.cost, Money::fromFen(180));
        QCOMPARE(row.code, QStringLiteral("SP6902"));
        QCOMPARE(audit.status(ManagedKind::SalesReturn, QStringLiteral("XT0002")), DocumentAuditService::Audited);

        // The sold line is gone (corrected away): the catalogue's cost counts.
        db.exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_GJDJ) VALUES ('C6903', '6903', '商品', 1.50)"));
        // XS-GONE names no saved document, so the catalogue's cost of 1.50 and its code C6903 are
        // used: 3 × 1.50 = 4.50.
        addReturn(db, "XS_THB", QStringLiteral("XT0003"), QStringLiteral("XS-GONE"), QStringLiteral("6903"), 3, 200);
        QCOMPARE(audit.audit(ManagedKind::SalesReturn, QStringLiteral("XT0003"), kOperator, kToday),
                 AuditOutcome::Audited);
        row = stock(db, QStringLiteral("6903"));
        QCOMPARE(row.quantity, 3);
        QCOMPARE(row.value, Money::fromFen(450));
        QCOMPARE(row.code, QStringLiteral("C6903"));
    }

    // Every kind: a second audit, from this or another workstation, changes
    // nothing; audited and cancelled documents cannot be cancelled, and a
    // cancelled one cannot be audited.
    void statusChangesHappenOnce_data()
    {
        QTest::addColumn<int>("kind");
        // One data row per managed kind, named by the kind's display name.
        for (ManagedKind kind : {ManagedKind::PurchaseOrder, ManagedKind::SalesOrder, ManagedKind::PurchaseReceipt,
                                 ManagedKind::SalesDelivery, ManagedKind::PurchaseReturn, ManagedKind::SalesReturn,
                                 ManagedKind::DistributionOrder})
            QTest::newRow(qPrintable(managedKind(kind).name)) << int(kind);
    }
    void statusChangesHappenOnce()
    {
        QFETCH(int, kind);
        const ManagedKind managed = ManagedKind(kind);
        ScratchAccountSet set;
        Database &db = set.db();
        addStock(db, QStringLiteral("6901"), 10, 250, 2500);
        // Makes a fresh unaudited document of the row's kind. The return kinds fall through to a
        // directly inserted return TH1 or TH2, whose source X1 is no saved document.
        const auto document = [&](int n) {
            switch (managed) {
            case ManagedKind::PurchaseOrder:
                return save(db, DocumentKind::PurchaseOrder, {{"6901", 2, 250, 310}});
            case ManagedKind::SalesOrder:
                return save(db, DocumentKind::SalesOrder, {{"6901", 2, 250, 310}});
            case ManagedKind::PurchaseReceipt:
                return save(db, DocumentKind::PurchaseReceipt, {{"6901", 2, 250, 310}});
            case ManagedKind::SalesDelivery:
                return save(db, DocumentKind::SalesDelivery, {{"6901", 2, 250, 310}});
            case ManagedKind::DistributionOrder:
                return saveDistribution(db, {{"6901", 2, 250, 310}, {"6902", 1, 250, 310}});
            case ManagedKind::PurchaseReturn:
            case ManagedKind::SalesReturn:
                break;
            }
            const QString number = QStringLiteral("TH%1").arg(n);
            addReturn(db, managed == ManagedKind::PurchaseReturn ? "CG_THB" : "XS_THB", number, QStringLiteral("X1"),
                      QStringLiteral("6901"), 2, 250);
            return number;
        };
        DocumentAuditService here(db);
        // A second connection acts as another workstation.
        auto otherDb = set.connectAgain();
        DocumentAuditService other(*otherDb);

        const QString audited = document(1);
        QCOMPARE(here.audit(managed, audited, kOperator, kToday), AuditOutcome::Audited);
        const StockRow after = stock(db, QStringLiteral("6901"));
        // Repeat audits from either connection answer AlreadyAudited and leave the stock as the
        // first audit left it.
        QCOMPARE(here.audit(managed, audited, kOperator, kToday), AuditOutcome::AlreadyAudited);
        QCOMPARE(other.audit(managed, audited, kOperator, kToday), AuditOutcome::AlreadyAudited);
        QCOMPARE(other.cancel(managed, audited, QStringLiteral("晚了"), kOperator), CancelOutcome::NotCancellable);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, after.quantity);
        QCOMPARE(stock(db, QStringLiteral("6901")).value, after.value);
        QCOMPARE(here.status(managed, audited), DocumentAuditService::Audited);

        const QString cancelled = document(2);
        // Cancelling writes the cancelled status and the reason into BZ on every row of the
        // document; after that, the other connection's cancel and audit are both refused.
        QCOMPARE(here.cancel(managed, cancelled, QStringLiteral("客户取消"), kOperator), CancelOutcome::Cancelled);
        QCOMPARE(other.cancel(managed, cancelled, QStringLiteral("再撤"), kOperator), CancelOutcome::AlreadyCancelled);
        QCOMPARE(other.audit(managed, cancelled, kOperator, kToday), AuditOutcome::NotAuditable);
        const ManagedKindInfo &info = managedKind(managed);
        QSqlQuery rows = db.exec(QStringLiteral("SELECT %1, BZ FROM %2 WHERE %3 = :n")
                                     .arg(info.statusColumn, info.table, info.numberColumn),
                                 {{":n", cancelled}});
        while (rows.next()) {
            QCOMPARE(rows.value(0).toString(), DocumentAuditService::Cancelled);
            QCOMPARE(rows.value(1).toString(), QStringLiteral("客户取消"));
        }
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, after.quantity);
        // An unknown number answers Missing rather than throwing.
        QCOMPARE(here.cancel(managed, QStringLiteral("NOSUCH"), QString(), kOperator), CancelOutcome::Missing);
    }

    // Nothing to post: no lines at all. A line without a barcode (saved
    // before goods needed one) is refused by name and line number, in the
    // order the document lists its lines. The document stays as it was.
    void emptyDocumentsAreNotAudited()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        // CG000 was never saved, so it has no lines: Empty.
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, QStringLiteral("CG000"), kOperator, kToday),
                 AuditOutcome::Empty);
        // The second line has no barcode, so its code is SP and its name 商品.
        const QString receipt = save(db, DocumentKind::PurchaseReceipt, {{"6901", 2, 250, 310}, {"", 1, 100, 120}});
        const auto refusal = [&](ManagedKind kind, const QString &number) {
            try {
                audit.audit(kind, number, kOperator, kToday);
            } catch (const DocumentRefusal &refused) {
                return refused.message();
            }
            return QString();
        };
        // Refused by line number and name. The first line was valid, yet no stock row appeared for
        // it and SP_CGB still holds a single row.
        QCOMPARE(refusal(ManagedKind::PurchaseReceipt, receipt),
                 QStringLiteral("第2行商品“商品”没有条码，审核失败。请先在商品信息中填写条码，再撤销此单并重新录入"));
        QCOMPARE(audit.status(ManagedKind::PurchaseReceipt, receipt), DocumentAuditService::NotAudited);
        QVERIFY(!stock(db, QStringLiteral("6901")).exists);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_CGB")), 1);
        // A return with an empty barcode is refused the same way, naming its first line.
        addReturn(db, "CG_THB", QStringLiteral("CT0001"), QStringLiteral("CG0001"), QString(), 1, 100);
        QCOMPARE(refusal(ManagedKind::PurchaseReturn, QStringLiteral("CT0001")),
                 QStringLiteral("第1行商品“商品”没有条码，审核失败。请先在商品信息中填写条码，再撤销此单并重新录入"));
        QCOMPARE(audit.status(ManagedKind::PurchaseReturn, QStringLiteral("CT0001")), DocumentAuditService::NotAudited);
    }

    // PostgreSQL keeps a stock quantity in an INTEGER column and both
    // backends keep amounts within Money's range: a movement that would take
    // a stock row past either is refused in words, and the audit changes
    // nothing. Within range the same movements go through.
    void stockThatWouldLeaveItsRangeIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("stockQuantity");
        QTest::addColumn<qint64>("stockValueFen");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("refused");
        // Largest value of a PostgreSQL INTEGER, 2^31 - 1.
        constexpr qint64 top = 2'147'483'647;
        const int receipt = int(ManagedKind::PurchaseReceipt);
        const int delivery = int(ManagedKind::SalesDelivery);
        const int purchaseReturn = int(ManagedKind::PurchaseReturn);
        const int salesReturn = int(ManagedKind::SalesReturn);
        // top - 1000 + 1000 lands exactly on top and passes; top - 999 + 1000 is one over and is
        // refused.
        QTest::newRow("receipt to the top") << receipt << top - 1000 << qint64(0) << qint64(1000) << false;
        QTest::newRow("receipt past the top") << receipt << top - 999 << qint64(0) << qint64(1000) << true;
        // Value: MaxFen - 100 plus one unit at 2.50 goes 150 fen over.
        QTest::newRow("receipt past the value") << receipt << qint64(1) << Money::MaxFen - 100 << qint64(1) << true;
        // -top + 999 - 1000 = -top - 1, which is expected to be refused.
        QTest::newRow("delivery past the bottom") << delivery << -top + 999 << qint64(0) << qint64(1000) << true;
        QTest::newRow("purchase return past the bottom") << purchaseReturn << -top + 999 << qint64(0) << qint64(1000)
                                                         << true;
        // Sales returns add, as receipts do: one over is refused, exactly top passes.
        QTest::newRow("sales return past the top") << salesReturn << top - 999 << qint64(0) << qint64(1000) << true;
        QTest::newRow("sales return to the top") << salesReturn << top - 1000 << qint64(0) << qint64(1000) << false;
    }
    void stockThatWouldLeaveItsRangeIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(qint64, stockQuantity);
        QFETCH(qint64, stockValueFen);
        QFETCH(qint64, quantity);
        QFETCH(bool, refused);
        ScratchAccountSet set;
        Database &db = set.db();
        // Stock cost 0, with the row's quantity and value set directly.
        addStock(db, QStringLiteral("6901"), stockQuantity, 0, stockValueFen);
        const ManagedKind managed = ManagedKind(kind);
        QString number;
        // Deliveries and returns are at cost 0, so only the quantity can leave its range for them.
        if (managed == ManagedKind::PurchaseReceipt)
            number = save(db, DocumentKind::PurchaseReceipt, {{"6901", quantity, 250, 310}});
        else if (managed == ManagedKind::SalesDelivery)
            number = save(db, DocumentKind::SalesDelivery, {{"6901", quantity, 0, 310}});
        else
            addReturn(db, managed == ManagedKind::PurchaseReturn ? "CG_THB" : "XS_THB", number = QStringLiteral("TH0001"),
                      QStringLiteral("CG0001"), QStringLiteral("6901"), quantity, 0);
        DocumentAuditService audit(db);
        // Either the audit passes and the row expected it to, or the refusal is the expected one
        // and nothing moved: status still unaudited, stock untouched, and no register line for
        // 6901.
        try {
            QCOMPARE(audit.audit(managed, number, kOperator, kToday), AuditOutcome::Audited);
            QVERIFY(!refused);
        } catch (const DocumentRefusal &refusal) {
            QVERIFY2(refused, qPrintable(refusal.message()));
            QCOMPARE(refusal.message(), QStringLiteral("审核失败：商品“商品6901”（条码 6901）的库存将超出允许范围"
                                                       "（库存数量最多2,147,483,647，库存金额最多￥9,999,999,999,999.99），"
                                                       "本单没有审核"));
            QCOMPARE(audit.status(managed, number), DocumentAuditService::NotAudited);
            QCOMPARE(stock(db, QStringLiteral("6901")).quantity, int(stockQuantity));
            QCOMPARE(stock(db, QStringLiteral("6901")).value, Money::fromFen(stockValueFen));
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_CGB WHERE SP_TM = '6901'")), 0);
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_XSB WHERE SP_TM = '6901'")), 0);
            return;
        }
        // Receipts and sales returns add; deliveries and purchase returns subtract.
        const qint64 moved = managed == ManagedKind::PurchaseReceipt || managed == ManagedKind::SalesReturn ? quantity
                                                                                                          : -quantity;
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, int(stockQuantity + moved));
    }

    // The lists of every mode, for documents and returns; the keyword is a
    // bound value matched anywhere, wildcards and quotes included.
    void listsFilterByStatusDayAndKeyword()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        // a is dated back and audited; b has the barcode 69'0%2, which contains a quote and a
        // percent sign.
        const QString a = save(db, DocumentKind::PurchaseOrder, {{"6901", 1, 250, 310}});
        const QString b = save(db, DocumentKind::PurchaseOrder, {{"69'0%2", 1, 250, 310}, {"6903", 1, 250, 310}});
        save(db, DocumentKind::SalesOrder, {{"6901", 1, 250, 310}});
        db.exec(QStringLiteral("UPDATE SP_DDB SET DDRQ = '2024-02-28' WHERE PS_DDH = :n"), {{":n", a}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseOrder, a, kOperator, kToday), AuditOutcome::Audited);

        const auto numbers = [&](ManagedKind kind, const DocumentFilter &filter) {
            QStringList result;
            for (const QStringList &row : audit.documents(kind, filter))
                result << row.at(0);
            return result;
        };
        DocumentFilter filter;
        // The default filter lists only unaudited documents of the kind: b, not a, and not the
        // sales order.
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), QStringList{b});
        const QStringList row = audit.documents(ManagedKind::PurchaseOrder, filter).value(0);
        // Order columns: number, date, person, settlement, partner, status and entering operator.
        QCOMPARE(row, (QStringList{b, "2024-03-05", "张三", "现金", "华东纸业", "未审核", "YH0001"}));
        filter.mode = DocumentFilter::All;
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), (QStringList{a, b}));
        filter.mode = DocumentFilter::OneDay;
        filter.from = QDate(2024, 2, 28);
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), QStringList{a});
        filter.mode = DocumentFilter::Search;
        filter.from = QDate(2024, 3, 1);
        filter.to = QDate(2024, 3, 5);
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), QStringList{b});
        filter.from = QDate(2024, 2, 1);
        filter.searchColumn = 1;   // barcode
        // The keyword is taken literally: '0% finds b, 0_ finds nothing because _ is no wildcard,
        // and 690 finds both.
        filter.keyword = QStringLiteral("'0%");
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), QStringList{b});
        filter.keyword = QStringLiteral("0_");
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), QStringList{});
        filter.keyword = QStringLiteral("690");
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), (QStringList{a, b}));
        // For orders, column 5 is the status.
        filter.searchColumn = 5;   // status
        filter.keyword = QStringLiteral("已审");
        QCOMPARE(numbers(ManagedKind::PurchaseOrder, filter), QStringList{a});

        addReturn(db, "XS_THB", QStringLiteral("XT0001"), QStringLiteral("XS1"), QStringLiteral("6901"), 1, 310);
        addReturn(db, "XS_THB", QStringLiteral("XT0002"), QStringLiteral("XS1"), QStringLiteral("6902"), 1, 310);
        // XT0002 is dated back and cancelled; the default list leaves it out, while All includes
        // it.
        db.exec(QStringLiteral("UPDATE XS_THB SET RQ = '2024-01-02' WHERE TH_BH = 'XT0002'"));
        QCOMPARE(audit.cancel(ManagedKind::SalesReturn, QStringLiteral("XT0002"), QStringLiteral("错"), kOperator),
                 CancelOutcome::Cancelled);
        filter = DocumentFilter();
        QCOMPARE(numbers(ManagedKind::SalesReturn, filter), QStringList{"XT0001"});
        // Return columns: number, date, person, partner, entering operator and status.
        QCOMPARE(audit.documents(ManagedKind::SalesReturn, filter).value(0),
                 (QStringList{"XT0001", "2024-03-05", "李四", "客户甲", "YH0001", "未审核"}));
        filter.mode = DocumentFilter::All;
        QCOMPARE(numbers(ManagedKind::SalesReturn, filter), (QStringList{"XT0001", "XT0002"}));
        filter.mode = DocumentFilter::OneDay;
        filter.from = QDate(2024, 1, 2);
        QCOMPARE(numbers(ManagedKind::SalesReturn, filter), QStringList{"XT0002"});
        filter.mode = DocumentFilter::Search;
        filter.from = QDate(2024, 1, 1);
        filter.to = QDate(2024, 3, 31);
        filter.searchColumn = 1;
        filter.keyword = QStringLiteral("6902");
        QCOMPARE(numbers(ManagedKind::SalesReturn, filter), QStringList{"XT0002"});
        // The same barcode filter on purchase returns finds nothing, because lists are per kind.
        QCOMPARE(numbers(ManagedKind::PurchaseReturn, filter), QStringList{});

        // Distribution orders list their courier, delivery day and receiving
        // unit, and can be searched by courier.
        const QString d1 = saveDistribution(db, {{"6901", 1, 250, 310}});
        const QString d2 = saveDistribution(db, {{"6902", 1, 250, 310}}, QStringLiteral("赵六"));
        QCOMPARE(audit.audit(ManagedKind::DistributionOrder, d1, kOperator, kToday), AuditOutcome::Audited);
        filter = DocumentFilter();
        // d1 is audited, so the default list shows only d2, with its courier, its delivery day
        // (the day after kToday) and its receiving unit.
        QCOMPARE(audit.documents(ManagedKind::DistributionOrder, filter),
                 (QList<QStringList>{{d2, "2024-03-05", "赵六", "2024-03-06", "东方商场", "未审核", "YH0001"}}));
        filter.mode = DocumentFilter::All;
        QCOMPARE(numbers(ManagedKind::DistributionOrder, filter), (QStringList{d1, d2}));
        filter.mode = DocumentFilter::Search;
        filter.from = kToday;
        filter.to = kToday;
        filter.searchColumn = 5;   // courier
        filter.keyword = QStringLiteral("王");
        QCOMPARE(numbers(ManagedKind::DistributionOrder, filter), QStringList{d1});
        // For distribution orders the status is column 6, because the courier takes column 5.
        filter.searchColumn = 6;   // status
        filter.keyword = QStringLiteral("未审");
        QCOMPARE(numbers(ManagedKind::DistributionOrder, filter), QStringList{d2});
    }

    // The line view and its summary: prices by kind, the other price hidden
    // beside them; a return shows the number it was returned against.
    void linesShowPricesByKind()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        const QString sale = save(db, DocumentKind::SalesDelivery, {{"6901", 3, 250, 310}, {"6902", 1, 1999, 2500}});
        // A delivery's lines are priced at retail, 3 × 3.10 = 9.30, with the cost beside it as
        // text.
        const QList<ManagedLine> lines = audit.lines(ManagedKind::SalesDelivery, sale);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).barcode, QStringLiteral("6901"));
        QCOMPARE(lines.at(0).codeOrSource, QStringLiteral("SP6901"));
        QCOMPARE(lines.at(0).unitPrice, Money::fromFen(310));
        QCOMPARE(lines.at(0).otherPrice, QStringLiteral("2.50"));
        QCOMPARE(lines.at(0).amount, Money::fromFen(930));
        // The summary counts 2 lines, not the 4 units, and totals 9.30 + 25.00 = 34.30.
        QCOMPARE(DocumentAuditService::summaryText(sale, lines),
                 QStringLiteral("系统信息：订单编号 <%1> 共有 2件商品，共计金额为:￥34.30").arg(sale));
        // Lines are read per kind, so the same number read as a sales order has none.
        QVERIFY(audit.lines(ManagedKind::SalesOrder, sale).isEmpty());

        addReturn(db, "CG_THB", QStringLiteral("CT0001"), QStringLiteral("CG0009"), QStringLiteral("6901"), 4, 255);
        // A return line shows its source document in place of the goods code; amount 4 × 2.55 =
        // 10.20.
        const ManagedLine back = audit.lines(ManagedKind::PurchaseReturn, QStringLiteral("CT0001")).value(0);
        QCOMPARE(back.codeOrSource, QStringLiteral("CG0009"));
        QCOMPARE(back.unitPrice, Money::fromFen(255));
        QCOMPARE(back.quantity, qint64(4));
        QCOMPARE(back.amount, Money::fromFen(1020));
        QVERIFY(back.otherPrice.isEmpty());

        // A distribution order is priced at retail and has no other price;
        // its audit moves no stock.
        addStock(db, QStringLiteral("6901"), 10, 250, 2500);
        const QString sent = saveDistribution(db, {{"6901", 4, 250, 310}});
        const ManagedLine out = audit.lines(ManagedKind::DistributionOrder, sent).value(0);
        QCOMPARE(out.codeOrSource, QStringLiteral("SP6901"));
        QCOMPARE(out.unitPrice, Money::fromFen(310));
        // 4 × 3.10 = 12.40 at retail; after the audit, 6901 still holds 10 worth 25.00.
        QCOMPARE(out.amount, Money::fromFen(1240));
        QVERIFY(out.otherPrice.isEmpty());
        QCOMPARE(audit.audit(ManagedKind::DistributionOrder, sent, kOperator, kToday), AuditOutcome::Audited);
        QCOMPARE(stock(db, QStringLiteral("6901")).quantity, 10);
        QCOMPARE(stock(db, QStringLiteral("6901")).value, Money::fromFen(2500));
        QVERIFY(audit.lines(ManagedKind::SalesOrder, sent).isEmpty());
    }

    // Four workstations each offered 250 receipts and deliveries on twenty
    // shared goods, every document offered to two of them at once: each
    // document is audited exactly once and the stock equals its lines.
    void workstationsAuditSharedDocumentsExactlyOnce()
    {
        ScratchAccountSet set;
        // 500 documents from a fixed seed.
        seedSharedDocuments(set.db(), kSharedDocuments, 20240305);
        // Each workstation prints two counts: its audits and its AlreadyAudited answers.
        const QStringList outputs =
            Workstations::run(kWorkstations, {QStringLiteral("--audit-share"), set.settings().address, set.code()});
        QCOMPARE(outputs.size(), kWorkstations);
        int audited = 0;
        int refused = 0;
        for (const QString &output : outputs) {
            const QStringList counts = output.split(QLatin1Char(' '));
            QCOMPARE(counts.size(), 2);
            audited += counts.at(0).toInt();
            refused += counts.at(1).toInt();
        }
        std::printf("%d workstations x %d documents offered: %d audits, %d answered already audited\n", kWorkstations,
                    kOfferedEach, audited, refused);
        // Every document is offered twice, so one offer audits it and the other finds it done: 500
        // of each.
        QCOMPARE(audited, kSharedDocuments);
        QCOMPARE(refused, kSharedDocuments);
        QCOMPARE(verifySharedDocuments(set.db(), kSharedDocuments), kSharedDocuments);
    }

    // A workstation killed at random moments while it audits leaves every
    // document either fully audited or untouched.
    void killedWorkstationLeavesNoHalfAudit()
    {
        constexpr int kKills = 20;
        constexpr int kDocuments = 1500;
        ScratchAccountSet set;
        seedSharedDocuments(set.db(), kDocuments, 7);
        // Fixed seed for the kill points, so a failing run repeats them.
        QRandomGenerator random(42);
        // Some kills land inside a transaction, others between two.
        int kills = 0;
        // Each kill comes after 1 to 49 lines reported by a new child, which starts from the
        // documents still unaudited.
        for (; kills < kKills; ++kills)
            QVERIFY(killAfterLines({QStringLiteral("--audit-until-killed"), set.settings().address, set.code()},
                                   "auditing", int(random.bounded(1, 50))));
        const int audited = verifySharedDocuments(set.db(), kDocuments);
        std::printf("%d kills while auditing; %d of %d documents audited, none half way\n", kills, audited, kDocuments);
        // Some documents, but not all, end audited.
        QVERIFY(audited > 0);
        QVERIFY(audited < kDocuments);
    }

    // 反审核 takes a document back to exactly where it stood before its
    // audit: stock rows to the fen, the register's placeholder instead of
    // its lines, the status 未审核; the ledger still adds up. It can then be
    // audited again to the same books, reversed again, or cancelled.
    void reversalPutsTheBooksBack_data()
    {
        QTest::addColumn<int>("kind");
        for (ManagedKind kind : {ManagedKind::PurchaseOrder, ManagedKind::SalesOrder, ManagedKind::PurchaseReceipt,
                                 ManagedKind::SalesDelivery, ManagedKind::PurchaseReturn, ManagedKind::SalesReturn,
                                 ManagedKind::DistributionOrder})
            QTest::newRow(qPrintable(managedKind(kind).name)) << int(kind);
    }
    void reversalPutsTheBooksBack()
    {
        QFETCH(int, kind);
        const ManagedKind managed = ManagedKind(kind);
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        // Stock to work with: 10 of 6901 and 5 of 6902 received, then 2 of 6902 sold.
        const QString received = save(db, DocumentKind::PurchaseReceipt, {{"6901", 10, 250, 310}, {"6902", 5, 180, 260}});
        QCOMPARE(audit.audit(ManagedKind::PurchaseReceipt, received, kOperator, kToday), AuditOutcome::Audited);
        const QString sold = save(db, DocumentKind::SalesDelivery, {{"6902", 2, 180, 260}}, QStringLiteral("客户甲"));
        QCOMPARE(audit.audit(ManagedKind::SalesDelivery, sold, kOperator, kToday), AuditOutcome::Audited);
        // A sales return is made against the delivery; every other kind against the receipt.
        const QString number =
            auditableDocument(db, managed, managed == ManagedKind::SalesReturn ? sold : received);

        const BooksSnapshot before = books(db, managed, number);
        QCOMPARE(audit.audit(managed, number, kOperator, kToday), AuditOutcome::Audited);
        const BooksSnapshot audited = books(db, managed, number);
        // Only the kinds with a stock effect are required to change the stock rows on audit.
        if (managedKind(managed).effect != StockEffect::None)
            QVERIFY(audited.stockRows != before.stockRows);

        QCOMPARE(audit.reverse(managed, number, kOperator), ReversalOutcome::Reversed);
        QCOMPARE(books(db, managed, number), before);
        QVERIFY(ledgerAgrees(db));
        // A second reversal answers NotAudited.
        QCOMPARE(audit.reverse(managed, number, kOperator), ReversalOutcome::NotAudited);

        // Audited again, the books match the first audit exactly.
        QCOMPARE(audit.audit(managed, number, kOperator, kToday), AuditOutcome::Audited);
        QCOMPARE(books(db, managed, number), audited);
        QCOMPARE(audit.reverse(managed, number, kOperator), ReversalOutcome::Reversed);
        QCOMPARE(books(db, managed, number), before);
        QVERIFY(ledgerAgrees(db));
        // One reversing movement for each audit movement, each naming its line.
        const QString movements = QStringLiteral("SELECT count(*) FROM KC_LSB WHERE DJBH = :n AND LX %1 '反审核' AND HH > 0");
        // Two audits and two reversals, so the reversing movements with a line key equal the other
        // movements with a line key.
        QCOMPARE(count(db, movements.arg(QStringLiteral("=")), {{":n", number}}),
                 count(db, movements.arg(QStringLiteral("<>")), {{":n", number}}));

        // Once reversed the document can be cancelled, and once cancelled it can no longer be
        // reversed.
        QCOMPARE(audit.cancel(managed, number, QStringLiteral("开错了"), kOperator), CancelOutcome::Cancelled);
        QCOMPARE(audit.reverse(managed, number, kOperator), ReversalOutcome::NotAudited);
        QCOMPARE(audit.reverse(managed, QStringLiteral("NOSUCH"), kOperator), ReversalOutcome::Missing);
    }

    // A reversal that would leave the books wrong is refused and changes
    // nothing: returns not cancelled still point at the document, its
    // register lines or the return itself lie in a closed month, or the
    // goods it brought in have gone out since. An order that a receipt
    // took in (已处理) is not audited any more.
    void reversalRefusals_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("refusal");
        // The receipt of 3 is held while a return against it is saved or audited, but not once
        // that return is cancelled.
        QTest::newRow("unaudited return against the receipt") << "return saved" << "已有1张采购退货单没有撤销";
        QTest::newRow("audited return against the receipt") << "return audited" << "已有1张采购退货单没有撤销";
        QTest::newRow("cancelled return does not hold it") << "return cancelled" << "";
        QTest::newRow("register line in a closed month") << "closed line" << "已月末结账";
        QTest::newRow("return in a closed month") << "closed return" << "已月末结账";
        // 2 of the 3 are sold, leaving 1, less than the 3 a reversal would take back.
        QTest::newRow("goods sold since") << "sold" << "现有库存1，少于本单要收回的3";
        // An empty refusal here means the processed order must answer NotAudited.
        QTest::newRow("order taken into a receipt") << "processed order" << "";
    }
    void reversalRefusals()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, refusal);
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentAuditService audit(db);
        QString number = save(db, DocumentKind::PurchaseReceipt, {{"6901", 3, 250, 310}});
        ManagedKind kind = ManagedKind::PurchaseReceipt;
        QCOMPARE(audit.audit(kind, number, kOperator, kToday), AuditOutcome::Audited);
        if (scenario.startsWith(QStringLiteral("return"))) {
            addReturn(db, "CG_THB", QStringLiteral("CT0001"), number, QStringLiteral("6901"), 1, 250);
            if (scenario == QStringLiteral("return audited"))
                QCOMPARE(audit.audit(ManagedKind::PurchaseReturn, QStringLiteral("CT0001"), kOperator, kToday),
                         AuditOutcome::Audited);
            if (scenario == QStringLiteral("return cancelled"))
                QCOMPARE(audit.cancel(ManagedKind::PurchaseReturn, QStringLiteral("CT0001"), QString(), kOperator),
                         CancelOutcome::Cancelled);
        } else if (scenario == QStringLiteral("closed line")) {
            // Setting ZT to '1' on the receipt's register lines is the closed-month case.
            db.exec(QStringLiteral("UPDATE SP_CGB SET ZT = '1' WHERE RK_BH = :n"), {{":n", number}});
        } else if (scenario == QStringLiteral("closed return")) {
            addReturn(db, "CG_THB", QStringLiteral("CT0001"), number, QStringLiteral("6901"), 1, 250);
            QCOMPARE(audit.audit(ManagedKind::PurchaseReturn, QStringLiteral("CT0001"), kOperator, kToday),
                     AuditOutcome::Audited);
            db.exec(QStringLiteral("UPDATE CG_THB SET ZT = '1'"));
            // In this scenario the return itself is reversed.
            kind = ManagedKind::PurchaseReturn;
            number = QStringLiteral("CT0001");
        } else if (scenario == QStringLiteral("sold")) {
            const QString sold = save(db, DocumentKind::SalesDelivery, {{"6901", 2, 250, 310}}, QStringLiteral("客户甲"));
            QCOMPARE(audit.audit(ManagedKind::SalesDelivery, sold, kOperator, kToday), AuditOutcome::Audited);
        } else if (scenario == QStringLiteral("processed order")) {
            kind = ManagedKind::PurchaseOrder;
            number = save(db, DocumentKind::PurchaseOrder, {{"6901", 2, 250, 310}});
            QCOMPARE(audit.audit(kind, number, kOperator, kToday), AuditOutcome::Audited);
            // The order's rows get DDZT 已处理, so a reversal answers NotAudited and changes nothing.
            db.exec(QStringLiteral("UPDATE SP_DDB SET DDZT = '已处理' WHERE PS_DDH = :n"), {{":n", number}});
        }

        // Books and ledger size before the attempt.
        const BooksSnapshot before = books(db, kind, number);
        const int movements = count(db, QStringLiteral("SELECT count(*) FROM KC_LSB"));
        // outcome keeps Missing when reverse throws.
        ReversalOutcome outcome = ReversalOutcome::Missing;
        const QString refused = refusalOf([&] { outcome = audit.reverse(kind, number, kOperator); });
        // Refused: the message names the reason, and neither the books nor the ledger count
        // changed.
        if (!refusal.isEmpty()) {
            QVERIFY2(refused.contains(refusal), qPrintable(refused));
            QCOMPARE(books(db, kind, number), before);
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM KC_LSB")), movements);
        } else if (scenario == QStringLiteral("processed order")) {
            QCOMPARE(outcome, ReversalOutcome::NotAudited);
            QCOMPARE(books(db, kind, number), before);
        } else {
            QCOMPARE(outcome, ReversalOutcome::Reversed);
            QCOMPARE(audit.status(kind, number), DocumentAuditService::NotAudited);
        }
        // Whatever the outcome, stock and ledger still agree.
        QVERIFY(ledgerAgrees(db));
    }

    // Two workstations auditing and reversing the same documents over and
    // over at once: each document ends audited once or not at all, and
    // stock, registers and ledger agree.
    void workstationsAuditAndReverseTheSameDocuments()
    {
        ScratchAccountSet set;
        seedSharedDocuments(set.db(), kFlipDocuments, 20241213);
        const QStringList outputs =
            Workstations::run(2, {QStringLiteral("--flip-share"), set.settings().address, set.code()});
        QCOMPARE(outputs.size(), 2);
        // reversed is passed because a receipt reversed to nothing may leave an emptied stock row
        // behind.
        const int audited = verifySharedDocuments(set.db(), kFlipDocuments, true);
        std::printf("%s; %d of %d documents end audited\n", qPrintable(outputs.join(QStringLiteral("; "))), audited,
                    kFlipDocuments);
        // -1 would mean a mismatch; any count of audited documents is acceptable.
        QVERIFY(audited >= 0);
    }

    // A workstation killed at random moments while it reverses leaves every
    // document either audited as before or wholly reversed.
    void killedWorkstationLeavesNoHalfReversal()
    {
        constexpr int kKills = 15;
        constexpr int kDocuments = 600;
        ScratchAccountSet set;
        seedSharedDocuments(set.db(), kDocuments, 11);
        DocumentAuditService audit(set.db());
        // All 600 are audited first, in this process.
        for (int d = 0; d < kDocuments; ++d)
            QCOMPARE(audit.audit(sharedKind(sharedNumber(d)), sharedNumber(d), kOperator, kToday), AuditOutcome::Audited);
        // Fixed seed for the kill points, so a failing run repeats them.
        QRandomGenerator random(43);
        for (int kills = 0; kills < kKills; ++kills)
            QVERIFY(killAfterLines({QStringLiteral("--reverse-until-killed"), set.settings().address, set.code()},
                                   "reversing", int(random.bounded(1, 30))));
        // Between kills, each new child lists the documents still audited, deliveries first.
        const int audited = verifySharedDocuments(set.db(), kDocuments, true);
        std::printf("%d kills while reversing; %d of %d documents still audited, none half way\n", kKills, audited,
                    kDocuments);
        QVERIFY(audited >= 0);
        // At least some reversals went through.
        QVERIFY(audited < kDocuments);
    }
};

// With --audit-share FOLDER CODE GOFILE the executable is one of the four
// workstations: it is offered the documents d with d % 4 equal to its own
// slot or the one before, audits them in order and prints how many it
// audited and how many it found audited already. The slot is the first
// free lock file's.
int auditShare(const QString &folder, const QString &code, const QString &goFile)
{
    int slot = 0;
    // NewOnly fails when the file already exists, so the first process takes slot 0, the next slot
    // 1, and so on.
    while (!QFile(goFile + QStringLiteral(".slot%1").arg(slot)).open(QIODevice::NewOnly))
        ++slot;
    Database db(TestBackend::settings(folder), code);
    DocumentAuditService service(db);
    // All workstations wait here, so they start together.
    Workstations::waitAtBarrier(goFile);
    int audited = 0;
    int refused = 0;
    for (int d = 0; d < kSharedDocuments; ++d) {
        // Keeps documents with d % 4 equal to the slot or to the slot before it: d = 5 goes to
        // slots 1 and 2, d = 3 to slots 3 and 0.
        if (d % kWorkstations != slot && (d + 1) % kWorkstations != slot)
            continue;
        const QString number = sharedNumber(d);
        switch (service.audit(sharedKind(number), number, kOperator, kToday)) {
        case AuditOutcome::Audited:
            ++audited;
            break;
        case AuditOutcome::AlreadyAudited:
            ++refused;
            break;
        default:
            // Any other outcome ends the workstation with 1 and no counts printed.
            return 1;
        }
    }
    // Read back as two space-separated numbers.
    std::printf("%d %d\n", audited, refused);
    return 0;
}

// With --audit-until-killed FOLDER CODE the executable audits every
// unaudited shared document in turn until it is killed.
int auditUntilKilled(const QString &folder, const QString &code)
{
    Database db(TestBackend::settings(folder), code);
    DocumentAuditService service(db);
    QStringList pending;
    // The default filter lists only unaudited documents, so each new child continues where the
    // last one was killed.
    for (ManagedKind kind : {ManagedKind::PurchaseReceipt, ManagedKind::SalesDelivery})
        for (const QStringList &row : service.documents(kind, DocumentFilter()))
            pending << row.at(0);
    // The marker killAfterLines waits for; flushing sends it through the pipe at once rather than
    // leaving it in stdout's buffer.
    std::printf("auditing\n");
    std::fflush(stdout);
    for (const QString &number : pending) {
        service.audit(sharedKind(number), number, kOperator, kToday);
        // One line per finished audit, whatever its outcome, flushed so the parent counts it right
        // away.
        std::printf("audited\n");
        std::fflush(stdout);
    }
    return 0;
}

// The audited shared documents, deliveries first: reversing them gives
// stock back that reversing the receipts then takes.
QStringList auditedSharedDocuments(DocumentAuditService &service)
{
    QStringList numbers;
    // All mode lists every status, so a row is kept only when its StatusCell reads audited;
    // NumberCell gives the number.
    for (ManagedKind kind : {ManagedKind::SalesDelivery, ManagedKind::PurchaseReceipt})
        for (const QStringList &row : service.documents(kind, {DocumentFilter::All}))
            if (row.at(StatusCell) == DocumentAuditService::Audited)
                numbers << row.at(NumberCell);
    return numbers;
}

// With --reverse-until-killed FOLDER CODE the executable reverses every
// audited shared document in turn until it is killed; a refusal (the goods
// went out since) leaves the document audited.
int reverseUntilKilled(const QString &folder, const QString &code)
{
    Database db(TestBackend::settings(folder), code);
    DocumentAuditService service(db);
    const QStringList pending = auditedSharedDocuments(service);
    std::printf("reversing\n");
    std::fflush(stdout);
    for (const QString &number : pending) {
        // A DocumentRefusal is swallowed and the document stays audited; done is printed either
        // way.
        try {
            service.reverse(sharedKind(number), number, kOperator);
        } catch (const DocumentRefusal &) {
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}

// With --flip-share FOLDER CODE GOFILE the executable is one of two
// workstations that audit and reverse the same documents, each in its own
// random order of steps, and prints what it did.
int flipShare(const QString &folder, const QString &code, const QString &goFile)
{
    Database db(TestBackend::settings(folder), code);
    DocumentAuditService service(db);
    // Seeded by the process ID, so the two workstations choose different steps.
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    Workstations::waitAtBarrier(goFile);
    int audits = 0;
    int reversals = 0;
    int refusals = 0;
    for (int d = 0; d < kFlipDocuments; ++d) {
        const QString number = sharedNumber(d);
        // 1 to 5 steps per document, each an audit or a reversal at even odds. Only outcomes that
        // changed the document are counted, and refusals are counted separately.
        for (int step = 0, steps = int(random.bounded(1, 6)); step < steps; ++step) {
            try {
                if (random.bounded(2) == 0)
                    audits += service.audit(sharedKind(number), number, kOperator, kToday) == AuditOutcome::Audited;
                else
                    reversals += service.reverse(sharedKind(number), number, kOperator) == ReversalOutcome::Reversed;
            } catch (const DocumentRefusal &) {
                ++refusals;
            }
        }
    }
    std::printf("%d audits, %d reversals, %d refused\n", audits, reversals, refusals);
    return 0;
}

int main(int argc, char *argv[])
{
    // QCoreApplication suffices here, because no widgets are created.
    QCoreApplication app(argc, argv);
    // --audit-share or --flip-share with five arguments, or one of the until-killed modes with
    // four, makes this process a workstation; anything else runs the tests.
    if (argc == 5 && qstrcmp(argv[1], "--audit-share") == 0)
        return auditShare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]));
    if (argc == 5 && qstrcmp(argv[1], "--flip-share") == 0)
        return flipShare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 4 && qstrcmp(argv[1], "--reverse-until-killed") == 0)
        return reverseUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--audit-until-killed") == 0)
        return auditUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestDocumentAudit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_document_audit.moc"
