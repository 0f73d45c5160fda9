#include "support/TestBackend.h"
#include "support/Workstations.h"

#include "UserError.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "documents/DocumentAuditService.h"
#include "documents/DocumentService.h"
#include "documents/ReturnService.h"
#include "registers/RegisterService.h"
#include "stock/RecordCorrectionService.h"
#include "stock/StockCheckService.h"
#include "stock/StockLedger.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlRecord>
#include <QTest>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

// Several workstations at once do random work over a few goods: receipts and
// deliveries saved, audited, reversed and cancelled, returns saved against
// audited lines and audited, reversed or cancelled, stock rows edited,
// register lines corrected. Refusals (out of range, changed meanwhile, nothing left to
// return ...) are outcomes like any other. However the work interleaves,
// afterwards the stock check finds no difference and every document is
// wholly audited or wholly not.
//
// Each workstation draws its work from its own seed, the run's base seed plus
// its slot. The base seed is printed; STOCKDESK_PROPERTY_SEED=<seed> runs
// with it again (the same work per workstation, only the interleaving may
// differ), and STOCKDESK_PROPERTY_TRACE=1 has each workstation name every
// operation it ran.

namespace {

const QDate kToday(2024, 3, 5);
const QString kOperator = QStringLiteral("YH0002");
constexpr int kGoods = 4;
constexpr int kStations = 3;
constexpr int kOperationsEach = 50;
constexpr int kRounds = 3;

QString barcode(int goods)
{
    return QStringLiteral("69100000000%1").arg(goods + 10);
}

QString goodsName(const QString &barcode)
{
    return QStringLiteral("商品") + barcode.right(2);
}

// One cost per goods item, the retail price above it.
qint64 costFen(int goods)
{
    return 150 + goods * 45;
}

DocumentLine documentLine(int goods, qint64 quantity, bool purchase)
{
    DocumentLine l;
    l.barcode = barcode(goods);
    l.code = QStringLiteral("SP%1").arg(goods);
    l.name = goodsName(l.barcode);
    l.shortCode = QStringLiteral("SP");
    l.category = QStringLiteral("文具");
    l.size = QStringLiteral("A4");
    l.unit = QStringLiteral("包");
    const Money cost = Money::fromFen(costFen(goods));
    const Money retail = Money::fromFen(costFen(goods) + 80);
    l.unitPrice = purchase ? cost : retail;
    l.otherPrice = purchase ? retail : cost;
    l.quantity = quantity;
    return l;
}

QString saveLines(DocumentService &service, DocumentKind kind, const QList<DocumentLine> &lines)
{
    DocumentHeader h;
    h.partner = documentKind(kind).purchase ? QStringLiteral("华东纸业") : QStringLiteral("东方商场");
    h.person = QStringLiteral("张三");
    h.date = kToday;
    h.operatorId = kOperator;
    h.number = service.proposeNumber(kind, kToday);
    return service.save(kind, h, lines);
}

// Rows of a query, each as its column values.
QList<QVariantList> rowsOf(Database &db, const QString &sql, const SqlParams &params = {})
{
    QSqlQuery query = db.exec(sql, params);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        rows << row;
    }
    return rows;
}

enum class Outcome { Done, Refused, NothingToDo };

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::Refused:
        return "refused";
    case Outcome::NothingToDo:
        return "nothing to do";
    }
    return "";
}

// One workstation: its connection, its services and its random choices.
// Every choice among stored rows reads them in a fixed order, so a seed
// makes the same choices from the same state.
class Station
{
public:
    Station(Database &db, quint32 seed)
        : m_db(db)
        , m_random(seed)
        , m_documents(db)
        , m_audits(db)
        , m_returns(db)
        , m_corrections(db)
        , m_registers(db)
    {
    }

    // What the operation chose, for the log.
    QString chosen;

    quint32 draw(quint32 bound) { return m_random.bounded(bound); }

