/*
 * Tests CustomLedgerService against a scratch database: receiving records into stock, handing them
 * to a salesperson, auditing them, removing, searching, and paging the stock listing. Most tests
 * seed zdyps directly with addRecord so each starts from a known status, then check both what the
 * service returns and what it left in the table. Two tests use a second connection or separate
 * processes to show that a step one workstation has taken is seen, and not repeated, by another.
 * The same executable also runs as one race workstation: main calls race when given --race and
 * three values, and otherwise runs the test object.
 */
#include "support/TestBackend.h"
#include "support/Workstations.h"

#include "db/Database.h"
#include "distribution/CustomLedgerService.h"

#include <QTest>

namespace {

// Fixed dates let the stored date strings be compared literally; for example, kMarch5 is stored as
// "2024-03-05" once a record is handed over on it.
const QDate kMarch1(2024, 3, 1);
const QDate kMarch5(2024, 3, 5);

// Builds one inbound line with quantity 1. The default 1250 fen is an amount of 12.50, the same
// value addRecord writes, so the listings in both kinds of test show "12.50".
CustomReceipt receipt(const QString &barcode, qint64 fen = 1250, const QDate &on = kMarch1)
{
    return CustomReceipt{barcode, 1, Money::fromFen(fen), on, QStringLiteral("样品")};
}

// A record put straight into the table in the given state.
void addRecord(Database &db, const QString &barcode, const QString &status, const QString &salesperson = {},
               const QString &handedOverOn = {}, const QString &receivedOn = QStringLiteral("2024-03-01"))
{
    // Writes the row without going through the service, so a record can start in any status,
    // including ones the service only reaches after several steps. sl and je are fixed at 1 and
    // 12.50, matching receipt's defaults.
    db.exec(QStringLiteral("INSERT INTO zdyps (tm, sl, je, rq, zt, bz, jbr, psrq) "
                           "VALUES (:tm, 1, 12.50, :rq, :zt, '', :jbr, :psrq)"),
            {{":tm", barcode}, {":rq", receivedOn}, {":zt", status}, {":jbr", salesperson}, {":psrq", handedOverOn}});
}

// How many records each race workstation walks over. race also uses it as the modulus that picks
// each process's starting record.
constexpr int kRaceRecords = 20;

// Pads the index to at least two digits, so the barcodes run RACE00 to RACE19; an index above 99
// would print wider rather than be cut.
QString raceBarcode(int i)
{
    return QStringLiteral("RACE%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Counts every row in zdyps. Tests use it to prove that a refused call wrote nothing, or that a
// removal took exactly one row.
int records(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM zdyps")).toInt();
}

// Keeps the barcodes in the order the service returned them, so a data row's expected list checks
// the order as well as the members.
QStringList barcodes(const QList<CustomRecord> &list)
{
    QStringList codes;
    for (const CustomRecord &r : list)
        codes << r.barcode;
    return codes;
}

}

class TestCustomLedger : public QObject
{
    Q_OBJECT

private slots:
    // Runs SKIP_IF_BACKEND_UNAVAILABLE once for the class, before any test creates a
    // ScratchAccountSet.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    // 库存 → 未审核 → 已审核, each step writing its own columns.
    void recordGoesFromStockThroughHandoverToAudit()
    {
        // Each test makes its own ScratchAccountSet, so records never carry over from one test to
        // the next.
        ScratchAccountSet set;
        CustomLedgerService ledger(set.db());
        // The negative amount of -300 fen is accepted. The second barcode is typed in full-width
        // characters to check the normalisation asserted below.
        ledger.receive({receipt(QStringLiteral("ZD001"), -300), receipt(QStringLiteral("ＺＤ００２"))});

        std::optional<CustomRecord> stored = ledger.find(QStringLiteral("ZD001"));
        QVERIFY(stored);
        QCOMPARE(stored->status, QStringLiteral("库存"));
        QCOMPARE(stored->amount, Money::fromFen(-300));
        QCOMPARE(stored->receivedOn, QStringLiteral("2024-03-01"));
        QCOMPARE(stored->remark, QStringLiteral("样品"));
        // Full-width barcodes are stored, and found, in ASCII.
        QVERIFY(ledger.find(QStringLiteral("ZD002")));
        // A record still in stock is not returned by awaitingAudit; it only appears there after
        // handOver.
        QVERIFY(!ledger.awaitingAudit(QStringLiteral("ZD001")));

        // handOver takes barcode–salesperson pairs and one date. The date becomes the handedOverOn
        // string "2024-03-05" checked below.
        const HandoverResult handed = ledger.handOver({{QStringLiteral("ZD001"), QStringLiteral("李四")}}, kMarch5);
        QCOMPARE(handed.handedOver, QStringList{QStringLiteral("ZD001")});
        // The lookup uses the full-width form, to show that awaitingAudit normalises the barcode
        // the same way find does.
        stored = ledger.awaitingAudit(QStringLiteral("ＺＤ００１"));
        QVERIFY(stored);
        QCOMPARE(stored->status, QStringLiteral("未审核"));
        QCOMPARE(stored->salesperson, QStringLiteral("李四"));
        QCOMPARE(stored->handedOverOn, QStringLiteral("2024-03-05"));

        // The text passed to audit replaces the record's remark, which was "样品" from receive.
        QCOMPARE(ledger.audit(QStringLiteral("ZD001"), QStringLiteral("已送达")),
                 CustomLedgerService::AuditResult::Audited);
        stored = ledger.find(QStringLiteral("ZD001"));
        QCOMPARE(stored->status, QStringLiteral("已审核"));
        QCOMPARE(stored->remark, QStringLiteral("已送达"));
        // A second audit reports AlreadyAudited even with an empty remark. It writes nothing, so
        // the earlier remark survives, as the next check shows.
        QCOMPARE(ledger.audit(QStringLiteral("ZD001"), QString()), CustomLedgerService::AuditResult::AlreadyAudited);
        QCOMPARE(ledger.find(QStringLiteral("ZD001"))->remark, QStringLiteral("已送达"));
        // Only ZD001 was handed over, so ZD002 is still in stock.
        QCOMPARE(ledger.find(QStringLiteral("ZD002"))->status, QStringLiteral("库存"));
    }

    // A refused inbound list writes nothing at all.
    void inboundListsAreRefusedWhole_data()
    {
        // Each row gives the barcodes to receive. lastQuantity replaces the quantity of the final
        // line only, and refusal is the exact message the UserError must carry.
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<qint64>("lastQuantity");
        QTest::addColumn<QString>("refusal");
        // With no lines, lastQuantity is never applied, and the refusal text carries no barcode.
        QTest::newRow("empty") << QStringList{} << qint64(1) << "没有需要保存的入库信息，请先扫描商品条码";
        QTest::newRow("twice in the list") << QStringList{"ZD010", "ZD011", "ZD010"} << qint64(1)
                                           << "条码 ZD010：商品信息已经存在，请勿重复输入";
        // The full-width copy counts as a repeat of ZD010, and the message names it in ASCII.
        QTest::newRow("twice, once full-width") << QStringList{"ZD010", "ＺＤ０１０"} << qint64(1)
                                                << "条码 ZD010：商品信息已经存在，请勿重复输入";
        // ZD001 is seeded in the audited state, so a stored record of any status blocks a new
        // receipt of the same barcode.
        QTest::newRow("stored already") << QStringList{"ZD010", "ZD001"} << qint64(1)
                                        << "条码 ZD001：该条码库存中已经存在，无法录入";
        // A barcode of only spaces counts as blank, and this message has no "条码 X：" prefix.
        QTest::newRow("blank barcode") << QStringList{"ZD010", "  "} << qint64(1) << "商品条码不能为空";
        // 100,000,000 is one above the limit named in the message, so 99,999,999 itself is the
        // highest quantity taken.
        QTest::newRow("quantity above the limit") << QStringList{"ZD010", "ZD011"} << qint64(100'000'000)
                                                  << "条码 ZD011：数量不能超过99,999,999";
    }
    void inboundListsAreRefusedWhole()
    {
        QFETCH(QStringList, list);
        QFETCH(qint64, lastQuantity);
        QFETCH(QString, refusal);
        ScratchAccountSet set;
        // The only row before the call. The final count of 1 shows that the valid lines ahead of
        // the bad one were not written either.
        addRecord(set.db(), QStringLiteral("ZD001"), QStringLiteral("已审核"));
        QList<CustomReceipt> lines;
        for (const QString &code : list)
            lines << receipt(code);
        // Guards the empty row, where last() must not be called.
        if (!lines.isEmpty())
            lines.last().quantity = lastQuantity;
        try {
            // A temporary service is enough, because the test only needs receive to throw.
            CustomLedgerService(set.db()).receive(lines);
            QFAIL("the list was taken");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), refusal);
            QCOMPARE(e.caption(), QStringLiteral("提示"));
        }
        QCOMPARE(records(set.db()), 1);
    }

