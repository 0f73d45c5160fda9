/*
 * Tests GoodsCatalogService on a scratch account set renewed for each test. save refuses
 * incomplete or badly priced goods with a caption and message and stores nothing. It updates an
 * existing code in place, moves a proposed code on when another connection has taken it, and keeps
 * each non-empty barcode to a single goods item. Also checked are the formatted grid rows, the
 * counts and their status texts, code proposals from the goods numbering rule, sharedBarcodes over
 * rows written straight into SP_JCXXB, and that DemoGoods adds rows the same rules accept.
 */
#include "support/TestBackend.h"

#include "masterdata/DefinitionListService.h"
#include "masterdata/DemoGoods.h"
#include "masterdata/GoodsCatalogService.h"
#include "numbering/Numbering.h"
#include "values/Money.h"

#include <QTest>

namespace {

// A fixed date is passed to every nextCode call, so the proposals do not depend on the day the
// test runs.
const QDate kToday(2024, 3, 5);

// Each code has a barcode of its own: a barcode belongs to one goods item.
GoodsItem item(const QString &code, const QString &name = QStringLiteral("复印纸"),
               const QString &cost = QStringLiteral("10.00"), const QString &retail = QStringLiteral("12.50"))
{
    // The barcode is a fixed stem plus the last four characters of the code. SP0001 gives
    // 6901234560001, so items with different codes never share a barcode.
    return {code, QStringLiteral("690123456") + code.right(4), name, QStringLiteral("FYZ"), QStringLiteral("纸品"),
            QStringLiteral("包"), QStringLiteral("A4"), cost, retail, QStringLiteral("华东纸业"), QStringLiteral("")};
}

}

