/*
 * Qt tests of the stock services, each run on a fresh scratch account set made in init and dropped
 * in cleanup, so no test sees another's rows. A test seeds rows through the support helpers, calls
 * one service and then checks either the stored columns or the UserError text that refusal
 * catches. The tests cover stock figures, categories, search, short goods, price adjustment,
 * corrections of register lines and stock rows, the schema upgrade that opens the ledger, and the
 * stock check. db() is valid only between init and cleanup.
 */
#include "support/TestBackend.h"
#include "stock/StockRows.h"

#include "UserError.h"
#include "stock/PriceAdjustmentService.h"
#include "schema/Schema.h"
#include "stock/RecordCorrectionService.h"
#include "stock/StockCheckService.h"
#include "stock/StockLedger.h"
#include "stock/StockService.h"

#include <QTest>

#include <limits>

namespace {

// The date handed to every correction save; stockCorrectionByBarcode expects an edited stock row's
// RQ to become this date.
const QDate kToday(2024, 3, 5);

// Keeps the order the service returned, so each comparison also checks the row order, not only
// which rows came back.
QStringList barcodes(const QList<StockRow> &rows)
{
    QStringList list;
    for (const StockRow &row : rows)
        list << row.barcode;
    return list;
}

// Runs the work and returns the message of any UserError it throws, or an empty QString when it
// went through. Any other exception is not caught here and fails the test, so a refusal must come
// as a UserError to be compared.
template<typename Work>
QString refusal(Work &&work)
{
    try {
        work();
    } catch (const UserError &e) {
        return e.message();
    }
    return {};
}

}