    Outcome saveDocument(DocumentKind kind)
    {
        // Up to three different goods, so a line is known by its document and goods.
        QList<int> goods{0, 1, 2, 3};
        QList<DocumentLine> lines;
        const int count = 1 + int(m_random.bounded(3));
        for (int i = 0; i < count; ++i)
            lines << documentLine(goods.takeAt(int(m_random.bounded(goods.size()))), 1 + m_random.bounded(9),
                                  documentKind(kind).purchase);
        chosen = saveLines(m_documents, kind, lines);
        return Outcome::Done;
    }

    // An unaudited receipt, delivery or return, audited.
    Outcome auditDocument()
    {
        const auto document = pick(pending(DocumentAuditService::NotAudited));
        if (!document)
            return Outcome::NothingToDo;
        chosen = document->second;
        return m_audits.audit(document->first, document->second, kOperator, kToday) == AuditOutcome::Audited
                   ? Outcome::Done
                   : Outcome::Refused;
    }

    Outcome cancelDocument()
    {
        const auto document = pick(pending(DocumentAuditService::NotAudited));
        if (!document)
            return Outcome::NothingToDo;
        chosen = document->second;
        return m_audits.cancel(document->first, document->second, QStringLiteral("撤销")) == CancelOutcome::Cancelled
                   ? Outcome::Done
                   : Outcome::Refused;
    }

    // 反审核 of an audited receipt, delivery or return.
    Outcome reverse()
    {
        const auto document = pick(pending(DocumentAuditService::Audited));
        if (!document)
            return Outcome::NothingToDo;
        chosen = document->second;
        return m_audits.reverse(document->first, document->second, kOperator) == ReversalOutcome::Reversed
                   ? Outcome::Done
                   : Outcome::Refused;
    }

    // A return against an audited line, of up to one more than is left to
    // return of it.
    Outcome saveReturn(ReturnKind kind)
    {
        const ReturnKindInfo &info = returnKind(kind);
        const auto line = pickRow(rowsOf(m_db, QStringLiteral("SELECT %1, SP_NM FROM %2 WHERE COALESCE(SP_TM, '') <> '' "
                                                          "ORDER BY ID")
                                                .arg(info.sourceNumberColumn, info.sourceTable)));
        if (!line)
            return Outcome::NothingToDo;
        const std::optional<ReturnLine> source =
            m_returns.sourceLine(kind, line->value(0).toString(), line->value(1).toString());
        if (!source)
            return Outcome::Refused;
        ReturnLine returned = *source;
        returned.quantity = 1 + m_random.bounded(std::max<qint64>(returned.returnable, 0) + 1);
        ReturnHeader header;
        header.firstNumber = m_returns.proposeNumber(kind, kToday);
        header.person = QStringLiteral("李四");
        header.returnDate = kToday;
        header.entryDate = kToday;
        header.operatorId = kOperator;
        chosen = QStringLiteral("%1 x%2 of %3").arg(returned.barcode).arg(returned.quantity).arg(returned.sourceNumber);
        m_returns.save(kind, header, {returned});
        return Outcome::Done;
    }

    // 商品编辑 on a stock row: a new quantity, now and then a new retail price.
    Outcome editStock()
    {
        const CorrectionKey key = CorrectionKey::stock(barcode(int(m_random.bounded(kGoods))));
        const std::optional<CorrectionRecord> loaded = m_corrections.load(key);
        if (!loaded)
            return Outcome::NothingToDo;
        CorrectionRecord edited = *loaded;
        edited.quantity = QString::number(1 + m_random.bounded(30));
        if (m_random.bounded(3) == 0)
            edited.retail = Money::fromFen(500 + m_random.bounded(500));
        chosen = key.barcode + QStringLiteral(" -> ") + edited.quantity;
        m_corrections.save(key, *loaded, edited, kOperator, kToday);
        return Outcome::Done;
    }

    // 数据修改 on a register line, changing what moves no stock.
    Outcome correctLineText()
    {
        return correctLine([this](CorrectionRecord &edited) {
            edited.remark = QStringLiteral("更正%1").arg(m_random.bounded(1000));
            edited.handler = m_random.bounded(2) ? QStringLiteral("王五") : QStringLiteral("赵六");
        });
    }

