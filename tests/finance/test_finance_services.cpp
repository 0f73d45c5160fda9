/*
 * Exercises the finance services against a scratch account set that init builds fresh for every
 * test and cleanup drops, so each count of rows reflects only what that test wrote. The helpers
 * insert rows straight into the tables with SQL, the way other windows would leave them, so each
 * service is checked on data it did not write itself. The tests cover numbering and refusals on
 * save, exact reading of typed amounts, summaries by paid date, entry date or all rows, cost
 * accounting per kind and category, and month-end closing with its marks. kToday fixes the day,
 * and through it the month, that every test treats as current.
 */
#include "support/TestBackend.h"

#include "finance/CostAccountingService.h"
#include "finance/FinanceEntryService.h"
#include "finance/FinanceSummaryService.h"
#include "finance/MonthEndClosing.h"
#include "values/DateText.h"

#include <QTest>

namespace {

// A leap day is the last day of its month, so closings are allowed on it, and its digits 20240229
// appear in every proposed number.
const QDate kToday(2024, 2, 29);

// Builds an entry that passes every check the service applies, so a test can overwrite one field
// and see only that field's refusal. The paid and entered dates are both kToday.
FinanceEntry typedEntry(const QString &number, const QString &amount)
{
    FinanceEntry e;
    e.number = number;
    e.item = QStringLiteral("货款");
    e.amount = amount;
    e.method = QStringLiteral("现金");
    e.party = QStringLiteral("东方商场");
    e.paidOn = kToday;
    e.handler = QStringLiteral("李四");
    e.operatorId = QStringLiteral("YH0001");
    e.enteredOn = kToday;
    return e;
}

}

class TestFinanceServices : public QObject
{
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so no row outlives its test.
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }
    // Reads the single value of a count(*) query as an int.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }

    // A finance row as another window or an older version left it.
    void addFinanceRow(const QString &kind, const QString &number, const QVariant &amount, const QString &paidOn,
                       const QString &enteredOn)
    {
        // The amount is a QVariant so that a null can be passed, which writes a row with no
        // amount. Both dates are written as yyyy-MM-dd text.
        db().exec(QStringLiteral("INSERT INTO CZ_SZB (编号, 收付款项目, 金额, 类型, 收付款日期, 录单日期, 经手人, 操作员) "
                                 "VALUES (:bh, '货款', :je, :lx, :sf, :rq, '李四', 'YH0001')"),
                  {{":bh", number}, {":je", amount}, {":lx", kind}, {":sf", paidOn}, {":rq", enteredOn}});
    }
    // An audited receipt or delivery line, or (without barcode) a number placeholder.
    void addRegisterLine(const char *table, const char *numberColumn, const char *qtyColumn, const char *amountColumn,
                         const QString &number, const QString &barcode, const QString &category, int quantity,
                         const char *cost, const QVariant &amount, const QString &date)
    {
        // Table and column names are spliced in with arg because they cannot be bound as
        // parameters, and only literals from these tests reach them. :rq fills both RQ and RDRQ.
        // The product code is "SP" plus the barcode, which is why cost rows show "SP6901".
        db().exec(QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_BH, SP_NM, SP_DL, SP_GJDJ, SP_LSJ, %3, %4, RQ, RDRQ) "
                                 "VALUES (:n, :tm, :bh, '复印纸', :dl, :gj, '9.90', :sl, :je, :rq, :rq)")
                      .arg(QLatin1String(table), QLatin1String(numberColumn), QLatin1String(qtyColumn),
                           QLatin1String(amountColumn)),
                  {{":n", number}, {":tm", barcode}, {":bh", "SP" + barcode}, {":dl", category},
                   {":gj", QLatin1String(cost)}, {":sl", quantity}, {":je", amount}, {":rq", date}});
    }
    void addStock(const QString &code, const QString &category, int quantity, const char *amount, const QString &date)
    {
        // Uses code as the product code and "69" plus code as the barcode. Quantity and amount may
        // be negative, as one stock test needs.
        db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_DL, SP_GJSL, SP_GJDJ, SP_CGJE, RQ) "
                                 "VALUES (:tm, :bh, '订书机', :dl, :sl, '2.50', :je, :rq)"),
                  {{":tm", "69" + code}, {":bh", code}, {":dl", category}, {":sl", quantity},
                   {":je", QLatin1String(amount)}, {":rq", date}});
    }