class TestStockServices : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that cleanup can destroy the account set and init can build a new one for
    // every test function and every data row.
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

    // One value read straight from the database, so a test checks what a service wrote rather than
    // what it reports back.
    QVariant stored(const QString &sql, const SqlParams &params = {}) { return db().scalar(sql, params); }

    // T1: 6 units worth 15.01 of which a receipt line brought 4; T2: 8 units, no line.
    void seedTwoStockRowsAndALine()
    {
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           6, QStringLiteral("2.50"), QStringLiteral("3")});
        insertStock(db(), {QStringLiteral("T2"), QStringLiteral("SP2"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           8, QStringLiteral("1.00"), QStringLiteral("3")});
        // The stored value is set apart from 6 × 2.50 = 15.00, so a test can tell whether a figure
        // comes from this column. The upgrade test expects its opening movement for T1 to carry
        // 1501 fen.
        db().exec(QStringLiteral("UPDATE SP_XXB SET SP_CGJE = 15.01 WHERE SP_TM = 'T1'"));
        // This receipt line brings 4 of T1's 6 units. The opening movement for T1 then records 4
        // as register quantity, while T2 has no line and records 0.
        insertPurchaseLine(db(), QStringLiteral("RK1"), QStringLiteral("T1"), 4, QStringLiteral("2.50"));
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    // QTest calls init and cleanup around each data row as well, so every row of a data-driven
    // test starts from an empty account set.
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("stock")); }
    void cleanup() { m_set.reset(); }

    // Values keep their sign: stock sold beyond what came in lowers the totals.
    void figuresOfTheStock_data()
    {
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<qint64>("total");
        // Costs are 1.50 and 2.00 and retails 2.00 and 3.00. For two goods, 2×1.50 + 3×2.00 = 9.00
        // and 2×2.00 + 3×3.00 = 13.00, so the profit is 4.00. With −3 of the second item the
        // figures become 3.00 − 6.00 = −3.00 and 4.00 − 9.00 = −5.00, a profit of −2.00 and a
        // total quantity of −1.
        QTest::newRow("two goods") << QList<qint64>{2, 3} << "￥9.00" << "￥13.00" << "￥4.00" << qint64(5);
        QTest::newRow("one negative") << QList<qint64>{2, -3} << "-￥3.00" << "-￥5.00" << "-￥2.00" << qint64(-1);
        QTest::newRow("empty") << QList<qint64>{} << "￥0.00" << "￥0.00" << "￥0.00" << qint64(0);
    }
    void figuresOfTheStock()
    {
        QFETCH(QList<qint64>, quantities);
        QFETCH(QString, cost);
        QFETCH(QString, retail);
        QFETCH(QString, profit);
        QFETCH(qint64, total);
        // Only two price pairs exist, so a data row may list at most two quantities.
        const std::pair<const char *, const char *> prices[] = {{"1.50", "2.00"}, {"2.00", "3.00"}};
        for (int i = 0; i < quantities.size(); ++i) {
            insertStock(db(), {QStringLiteral("TM%1").arg(i), QStringLiteral("SP%1").arg(i), QStringLiteral("纸"),
                               QStringLiteral("纸品"), quantities.at(i), QLatin1String(prices[i].first),
                               QLatin1String(prices[i].second)});
        }
        const QList<StockRow> rows = StockService(db()).all();
        const StockFigures figures = StockFigures::of(rows);
        // kinds counts stock rows whatever their sign, so a negative row still counts as one kind.
        QCOMPARE(figures.kinds, quantities.size());
        QCOMPARE(figures.quantity, total);
        QCOMPARE(figures.cost.toCurrencyText(), cost);
        QCOMPARE(figures.retailValue.toCurrencyText(), retail);
        QCOMPARE(figures.profit().toCurrencyText(), profit);
    }

    void categoriesListEachRowOnce()
    {
        // Three rows share one category to show a category is listed once. The row with no
        // category at all must not show up as a category.
        for (int i = 0; i < 3; ++i)
            insertStock(db(), {QStringLiteral("A%1").arg(i), QStringLiteral("SP1"), QStringLiteral("笔"),
                               QStringLiteral("文具"), 1, QStringLiteral("1"), QStringLiteral("2")});
        insertStock(db(), {QStringLiteral("B"), QStringLiteral("SP2"), QStringLiteral("纸"), QStringLiteral("纸品"), 1,
                           QStringLiteral("1"), QStringLiteral("2")});
        insertStock(db(), {QStringLiteral("C"), QStringLiteral("SP3"), QStringLiteral("杂"), QString(), 1,
                           QStringLiteral("1"), QStringLiteral("2")});
        StockService service(db());
        QStringList categories = service.categories();
        // Sorted because only the set of categories is checked, not the order the service returns
        // them in.
        categories.sort();
        QCOMPARE(categories, (QStringList{"文具", "纸品"}));
        QCOMPARE(barcodes(service.inCategory(QStringLiteral("文具"))), (QStringList{"A0", "A1", "A2"}));
        QVERIFY(service.inCategory(QStringLiteral("无此类")).isEmpty());
    }

    void searchFindsByColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<bool>("period");
        QTest::addColumn<QStringList>("found");
        // The rows are T1 "复印纸" with 7 units on 03-01, T2 "钢笔" with −2 on 03-10 and T3 "O'Neil 印台"
        // with 12 on 03-20. A fuzzy "印" finds T1 and T3, but the period 03-01 to 03-15 drops T3. A
        // fuzzy "2" matches −2 and 12 but not 7. "%" and a quote must be taken as plain text.
        // "1.5" finds the cost 1.50, so the price is compared as a number.
        const int name = int(StockSearchColumn::Name);
        QTest::newRow("name exact") << name << "复印纸" << false << false << QStringList{"T1"};
        QTest::newRow("name part") << name << "印" << true << false << QStringList{"T1", "T3"};
        QTest::newRow("quote is text") << name << "O'Neil" << true << false << QStringList{"T3"};
        QTest::newRow("percent is text") << name << "%" << true << false << QStringList{};
        QTest::newRow("name in period") << name << "印" << true << true << QStringList{"T1"};
        QTest::newRow("quantity") << int(StockSearchColumn::Quantity) << "-2" << false << false << QStringList{"T2"};
        QTest::newRow("quantity not a number") << int(StockSearchColumn::Quantity) << "abc" << false << false
                                               << QStringList{};
        QTest::newRow("quantity part") << int(StockSearchColumn::Quantity) << "2" << true << false
                                       << QStringList{"T2", "T3"};
        QTest::newRow("cost price") << int(StockSearchColumn::CostPrice) << "1.5" << false << false
                                    << QStringList{"T1"};
        QTest::newRow("category") << int(StockSearchColumn::Category) << "文具" << false << false
                                  << QStringList{"T2", "T3"};
        QTest::newRow("date") << int(StockSearchColumn::Date) << "2024-03-20" << false << false
                              << QStringList{"T3"};
    }
    void searchFindsByColumn()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, fuzzy);
        QFETCH(bool, period);
        QFETCH(QStringList, found);
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           7, QStringLiteral("1.50"), QStringLiteral("2"), QStringLiteral("2024-03-01")});
        insertStock(db(), {QStringLiteral("T2"), QStringLiteral("SP2"), QStringLiteral("钢笔"), QStringLiteral("文具"),
                           -2, QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2024-03-10")});
        insertStock(db(), {QStringLiteral("T3"), QStringLiteral("SP3"), QStringLiteral("O'Neil 印台"),
                           QStringLiteral("文具"), 12, QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("2024-03-20")});
        // The last two fields bound the period and apply only when the period flag is set. 03-01
        // falls inside them, so T1 still counts on the first day.
        StockSearch search{StockSearchColumn(column), text, fuzzy, period, QStringLiteral("2024-03-01"),
                           QStringLiteral("2024-03-15")};
        QCOMPARE(barcodes(StockService(db()).search(search)), found);
    }

    // With threshold 5 a goods item with exactly 5 is short; 6 is not.
    void shortGoodsAtOrBelowTheThreshold()
    {
        // The rows are inserted as F5, S6, M1, yet the expected lists come back as F5, M1, S6, so
        // the results follow barcode order and not insertion order. A threshold of 0 still catches
        // M1 at −1.
        const std::pair<const char *, qint64> rows[] = {{"F5", 5}, {"S6", 6}, {"M1", -1}};
        for (const auto &[barcode, quantity] : rows)
            insertStock(db(), {QLatin1String(barcode), QLatin1String(barcode), QStringLiteral("纸"),
                               QStringLiteral("纸品"), quantity, QStringLiteral("1"), QStringLiteral("2")});
        StockService service(db());
        QCOMPARE(barcodes(service.shortGoods(5)), (QStringList{"F5", "M1"}));
        QCOMPARE(barcodes(service.shortGoods(0)), (QStringList{"M1"}));
        // Text far beyond any quantity clamps to the int maximum, as thresholdText shows, so every
        // row counts as short.
        QCOMPARE(barcodes(service.shortGoods(StockService::warningThreshold(QStringLiteral("99999999999999999999")))),
                 (QStringList{"F5", "M1", "S6"}));
    }

    void thresholdText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("threshold");
        // Empty text and text with no number both give 0. Text beyond a quantity clamps to the int
        // maximum instead of overflowing.
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("number") << "12" << qint64(12);
        QTest::newRow("beyond a quantity") << "99999999999" << qint64(std::numeric_limits<int>::max());
        QTest::newRow("no number") << "abc" << qint64(0);
    }
    void thresholdText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, threshold);
        QCOMPARE(StockService::warningThreshold(text), threshold);
    }

    // A goods item in stock changes in both tables, one only in the catalogue
    // there alone; the other price and the stock amount stay.
    void adjustmentChangesCatalogueAndStock()
    {
        // SP1 is both in the catalogue and in stock, while SP2 is only in the catalogue. That lets
        // the test check that an adjustment reaches the stock table only for goods that have a
        // stock row.
        insertCatalogue(db(), QStringLiteral("SP1"), QStringLiteral("10"), QStringLiteral("12"));
        insertCatalogue(db(), QStringLiteral("SP2"), QStringLiteral("20"), QStringLiteral("22"));
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           4, QStringLiteral("10"), QStringLiteral("12")});
        PriceAdjustmentService service(db());
        service.adjust(QStringLiteral("SP1"), PriceKind::Retail, QStringLiteral("13.5"), QStringLiteral("YH0001"));
        // Full-width digits are entered here, and the SP2 check further down expects them read as
        // 19.90.
        service.adjust(QStringLiteral("SP2"), PriceKind::Cost, QStringLiteral("１９.９"), QStringLiteral("YH0001"));
        const auto price = [this](const char *sql) { return moneyFromSql(stored(QLatin1String(sql))).toPlainText(); };
        QCOMPARE(price("SELECT SP_LSJ FROM SP_JCXXB WHERE SP_BH = 'SP1'"), QStringLiteral("13.50"));
        QCOMPARE(price("SELECT SP_LSJ FROM SP_XXB WHERE SP_BH = 'SP1'"), QStringLiteral("13.50"));
        QCOMPARE(price("SELECT SP_GJDJ FROM SP_XXB WHERE SP_BH = 'SP1'"), QStringLiteral("10.00"));
        // The stock amount stays 0.00, as insertStock left it, and is not recomputed from the new
        // price.
        QCOMPARE(price("SELECT SP_CGJE FROM SP_XXB WHERE SP_BH = 'SP1'"), QStringLiteral("0.00"));
        QCOMPARE(price("SELECT SP_GJDJ FROM SP_JCXXB WHERE SP_BH = 'SP2'"), QStringLiteral("19.90"));
        QCOMPARE(price("SELECT SP_LSJ FROM SP_JCXXB WHERE SP_BH = 'SP2'"), QStringLiteral("22.00"));
    }

    void adjustmentRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        // The same message covers an empty price, a negative price, three decimals and two points.
        const QString badPrice = QStringLiteral("调整单价格式不正确，请输入不小于0且最多两位小数的金额");
        QTest::newRow("no goods chosen") << "" << "5" << "请先双击选择要调价的商品";
        QTest::newRow("empty price") << "SP1" << "" << badPrice;
        QTest::newRow("negative") << "SP1" << "-1" << badPrice;
        QTest::newRow("three decimals") << "SP1" << "1.005" << badPrice;
        QTest::newRow("two points") << "SP1" << "1.2.3" << badPrice;
        // 100000000.00 lies just above the 9,999,999.99 limit that the message names.
        QTest::newRow("above the limit") << "SP1" << "100000000.00" << "调整单价不能超过9,999,999.99，请确认";
        QTest::newRow("goods gone") << "SP9" << "5" << "商品 SP9 已不存在，价格未调整";
    }
    void adjustmentRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, price);
        QFETCH(QString, message);
        insertCatalogue(db(), QStringLiteral("SP1"), QStringLiteral("10"), QStringLiteral("12"));
        PriceAdjustmentService service(db());
        // Every refusal must leave SP1's cost at the 10.00 it was inserted with, so a refused
        // adjustment writes nothing.
        QCOMPARE(refusal([&] { service.adjust(code, PriceKind::Cost, price, QStringLiteral("YH0001")); }), message);
        QCOMPARE(moneyFromSql(stored(QStringLiteral("SELECT SP_GJDJ FROM SP_JCXXB"))).toPlainText(),
                 QStringLiteral("10.00"));
    }

    void catalogueSearchIsBound()
    {
        insertCatalogue(db(), QStringLiteral("SP1"), QStringLiteral("10"), QStringLiteral("12"));
        insertCatalogue(db(), QStringLiteral("SP2"), QStringLiteral("20"), QStringLiteral("22"));
        PriceAdjustmentService service(db());
        // "p2" finds SP2, so a code search is partial and ignores case.
        QCOMPARE(service.searchCatalogue(PriceSearchColumn::Code, QStringLiteral("p2")).size(), 1);
        // Text built to widen a SQL condition finds nothing, so the search text is bound as a
        // value.
        QCOMPARE(service.searchCatalogue(PriceSearchColumn::Name, QStringLiteral("' OR '1'='1")).size(), 0);
        QCOMPARE(service.catalogue().size(), 2);
    }

    // Both lines carry the document's number; correcting line 2 changes line 2 only.
    void correctionChangesOnlyTheOpenedLine()
    {
        // Both lines share one document number, so a correction that picked its row by number
        // rather than by ID would change both lines.
        const qint64 first = insertPurchaseLine(db(), QStringLiteral("RK202402100001"), QStringLiteral("T1"), 4,
                                                QStringLiteral("2.50"));
        const qint64 second = insertPurchaseLine(db(), QStringLiteral("RK202402100001"), QStringLiteral("T2"), 6,
                                                 QStringLiteral("2.50"));
        RecordCorrectionService service(db());
        const CorrectionKey key = CorrectionKey::line(CorrectionTable::Purchases, second);
        const CorrectionRecord loaded = *service.load(key);
        CorrectionRecord record = loaded;
        QCOMPARE(record.key, QStringLiteral("RK202402100001"));
        QCOMPARE(record.quantity, QStringLiteral("6"));
        QCOMPARE(record.entryDate, QStringLiteral("2024-02-11"));
        record.quantity = QStringLiteral("3");
        record.partner = QStringLiteral("新供应商");
        // An empty operator is passed; the saved line is checked only for its own columns.
        service.save(key, loaded, record, QString(), kToday);

        QSqlQuery lines = db().exec(QStringLiteral("SELECT ID, SP_GJSL, SP_CGJE, SP_GYS, RQ, RDRQ FROM SP_CGB ORDER BY ID"));
        QVERIFY(lines.next());
        QCOMPARE(lines.value(0).toLongLong(), first);
        QCOMPARE(lines.value(1).toLongLong(), 4);
        QCOMPARE(lines.value(3).toString(), QStringLiteral("华东纸业"));
        QVERIFY(lines.next());
        QCOMPARE(lines.value(1).toLongLong(), 3);
        // The amount follows the new quantity at the line's price: 3 × 2.50 = 7.50.
        QCOMPARE(moneyFromSql(lines.value(2)).toCurrencyText(), QStringLiteral("￥7.50"));
        QCOMPARE(lines.value(3).toString(), QStringLiteral("新供应商"));
        QCOMPARE(lines.value(4).toString(), QStringLiteral("2024-02-10"));   // the document's date stays
        QCOMPARE(lines.value(5).toString(), QStringLiteral("2024-02-11"));
        QVERIFY(!lines.next());
    }

    void correctionRefusals_data()
    {
        QTest::addColumn<QString>("monthMark");
        QTest::addColumn<bool>("lineGone");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // A month mark of "1" stands for a closed month, and an empty mark for an open one, as the
        // last comparison in correctionRefusals confirms.
        QTest::newRow("closed month") << "1" << false << "3" << "该记录所在月份已结账，不能修改";
        QTest::newRow("line gone") << "" << true << "3" << "要修改的记录已不存在，数据未修改";
        QTest::newRow("letter in quantity") << "" << false << "3a" << "输入错误，请重新输入";
        QTest::newRow("zero quantity") << "" << false << "0" << "输入错误，请重新输入";
        QTest::newRow("negative quantity") << "" << false << "-7" << "输入错误，请重新输入";
        // 999999999 lies above the 99,999,999 limit in the message. Zero and negative quantities
        // get the same message as letters do.
        QTest::newRow("quantity above the limit") << "" << false << "999999999" << "数量不能超过99,999,999";
    }
    void correctionRefusals()
    {
        QFETCH(QString, monthMark);
        QFETCH(bool, lineGone);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        const qint64 id = insertPurchaseLine(db(), QStringLiteral("RK1"), QStringLiteral("T1"), 4,
                                             QStringLiteral("2.50"), monthMark);
        RecordCorrectionService service(db());
        const CorrectionKey key = CorrectionKey::line(CorrectionTable::Purchases, id);
        const CorrectionRecord loaded = *service.load(key);
        CorrectionRecord record = loaded;
        record.quantity = quantity;
        // The line is deleted after it was loaded, so save meets a record that has gone in
        // between.
        if (lineGone)
            db().exec(QStringLiteral("DELETE FROM SP_CGB"));
        QCOMPARE(refusal([&] { service.save(key, loaded, record, QString(), kToday); }), message);
        // After any refusal the line is still there, or still gone, and keeps its quantity of 4.
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM SP_CGB")).toInt(), lineGone ? 0 : 1);
        if (!lineGone)
            QCOMPARE(stored(QStringLiteral("SELECT SP_GJSL FROM SP_CGB")).toLongLong(), 4);
        QCOMPARE(RecordCorrectionService::isMonthClosed(db(), CorrectionTable::Purchases, id), monthMark == "1");
    }

    // A stock edit also refuses a quantity below 1 and leaves row and ledger as they were.
    void stockCorrectionRefusesQuantitiesBelowOne()
    {
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           4, QStringLiteral("2.50"), QStringLiteral("3")});
        RecordCorrectionService service(db());
        const CorrectionKey key = CorrectionKey::stock(QStringLiteral("T1"));
        const CorrectionRecord loaded = *service.load(key);
        CorrectionRecord record = loaded;
        record.quantity = QStringLiteral("-7");
        QCOMPARE(refusal([&] { service.save(key, loaded, record, QString(), kToday); }), QStringLiteral("输入错误，请重新输入"));
        QCOMPARE(stored(QStringLiteral("SELECT SP_GJSL FROM SP_XXB")).toLongLong(), 4);
        // The ledger was never opened in this test, so an empty KC_LSB shows that the refused edit
        // wrote no movement.
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM KC_LSB")).toInt(), 0);
    }

    // An account set from before the ledger opens it with one 期初 movement
    // per stock row, of its whole balance, holding what its audited register
    // lines had come to: the stock check finds nothing from the start.
    void upgradeOpensTheLedgerWithTheStock()
    {
        seedTwoStockRowsAndALine();
        // A number placeholder has no barcode and must not get an opening movement: only T1 and T2
        // appear below.
        insertPurchaseLine(db(), QStringLiteral("RK1"), QString(), 0, QStringLiteral("0"));   // a number placeholder
        // Dropping the ledger and setting version 4 makes the account set look as if it predates
        // the ledger, so upgrade has to create the ledger and fill it.
        db().exec(QStringLiteral("DROP TABLE KC_LSB"));
        db().exec(QStringLiteral("UPDATE XT_BB SET BBH = 4"));

        Schema::upgrade(db());
        QCOMPARE(Schema::storedVersion(db()), Schema::CurrentVersion);
        QSqlQuery opening = db().exec(QStringLiteral("SELECT LX, SP_TM, SL, JE, DJSL, DJBH FROM KC_LSB ORDER BY SP_TM"));
        // Only the first five columns are compared, so DJBH is read but not checked. T1 opens with
        // 6 units, 1501 fen and 4 register units; T2 opens with 8, 0 and 0.
        const QList<QVariantList> expected{{QStringLiteral("期初"), QStringLiteral("T1"), 6, 1501, 4},
                                           {QStringLiteral("期初"), QStringLiteral("T2"), 8, 0, 0}};
        for (const QVariantList &row : expected) {
            QVERIFY(opening.next());
            for (int c = 0; c < row.size(); ++c)
                QCOMPARE(opening.value(c).toString(), row.at(c).toString());
        }
        QVERIFY(!opening.next());
        QCOMPARE(StockCheckService(db()).differences().size(), 0);
    }

    // The stock check lists each barcode whose row, ledger and registers
    // disagree, whatever was changed behind their backs.
    void stockCheckFindsPlantedDifferences_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("ledgerDiffers");
        QTest::addColumn<bool>("registersDiffer");
        // Each plant changes T1 alone. Row changes show against the ledger, register changes show
        // against the registers, and a deleted movement shows against both. An unaudited return
        // counts for nothing, while an audited return without a movement counts against the
        // registers.
        QTest::newRow("stock quantity") << "UPDATE SP_XXB SET SP_GJSL = SP_GJSL + 1 WHERE SP_TM = 'T1'" << true << false;
        QTest::newRow("stock value by a fen") << "UPDATE SP_XXB SET SP_CGJE = 15.02 WHERE SP_TM = 'T1'" << true << false;
        QTest::newRow("movement missing") << "DELETE FROM KC_LSB WHERE SP_TM = 'T1'" << true << true;
        QTest::newRow("register line changed") << "UPDATE SP_CGB SET SP_GJSL = 5 WHERE SP_TM = 'T1'" << false << true;
        QTest::newRow("audited return without movement")
            << "INSERT INTO CG_THB (TH_BH, CG_BH, SP_TM, SP_THSL, DJZT) VALUES ('CT1', 'RK1', 'T1', 1, '已审核')" << false << true;
        QTest::newRow("unaudited return counts nothing")
            << "INSERT INTO CG_THB (TH_BH, CG_BH, SP_TM, SP_THSL, DJZT) VALUES ('CT1', 'RK1', 'T1', 1, '未审核')" << false << false;
    }
    void stockCheckFindsPlantedDifferences()
    {
        QFETCH(QString, plant);
        QFETCH(bool, ledgerDiffers);
        QFETCH(bool, registersDiffer);
        seedTwoStockRowsAndALine();
        // The ledger is opened from the seeded rows so the check starts from no differences, and
        // whatever it finds afterwards comes from the plant.
        StockLedger::open(db());
        StockCheckService check(db());
        QCOMPARE(check.differences().size(), 0);

        db().exec(plant);
        const QList<StockDifference> found = check.differences();
        QCOMPARE(found.size(), ledgerDiffers || registersDiffer ? 1 : 0);
        if (found.isEmpty())
            return;
        QCOMPARE(found.first().barcode, QStringLiteral("T1"));
        QCOMPARE(found.first().ledgerDiffers(), ledgerDiffers);
        QCOMPARE(found.first().registersDiffer(), registersDiffer);
        // A difference yields exactly one cell per column title, so the check's table stays
        // rectangular.
        QCOMPARE(StockCheckService::cells(found.first()).size(), StockCheckService::titles().size());
    }

    // A stock row is found by its barcode, never by the goods code it shares.
    void stockCorrectionByBarcode()
    {
        // T1 and T2 share the code SP1, so loading by code could not pick one row.
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           4, QStringLiteral("2.50"), QStringLiteral("3")});
        insertStock(db(), {QStringLiteral("T2"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           8, QStringLiteral("2.50"), QStringLiteral("3")});
        RecordCorrectionService service(db());
        const CorrectionKey key = CorrectionKey::stock(QStringLiteral("T2"));
        const CorrectionRecord loaded = *service.load(key);
        CorrectionRecord record = loaded;
        QCOMPARE(record.retail, Money::fromFen(300));
        // The handler comes from the row as the support helper inserted it; the test only checks
        // that load returns it.
        QCOMPARE(record.handler, QStringLiteral("李四"));
        record.retail = Money::fromFen(450);
        record.quantity = QStringLiteral("3");
        service.save(key, loaded, record, QString(), kToday);
        QSqlQuery rows = db().exec(QStringLiteral("SELECT SP_TM, SP_GJSL, SP_LSJ, SP_CGJE, RQ FROM SP_XXB ORDER BY SP_TM"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(1).toLongLong(), 4);
        QCOMPARE(rows.value(4).toString(), QStringLiteral("2024-03-01"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(1).toLongLong(), 3);
        QCOMPARE(moneyFromSql(rows.value(2)).toPlainText(), QStringLiteral("4.50"));
        // The stock amount follows the new quantity at the cost price: 3 × 2.50 = 7.50. T1 keeps
        // its 4 units and its date.
        QCOMPARE(moneyFromSql(rows.value(3)).toPlainText(), QStringLiteral("7.50"));
        QCOMPARE(rows.value(4).toString(), QStringLiteral("2024-03-05"));
        QVERIFY(!rows.next());
        // Stock rows have no month mark here, so a stock key with ID 0 is reported open.
        QVERIFY(!RecordCorrectionService::isMonthClosed(db(), CorrectionTable::Stock, 0));
        // An unknown barcode loads as an empty optional, not as a refusal.
        QVERIFY(!service.load(CorrectionKey::stock(QStringLiteral("T9"))));
    }
};

// Builds a main with a console application and no GUI, which runs all the slots of the test class.
QTEST_GUILESS_MAIN(TestStockServices)
#include "test_stock_services.moc"