    // 数据修改 on a register line's quantity.
    Outcome correctLineQuantity()
    {
        return correctLine([this](CorrectionRecord &edited) { edited.quantity = QString::number(1 + m_random.bounded(12)); });
    }

    // A receipt or delivery line deleted from its register.
    Outcome deleteLine()
    {
        const auto line = pickRegisterLine();
        if (!line)
            return Outcome::NothingToDo;
        chosen = QStringLiteral("line %1").arg(line->lineId);
        const RegisterKind kind = line->table == CorrectionTable::Purchases ? RegisterKind::Purchases : RegisterKind::Sales;
        return m_registers.remove(kind, line->lineId) ? Outcome::Done : Outcome::NothingToDo;
    }

private:
    // Receipts, deliveries and returns of a status, sorted, as (kind, number).
    QList<QVariantList> pending(const QString &status)
    {
        QList<QVariantList> found =
            rowsOf(m_db, QStringLiteral("SELECT DISTINCT LX, PS_DDH FROM SP_DDB WHERE DDZT = :s ORDER BY PS_DDH"),
                   {{QStringLiteral(":s"), status}});
        found << rowsOf(m_db,
                        QStringLiteral("SELECT '采购退货', TH_BH FROM CG_THB WHERE DJZT = :s "
                                       "UNION ALL SELECT '销售退货', TH_BH FROM XS_THB WHERE DJZT = :s2 ORDER BY 2"),
                        {{QStringLiteral(":s"), status}, {QStringLiteral(":s2"), status}});
        return found;
    }

    std::optional<std::pair<ManagedKind, QString>> pick(const QList<QVariantList> &documents)
    {
        const std::optional<QVariantList> row = pickRow(documents);
        if (!row)
            return std::nullopt;
        static const QHash<QString, ManagedKind> kinds{
            {QStringLiteral("采购入库单"), ManagedKind::PurchaseReceipt},
            {QStringLiteral("销售出库单"), ManagedKind::SalesDelivery},
            {QStringLiteral("采购退货"), ManagedKind::PurchaseReturn},
            {QStringLiteral("销售退货"), ManagedKind::SalesReturn},
        };
        return std::make_pair(kinds.value(row->value(0).toString()), row->value(1).toString());
    }

    std::optional<QVariantList> pickRow(const QList<QVariantList> &rows)
    {
        if (rows.isEmpty())
            return std::nullopt;
        return rows.at(int(m_random.bounded(rows.size())));
    }

    // A random register line, loaded, edited and saved as the correction window does.
    Outcome correctLine(const std::function<void(CorrectionRecord &)> &edit)
    {
        const auto line = pickRegisterLine();
        if (!line)
            return Outcome::NothingToDo;
        const std::optional<CorrectionRecord> loaded = m_corrections.load(*line);
        if (!loaded)
            return Outcome::NothingToDo;
        CorrectionRecord edited = *loaded;
        edit(edited);
        chosen = QStringLiteral("line %1: %2 -> %3").arg(line->lineId).arg(loaded->quantity, edited.quantity);
        m_corrections.save(*line, *loaded, edited, kOperator, kToday);
        return Outcome::Done;
    }

    std::optional<CorrectionKey> pickRegisterLine()
    {
        const bool purchase = m_random.bounded(2) == 0;
        const auto line = pickRow(rowsOf(m_db, QStringLiteral("SELECT ID FROM %1 WHERE COALESCE(SP_TM, '') <> '' ORDER BY ID")
                                                   .arg(purchase ? QStringLiteral("SP_CGB") : QStringLiteral("SP_XSB"))));
        if (!line)
            return std::nullopt;
        return CorrectionKey::line(purchase ? CorrectionTable::Purchases : CorrectionTable::Sales,
                                   line->value(0).toLongLong());
    }