    // Only records in stock go out; the others keep their state and are named.
    void handoverTakesOnlyRecordsInStock()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        addRecord(db, QStringLiteral("IN"), QStringLiteral("库存"));
        addRecord(db, QStringLiteral("OUT"), QStringLiteral("未审核"), QStringLiteral("王五"), QStringLiteral("2024-03-02"));
        addRecord(db, QStringLiteral("DONE"), QStringLiteral("已审核"), QStringLiteral("王五"), QStringLiteral("2024-03-02"));
        CustomLedgerService ledger(db);

        // One barcode per case: in stock, awaiting audit, not stored, and audited. The result
        // sorts them into handedOver, missing and notInStock, and notInStock keeps the input
        // order, OUT before DONE.
        const HandoverResult result = ledger.handOver({{QStringLiteral("IN"), QStringLiteral("李四")},
                                                       {QStringLiteral("OUT"), QStringLiteral("李四")},
                                                       {QStringLiteral("GONE"), QStringLiteral("李四")},
                                                       {QStringLiteral("DONE"), QStringLiteral("李四")}},
                                                      kMarch5);
        QCOMPARE(result.handedOver, QStringList{QStringLiteral("IN")});
        QCOMPARE(result.missing, QStringList{QStringLiteral("GONE")});
        QCOMPARE(result.notInStock, (QStringList{QStringLiteral("OUT"), QStringLiteral("DONE")}));
        // An audited record never goes back to waiting for audit.
        const CustomRecord done = *ledger.find(QStringLiteral("DONE"));
        QCOMPARE(done.status, QStringLiteral("已审核"));
        QCOMPARE(done.salesperson, QStringLiteral("王五"));
        // OUT keeps its earlier hand-over date instead of taking kMarch5, because a record that is
        // not in stock gets no writes.
        QCOMPARE(ledger.find(QStringLiteral("OUT"))->handedOverOn, QStringLiteral("2024-03-02"));
        QCOMPARE(ledger.find(QStringLiteral("IN"))->salesperson, QStringLiteral("李四"));

