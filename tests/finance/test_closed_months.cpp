/*
 * Tests month-end closing against a scratch account set on the test backend. It checks which
 * register and return rows a closing marks with ZT = '1', and the total in fen it reports. It also
 * checks how audits, cancellations and corrections are refused once a row's month is closed. init
 * creates a fresh ScratchAccountSet for each test and cleanup drops it, while initTestCase skips
 * everything when the backend is unavailable. One test runs a closing in a second process of this
 * same executable, started with --close-purchases, so the closing has its own connection and
 * transaction while the test's connection tries a correction.
 */
#include "registers/RegisterLines.h"
#include "stock/StockRows.h"
#include "support/TestBackend.h"

#include "documents/DocumentAuditService.h"
#include "documents/DocumentService.h"
#include "finance/MonthEndClosing.h"
#include "stock/RecordCorrectionService.h"
#include "stock/StockLedger.h"

#include <QProcess>
#include <QTest>

#include <cstdio>

// Registered so these enums can serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(ManagedKind)
Q_DECLARE_METATYPE(ClosingKind)
Q_DECLARE_METATYPE(RegisterKind)

namespace {

// The last day of the month the fixtures are entered in.
const QDate kMonthEnd(2024, 3, 31);
// The message ClosedRecordError carries when an audit or cancel reaches a return of a closed
// month.
const QString kClosedText = QStringLiteral("该记录已月末结账，只能查询，不能修改或删除");

// Any kind other than PurchaseReturn maps to the sales returns register.
RegisterKind returnRegister(ManagedKind kind)
{
    return kind == ManagedKind::PurchaseReturn ? RegisterKind::PurchaseReturns : RegisterKind::SalesReturns;
}

// A return line of the month as the returns window saves it, in `status`,
// and with `closed` as its month mark.
void addReturn(Database &db, RegisterKind kind, const QString &number, const QString &amount,
               const QString &status, const QString &entryDate = QStringLiteral("2024-03-10"),
               const QString &closed = QStringLiteral("0"))
{
    // With a quantity of 1, price and amount hold the same value, so the amount argument is the
    // line's whole worth.
    RegisterLineRow row{number, QStringLiteral("复印纸"), QStringLiteral("2024-03-01"), entryDate};
    row.quantity = 1;
    row.price = amount;
    row.amount = amount;
    row.source = QStringLiteral("RK1");
    row.status = status;
    row.closed = closed;
    addRegisterLine(db, kind, row);
}

// The sum of the closed rows' amounts in whole fen.
qint64 closedSum(Database &db, const char *table, const char *amount)
{
    // Sums the closed rows in SQL through fenSum and turns the result back through
    // moneyFromFenSum, so the comparison is made in whole fen.
    return moneyFromFenSum(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ZT = '1'")
                                         .arg(fenSum(QLatin1String(amount)), QLatin1String(table))))
        .fen();
}

// In a copy of this test: the purchase closing of the fixtures' month on
// another connection; prints the total it reported, in fen.
int closePurchases(const QString &address, const QString &code)
{
    // Any failure, in connecting or in the closing itself, is written to stderr and gives exit
    // code 1, which the parent checks.
    try {
        Database db(TestBackend::settings(address), code);
        // The total goes to stdout as a bare integer, so the parent can parse it with toLongLong.
        std::printf("%lld\n", MonthEndClosing(db).closeRegister(ClosingKind::Purchases, kMonthEnd).fen());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "closing: %s\n", e.what());
        return 1;
    }
}

}