private slots:
    // Skips the whole class when the backend cannot be reached, before init tries to create a set.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("fin")); }
    void cleanup() { m_set.reset(); }

    // Each kind of entry takes its numbers from its own rule and counts only its own rows for the
    // day.
    void entriesAreNumberedPerKind()
    {
        FinanceEntryService service(db());
        // With no row of this kind on the day, the sequence starts at 0001. save returns the
        // number it actually wrote.
        QCOMPARE(service.proposeNumber(FinanceKind::SalesReceipt, kToday), QStringLiteral("SR202402290001"));
        QCOMPARE(service.save(FinanceKind::SalesReceipt, typedEntry("SR202402290001", "100")),
                 QStringLiteral("SR202402290001"));
        // The saved receipt is counted, so the next proposal moves on to 0002.
        QCOMPARE(service.proposeNumber(FinanceKind::SalesReceipt, kToday), QStringLiteral("SR202402290002"));
        // Other kinds draw from their own rule, among their own rows.
        QCOMPARE(service.proposeNumber(FinanceKind::OtherExpense, kToday), QStringLiteral("QZ202402290001"));
        QCOMPARE(service.proposeNumber(FinanceKind::OtherIncome, kToday), QStringLiteral("QR202402290001"));
        // A payment is saved here so the receipt list below can show that entries filters by kind.
        service.save(FinanceKind::PurchasePayment, typedEntry("FK202402290001", "30.5"));

        // Each row comes back as strings: the amount has two decimals ("100" becomes "100.00"),
        // the seventh column holds the kind's name, and the last column is empty because the entry
        // sets nothing for it.
        const QList<QStringList> receipts = service.entries(FinanceKind::SalesReceipt);
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(receipts.first(),
                 (QStringList{"SR202402290001", "货款", "100.00", "现金", "东方商场", "李四", "销售收款", "YH0001",
                              "2024-02-29", "2024-02-29", ""}));
        // "30.5" is read back through the Amount column index as "30.50".
        QCOMPARE(service.entries(FinanceKind::PurchasePayment).first().at(FinanceEntryService::Amount),
                 QStringLiteral("30.50"));
    }

    void aNumberTakenMeanwhileMovesOn()
    {
        FinanceEntryService service(db());
        // The proposal is taken before a second connection saves an entry under the same number.
        const QString proposed = service.proposeNumber(FinanceKind::OtherIncome, kToday);
        auto other = m_set->connectAgain();
        FinanceEntryService(*other).save(FinanceKind::OtherIncome, typedEntry(proposed, "5"));
        // save finds its number already taken and writes the next free one, QR…0002, instead of
        // failing.
        QCOMPARE(service.save(FinanceKind::OtherIncome, typedEntry(proposed, "6")), QStringLiteral("QR202402290002"));
    }

    // Each row blanks one field or sets one bad amount, and names the refusal message expected for
    // it.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString noNumber = QStringLiteral("编号不能为空,请初始化编号");
        const QString missing = QStringLiteral("※项不能为空，请核对");
        const QString badAmount = QStringLiteral("金额输入错误，请输入大于0、最多两位小数的金额");
        QTest::newRow("no number") << "number" << "" << noNumber;
        QTest::newRow("no item") << "item" << "" << missing;
        // A single space counts as empty, so the check trims before testing.
        QTest::newRow("no party") << "party" << " " << missing;
        QTest::newRow("no handler") << "handler" << "" << missing;
        QTest::newRow("no operator") << "operator" << "" << missing;
        QTest::newRow("no amount") << "amount" << "" << missing;
        // The last one is past the money range.
        for (const char *amount :
             {"1.2.3", "-", "-5", "abc", "12a", "0", "0.00", ".", "1.234", "1,000", "+3", "10000000000000"})
            QTest::newRow(amount) << "amount" << amount << badAmount;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        FinanceEntry entry = typedEntry("SR202402290001", "100");
        // Maps each field name from the data to its member. value() returns null for a key that is
        // missing, so every field name used in the data must appear here.
        QHash<QString, QString *> fields{{"number", &entry.number}, {"item", &entry.item},
                                         {"party", &entry.party},   {"handler", &entry.handler},
                                         {"operator", &entry.operatorId}, {"amount", &entry.amount}};
        *fields.value(field) = value;
        // save must throw FinanceRefusal. Reaching QFAIL means the entry was written.
        try {
            FinanceEntryService(db()).save(FinanceKind::SalesReceipt, entry);
            QFAIL("the entry was saved");
        } catch (const FinanceRefusal &refusal) {
            QCOMPARE(refusal.message(), message);
        }
        // After a refusal, no finance row exists and BH_SYB holds no row for the receipt kind's
        // numbering type. This shows the checks run before a number is used.
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB"), 0);
        QCOMPARE(count("SELECT count(*) FROM BH_SYB WHERE 编码类型 = '销售收入编号'"), 0);
    }

    // The values are in fen, hundredths of a yuan: "30.5" is 3050 and ".5" is 50. Full-width
    // digits are read like ASCII, so "１２.３" gives 12.30, which is 1230.
    void typedAmountsAreReadExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("whole") << "100" << qint64(10000);
        QTest::newRow("one decimal") << "30.5" << qint64(3050);
        QTest::newRow("cents") << "0.01" << qint64(1);
        QTest::newRow("leading point") << ".5" << qint64(50);
        QTest::newRow("full-width") << "１２.３" << qint64(1230);
    }
    void typedAmountsAreReadExactly()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, fen);
        // The comparison is between Money values rather than doubles, so the reading must be exact
        // to the fen.
        QCOMPARE(FinanceEntryService::readAmount(typed), Money::fromFen(fen));
    }

    // The rows are a receipt of 100 and a payment of 30.5 in February, other income of 7.25 paid
    // on 31 January but entered on 3 February, and an expense of -2 in March.
    void summaryFiguresCoverTheListedRows()
    {
        addFinanceRow("销售收款", "SR202402010001", "100", "2024-02-01", "2024-02-01");
        addFinanceRow("采购付款", "FK202402020001", "30.5", "2024-02-02", "2024-02-02");
        // Paid last month, entered in February.
        addFinanceRow("其他收入", "QR202402030001", "7.25", "2024-01-31", "2024-02-03");
        addFinanceRow("其他支出", "QZ202403010001", "-2", "2024-03-01", "2024-03-01");
        FinanceSummaryService service(db());

        // The current month is chosen by paid date, so the 7.25 income entered in February stays
        // out. The total adds both kinds: 100 + 30.5 = 130.5. figure drops trailing zeros, giving
        // "￥130.5元" and "￥100元".
        const FinanceSummary month = service.currentMonth(kToday);
        QCOMPARE(month.rows.size(), 2);
        QCOMPARE(FinanceSummary::figure(month.total), QStringLiteral("￥130.5元"));
        QCOMPARE(FinanceSummary::figure(month.expenses), QStringLiteral("￥30.5元"));
        QCOMPARE(FinanceSummary::figure(month.income), QStringLiteral("￥100元"));
        QCOMPARE(month.period, QStringLiteral("当月所有日期"));
        // Listed amounts carry the currency sign and two decimals, and the columns differ from
        // those of FinanceEntryService::entries.
        QCOMPARE(month.rows.at(1),
                 (QStringList{"FK202402020001", "货款", "￥30.50", "采购付款", "2024-02-02", "", "", "李四"}));

        // The range applies to the entry date and includes both ends. It picks up the 3 February
        // income and the 2 February payment: 3050 + 725 = 3775.
        const FinanceSummary entered = service.enteredBetween(QDate(2024, 2, 2), QDate(2024, 2, 3));
        QCOMPARE(entered.rows.size(), 2);
        QCOMPARE(entered.total, Money::fromFen(3775));
        QCOMPARE(entered.expenses, Money::fromFen(3050));
        QCOMPARE(entered.income, Money::fromFen(725));
        QCOMPARE(entered.period, QStringLiteral("从 【2024-02-02】到【2024-02-03】"));

        // All four rows: the -2 expense keeps its sign, so expenses are 3050 - 200 = 2850, income
        // is 10000 + 725 = 10725, and the total is 13575.
        const FinanceSummary all = service.all();
        QCOMPARE(all.rows.size(), 4);
        QCOMPARE(all.total, Money::fromFen(13575));
        QCOMPARE(all.expenses, Money::fromFen(2850));
        QCOMPARE(all.income, Money::fromFen(10725));

        // A range with no rows still gives a zero total, which figure shows as "￥0元".
        const FinanceSummary none = service.enteredBetween(QDate(2023, 1, 1), QDate(2023, 1, 31));
        QVERIFY(none.rows.isEmpty());
        QCOMPARE(FinanceSummary::figure(none.total), QStringLiteral("￥0元"));
    }

    // details joins one "label：value" line per field with '\r', padding the labels with leading
    // spaces. Fields the row leaves empty, such as method and party, keep their label with nothing
    // after it.
    void detailsNameEveryField()
    {
        addFinanceRow("销售收款", "SR202402010001", "100", "2024-02-01", "2024-02-05");
        FinanceSummaryService service(db());
        // ids runs parallel to rows, giving the database ID of each listed entry.
        const qint64 id = service.all().ids.first();
        QCOMPARE(service.details(id).split('\r'),
                 (QStringList{"        编号：SR202402010001", "项目名称：货款", "        金额：100.00", "收支方式：",
                              "        类型：销售收款", "收支单位：", "收支日期：2024-02-01", "    经手人：李四",
                              "    操作员：YH0001", "录单日期：2024-02-05"}));
        // An ID that matches no row gives an empty string rather than an error.
        QVERIFY(service.details(id + 1000).isEmpty());
    }

    void salesAreCostedAtThePurchasePrice()
    {
        // 3 units at a cost of 2.50 give a cost amount of 7.50. The second line adds 1 × 19.99, so
        // the total is 750 + 1999 fen.
        addRegisterLine("SP_XSB", "SP_XSBH", "SP_XSSL", "SP_XSJE", "XS202402050001", "6901", "纸品", 3, "2.50",
                        "29.70", "2024-02-05");
        addRegisterLine("SP_XSB", "SP_XSBH", "SP_XSSL", "SP_XSJE", "XS202402060001", "6902", "文具", 1, "19.99",
                        "25.00", "2024-02-06");
        // The number of a delivery not yet audited, reserved without goods.
        db().exec("INSERT INTO SP_XSB (SP_XSBH, RQ) VALUES ('XS202402070001', '2024-02-07')");
        CostAccountingService service(db());

        // Only lines with goods are listed, so the number-only placeholder row is left out and two
        // rows remain.
        CostAccount all = service.account(CostKind::Sales, QDate(2024, 2, 1), kToday, CostAccountingService::AllGoods);
        QCOMPARE(all.rows.size(), 2);
        // The columns are number, product code, name, category, two empty columns, quantity,
        // retail price, sales amount, unit cost, and cost amount (quantity × unit cost).
        QCOMPARE(all.rows.first(), (QStringList{"XS202402050001", "SP6901", "复印纸", "纸品", "", "", "3", "9.90",
                                                "￥29.70", "￥2.50", "￥7.50"}));
        QCOMPARE(all.total, Money::fromFen(750 + 1999));
        // unreadable counts lines whose amount could not be read. Here every line has one.
        QCOMPARE(all.unreadable, 0);

        CostAccount paper = service.account(CostKind::Sales, QDate(2024, 2, 1), kToday, QStringLiteral("纸品"));
        QCOMPARE(paper.rows.size(), 1);
        QCOMPARE(paper.total.toCurrencyText(), QStringLiteral("￥7.50"));
        // Both ends of the range count.
        QCOMPARE(service.account(CostKind::Sales, QDate(2024, 2, 6), QDate(2024, 2, 6), "所有商品").rows.size(), 1);
        // The result lists the categories found in the sales lines, with the all-goods entry last.
        QCOMPARE(service.categories(CostKind::Sales), (QStringList{"文具", "纸品", "所有商品"}));
    }

    void purchasesAndStockAddTheirAmounts()
    {
        // The first receipt line has an amount of 10.00. The second is written with a null amount.
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK202402050001", "6901", "纸品", 4, "2.50", "10.00",
                        "2024-02-05");
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK202402050002", "6902", "纸品", 1, "2.50", QVariant(),
                        "2024-02-05");
        addStock("SP0001", "纸品", 4, "10.00", "2024-02-05");
        addStock("SP0002", "文具", -2, "-5.00", "2024-02-06");
        CostAccountingService service(db());

        const CostAccount purchases = service.account(CostKind::Purchases, QDate(2024, 2, 1), kToday, "所有商品");
        QCOMPARE(purchases.total, Money::fromYuan(10));
        // The line with no amount adds nothing to the total and is counted in unreadable.
        QCOMPARE(purchases.unreadable, 1);   // the line without an amount

        const CostAccount stock = service.account(CostKind::Stock, QDate(2024, 2, 1), kToday, "所有商品");
        QCOMPARE(stock.rows.size(), 2);
        // The row stored with quantity -2 shows "2" in the Number column, while its amount keeps
        // the sign.
        QCOMPARE(stock.rows.at(1).at(CostAccount::Number), QStringLiteral("2"));
        QCOMPARE(stock.rows.at(1).at(CostAccount::Amount), QStringLiteral("-￥5.00"));
        // The total is 10.00 + (-5.00) = 5.00.
        QCOMPARE(stock.total, Money::fromYuan(5));
        // A range with no stock rows gives a default Money, which is zero.
        QCOMPARE(service.account(CostKind::Stock, QDate(2024, 1, 1), QDate(2024, 1, 31), "所有商品").total, Money());
    }

    void lastDayOfMonth_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("last");
        QTest::newRow("leap February") << QDate(2024, 2, 29) << true;
        QTest::newRow("day before") << QDate(2024, 2, 28) << false;
        QTest::newRow("common February") << QDate(2023, 2, 28) << true;
        QTest::newRow("30-day month") << QDate(2024, 4, 30) << true;
        QTest::newRow("year end") << QDate(2024, 12, 31) << true;
        QTest::newRow("first") << QDate(2024, 3, 1) << false;
    }
    void lastDayOfMonth()
    {
        QFETCH(QDate, day);
        QFETCH(bool, last);
        QCOMPARE(MonthEndClosing::isLastDayOfMonth(day), last);
    }

    // Five purchase lines: two in February with amounts, one in February with none, and one on
    // each side of the month.
    void closingMarksTheMonthAndAddsItUp()
    {
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK1", "6901", "纸品", 1, "1", "10.10", "2024-02-01");
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK2", "6902", "纸品", 1, "1", "0.20", "2024-02-29");
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK3", "6903", "纸品", 1, "1", QVariant(), "2024-02-15");
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK4", "6904", "纸品", 1, "1", "99", "2024-01-31");
        addRegisterLine("SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "RK5", "6905", "纸品", 1, "1", "99", "2024-03-01");
        MonthEndClosing closing(db());

        // Only February lines count: 10.10 + 0.20 = 1030 fen. The line with no amount adds nothing
        // but is still marked.
        QCOMPARE(closing.closeRegister(ClosingKind::Purchases, kToday, QStringLiteral("YH0001")), Money::fromFen(1030));
        QCOMPARE(count("SELECT count(*) FROM SP_CGB WHERE ZT = '1'"), 3);
        // All three marked rows have February entry dates, so the lines from January and March
        // stay open.
        QCOMPARE(count("SELECT count(*) FROM SP_CGB WHERE ZT = '1' AND RDRQ LIKE '2024-02%'"), 3);
        // Closing again marks the same rows and reports the same total.
        QCOMPARE(closing.closeRegister(ClosingKind::Purchases, kToday, QStringLiteral("YH0001")), Money::fromFen(1030));
        QCOMPARE(count("SELECT count(*) FROM SP_CGB WHERE ZT = '1'"), 3);
        // A month without records.
        QCOMPARE(closing.closeRegister(ClosingKind::SalesReturns, kToday, QStringLiteral("YH0001")), Money());
    }

    void financeClosingSeparatesReceiptsAndPayments()
    {
        // SR1 was paid in January but entered in February, and the closing counts it. The month is
        // therefore chosen by entry date.
        addFinanceRow("销售收款", "SR1", "100", "2024-01-20", "2024-02-01");
        addFinanceRow("其他收入", "QR1", "0.5", "2024-02-02", "2024-02-02");
        addFinanceRow("采购付款", "FK1", "30.5", "2024-02-02", "2024-02-29");
        addFinanceRow("其他支出", "QZ1", QVariant(), "2024-02-02", "2024-02-10");
        addFinanceRow("销售收款", "SR2", "1000", "2024-03-01", "2024-03-01");
        const FinanceClosing closing = MonthEndClosing(db()).closeFinance(kToday, QStringLiteral("YH0001"));
        // 100 + 0.5 = 10050 fen of receipts. The payments are only FK1's 30.5, because QZ1 has no
        // amount.
        QCOMPARE(closing.receipts, Money::fromFen(10050));
        QCOMPARE(closing.payments, Money::fromFen(3050));
        // Four February rows are marked, including QZ1, whose amount is null. The March row stays
        // open.
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB WHERE ZT = '1'"), 4);
    }

    void closedRowsRefuseChanges()
    {
        addFinanceRow("销售收款", "SR1", "100", "2024-02-01", "2024-02-01");
        addFinanceRow("销售收款", "SR2", "100", "2024-03-01", "2024-03-01");
        MonthEndClosing closing(db());
        closing.closeFinance(kToday, QStringLiteral("YH0001"));
        const qint64 closedId = db().scalar("SELECT ID FROM CZ_SZB WHERE 编号 = 'SR1'").toLongLong();
        const qint64 openId = db().scalar("SELECT ID FROM CZ_SZB WHERE 编号 = 'SR2'").toLongLong();
        // The row marked by the closing is refused with ClosedRecordError. The March row passes
        // without throwing.
        QVERIFY_THROWS_EXCEPTION(ClosedRecordError, closing.ensureOpen("CZ_SZB", closedId));
        closing.ensureOpen("CZ_SZB", openId);
        QVERIFY(!MonthEndClosing::isClosableTable("SP_DDB"));
        // A table name outside the closable set, even one carrying extra SQL, is refused with
        // std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, closing.ensureOpen("SP_DDB; DROP TABLE CZ_SZB", 1));
    }
};

// No QApplication is needed, since only services and the database are used.
QTEST_GUILESS_MAIN(TestFinanceServices)
#include "test_finance_services.moc"