        try {
            // An empty list is refused with a UserError rather than answered with an empty result.
            ledger.handOver({}, kMarch5);
            QFAIL("an empty hand-over was taken");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("没有需要配送的信息，请先扫描商品条码"));
        }
    }

    void auditAcceptsOnlyRecordsAwaitingIt_data()
    {
        // Each row gives the status to seed, or an empty string to seed nothing, and the expected
        // AuditResult stored as an int.
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("result");
        using R = CustomLedgerService::AuditResult;
        QTest::newRow("awaiting") << "未审核" << int(R::Audited);
        QTest::newRow("in stock") << "库存" << int(R::NotAuditable);
        QTest::newRow("audited") << "已审核" << int(R::AlreadyAudited);
        // A barcode with no record answers NotAuditable, the same as a record still in stock.
        QTest::newRow("no record") << QString() << int(R::NotAuditable);
    }
    void auditAcceptsOnlyRecordsAwaitingIt()
    {
        QFETCH(QString, status);
        QFETCH(int, result);
        ScratchAccountSet set;
        if (!status.isEmpty())
            addRecord(set.db(), QStringLiteral("ZD001"), status);
        CustomLedgerService ledger(set.db());
        QCOMPARE(int(ledger.audit(QStringLiteral("ZD001"), QStringLiteral("备注"))), result);
        // Only the record that was awaiting audit changes status. For example, "库存" is still "库存"
        // after the NotAuditable answer.
        if (!status.isEmpty())
            QCOMPARE(ledger.find(QStringLiteral("ZD001"))->status,
                     status == QStringLiteral("未审核") ? QStringLiteral("已审核") : status);
    }

    void auditAllTakesWhatStillAwaitsAudit()
    {
        ScratchAccountSet set;
        addRecord(set.db(), QStringLiteral("A"), QStringLiteral("未审核"));
        addRecord(set.db(), QStringLiteral("B"), QStringLiteral("已审核"));
        addRecord(set.db(), QStringLiteral("C"), QStringLiteral("未审核"));
        CustomLedgerService ledger(set.db());
        // auditAll takes barcode–remark pairs and returns only the barcodes it audited, in input
        // order. B was already audited, so it is left out and keeps its empty remark.
        const QStringList audited = ledger.auditAll(
            {{QStringLiteral("A"), QStringLiteral("甲")}, {QStringLiteral("B"), QStringLiteral("乙")},
             {QStringLiteral("C"), QString()}});
        QCOMPARE(audited, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        QCOMPARE(ledger.find(QStringLiteral("A"))->remark, QStringLiteral("甲"));
        QCOMPARE(ledger.find(QStringLiteral("B"))->remark, QString());
        // C was audited with an empty remark, which does not stop its audit.
        QCOMPARE(ledger.find(QStringLiteral("C"))->status, QStringLiteral("已审核"));
    }

    // Two workstations hold the same record on screen: the first one's step
    // goes through, the second one's finds the record moved on.
    void secondWorkstationCannotRepeatAStep()
    {
        ScratchAccountSet set;
        addRecord(set.db(), QStringLiteral("ZD001"), QStringLiteral("库存"));
        // A second connection to the same scratch set, separate from set.db(), acts as the other
        // workstation.
        std::unique_ptr<Database> other = set.connectAgain();
        CustomLedgerService first(set.db());
        CustomLedgerService second(*other);
        // Both services see the record in stock before either one acts.
        QCOMPARE(second.find(QStringLiteral("ZD001"))->status, QStringLiteral("库存"));

        QCOMPARE(first.handOver({{QStringLiteral("ZD001"), QStringLiteral("李四")}}, kMarch5).handedOver.size(), 1);
        // The late hand-over finds the record no longer in stock, so the first salesperson is
        // kept.
        const HandoverResult late = second.handOver({{QStringLiteral("ZD001"), QStringLiteral("王五")}}, kMarch1);
        QCOMPARE(late.notInStock, QStringList{QStringLiteral("ZD001")});
        QCOMPARE(first.find(QStringLiteral("ZD001"))->salesperson, QStringLiteral("李四"));

        // The roles swap for audit: second audits first, so first gets AlreadyAudited and the
        // stored remark stays "乙".
        QCOMPARE(second.audit(QStringLiteral("ZD001"), QStringLiteral("乙")), CustomLedgerService::AuditResult::Audited);
        QCOMPARE(first.audit(QStringLiteral("ZD001"), QStringLiteral("甲")),
                 CustomLedgerService::AuditResult::AlreadyAudited);
        QCOMPARE(first.find(QStringLiteral("ZD001"))->remark, QStringLiteral("乙"));
    }

    // Workstations hand over and audit the same records at the same moment,
    // each starting at another record: every record goes out once, to one
    // salesperson, and is audited once.
    void workstationsRacingTakeEachRecordOnce()
    {
        ScratchAccountSet set;
        for (int i = 0; i < kRaceRecords; ++i)
            addRecord(set.db(), raceBarcode(i), QStringLiteral("库存"));
        constexpr int kWorkstations = 3;
        // Starts three processes of this executable in --race mode, passing the scratch set's
        // address and code. One output string is expected per process.
        const QStringList outputs = Workstations::run(kWorkstations, {QStringLiteral("--race"), set.settings().address, set.code()});
        QCOMPARE(outputs.size(), kWorkstations);
        int handedOver = 0;
        int audited = 0;
        for (const QString &output : outputs) {
            // Each output is "salesperson handedOver audited", as race prints it; counts.at(0) is
            // the salesperson name.
            const QStringList counts = output.split(QLatin1Char(' '));
            QCOMPARE(counts.size(), 3);
            handedOver += counts.at(1).toInt();
            audited += counts.at(2).toInt();
            // Each workstation's records carry its own salesperson.
            QCOMPARE(set.db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdyps WHERE jbr = :jbr"),
                                     {{":jbr", counts.at(0)}}).toInt(),
                     counts.at(1).toInt());
        }
        // The totals must equal the record count exactly. A record handed over by two processes,
        // or by none, would push the sum above or below kRaceRecords.
        QCOMPARE(handedOver, kRaceRecords);
        QCOMPARE(audited, kRaceRecords);
        // Checks the table as well as the reported counts: every record ended up audited.
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdyps WHERE zt = '已审核'")).toInt(), kRaceRecords);
    }

    void removeTakesTheRecordAtAnyStage()
    {
        ScratchAccountSet set;
        addRecord(set.db(), QStringLiteral("A"), QStringLiteral("库存"));
        addRecord(set.db(), QStringLiteral("B"), QStringLiteral("已审核"));
        CustomLedgerService ledger(set.db());
        // remove normalises the full-width "Ｂ", and it deletes a record even after audit. It
        // returns true because a row was removed.
        QVERIFY(ledger.remove(QStringLiteral("Ｂ")));
        // The second call finds nothing and returns false, so the count falls by one only.
        QVERIFY(!ledger.remove(QStringLiteral("B")));
        QCOMPARE(records(set.db()), 1);
    }

    void searchMatchesTheChosenColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("period");
        QTest::addColumn<QStringList>("found");
        const int barcode = int(CustomSearchColumn::Barcode);
        // Three fixed records: 6901 awaiting audit, handed over 2024-02-28; 6902 audited, handed
        // over 2024-03-03; and 69%3 in stock with an empty hand-over date. The period runs from
        // kMarch1 to kMarch5.
        QTest::newRow("barcode part") << barcode << "69" << false << QStringList{"6901", "6902", "69%3"};
        QTest::newRow("barcode full-width") << barcode << "０２" << false << QStringList{"6902"};
        // "%" matches only the barcode that contains it, so a keyword is never used as a LIKE
        // wildcard.
        QTest::newRow("wildcard is a character") << barcode << "%" << false << QStringList{"69%3"};
        // A single quote matches nothing and causes no SQL error.
        QTest::newRow("quote is a character") << barcode << "'" << false << QStringList{};
        QTest::newRow("salesperson") << int(CustomSearchColumn::Salesperson) << "李" << false
                                     << QStringList{"6901", "6902"};
        // "审核" is part of both "未审核" and "已审核", so the status column matches on a substring.
        QTest::newRow("status") << int(CustomSearchColumn::Status) << "审核" << false << QStringList{"6901", "6902"};
        // The keyword 12.5 matches the stored 12.50 of every record.
        QTest::newRow("amount") << int(CustomSearchColumn::Amount) << "12.5" << false
                                << QStringList{"6901", "6902", "69%3"};
        // With the period on, only 6902's date of 2024-03-03 falls between March 1 and 5. 6901's
        // date, 2024-02-28, is before the start.
        QTest::newRow("handed over in the period") << int(CustomSearchColumn::Status) << "审核" << true
                                                   << QStringList{"6902"};
        // The period filters on the hand-over date, and a record in stock has an empty one, so it
        // is never found.
        QTest::newRow("stock has no hand-over date") << int(CustomSearchColumn::Status) << "库存" << true
                                                     << QStringList{};
    }
    void searchMatchesTheChosenColumn()
    {
        QFETCH(int, column);
        QFETCH(QString, keyword);
        QFETCH(bool, period);
        QFETCH(QStringList, found);
        ScratchAccountSet set;
        addRecord(set.db(), QStringLiteral("6901"), QStringLiteral("未审核"), QStringLiteral("李四"),
                  QStringLiteral("2024-02-28"));
        addRecord(set.db(), QStringLiteral("6902"), QStringLiteral("已审核"), QStringLiteral("李四"),
                  QStringLiteral("2024-03-03"));
        addRecord(set.db(), QStringLiteral("69%3"), QStringLiteral("库存"));
        const CustomSearch search{CustomSearchColumn(column), keyword, period, kMarch1, kMarch5};
        QCOMPARE(barcodes(CustomLedgerService(set.db()).search(search)), found);
    }

    // The stored records by inbound date, numbered through the whole listing.
    void stockListingNumbersEveryPage()
    {
        ScratchAccountSet set;
        // Four stock records, ZD001 to ZD004, received on March 1 to 4 in that order.
        for (int day = 1; day <= 4; ++day)
            addRecord(set.db(), QStringLiteral("ZD00%1").arg(day), QStringLiteral("库存"), {}, {},
                      QStringLiteral("2024-03-0%1").arg(day));
        CustomLedgerService ledger(set.db());

        // With the first argument true, the March 5 range is ignored: all four records count,
        // although none was received that day.
        std::unique_ptr<RowPager> all = ledger.stockListing(true, kMarch5, kMarch5);
        QCOMPARE(all->count(), 4);
        // rows(2, 2) reads two rows starting at offset 2. The first of them is numbered "3", so
        // numbering runs across the whole listing and does not restart on each page.
        const QList<QStringList> page = all->rows(2, 2);
        QCOMPARE(page.size(), 2);
        // Columns: line number, barcode, quantity, amount with two decimals, received date, and
        // remark (empty here).
        QCOMPARE(page.at(0), (QStringList{"3", "ZD003", "1", "12.50", "2024-03-03", ""}));
        QCOMPARE(page.at(1).first(), QStringLiteral("4"));

        // With dates applied, only the March 2 and 3 records remain, and they are numbered from 1.
        std::unique_ptr<RowPager> march2to3 = ledger.stockListing(false, QDate(2024, 3, 2), QDate(2024, 3, 3));
        QCOMPARE(march2to3->count(), 2);
        // A count of -1 reads to the end, as the two returned rows show.
        const QList<QStringList> rows = march2to3->rows(0, -1);
        QCOMPARE(rows.at(0).mid(0, 2), (QStringList{"1", "ZD002"}));
        QCOMPARE(rows.at(1).mid(0, 2), (QStringList{"2", "ZD003"}));
    }
};