    Database &m_db;
    QRandomGenerator m_random;
    DocumentService m_documents;
    DocumentAuditService m_audits;
    ReturnService m_returns;
    RecordCorrectionService m_corrections;
    RegisterService m_registers;
};

// The work a workstation draws from, each entry as likely as its weight.
struct Operation
{
    const char *name;
    int weight;
    std::function<Outcome(Station &)> run;
};

const std::vector<Operation> &operations()
{
    static const std::vector<Operation> table = {
        {"save receipt", 3, [](Station &s) { return s.saveDocument(DocumentKind::PurchaseReceipt); }},
        {"save delivery", 3, [](Station &s) { return s.saveDocument(DocumentKind::SalesDelivery); }},
        {"audit", 5, [](Station &s) { return s.auditDocument(); }},
        {"cancel", 1, [](Station &s) { return s.cancelDocument(); }},
        {"reverse", 2, [](Station &s) { return s.reverse(); }},
        {"save purchase return", 2, [](Station &s) { return s.saveReturn(ReturnKind::Purchase); }},
        {"save sales return", 2, [](Station &s) { return s.saveReturn(ReturnKind::Sales); }},
        {"edit stock row", 2, [](Station &s) { return s.editStock(); }},
        {"correct line text", 1, [](Station &s) { return s.correctLineText(); }},
        // Corrections of a line's quantity (Station::correctLineQuantity) and
        // deletions of lines (Station::deleteLine) belong here once they move
        // stock through the ledger; today they change the registers alone.
    };
    return table;
}

const Operation &drawOperation(Station &station)
{
    int total = 0;
    for (const Operation &op : operations())
        total += op.weight;
    int ticket = int(station.draw(quint32(total)));
    for (const Operation &op : operations()) {
        if (ticket < op.weight)
            return op;
        ticket -= op.weight;
    }
    return operations().back();
}

// ---- what must hold after every run ---------------------------------------

// Quantity moved per (document, line row key), from every movement that
// belongs to a document line; stock edits and the opening belong to none.
QHash<QPair<QString, qint64>, qint64> movedPerLine(Database &db)
{
    QHash<QPair<QString, qint64>, qint64> moved;
    for (const QVariantList &row :
         rowsOf(db, QStringLiteral("SELECT DJBH, COALESCE(HH, 0), SUM(SL) FROM %1 WHERE LX <> :take AND LX <> :opening "
                                   "GROUP BY DJBH, COALESCE(HH, 0)")
                        .arg(StockLedger::Table),
                {{QStringLiteral(":take"), MovementKind::StockTake}, {QStringLiteral(":opening"), MovementKind::Opening}}))
        moved[{row.value(0).toString(), row.value(1).toLongLong()}] += row.value(2).toLongLong();
    return moved;
}