class TestClosedMonths : public QObject
{
    Q_OBJECT

private:
    // Held in a unique_ptr so init can build a new set for each test and cleanup can drop it
    // before the next one.
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    // Each test gets its own account set, so rows and stock never carry over between tests.
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("closed")); }
    void cleanup() { m_set.reset(); }

    // A return that a closing marked before it was audited (as earlier
    // closings did) is neither audited nor cancelled any more: stock, ledger
    // and status stay. The same return in an open month goes through.
    void closedReturnsStayAsTheyAre_data()
    {
        // Eight rows: both return kinds, each audited or cancelled, in a closed or an open month.
        QTest::addColumn<ManagedKind>("kind");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("closed");
        for (const ManagedKind kind : {ManagedKind::PurchaseReturn, ManagedKind::SalesReturn}) {
            const char *name = kind == ManagedKind::PurchaseReturn ? "purchase return" : "sales return";
            for (const bool cancel : {false, true})
                for (const bool closed : {true, false})
                    QTest::addRow("%s %s, %s", name, cancel ? "cancelled" : "audited", closed ? "closed" : "open")
                        << kind << cancel << closed;
        }
    }
    void closedReturnsStayAsTheyAre()
    {
        QFETCH(ManagedKind, kind);
        QFETCH(bool, cancel);
        QFETCH(bool, closed);
        // Ten units in stock. An audited return in an open month moves the stock by one unit: down
        // for a purchase return, up for a sales return.
        insertStock(db(), {QStringLiteral("6901"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           10, QStringLiteral("2.00"), QStringLiteral("3.00")});
        // Entered in the previous month and not yet audited; only the closed flag differs between
        // rows.
        addReturn(db(), returnRegister(kind), QStringLiteral("TH1"), QStringLiteral("2.00"),
                  DocumentAuditService::NotAudited, QStringLiteral("2024-02-10"),
                  closed ? QStringLiteral("1") : QStringLiteral("0"));
        DocumentAuditService service(db());
        const QString number = QStringLiteral("TH1");
        // The action must either succeed, which is allowed only in an open month, or throw
        // ClosedRecordError, which is expected only in a closed one.
        try {
            if (cancel)
                QCOMPARE(service.cancel(kind, number, QStringLiteral("退错了")), CancelOutcome::Cancelled);
            else
                QCOMPARE(service.audit(kind, number, QStringLiteral("YH0001"), kMonthEnd), AuditOutcome::Audited);
            QVERIFY2(!closed, "a closed return changed");
        } catch (const ClosedRecordError &e) {
            QVERIFY(closed);
            QCOMPARE(e.message(), kClosedText);
        }
        // A closed return keeps NotAudited; an open one takes the status of the action that was
        // run.
        const QString expected = !closed ? (cancel ? DocumentAuditService::Cancelled : DocumentAuditService::Audited)
                                         : DocumentAuditService::NotAudited;
        QCOMPARE(service.status(kind, number), expected);
        // Only an audit in an open month moves stock, and it writes one ledger row.
        const bool moved = !closed && !cancel;
        const int sign = kind == ManagedKind::PurchaseReturn ? -1 : 1;
        QCOMPARE(count(QStringLiteral("SELECT SP_GJSL FROM SP_XXB")), moved ? 10 + sign : 10);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + StockLedger::Table), moved ? 1 : 0);
        const QString table = kind == ManagedKind::PurchaseReturn ? QStringLiteral("CG_THB") : QStringLiteral("XS_THB");
        // The remark stays the fixture's default unless a cancel in an open month replaces it with
        // the reason.
        QCOMPARE(db().scalar(QStringLiteral("SELECT BZ FROM %1").arg(table)).toString(),
                 closed || !cancel ? QStringLiteral("备注") : QStringLiteral("退错了"));
    }

    // A receipt is sealed by the register lines its audit wrote once their
    // month is closed; the number placeholder of one not yet audited never
    // seals it.
    void receiptsAreSealedByTheirClosedLines()
    {
        DocumentService documents(db());
        DocumentHeader header;
        header.partner = QStringLiteral("华东纸业");
        header.person = QStringLiteral("张三");
        header.date = kMonthEnd;
        header.operatorId = QStringLiteral("YH0001");
        DocumentLine line;
        line.barcode = QStringLiteral("6901");
        line.code = QStringLiteral("SP1");
        line.name = QStringLiteral("复印纸");
        line.unitPrice = Money::fromFen(250);
        line.otherPrice = Money::fromFen(300);
        line.quantity = 4;
        // Two receipts with the same line, each under a freshly proposed number; only the first is
        // audited before the closing.
        header.number = documents.proposeNumber(DocumentKind::PurchaseReceipt, kMonthEnd);
        const QString audited = documents.save(DocumentKind::PurchaseReceipt, header, {line});
        header.number = documents.proposeNumber(DocumentKind::PurchaseReceipt, kMonthEnd);
        const QString waiting = documents.save(DocumentKind::PurchaseReceipt, header, {line});
        DocumentAuditService service(db());
        QCOMPARE(service.audit(ManagedKind::PurchaseReceipt, audited, QStringLiteral("YH0001"), kMonthEnd),
                 AuditOutcome::Audited);
        // The total covers only the audited receipt: 4 units at 2.50 give 10.00, which is 1000
        // fen.
        QCOMPARE(MonthEndClosing(db()).closeRegister(ClosingKind::Purchases, kMonthEnd), Money::fromFen(1000));
        // Forces the waiting receipt's number row in SP_CGB to closed, to show that even a closed
        // placeholder does not seal the receipt.
        db().exec(QStringLiteral("UPDATE SP_CGB SET ZT = '1' WHERE RK_BH = :n"), {{QStringLiteral(":n"), waiting}});

        const ManagedKindInfo &info = managedKind(ManagedKind::PurchaseReceipt);
        QVERIFY_THROWS_EXCEPTION(ClosedRecordError, service.ensureDocumentOpen(info, audited));
        service.ensureDocumentOpen(info, waiting);
        QCOMPARE(service.audit(ManagedKind::PurchaseReceipt, waiting, QStringLiteral("YH0001"), kMonthEnd),
                 AuditOutcome::Audited);
        // After the second audit, both receipts' 4 units are in stock, giving 8.
        QCOMPARE(count(QStringLiteral("SELECT SP_GJSL FROM SP_XXB")), 8);
    }

    // A return closing refuses while the month holds returns of its kind
    // not yet audited (each return number counted once; cancelled ones, the
    // other kind and other months do not count), and marks nothing.
    void returnClosingWaitsForUnauditedReturns_data()
    {
        QTest::addColumn<ClosingKind>("closing");
        QTest::addColumn<QString>("message");
        QTest::newRow("purchase returns") << ClosingKind::PurchaseReturns
                                          << "本月还有2张未审核的采购退货单，请先审核或撤销后再结账";
        QTest::newRow("sales returns") << ClosingKind::SalesReturns
                                       << "本月还有2张未审核的销售退货单，请先审核或撤销后再结账";
    }
    void returnClosingWaitsForUnauditedReturns()
    {
        QFETCH(ClosingKind, closing);
        QFETCH(QString, message);
        const bool purchase = closing == ClosingKind::PurchaseReturns;
        const RegisterKind kind = purchase ? RegisterKind::PurchaseReturns : RegisterKind::SalesReturns;
        const RegisterKind other = purchase ? RegisterKind::SalesReturns : RegisterKind::PurchaseReturns;
        // TH2 and TH3 are counted, TH3 because the last day of the month still belongs to it. TH1
        // is audited, TH4 is cancelled, TH5 is from the previous month and TH6 is the other kind,
        // so none of those is counted, which makes the message say 2.
        addReturn(db(), kind, QStringLiteral("TH1"), QStringLiteral("3.00"), DocumentAuditService::Audited);
        addReturn(db(), kind, QStringLiteral("TH2"), QStringLiteral("4.00"), DocumentAuditService::NotAudited);
        addReturn(db(), kind, QStringLiteral("TH3"), QStringLiteral("5.00"), DocumentAuditService::NotAudited,
                  QStringLiteral("2024-03-31"));
        addReturn(db(), kind, QStringLiteral("TH4"), QStringLiteral("6.00"), DocumentAuditService::Cancelled);
        addReturn(db(), kind, QStringLiteral("TH5"), QStringLiteral("7.00"), DocumentAuditService::NotAudited,
                  QStringLiteral("2024-02-29"));
        addReturn(db(), other, QStringLiteral("TH6"), QStringLiteral("8.00"), DocumentAuditService::NotAudited);
        // The refusal comes as a UserError carrying the count; reaching the next line would mean
        // the closing went through.
        try {
            MonthEndClosing(db()).closeRegister(closing, kMonthEnd);
            QFAIL("the closing went through");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), message);
        }
        // Neither return table has any row marked, so a refused closing leaves the other kind's
        // table untouched too.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CG_THB WHERE ZT = '1'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM XS_THB WHERE ZT = '1'")), 0);
    }

    // Audited returns are the month's refunds: cancelled ones, and other
    // months, are neither counted nor marked.
    void returnClosingCountsAuditedReturns_data()
    {
        QTest::addColumn<ClosingKind>("closing");
        QTest::newRow("purchase returns") << ClosingKind::PurchaseReturns;
        QTest::newRow("sales returns") << ClosingKind::SalesReturns;
    }
    void returnClosingCountsAuditedReturns()
    {
        QFETCH(ClosingKind, closing);
        const bool purchase = closing == ClosingKind::PurchaseReturns;
        const RegisterKind kind = purchase ? RegisterKind::PurchaseReturns : RegisterKind::SalesReturns;
        // TH1 at 3.00 and TH2 at 4.50 on the month's last day give 7.50, which is 750 fen. TH3 is
        // cancelled and TH4 is from the previous month, so both stay out.
        addReturn(db(), kind, QStringLiteral("TH1"), QStringLiteral("3.00"), DocumentAuditService::Audited);
        addReturn(db(), kind, QStringLiteral("TH2"), QStringLiteral("4.50"), DocumentAuditService::Audited,
                  QStringLiteral("2024-03-31"));
        addReturn(db(), kind, QStringLiteral("TH3"), QStringLiteral("9.00"), DocumentAuditService::Cancelled);
        addReturn(db(), kind, QStringLiteral("TH4"), QStringLiteral("100.00"), DocumentAuditService::Audited,
                  QStringLiteral("2024-02-29"));
        QCOMPARE(MonthEndClosing(db()).closeRegister(closing, kMonthEnd), Money::fromFen(750));
        const char *table = purchase ? "CG_THB" : "XS_THB";
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ZT = '1' AND TH_BH IN ('TH1', 'TH2')")
                                 .arg(QLatin1String(table)))
                     .toInt(),
                 2);
        // The marked rows' amounts sum to the reported total; the amount column is SP_THJE for
        // purchase returns and SP_XSJE for sales returns.
        QCOMPARE(closedSum(db(), table, purchase ? "SP_THJE" : "SP_XSJE"), 750);
    }

    // A row that only holds a document's number is marked with its month but
    // adds nothing to the purchase or sales total.
    void registerClosingsLeavePlaceholdersOut_data()
    {
        QTest::addColumn<ClosingKind>("closing");
        QTest::addColumn<RegisterKind>("kind");
        QTest::newRow("purchases") << ClosingKind::Purchases << RegisterKind::Purchases;
        QTest::newRow("sales") << ClosingKind::Sales << RegisterKind::Sales;
    }
    void registerClosingsLeavePlaceholdersOut()
    {
        QFETCH(ClosingKind, closing);
        QFETCH(RegisterKind, kind);
        RegisterLineRow line{QStringLiteral("RK1"), QStringLiteral("复印纸"), QStringLiteral("2024-03-05"),
                             QStringLiteral("2024-03-05")};
        line.amount = QStringLiteral("10.30");
        addRegisterLine(db(), kind, line);
        // As an earlier version left a number it reserved: no goods, an amount.
        RegisterLineRow placeholder{QStringLiteral("RK2"), QString(), QString(), QStringLiteral("2024-03-06")};
        placeholder.barcode = QString();
        placeholder.amount = QStringLiteral("99.00");
        addRegisterLine(db(), kind, placeholder);
        // Only the real line's 10.30 counts, which is 1030 fen, yet both rows are marked.
        QCOMPARE(MonthEndClosing(db()).closeRegister(closing, kMonthEnd), Money::fromFen(1030));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ZT = '1'").arg(RegisterService::table(kind))), 2);
    }

    // A closing that has marked its rows but not yet committed: a correction
    // of one of them waits for it and is then refused, so the closed month
    // still sums to the closing's total.
    void correctionWaitsForARunningClosing()
    {
        // A PostgreSQL-only test, because the two connections must be able to write at the same
        // time.
        if (!TestBackend::isPostgres())
            QSKIP("SQLite lets one writer at a time into the file: a correction starts after the closing committed");
        // RK1 holds 4 units at 2.50 and RK2 holds 3 units at 1.00; the update below puts both in
        // the month and recomputes each amount as price times quantity, so the closing should
        // total 10.00 + 3.00, which is 1300 fen.
        const qint64 corrected = insertPurchaseLine(db(), QStringLiteral("RK1"), QStringLiteral("6901"), 4,
                                                    QStringLiteral("2.50"));
        insertPurchaseLine(db(), QStringLiteral("RK2"), QStringLiteral("6902"), 3, QStringLiteral("1.00"));
        db().exec(QStringLiteral("UPDATE SP_CGB SET RDRQ = '2024-03-11', SP_CGJE = SP_GJDJ * SP_GJSL"));
        // The backend pid of this test's connection, which will make the correction; the trigger
        // waits until this pid has a lock that is not granted.
        const qint64 correctionPid = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        // Holds the closing's transaction open once its rows are marked, until
        // the correction waits for a lock.
        db().exec(QStringLiteral("CREATE FUNCTION closing_pause() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "FOR i IN 1..3000 LOOP "
                                 "EXIT WHEN EXISTS (SELECT 1 FROM pg_locks WHERE pid = %1 AND NOT granted); "
                                 "PERFORM pg_sleep(0.02); END LOOP; RETURN NULL; END $$")
                      .arg(correctionPid));
        // Fires only when a row turns closed, so the pause happens inside the closing's update and
        // not during this setup.
        db().exec(QStringLiteral("CREATE TRIGGER closing_pause AFTER UPDATE ON SP_CGB FOR EACH ROW "
                                 "WHEN (NEW.ZT = '1' AND OLD.ZT IS DISTINCT FROM NEW.ZT) EXECUTE FUNCTION closing_pause()"));

        RecordCorrectionService service(db());
        const CorrectionKey key = CorrectionKey::line(CorrectionTable::Purchases, corrected);
        // The record is loaded before the closing starts, so the refusal has to come from the save
        // itself.
        const CorrectionRecord loaded = *service.load(key);
        CorrectionRecord edited = loaded;
        edited.quantity = QStringLiteral("1");

        // The closing runs in a second process of this executable with its own connection; its
        // stderr is forwarded so that its errors appear in the test log.
        QProcess closing;
        closing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        closing.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--close-purchases"), m_set->settings().address, m_set->code()});
        // Waits until a backend is sleeping in pg_sleep, which means the closing has marked its
        // rows but not yet committed.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                  "current_database() AND wait_event = 'PgSleep'"))
                           .toInt()
                    > 0;
            },
            60000));
        try {
            // The save blocks on the closing's row lock, which ends the trigger's loop; once the
            // closing commits, the line is seen as closed and the save is refused.
            service.save(key, loaded, edited, QStringLiteral("YH0001"), kMonthEnd);
            QFAIL("a line the closing had marked was corrected");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("该记录所在月份已结账，不能修改"));
        }
        QVERIFY(closing.waitForFinished(60000));
        QCOMPARE(closing.exitCode(), 0);
        // The reported total equals the sum of the closed rows, and RK1 still holds 4 units, so
        // the correction changed nothing.
        const qint64 reported = closing.readAllStandardOutput().trimmed().toLongLong();
        QCOMPARE(reported, 1300);
        QCOMPARE(closedSum(db(), "SP_CGB", "SP_CGJE"), reported);
        QCOMPARE(count(QStringLiteral("SELECT SP_GJSL FROM SP_CGB WHERE RK_BH = 'RK1'")), 4);
    }
};

int main(int argc, char *argv[])
{
    // With exactly three arguments after the program name, the first being --close-purchases, the
    // process acts as the closing helper and runs no tests.
    if (argc == 4 && qstrcmp(argv[1], "--close-purchases") == 0) {
        QCoreApplication app(argc, argv);
        return closePurchases(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestClosedMonths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_closed_months.moc"