// With --race FOLDER CODE GOFILE the executable is one workstation of the
// race above: it hands every record over, one at a time from a record of its
// own choosing, then audits them the same way, and prints its salesperson and
// how many records it handed over and audited.
int race(const QString &folder, const QString &code, const QString &goFile)
{
    // Opens this process's own connection from the folder and code given on the command line,
    // separate from the test process's connection.
    Database db(TestBackend::settings(folder), code);
    CustomLedgerService ledger(db);
    // The PID gives each process a distinct salesperson name, which the test then matches against
    // jbr.
    const QString salesperson = QStringLiteral("ws%1").arg(QCoreApplication::applicationPid());
    // The PID also picks the starting record, spreading the processes over different records. Two
    // processes can share a start, and the checks do not rely on them differing.
    const int start = int(QCoreApplication::applicationPid() % kRaceRecords);
    // Holds each process at the barrier until all of them are ready, so their hand-overs overlap.
    Workstations::waitAtBarrier(goFile);
    int handedOver = 0;
    // Each call hands over a single record, so handedOver.size() is 0 or 1, and the sum counts the
    // records this process won.
    for (int i = 0; i < kRaceRecords; ++i)
        handedOver += int(ledger.handOver({{raceBarcode((start + i) % kRaceRecords), salesperson}}, kMarch5)
                              .handedOver.size());
    int audited = 0;
    // Only an Audited answer counts. AlreadyAudited and NotAuditable add 0, so each record is
    // counted by the one process that audited it.
    for (int i = 0; i < kRaceRecords; ++i)
        audited += ledger.audit(raceBarcode((start + i) % kRaceRecords), salesperson)
                           == CustomLedgerService::AuditResult::Audited
                       ? 1
                       : 0;
    // One line in the "name handed audited" form that the race test splits on spaces.
    std::printf("%s %d %d\n", qPrintable(salesperson), handedOver, audited);
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Five arguments: the program name, --race, the folder, the code and the go file.
    if (argc == 5 && qstrcmp(argv[1], "--race") == 0)
        return race(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    // Any other command line runs the ordinary test slots.
    TestCustomLedger test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_custom_ledger.moc"
