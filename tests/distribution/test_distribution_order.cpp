/*
 * Tests how DistributionOrderService saves distribution orders into SP_PSB and refuses bad ones,
 * and how goods for such orders are looked up from stock and limited by it in a DocumentDraft.
 * order and line build a header and document lines from fixed values, so every stored column can
 * be compared literally. Number proposal is checked together with saving: a number that has been
 * saved is skipped on the next proposal, while a refused save leaves the proposed number free.
 */
#include "support/TestBackend.h"

#include "db/Database.h"
#include "distribution/DistributionOrderService.h"
#include "documents/DocumentDraft.h"

#include <QTest>

namespace {

// A fixed day, so the proposed numbers and stored dates are known in advance; order's second date
// is two days later, stored as 2024-03-07.
const QDate kToday(2024, 3, 5);

// Only the number varies; every other header value is fixed and shows up unchanged in the stored
// columns.
DistributionOrder order(const QString &number)
{
    return {number, QStringLiteral("王五"), QStringLiteral("东方商场"), kToday, kToday.addDays(2),
            QStringLiteral("YH0001")};
}

// The product code is "SP" plus the barcode. unitPrice takes the retail price in fen, and
// otherPrice is a fixed 100 fen that the stored row does not show.
DocumentLine line(const QString &barcode, qint64 quantity, qint64 retailFen)
{
    DocumentLine l;
    l.barcode = barcode;
    l.code = QStringLiteral("SP") + barcode;
    l.name = QStringLiteral("商品") + barcode;
    l.shortCode = QStringLiteral("SP");
    l.category = QStringLiteral("文具");
    l.size = QStringLiteral("A4");
    l.unit = QStringLiteral("包");
    l.unitPrice = Money::fromFen(retailFen);
    l.otherPrice = Money::fromFen(100);
    l.quantity = quantity;
    return l;
}

int count(Database &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

}

class TestDistributionOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void orderIsStoredLineByLineUnderItsOwnNumber()
    {
        ScratchAccountSet set;
        DistributionOrderService service(set.db());
        const QString proposed = service.proposeNumber(kToday);
        // With no order yet on 2024-03-05, the proposal is PS, the date digits, and a four-digit
        // sequence starting at 0001.
        QCOMPARE(proposed, QStringLiteral("PS202403050001"));
        // save returns the number the order was stored under, here the proposed one.
        QCOMPARE(service.save(order(proposed), {line("6901", 3, 310), line("6902", 1, 2499)}), proposed);

        QSqlQuery rows = set.db().exec(QStringLiteral(
            "SELECT PS_DDH, PSY, DDRQ, PS_RQ, PS_DZ, DDZT, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, SP_LSJ, "
            "SP_SL, ZJE, CZY FROM SP_PSB ORDER BY ID"));
        QVERIFY(rows.next());
        QStringList first;
        // The first 13 columns are compared as text; the price, quantity, total and CZY columns
        // after them are read one by one.
        for (int i = 0; i < 13; ++i)
            first << rows.value(i).toString();
        QCOMPARE(first, (QStringList{proposed, "王五", "2024-03-05", "2024-03-07", "东方商场", "未审核", "6901",
                                     "SP6901", "商品6901", "SP", "文具", "A4", "包"}));
        QCOMPARE(moneyFromSql(rows.value(13)), Money::fromFen(310));
        QCOMPARE(rows.value(14).toInt(), 3);
        // ZJE is quantity times retail price: 3 × 310 fen = 930 fen. The second line gives 1 ×
        // 2499 = 2499 fen.
        QCOMPARE(moneyFromSql(rows.value(15)), Money::fromFen(930));
        QCOMPARE(rows.value(16).toString(), QStringLiteral("YH0001"));
        QVERIFY(rows.next());
        QCOMPARE(moneyFromSql(rows.value(15)), Money::fromFen(2499));
        QVERIFY(!rows.next());

        // A second save that still shows the first number never adds to the
        // order already saved under it.
        QCOMPARE(service.proposeNumber(kToday), QStringLiteral("PS202403050002"));
        // Saving again under a number already in use stores the new line under the next free
        // number and returns that number, so the caller can tell it changed.
        QCOMPARE(service.save(order(proposed), {line("6903", 2, 150)}), QStringLiteral("PS202403050002"));
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_PSB WHERE PS_DDH = 'PS202403050001'")), 2);
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_PSB WHERE PS_DDH = 'PS202403050002'")), 1);
        // Saving moves no stock.
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_XXB")), 0);
    }