QStringList faults(Database &db)
{
    QStringList found;
    for (const StockDifference &d : StockCheckService(db).differences())
        found << QStringLiteral("stock check: %1").arg(StockCheckService::cells(d).join(QLatin1Char(' ')));

    // Every line of a document has one status.
    for (const QVariantList &row :
         rowsOf(db, QStringLiteral("SELECT PS_DDH FROM SP_DDB GROUP BY PS_DDH HAVING COUNT(DISTINCT DDZT) > 1")))
        found << QStringLiteral("document %1: lines of different statuses").arg(row.value(0).toString());

    // Register lines exist for audited receipts and deliveries only, and
    // only they have given up their number's placeholder.
    QHash<QPair<QString, qint64>, qint64> expected;
    for (const QVariantList &document :
         rowsOf(db, QStringLiteral("SELECT PS_DDH, MIN(LX), MIN(DDZT), COUNT(*) FROM SP_DDB GROUP BY PS_DDH ORDER BY PS_DDH"))) {
        const QString number = document.value(0).toString();
        const bool receipt = document.value(1).toString() == QStringLiteral("采购入库单");
        const bool audited = document.value(2).toString() == DocumentAuditService::Audited;
        const QString table = receipt ? QStringLiteral("SP_CGB") : QStringLiteral("SP_XSB");
        const QString numberColumn = receipt ? QStringLiteral("RK_BH") : QStringLiteral("SP_XSBH");
        const QString quantityColumn = receipt ? QStringLiteral("SP_GJSL") : QStringLiteral("SP_XSSL");
        const SqlParams n{{QStringLiteral(":n"), number}};
        const int placeholders =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :n AND COALESCE(SP_TM, '') = ''").arg(table, numberColumn), n)
                .toInt();
        const QList<QVariantList> lines = rowsOf(
            db, QStringLiteral("SELECT ID, %1, SP_TM FROM %2 WHERE %3 = :n AND COALESCE(SP_TM, '') <> ''")
                    .arg(quantityColumn, table, numberColumn),
            n);
        if (audited ? (placeholders != 0 || lines.size() > document.value(3).toInt()) : (placeholders != 1 || !lines.isEmpty()))
            found << QStringLiteral("document %1 (%2): %3 placeholders, %4 register lines for %5 document lines")
                         .arg(number, document.value(2).toString())
                         .arg(placeholders)
                         .arg(lines.size())
                         .arg(document.value(3).toInt());
        for (const QVariantList &line : lines)
            expected[{number, line.value(0).toLongLong()}] = line.value(1).toLongLong() * (receipt ? 1 : -1);
    }

    // Audited returns and only they moved stock, by their quantity; no more
    // is returned of a line, cancelled returns aside, than it holds.
    for (const ReturnKind kind : {ReturnKind::Purchase, ReturnKind::Sales}) {
        const ReturnKindInfo &info = returnKind(kind);
        for (const QVariantList &row : rowsOf(db, QStringLiteral("SELECT TH_BH, ID, %1, DJZT FROM %2")
                                                      .arg(info.quantityColumn, info.table))) {
            if (row.value(3).toString() == DocumentAuditService::Audited)
                expected[{row.value(0).toString(), row.value(1).toLongLong()}] =
                    row.value(2).toLongLong() * (info.purchase ? -1 : 1);
        }
        for (const QVariantList &row : rowsOf(
                 db, QStringLiteral("SELECT r.%1, r.SP_TM, SUM(r.%2), MIN(s.%3) FROM %4 r JOIN %5 s ON s.%6 = r.%1 "
                                    "AND s.SP_TM = r.SP_TM WHERE r.DJZT <> :cancelled GROUP BY r.%1, r.SP_TM "
                                    "HAVING SUM(r.%2) > MIN(s.%3)")
                         .arg(info.sourceColumn, info.quantityColumn, info.sourceQuantityColumn, info.table,
                              info.sourceTable, info.sourceNumberColumn),
                 {{QStringLiteral(":cancelled"), DocumentAuditService::Cancelled}}))
            found << QStringLiteral("line %1 %2: %3 returned of %4")
                         .arg(row.value(0).toString(), row.value(1).toString())
                         .arg(row.value(2).toLongLong())
                         .arg(row.value(3).toLongLong());
    }

    // Each line's movements add up to what it holds now: nothing for a line
    // whose audit was undone or that is gone.
    const QHash<QPair<QString, qint64>, qint64> moved = movedPerLine(db);
    QSet<QPair<QString, qint64>> keys;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        keys.insert(it.key());
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        keys.insert(it.key());
    for (const auto &key : std::as_const(keys))
        if (moved.value(key) != expected.value(key))
            found << QStringLiteral("%1 line %2: moved %3, holds %4")
                         .arg(key.first)
                         .arg(key.second)
                         .arg(moved.value(key))
                         .arg(expected.value(key));
    found.sort();
    return found;
}

quint32 baseSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("STOCKDESK_PROPERTY_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

}

class TestStockProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void workstationsLeaveStockAndDocumentsWhole()
    {
        ScratchAccountSet set;
        // Every goods item received and audited once, so deliveries find stock rows.
        QList<DocumentLine> opening;
        for (int g = 0; g < kGoods; ++g)
            opening << documentLine(g, 20, true);
        DocumentService documents(set.db());
        const QString first = saveLines(documents, DocumentKind::PurchaseReceipt, opening);
        QCOMPARE(DocumentAuditService(set.db()).audit(ManagedKind::PurchaseReceipt, first, kOperator, kToday),
                 AuditOutcome::Audited);
        QCOMPARE(faults(set.db()), QStringList());

        const quint32 seed = baseSeed();
        for (int round = 0; round < kRounds; ++round) {
            const quint32 roundSeed = seed + quint32(round * kStations);
            std::printf("round %d: STOCKDESK_PROPERTY_SEED=%u (workstations %u to %u)\n", round, seed, roundSeed,
                        roundSeed + kStations - 1);
            std::fflush(stdout);
            const QStringList outputs = Workstations::run(
                kStations, {QStringLiteral("--work"), set.settings().address, set.code(), QString::number(roundSeed)});
            QVERIFY2(outputs.size() == kStations,
                     qPrintable(QStringLiteral("a workstation failed; STOCKDESK_PROPERTY_SEED=%1").arg(seed)));
            for (const QString &output : outputs)
                std::printf("  %s\n", qPrintable(output));
            const QStringList found = faults(set.db());
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("STOCKDESK_PROPERTY_SEED=%1, round %2:\n%3")
                                                     .arg(seed)
                                                     .arg(round)
                                                     .arg(found.join(QLatin1Char('\n')))));
        }
    }
};

// With --work FOLDER CODE SEED GOFILE the executable is one workstation: it
// takes the first free slot, draws kOperationsEach operations from SEED plus
// its slot, and prints how each kind of operation came out. Anything but a
// refusal ends it with exit code 1, after naming the operation.
int work(const QString &folder, const QString &code, quint32 seed, const QString &goFile)
{
    int slot = 0;
    while (!QFile(goFile + QStringLiteral(".slot%1").arg(slot)).open(QIODevice::NewOnly))
        ++slot;
    Database db(TestBackend::settings(folder), code);
    Station station(db, seed + quint32(slot));
    const bool trace = qEnvironmentVariableIsSet("STOCKDESK_PROPERTY_TRACE");
    Workstations::waitAtBarrier(goFile);
    QMap<QString, int> outcomes;
    for (int i = 0; i < kOperationsEach; ++i) {
        const Operation &op = drawOperation(station);
        station.chosen.clear();
        Outcome outcome = Outcome::Refused;
        try {
            outcome = op.run(station);
        } catch (const DbError &e) {
            // The database gave up (a lock it waited for too long, say): the
            // operator sees the message and nothing was written.
            outcomes[QStringLiteral("%1: database").arg(QLatin1String(op.name))]++;
            std::fprintf(stderr, "seed %u, operation %d (%s %s): %s\n", seed + quint32(slot), i, op.name,
                         qPrintable(station.chosen), qPrintable(e.message()));
            continue;
        } catch (const UserError &) {
            outcome = Outcome::Refused;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "seed %u, operation %d (%s %s) failed: %s\n", seed + quint32(slot), i, op.name,
                         qPrintable(station.chosen), e.what());
            return 1;
        }
        outcomes[QStringLiteral("%1: %2").arg(QLatin1String(op.name), QLatin1String(outcomeName(outcome)))]++;
        if (trace)
            std::fprintf(stderr, "seed %u, operation %d: %s %s: %s\n", seed + quint32(slot), i, op.name,
                         qPrintable(station.chosen), outcomeName(outcome));
    }
    QStringList summary;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        summary << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    std::printf("workstation %d (seed %u): %s\n", slot, seed + quint32(slot), qPrintable(summary.join(QStringLiteral(", "))));
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--work") == 0)
        return work(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                    QString::fromLocal8Bit(argv[4]).toUInt(), QString::fromLocal8Bit(argv[5]));
    TestStockProperty test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stock_property.moc"