class TestGoodsCatalogService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }
    GoodsCatalogService service() { return GoodsCatalogService(db()); }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("goods")); }
    void cleanup() { m_set.reset(); }

    void refusalsStoreNothing_data()
    {
        // blankField indexes the texts array in refusalsStoreNothing: 0 is the code, 2 the name, 4
        // the category, 6 the size and 9 the supplier.
        QTest::addColumn<int>("blankField");   // index into the GoodsItem texts, -1 none
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("所填项不能为空，请确认");
        const QString amount = QStringLiteral("金额错误");
        QTest::newRow("no code") << 0 << "1" << "2" << "错误" << empty;
        QTest::newRow("no name") << 2 << "1" << "2" << "错误" << empty;
        QTest::newRow("no category") << 4 << "1" << "2" << "错误" << empty;
        QTest::newRow("no size") << 6 << "1" << "2" << "错误" << empty;
        QTest::newRow("no supplier") << 9 << "1" << "2" << "错误" << empty;
        QTest::newRow("no cost") << -1 << "" << "2" << "错误" << empty;
        QTest::newRow("no retail") << -1 << "1" << "" << "错误" << empty;
        // A cost one cent above the retail price is refused. Equal prices pass, as
        // equalPricesAndOptionalFieldsAreStored shows.
        QTest::newRow("cost above retail") << -1 << "12.51" << "12.50" << "金额错误"
                                           << QStringLiteral("零售价格不能小于购进价格，请确认");
        QTest::newRow("cost with two points") << -1 << "1.2.3" << "9" << "金额错误"
                                              << QStringLiteral("成本价格式不正确，请确认");
        QTest::newRow("retail with two points") << -1 << "1" << "1..5" << "金额错误"
                                                << QStringLiteral("零售价格式不正确，请确认");
        // Amounts take at most two decimals, so 1.005 is refused as malformed.
        QTest::newRow("three decimals") << -1 << "1.005" << "9" << "金额错误"
                                        << QStringLiteral("成本价格式不正确，请确认");
        // The import and the window once took this and the line amounts wrapped round.
        QTest::newRow("cost above the limit") << -1 << "100000000.00" << "100000000.00" << "金额错误"
                                              << QStringLiteral("成本价不能超过9,999,999.99，请确认");
        // Each price is checked against the limit on its own: a cost of 1 still fails when the
        // retail price is 10000000.
        QTest::newRow("retail above the limit") << -1 << "1" << "10000000" << "金额错误"
                                                << QStringLiteral("零售价不能超过9,999,999.99，请确认");
    }
    void refusalsStoreNothing()
    {
        QFETCH(int, blankField);
        QFETCH(QString, cost);
        QFETCH(QString, retail);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        GoodsItem goods = item(QStringLiteral("SP0001"), QStringLiteral("复印纸"), cost, retail);
        // The pointers follow the field order used by item(), so blankField can clear any text
        // field by its position.
        QString *texts[] = {&goods.code,     &goods.barcode, &goods.name,  &goods.shortCode,
                            &goods.category, &goods.unit,    &goods.size,  &goods.cost,
                            &goods.retail,   &goods.supplier, &goods.remark};
        if (blankField >= 0)
            texts[blankField]->clear();
        try {
            service().save(goods, GoodsCatalogService::CodeOrigin::Proposed);
            QFAIL("saved");
        } catch (const GoodsRefusal &refusal) {
            QCOMPARE(refusal.caption(), caption);
            QCOMPARE(refusal.message(), message);
        }
        // Neither the goods table nor BH_SYB gains a row, so a refused save leaves both tables as
        // they were.
        QCOMPARE(service().counts().goods, 0);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM BH_SYB").toInt(), 0);
    }

    // Barcode, unit and remark may stay empty; equal prices pass.
    void equalPricesAndOptionalFieldsAreStored()
    {
        // 1234.5 and 1234.50 are the same amount written two ways. They compare equal, so the
        // cost-above-retail check passes.
        GoodsItem goods = item(QStringLiteral("SP0001"), QStringLiteral("订书机"), "1234.5", "1234.50");
        goods.barcode.clear();
        goods.unit.clear();
        QCOMPARE(service().save(goods, GoodsCatalogService::CodeOrigin::Proposed), QStringLiteral("SP0001"));
        const QList<QStringList> rows = service().gridRows();
        QCOMPARE(rows.size(), 1);
        // In the grid, prices carry the yuan sign, thousands separators and two decimals. The
        // cleared barcode and unit come back as empty texts.
        QCOMPARE(rows.first(), (QStringList{"SP0001", "", "订书机", "FYZ", "纸品", "", "A4", "￥1,234.50",
                                            "￥1,234.50", "华东纸业", ""}));
    }

    void pricesAtTheLimitAreStored()
    {
        // Both prices sit exactly at the limit, and the retail price is typed with group
        // separators.
        service().save(item(QStringLiteral("SP0001"), QStringLiteral("钢琴"), "9999999.99", "9,999,999.99"),
                       GoodsCatalogService::CodeOrigin::Proposed);
        QCOMPARE(service().gridRows().first().at(GoodsColumn::Retail), QStringLiteral("￥9,999,999.99"));
    }

    // Stock rows are keyed by barcode: a second item with the pens' barcode
    // would put its stock on the pens' row. The barcode is compared as stored,
    // whatever form it was typed in; empty barcodes stay allowed.
    void barcodeBelongsToOneGoodsItem_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("same") << "6921168509256";
        // Full-width digits and surrounding blanks are refused like the plain form. The message
        // quotes the barcode in its plain form, so a barcode is normalised before it is compared.
        QTest::newRow("full-width") << "６９２１１６８５０９２５６";
        QTest::newRow("blanks around") << " 6921168509256 ";
    }
    void barcodeBelongsToOneGoodsItem()
    {
        QFETCH(QString, typed);
        GoodsItem pens = item(QStringLiteral("SP0001"), QStringLiteral("中性笔"), "2", "3");
        pens.barcode = QStringLiteral("6921168509256");
        service().save(pens, GoodsCatalogService::CodeOrigin::Proposed);
        GoodsItem detergent = item(QStringLiteral("SP0002"), QStringLiteral("洗衣液"), "20", "25");
        detergent.barcode = typed;
        // Both origins are refused, so the barcode check applies whether or not the code is new.
        for (const auto origin : {GoodsCatalogService::CodeOrigin::Proposed, GoodsCatalogService::CodeOrigin::Existing}) {
            try {
                service().save(detergent, origin);
                QFAIL("saved");
            } catch (const GoodsRefusal &refusal) {
                QCOMPARE(refusal.message(),
                         QStringLiteral("条码“6921168509256”已是商品 SP0001“中性笔”的条码，一个条码只能属于一种商品，请确认"));
            }
        }
        QCOMPARE(service().counts().goods, 1);
        // The refused saves used up no code, so the next proposal is still SP0002.
        QCOMPARE(service().nextCode(kToday), QStringLiteral("SP0002"));

        // The pens keep their own barcode when changed; items without one are many.
        pens.retail = QStringLiteral("3.50");
        pens.barcode = typed;
        // Saving the pens again with their own barcode in another form is no conflict. The barcode
        // is stored in its plain form.
        QCOMPARE(service().save(pens, GoodsCatalogService::CodeOrigin::Existing), QStringLiteral("SP0001"));
        QCOMPARE(service().gridRows().first().at(GoodsColumn::Barcode), QStringLiteral("6921168509256"));
        detergent.barcode.clear();
        service().save(detergent, GoodsCatalogService::CodeOrigin::Proposed);
        GoodsItem soap = item(QStringLiteral("SP0003"), QStringLiteral("肥皂"), "2", "3");
        soap.barcode.clear();
        service().save(soap, GoodsCatalogService::CodeOrigin::Proposed);
        QCOMPARE(service().counts().goods, 3);
        // Two items without a barcode are not reported as sharing one.
        QVERIFY(service().sharedBarcodes().isEmpty());
    }

    // Rows stored before the rule held: every barcode several items share,
    // compared trimmed, with their codes; empty barcodes are no barcode.
    void sharedBarcodesAreListed()
    {
        // Rows are written straight into SP_JCXXB, bypassing save, so they can hold barcodes that
        // save would refuse.
        const auto store = [this](const char *code, const char *barcode) {
            db().exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM) VALUES (:bh, :tm, :nm)"),
                      {{QStringLiteral(":bh"), QString::fromUtf8(code)},
                       {QStringLiteral(":tm"), QString::fromUtf8(barcode)},
                       {QStringLiteral(":nm"), QStringLiteral("商品")}});
        };
        store("SP0001", "6921168509256");
        store("SP0002", "6901");
        // The trailing blank is trimmed before grouping, which puts SP0003 with SP0001 and SP0008.
        store("SP0003", "6921168509256 ");
        store("SP0004", "");
        store("SP0005", "");
        store("SP0006", "6901");
        store("SP0007", "7000");
        store("SP0008", "6921168509256");
        const QList<SharedBarcode> shared = service().sharedBarcodes();
        // 7000 is used once and empty barcodes are skipped, which leaves two groups. The groups
        // are ordered by barcode text, so 6901 comes before 6921168509256, and each group's codes
        // are in code order.
        QCOMPARE(shared.size(), 2);
        QCOMPARE(shared.at(0).barcode, QStringLiteral("6901"));
        QCOMPARE(shared.at(0).codes, (QStringList{"SP0002", "SP0006"}));
        QCOMPARE(shared.at(1).barcode, QStringLiteral("6921168509256"));
        QCOMPARE(shared.at(1).codes, (QStringList{"SP0001", "SP0003", "SP0008"}));
        QCOMPARE(GoodsCatalogService::sharedBarcodesText(shared),
                 QStringLiteral("以下条码被多个商品共用，这些商品的库存会合并到同一条库存记录，"
                                "请在商品信息中为它们改填各自的条码：\n"
                                "条码 6901：SP0002、SP0006\n条码 6921168509256：SP0001、SP0003、SP0008"));
    }

    void existingCodeIsUpdatedNotDuplicated()
    {
        service().save(item(QStringLiteral("SP0001")), GoodsCatalogService::CodeOrigin::Proposed);
        service().save(item(QStringLiteral("SP0002"), QStringLiteral("订书机")),
                       GoodsCatalogService::CodeOrigin::Proposed);
        GoodsItem changed = item(QStringLiteral("SP0001"), QStringLiteral("彩色复印纸"), "20", "25");
        QCOMPARE(service().save(changed, GoodsCatalogService::CodeOrigin::Existing), QStringLiteral("SP0001"));
        const QList<QStringList> rows = service().gridRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(GoodsColumn::Name), QStringLiteral("彩色复印纸"));
        QCOMPARE(rows.at(0).at(GoodsColumn::Retail), QStringLiteral("￥25.00"));
        QCOMPARE(rows.at(1).at(GoodsColumn::Name), QStringLiteral("订书机"));
    }

    // Two workstations pressed 添加 before either saved: both were shown
    // SP0001. The second save must not overwrite the first one's goods.
    void proposedCodeTakenMeanwhileMovesOn()
    {
        // A second connection to the same account set. Both connections are asked for a code
        // before either one saves.
        auto other = m_set->connectAgain();
        const QString proposed = service().nextCode(kToday);
        QCOMPARE(GoodsCatalogService(*other).nextCode(kToday), proposed);
        QCOMPARE(GoodsCatalogService(*other).save(item(proposed, QStringLiteral("订书机")),
                                                  GoodsCatalogService::CodeOrigin::Proposed),
                 QStringLiteral("SP0001"));
        GoodsItem paper = item(proposed);
        paper.barcode = QStringLiteral("6901234569999");
        // With the Proposed origin, save moves the taken code on to SP0002 instead of updating
        // SP0001. The new barcode is needed because item(proposed) would repeat the barcode of the
        // other connection's item, since both come from code SP0001.
        QCOMPARE(service().save(paper, GoodsCatalogService::CodeOrigin::Proposed), QStringLiteral("SP0002"));
        const QList<QStringList> rows = service().gridRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(GoodsColumn::Name), QStringLiteral("订书机"));
        QCOMPARE(rows.at(1).at(GoodsColumn::Name), QStringLiteral("复印纸"));
        QCOMPARE(service().nextCode(kToday), QStringLiteral("SP0003"));
    }

    void countsAndRemove()
    {
        QCOMPARE(service().counts().goods, 0);
        QCOMPARE(service().counts().categories, 0);
        // openedStatus and savedStatus word the same counts differently.
        QCOMPARE(GoodsCatalogService::openedStatus(service().counts()),
                 QStringLiteral("系统信息:      共计商品记录数为：0  种 , 其中共有  0  类 ！"));
        service().save(item(QStringLiteral("SP0001")), GoodsCatalogService::CodeOrigin::Proposed);
        service().save(item(QStringLiteral("SP0002")), GoodsCatalogService::CodeOrigin::Proposed);
        GoodsItem pen = item(QStringLiteral("SP0003"), QStringLiteral("签字笔"));
        pen.category = QStringLiteral("文具");
        service().save(pen, GoodsCatalogService::CodeOrigin::Proposed);
        // Three goods in two categories: 纸品 twice and 文具 once.
        QCOMPARE(GoodsCatalogService::savedStatus(service().counts()),
                 QStringLiteral("系统信息:      共计商品记录数为：3  件 , 共有  2  种类 ！"));

        service().remove(QStringLiteral("SP0002"));
        QCOMPARE(service().counts().goods, 2);
        // After SP0002 is removed, SP0003 moves up to the second grid row.
        QCOMPARE(service().gridRows().at(1).at(GoodsColumn::Code), QStringLiteral("SP0003"));
    }

    void noGoodsNumberingRefusesACode()
    {
        // Deleting the goods numbering rule leaves nextCode no rule to build a code from, so it
        // throws.
        db().exec(QStringLiteral("DELETE FROM BH_ZDY WHERE 编码类型 = '商品编号'"));
        QVERIFY_THROWS_EXCEPTION(NumberingError, service().nextCode(kToday));
    }

    // Generated goods follow the catalogue's own rules, so the window and the
    // numbering carry on from them.
    void demoGoodsFollowTheRules()
    {
        service().save(item(QStringLiteral("SP0001")), GoodsCatalogService::CodeOrigin::Proposed);
        // add returns how many goods it added, here all 30, numbered on from SP0001.
        QCOMPARE(DemoGoods::add(db(), 30), 30);
        const QList<QStringList> rows = service().gridRows();
        QCOMPARE(rows.size(), 31);
        QCOMPARE(rows.last().at(GoodsColumn::Code), QStringLiteral("SP0031"));
        for (const QStringList &row : rows.mid(1)) {
            QCOMPARE(row.at(GoodsColumn::ShortCode).size(), row.at(GoodsColumn::Name).size());
            QVERIFY(*Money::parse(row.at(GoodsColumn::Cost)) <= *Money::parse(row.at(GoodsColumn::Retail)));
            const QString barcode = row.at(GoodsColumn::Barcode);
            QCOMPARE(barcode.size(), 13);
            int sum = 0;
            // The check-digit rule: weights 1 and 3 alternate from the first digit, and the
            // weighted sum must be a multiple of ten. For the pens' barcode 6921168509256 the sum
            // is 130.
            for (int i = 0; i < 13; ++i)
                sum += barcode.at(i).digitValue() * (i % 2 ? 3 : 1);
            QVERIFY2(sum % 10 == 0, qPrintable(barcode));
        }
        QCOMPARE(service().nextCode(kToday), QStringLiteral("SP0032"));
        // Their codes are taken: a proposal of one of them moves on.
        QCOMPARE(service().save(item(QStringLiteral("SP0010")), GoodsCatalogService::CodeOrigin::Proposed),
                 QStringLiteral("SP0032"));
    }

    // The drop-downs offer a list as it was typed in, not sorted.
    void choicesKeepTheStoredOrder()
    {
        DefinitionListService lists(db());
        for (const char *unit : {"箱", "个", "包"})
            lists.insert(DefinitionTable::Units, {QString::fromUtf8(unit)});
        // The empty value is inserted after the three units.
        lists.insert(DefinitionTable::Units, {QString()});
        const QStringList stored = lists.storedValues(DefinitionTable::Units);
        // Only the last three stored values are compared, so the template's rows do not matter.
        // The empty value added last is not among them, so storedValues leaves it out.
        QCOMPARE(stored.mid(stored.size() - 3), (QStringList{"箱", "个", "包"}));
    }
};

QTEST_GUILESS_MAIN(TestGoodsCatalogService)
#include "test_goods_catalog_service.moc"