    void refusedOrderWritesNothing_data()
    {
        QTest::addColumn<QList<int>>("quantities");
        QTest::addColumn<QString>("courier");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // Problems with the lines are captioned "错误", and a blank header field is captioned "出错",
        // with different texts.
        const QString quantities = QStringLiteral("表中数量不正确，不能保存");
        const QString header = QStringLiteral("配送员和配送地址不能为空");
        QTest::newRow("no lines") << QList<int>{} << "王五" << "东方商场" << "错误" << quantities;
        QTest::newRow("a line without quantity")
            << QList<int>{1, 0} << "王五" << "东方商场" << "错误"
            << quantities;
        // With no lines and no header, the lines refusal is given, so the lines are checked before
        // the header.
        QTest::newRow("no lines and no courier") << QList<int>{} << "" << "" << "错误" << quantities;
        QTest::newRow("no courier") << QList<int>{1} << "" << "东方商场" << "出错" << header;
        // A receiver of only spaces counts as blank.
        QTest::newRow("blank receiving unit") << QList<int>{1} << "王五" << "  " << "出错" << header;
    }
    void refusedOrderWritesNothing()
    {
        QFETCH(QList<int>, quantities);
        QFETCH(QString, courier);
        QFETCH(QString, receiver);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        ScratchAccountSet set;
        DistributionOrderService service(set.db());
        QList<DocumentLine> lines;
        for (int quantity : quantities)
            lines << line(QStringLiteral("690%1").arg(lines.size()), quantity, 310);
        DistributionOrder o = order(service.proposeNumber(kToday));
        o.courier = courier;
        o.receiver = receiver;
        try {
            service.save(o, lines);
            QFAIL("the order was saved");
        } catch (const DocumentRefusal &refusal) {
            QCOMPARE(refusal.caption(), caption);
            QCOMPARE(refusal.message(), text);
        }
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_PSB")), 0);
        // A refused save uses up no number: the next proposal is the same one.
        QCOMPARE(service.proposeNumber(kToday), o.number);
    }

    // Lines come from stock at the retail price and may take at most that stock.
    void goodsComeFromStockWithTheirStockAsLimit()
    {
        ScratchAccountSet set;
        // 6902 is in SP_JCXXB but has no SP_XXB row, while 6901 has 4 in SP_GJSL.
        set.db().exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_GJDJ, SP_LSJ) VALUES "
                                     "('SP0001', '6901', '复印纸', 2.50, 3.10), ('SP0002', '6902', '订书机', 9, 12)"));
        set.db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_NM, SP_GJSL, SP_GJDJ, SP_LSJ) VALUES "
                                     "('SP0001', '6901', '复印纸', 4, 2.50, 3.10)"));
        DocumentService goods(set.db());
        // A barcode with no stock row is not offered as distribution goods.
        QVERIFY(!goods.goodsByBarcode(DistributionGoods, QStringLiteral("6902")));
        // The full-width barcode finds the ASCII 6901.
        const std::optional<DocumentLine> paper = goods.goodsByBarcode(DistributionGoods, QStringLiteral("６９０１"));
        QVERIFY(paper);
        // The retail price 3.10 becomes 310 fen, and the stock of 4 becomes the line's limit.
        QCOMPARE(paper->unitPrice, Money::fromFen(310));
        QCOMPARE(paper->stockLimit, std::optional<qint64>(4));

        DocumentDraft draft(DistributionGoods);
        QVERIFY(draft.add(*paper));
        // The same goods cannot be added to the draft twice.
        QVERIFY(!draft.add(*paper));
        // 5 is above the limit of 4 and is refused, while 4 itself is allowed.
        QCOMPARE(draft.setQuantity(0, 5), DocumentDraft::QuantityResult::AboveStock);
        QCOMPARE(draft.setQuantity(0, 4), DocumentDraft::QuantityResult::Set);
        // The amount is 4 × 310 fen = 1240 fen.
        QCOMPARE(draft.lines().constFirst().amount(), Money::fromFen(1240));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDistributionOrder)
#include "test_distribution_order.moc"
