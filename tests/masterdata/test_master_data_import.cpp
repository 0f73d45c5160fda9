/*
 * Tests the import of goods, customers and suppliers from CSV and xlsx files against a real
 * database backend. A file goes through readTable (titles, hidden flags, rows with their file line
 * numbers), then matchTitles (one field index or -1 per column), then check, which builds a
 * Preview whose rows carry an action, a result text and a refused count. write commits a Preview
 * in one go: it throws UserError while any row is refused and ImportCancelled when the progress
 * callback returns false, and in both cases it leaves the catalogue as it was. Each test starts
 * from a fresh scratch account set, and round-trip tests import into a second, empty one.
 */
#include "support/Stockctl.h"
#include "support/TestBackend.h"
#include "support/TestFiles.h"
#include "support/TestWorkbook.h"
#include "fuzz/Mutator.h"

#include "ProgramFolder.h"
#include "grid/StringGridModel.h"
#include "masterdata/GoodsCatalogService.h"
#include "masterdata/MasterDataImport.h"
#include "masterdata/PartnerService.h"
#include "numbering/Numbering.h"
#include "pinyin/ShortCode.h"
#include "reports/SpreadsheetExport.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The ten titles in the order every CSV row below fills them: code, barcode, name, category, unit,
// spec, cost, retail, supplier, remark. The string ends in a newline so data rows can be appended
// directly.
const QString kGoodsTitles = QStringLiteral("商品编号,商品条码,商品名称,商品分类,商品单位,商品规格,采购单价,零售价,供应商,说明\n");

// Builds a goods item whose barcode is the fixed prefix plus the code's last four characters, so
// SP0001 gets 6901234560001 and SP0002 gets 6901234560002. updatedItemsMaySwapBarcodes relies on
// these two stored barcodes.
GoodsItem goods(const QString &code, const QString &name, const QString &cost, const QString &retail)
{
    // The short code as the window works it out while the name is typed.
    // Each code has a barcode of its own: a barcode belongs to one goods item.
    return {code, QStringLiteral("690123456") + code.right(4), name, shortCode(name), QStringLiteral("纸品"), QStringLiteral("包"),
            QStringLiteral("A4"), cost, retail, QStringLiteral("华东纸业有限公司"), QString()};
}

// Reads a file and checks every row the way the window does, titles matched.
MasterDataImport::Preview preview(Database &db, ImportKind kind, const QString &path, bool updateExisting = false)
{
    const MasterDataImport::Table table = MasterDataImport::readTable(kind, path);
    // With updateExisting false, a row whose code is already stored is refused rather than
    // updated. The title mapping is worked out from the table's own titles and hidden flags, so
    // each test goes through the same matching as the window.
    return MasterDataImport(db, kind).check(table, MasterDataImport::matchTitles(kind, table.titles, table.hidden),
                                            updateExisting);
}

int importFile(Database &db, ImportKind kind, const QString &path, bool updateExisting = false)
{
    // Returns the number of rows written. write throws UserError if the preview holds a refused
    // row, so only files expected to be clean are passed here.
    return MasterDataImport(db, kind).write(preview(db, kind, path, updateExisting));
}

qint64 goodsCount(Database &db)
{
    // Counts every row of the table the goods are written to. Tests use it to prove that a failed
    // write left nothing behind.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_JCXXB")).toLongLong();
}

QString goodsPrefix(Database &db)
{
    // Generated goods codes are this prefix plus a four-digit serial. For example, the second row
    // of the GBK file gets prefix + "0002", and the 5,000th coded row gets prefix + "5000".
    return Numbering(db).prefixOf(GoodsCatalogService::codeSeries().numberType);
}

}

// Fixture: a temporary folder holds the files each test writes, and a scratch account set is
// created before each test and dropped after it.
class TestMasterDataImport : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case; tests reuse file names such as bad.csv and overwrite earlier
    // files.
    QTemporaryDir m_dir;
    // Recreated in init so every test sees an empty catalogue and fresh numbering.
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

private slots:
    // Skips every test when no database backend can be reached.
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("import")); }
    void cleanup() { m_set.reset(); }

    // The export of the catalogue imports into an empty account set unchanged.
    void exportedGoodsImportBack()
    {
        GoodsCatalogService source(db());
        source.save(goods(QStringLiteral("SP0001"), QStringLiteral("复印纸"), QStringLiteral("10"), QStringLiteral("12.5")),
                    GoodsCatalogService::CodeOrigin::Existing);
        // This item covers the edge cases an export must carry back: a barcode with leading zeros,
        // an empty unit, a remark with a comma and quotes, and prices that the grid shows with a
        // thousands separator.
        GoodsItem pen = goods(QStringLiteral("SP0002"), QStringLiteral("签字笔0.5mm"), QStringLiteral("1234.56"),
                              QStringLiteral("1234.56"));
        pen.barcode = QStringLiteral("00123");
        pen.unit.clear();
        pen.remark = QStringLiteral("红色, \"加粗\"");
        source.save(pen, GoodsCatalogService::CodeOrigin::Existing);
        // A zero cost and a retail price below one check that small values survive formatting and
        // parsing.
        source.save(goods(QStringLiteral("SP0003"), QStringLiteral("A4纸"), QStringLiteral("0"), QStringLiteral("0.07")),
                    GoodsCatalogService::CodeOrigin::Existing);

        // The catalogue is exported through the grid model under the export titles, so the import
        // has to map those titles back to fields and parse the formatted prices.
        StringGridModel grid(GoodsCatalogService::gridTitles());
        grid.setRows(source.gridRows());
        SpreadsheetLayout layout;
        layout.sheetName = QStringLiteral("商品基础信息表");
        layout.titles = GoodsCatalogService::exportTitles();
        const QString path = m_dir.filePath(QStringLiteral("goods.xlsx"));
        QString error;
        QVERIFY2(SpreadsheetExport::writeTo(path, grid, layout, &error), qPrintable(error));

        ScratchAccountSet empty(QStringLiteral("import_into"));
        QCOMPARE(importFile(empty.db(), ImportKind::Goods, path), 3);
        // The grid rows must match exactly: codes, derived short codes and currency-formatted
        // prices included.
        QCOMPARE(GoodsCatalogService(empty.db()).gridRows(), source.gridRows());
    }

    void exportedPartnersImportBack_data()
    {
        QTest::addColumn<ImportKind>("importKind");
        QTest::addColumn<PartnerKind>("kind");
        QTest::newRow("customers") << ImportKind::Customers << PartnerKind::Customer;
        QTest::newRow("suppliers") << ImportKind::Suppliers << PartnerKind::Supplier;
    }
    void exportedPartnersImportBack()
    {
        QFETCH(ImportKind, importKind);
        QFETCH(PartnerKind, kind);
        PartnerService source(db(), kind);
        // Codes come from proposeCode. The phone and postcode start with zeros, so the round trip
        // has to keep them as text.
        for (int n = 1; n <= 3; ++n) {
            PartnerRecord partner;
            partner[PartnerField::Code] = source.proposeCode();
            partner[PartnerField::Name] = QStringLiteral("华东纸业%1厂").arg(n);
            partner[PartnerField::Contact] = QStringLiteral("王五");
            partner[PartnerField::Phone] = QStringLiteral("0213456789%1").arg(n);
            partner[PartnerField::Postcode] = QStringLiteral("012345");
            partner[PartnerField::Email] = QStringLiteral("a%1@example.com").arg(n);
            // The given value differs from what the name yields (HDZY1C for the first record), so
            // the check at the end shows the import works the short code out instead of reading
            // it.
            partner[PartnerField::ShortCode] = QStringLiteral("HDZY");
            source.add(partner);
        }
        StringGridModel grid(PartnerService::exportTitles(kind));
        QList<QStringList> rows;
        // Only the first PartnerListColumnCount columns of each record are exported and later
        // compared.
        for (const PartnerRecord &partner : source.all())
            rows << partner.row(PartnerListColumnCount);
        grid.setRows(rows);
        SpreadsheetLayout layout;
        layout.titles = PartnerService::exportTitles(kind);
        const QString path = m_dir.filePath(QStringLiteral("partners.xlsx"));
        QString error;
        QVERIFY2(SpreadsheetExport::writeTo(path, grid, layout, &error), qPrintable(error));

        ScratchAccountSet empty(QStringLiteral("import_into"));
        // The import kind in each data row matches the partner kind, so customers are imported as
        // customers and suppliers as suppliers.
        QCOMPARE(importFile(empty.db(), importKind, path), 3);
        const QList<PartnerRecord> imported = PartnerService(empty.db(), kind).all();
        QCOMPARE(imported.size(), 3);
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(imported.at(n).row(PartnerListColumnCount), rows.at(n));
            // The short code comes from the name, as the record window works it out.
            QCOMPARE(imported.at(n)[PartnerField::ShortCode], QStringLiteral("HDZY%1C").arg(n + 1));
        }
    }

    void gbkAndUtf8WithMarkImportAlike()
    {
        // The first row's retail is quoted because it holds a currency sign and a thousands comma,
        // and it must be read as 1234.50. The second row has no code and no barcode, so it is
        // given a number.
        const QString text = kGoodsTitles
                             + QStringLiteral("SP0001,6901234567890,复印纸,纸品,包,A4,10,\"￥1,234.50\",华东纸业,\n"
                                              ",,圆珠笔,文具,支,0.5mm,1.5,2,北京长城文具厂,常用\n");
        // The same text is written once in GBK without a mark and once as UTF-8 preceded by the
        // byte order mark. Both files must yield equal titles.
        QStringEncoder gbk("GBK");
        const QString gbkPath = writeTestFile(m_dir, QStringLiteral("gbk.csv"), gbk(text));
        const QString utf8Path = writeTestFile(m_dir, QStringLiteral("utf8.csv"), "\xEF\xBB\xBF" + text.toUtf8());
        QCOMPARE(MasterDataImport::readTable(ImportKind::Goods, gbkPath).rows.size(), 2);
        QCOMPARE(MasterDataImport::readTable(ImportKind::Goods, gbkPath).titles,
                 MasterDataImport::readTable(ImportKind::Goods, utf8Path).titles);

        QCOMPARE(importFile(db(), ImportKind::Goods, gbkPath), 2);
        const QList<QStringList> rows = GoodsCatalogService(db()).gridRows();
        // Cost 10 comes back formatted as ￥10.00, and the short code FYZ is derived from the name,
        // not read from the file.
        QCOMPARE(rows.at(0), (QStringList{"SP0001", "6901234567890", "复印纸", "FYZ", "纸品", "包", "A4", "￥10.00",
                                          "￥1,234.50", "华东纸业", ""}));
        // The row without a code draws the next number after the file's own codes.
        QCOMPARE(rows.at(1).at(GoodsColumn::Code), goodsPrefix(db()) + QStringLiteral("0002"));
        // The coded row's short code is derived from its name as well.
        QCOMPARE(rows.at(1).at(GoodsColumn::ShortCode), QStringLiteral("YZB"));
    }

    void refusedRowImportsNothing_data()
    {
        QTest::addColumn<QString>("badRow");
        QTest::addColumn<QString>("reason");
        QTest::newRow("price with two points") << "SP0009,,铅笔,文具,支,HB,1.2.3,2,晨光," << "成本价格式不正确，请确认";
        QTest::newRow("cost above retail") << "SP0009,,铅笔,文具,支,HB,3,2,晨光," << "零售价格不能小于购进价格，请确认";
        QTest::newRow("negative price") << "SP0009,,铅笔,文具,支,HB,1,-2,晨光," << "零售价格式不正确，请确认";
        QTest::newRow("no name") << "SP0009,,,文具,支,HB,1,2,晨光," << "所填项不能为空，请确认";
        QTest::newRow("no supplier") << "SP0009,,铅笔,文具,支,HB,1,2,," << "所填项不能为空，请确认";
        QTest::newRow("code twice in the file") << "SP0001,,铅笔,文具,支,HB,1,2,晨光," << "编号与第 2 行重复";
        QTest::newRow("price above the limit") << "SP0009,,铅笔,文具,支,HB,100000000.00,100000000.00,晨光,"
                                               << "成本价不能超过9,999,999.99，请确认";
    }
    void refusedRowImportsNothing()
    {
        QFETCH(QString, badRow);
        QFETCH(QString, reason);
        // The bad row has no trailing newline, so a newline is added before the last good row.
        // Lines are: titles 1, SP0001 2, bad row 3, SP0003 4.
        const QString path = writeTestFile(m_dir, QStringLiteral("bad.csv"),
                                       (kGoodsTitles + QStringLiteral("SP0001,,复印纸,纸品,包,A4,10,12,华东纸业,\n") + badRow
                                        + QStringLiteral("\nSP0003,,胶水,文具,瓶,50ml,1,2,晨光,\n"))
                                           .toUtf8());
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, path);
        QCOMPARE(checked.rows.size(), 3);
        QCOMPARE(checked.refused, 1);
        QCOMPARE(checked.rows.at(1).line, 3);
        QCOMPARE(checked.rows.at(1).action, MasterDataImport::Action::Refused);
        QCOMPARE(MasterDataImport::result(checked.rows.at(1)), reason);
        QCOMPARE(MasterDataImport::result(checked.rows.at(0)), QStringLiteral("新增 SP0001"));
        // write refuses the whole preview, so even the two good rows are not written.
        QVERIFY_THROWS_EXCEPTION(UserError, MasterDataImport(db(), ImportKind::Goods).write(checked));
        QCOMPARE(goodsCount(db()), 0);
    }

    // A barcode belongs to one goods item: the detergent imported with the
    // pens' barcode is refused, as is a file that gives two rows one barcode;
    // rows without a barcode are many.
    void barcodeBelongsToOneGoodsItem_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("refusedLine");
        QTest::addColumn<QString>("reason");
        const QString pens = QStringLiteral("条码“6921168509256”已是商品 SP0001“中性笔”的条码，一个条码只能属于一种商品，请确认");
        QTest::newRow("stored item's barcode") << "SP0002,6921168509256,洗衣液,日化,瓶,2L,20,25,晨光," << 2 << pens;
        QTest::newRow("full-width form") << "SP0002,６９２１１６８５０９２５６,洗衣液,日化,瓶,2L,20,25,晨光," << 2 << pens;
        QTest::newRow("row without a code") << ",6921168509256,洗衣液,日化,瓶,2L,20,25,晨光," << 2 << pens;
        QTest::newRow("two rows of the file") << "SP0002,6901,洗衣液,日化,瓶,2L,20,25,晨光,\n"
                                                  "SP0003,6901,肥皂,日化,块,1,2,3,晨光,"
                                              << 3 << "条码与第 2 行重复";
        QTest::newRow("third row names the first") << "SP0002,6901,洗衣液,日化,瓶,2L,20,25,晨光,\n"
                                                       "SP0003,6901,肥皂,日化,块,1,2,3,晨光,\n"
                                                       "SP0004,６９０１,香皂,日化,块,1,2,3,晨光,"
                                                   << -1 << "条码与第 2 行重复";
    }
    void barcodeBelongsToOneGoodsItem()
    {
        QFETCH(QString, rows);
        QFETCH(int, refusedLine);
        QFETCH(QString, reason);
        GoodsItem pens = goods(QStringLiteral("SP0001"), QStringLiteral("中性笔"), QStringLiteral("2"), QStringLiteral("3"));
        pens.barcode = QStringLiteral("6921168509256");
        GoodsCatalogService(db()).save(pens, GoodsCatalogService::CodeOrigin::Existing);
        const QString path = writeTestFile(m_dir, QStringLiteral("barcodes.csv"),
                                           (kGoodsTitles + rows + QStringLiteral("\nSP0009,,胶水,文具,瓶,50ml,1,2,晨光,\n"
                                                                                 "SP0010,,剪刀,文具,把,大,1,2,晨光,\n"))
                                               .toUtf8());
        // Updating is allowed here, yet a barcode held by another stored item is still refused.
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, path, true);
        // -1: lines 3 and 4 repeat line 2.
        QCOMPARE(checked.refused, refusedLine < 0 ? 2 : 1);
        // The reason must be the result of exactly the refused lines and of no other row.
        for (const MasterDataImport::Row &row : checked.rows)
            QCOMPARE(MasterDataImport::result(row) == reason,
                     refusedLine < 0 ? row.line == 3 || row.line == 4 : row.line == refusedLine);
        QVERIFY_THROWS_EXCEPTION(UserError, MasterDataImport(db(), ImportKind::Goods).write(checked));
        // Only the stored pens remain, so none of the clean rows were written either.
        QCOMPARE(goodsCount(db()), 1);
    }

    // Items the file rewrites give up their stored barcodes, so two may swap them.
    void updatedItemsMaySwapBarcodes()
    {
        GoodsCatalogService catalogue(db());
        catalogue.save(goods(QStringLiteral("SP0001"), QStringLiteral("中性笔"), QStringLiteral("2"), QStringLiteral("3")),
                       GoodsCatalogService::CodeOrigin::Existing);
        catalogue.save(goods(QStringLiteral("SP0002"), QStringLiteral("洗衣液"), QStringLiteral("2"), QStringLiteral("3")),
                       GoodsCatalogService::CodeOrigin::Existing);
        const QString path = writeTestFile(m_dir, QStringLiteral("swap.csv"),
                                           (kGoodsTitles + QStringLiteral("SP0001,6901234560002,中性笔,纸品,包,A4,2,3,晨光,\n"
                                                                          "SP0002,6901234560001,洗衣液,纸品,包,A4,2,3,晨光,\n"))
                                               .toUtf8());
        // Both codes are stored and no update is chosen, so both rows are refused before any
        // barcode is considered.
        QCOMPARE(preview(db(), ImportKind::Goods, path).refused, 2);   // codes stored, no update chosen
        // With updating chosen, SP0001 takes 6901234560002 and SP0002 takes 6901234560001 in one
        // import. This works only because barcodes held by the rows being rewritten are not
        // counted as taken.
        QCOMPARE(importFile(db(), ImportKind::Goods, path, true), 2);
        const QList<QStringList> rows = catalogue.gridRows();
        QCOMPARE(rows.at(0).at(GoodsColumn::Barcode), QStringLiteral("6901234560002"));
        QCOMPARE(rows.at(1).at(GoodsColumn::Barcode), QStringLiteral("6901234560001"));
    }

    void storedCodesAreRefusedOrUpdated()
    {
        GoodsCatalogService(db()).save(goods(QStringLiteral("SP0001"), QStringLiteral("旧名"), QStringLiteral("1"),
                                             QStringLiteral("2")),
                                       GoodsCatalogService::CodeOrigin::Existing);
        const QString path = writeTestFile(m_dir, QStringLiteral("update.csv"),
                                       (kGoodsTitles + QStringLiteral("SP0001,,新名,纸品,包,A4,3,4,华东纸业,\n")).toUtf8());
        // The code is already stored and no update is chosen, so the one row is refused.
        const MasterDataImport::Preview refused = preview(db(), ImportKind::Goods, path);
        QCOMPARE(refused.refused, 1);
        QVERIFY(MasterDataImport::result(refused.rows.first()).startsWith(QStringLiteral("编号已存在")));

        // The update rewrites the item in place: the new name, the short code derived again from
        // the new name, the retail price 4 shown as ￥4.00, and still one row.
        QCOMPARE(importFile(db(), ImportKind::Goods, path, true), 1);
        const QStringList row = GoodsCatalogService(db()).gridRows().first();
        QCOMPARE(row.at(GoodsColumn::Name), QStringLiteral("新名"));
        QCOMPARE(row.at(GoodsColumn::ShortCode), QStringLiteral("XM"));
        QCOMPARE(row.at(GoodsColumn::Retail), QStringLiteral("￥4.00"));
        QCOMPARE(goodsCount(db()), 1);
    }

    // All 5,000 rows or none: a cancel at the last row leaves the catalogue
    // empty; the whole file then goes in with codes from the numbering.
    void fiveThousandGoodsInOneTransaction()
    {
        QByteArray csv = kGoodsTitles.toUtf8();
        // Rows have no codes. Prices are n % 97 with .10 and .90, so retail always exceeds cost; n
        // = 97 gives 0.10 and 0.90, and n = 98 gives 1.10 and 1.90.
        for (int n = 1; n <= 5000; ++n)
            csv += QStringLiteral(",,商品%1,纸品,包,A4,%2.10,%2.90,华东纸业,\n").arg(n).arg(n % 97).toUtf8();
        const QString path = writeTestFile(m_dir, QStringLiteral("many.csv"), csv);
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, path);
        QCOMPARE(checked.refused, 0);
        QCOMPARE(checked.rows.size(), 5000);

        qint64 lastDone = 0;
        // The callback returns true while done < total, so the first false comes at done == total
        // == 5000: the cancel lands after every row was handled, and the count of 0 shows all of
        // them were rolled back.
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, MasterDataImport(db(), ImportKind::Goods).write(checked, [&](qint64 done, qint64 total) {
            lastDone = done;
            return done < total;
        }));
        QCOMPARE(lastDone, 5000);
        QCOMPARE(goodsCount(db()), 0);

        // The same preview can be written again after the cancel, and this time it assigns
        // generated codes to all 5,000 rows.
        QCOMPARE(MasterDataImport(db(), ImportKind::Goods).write(checked), 5000);
        QCOMPARE(goodsCount(db()), 5000);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT SP_BH) FROM SP_JCXXB")).toLongLong(), 5000);
        // Row n carries serial n, so the last one, prefix + "5000", holds 商品5000. This would not
        // hold had the cancelled write kept the serials it drew.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SP_NM FROM SP_JCXXB WHERE SP_BH = :c"),
                             {{QStringLiteral(":c"), goodsPrefix(db()) + QStringLiteral("5000")}})
                     .toString(),
                 QStringLiteral("商品5000"));
    }

    // Of two columns with one title the visible one is imported; a hidden
    // column fills a field only when no visible column does.
    void hiddenColumnsGiveWay()
    {
        TestWorkbook book;
        // Titles by column: A code, B retail, C retail, D name, E supplier, F cost, G category, H
        // spec. B and F are hidden. Row 2 puts 99 in B, 12.5 in C and 10 in F.
        book.sharedStrings = QStringList{"商品编号", "零售价", "零售价", "商品名称", "供应商", "采购单价", "复印纸", "华东纸业",
                                         "商品分类", "商品规格", "纸品", "A4"};
        book.sheet = "<cols><col min=\"2\" max=\"2\" hidden=\"1\"/><col min=\"6\" max=\"6\" hidden=\"1\"/></cols><sheetData>"
                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
                     "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>5</v></c>"
                     "<c r=\"G1\" t=\"s\"><v>8</v></c><c r=\"H1\" t=\"s\"><v>9</v></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>SP0001</t></is></c><c r=\"B2\"><v>99</v></c><c r=\"C2\"><v>12.5</v></c>"
                     "<c r=\"D2\" t=\"s\"><v>6</v></c><c r=\"E2\" t=\"s\"><v>7</v></c><c r=\"F2\"><v>10</v></c>"
                     "<c r=\"G2\" t=\"s\"><v>10</v></c><c r=\"H2\" t=\"s\"><v>11</v></c></row></sheetData>";
        const QString path = book.write(m_dir, QStringLiteral("hidden.xlsx"));
        const MasterDataImport::Table table = MasterDataImport::readTable(ImportKind::Goods, path);
        const QList<int> mapping = MasterDataImport::matchTitles(ImportKind::Goods, table.titles, table.hidden);
        const QList<MasterDataImport::Field> fields = MasterDataImport::fields(ImportKind::Goods);
        // Mapping entries are zero-based columns. Hidden B loses to visible C, so the retail price
        // is 12.5 and not 99.
        QCOMPARE(mapping.at(1), -1);
        QCOMPARE(fields.at(mapping.at(2)).column, int(GoodsColumn::Retail));
        QCOMPARE(fields.at(mapping.at(5)).column, int(GoodsColumn::Cost));   // hidden, but the only one
        // Column labels give the letter and mark hidden columns.
        QCOMPARE(MasterDataImport::columnLabel(table, 1), QStringLiteral("零售价（B 列，隐藏）"));
        QCOMPARE(MasterDataImport::columnLabel(table, 2), QStringLiteral("零售价（C 列）"));
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, path);
        QCOMPARE(checked.rows.size(), 1);
        QCOMPARE(MasterDataImport::result(checked.rows.first()), QStringLiteral("新增 SP0001"));
        QCOMPARE(MasterDataImport(db(), ImportKind::Goods).write(checked), 1);
        QCOMPARE(GoodsCatalogService(db()).gridRows().first().at(GoodsColumn::Retail), QStringLiteral("￥12.50"));
    }

    // The title row is the one among the first rows with known titles: a
    // merged caption and a blank row above it are left out, and lines keep
    // their numbers in the file.
    void titleRowFoundUnderACaption_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("titleLine");
        QTest::newRow("caption and blank row")
            << QStringLiteral("商品资料表,,,,,,,,,\n,,,,,,,,,\n").toUtf8() + kGoodsTitles.toUtf8()
                   + QStringLiteral("SP0001,,复印纸,纸品,包,A4,10,12,华东纸业,\n").toUtf8()
            << 3;
        QTest::newRow("titles first") << kGoodsTitles.toUtf8() + QStringLiteral("SP0001,,复印纸,纸品,包,A4,10,12,华东纸业,\n").toUtf8()
                                      << 1;
    }
    void titleRowFoundUnderACaption()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, titleLine);
        const QString path = writeTestFile(m_dir, QStringLiteral("caption.csv"), bytes);
        QCOMPARE(MasterDataImport::readTable(ImportKind::Goods, path).titleLine, titleLine);
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, path);
        QCOMPARE(checked.rows.size(), 1);
        // The data row keeps its line number in the file, not its position after the title row.
        QCOMPARE(checked.rows.first().line, titleLine + 1);
        QCOMPARE(MasterDataImport::result(checked.rows.first()), QStringLiteral("新增 SP0001"));
    }

    // When nothing is left to import the message says what the file held.
    void noRowsSaysWhatWasFound()
    {
        const QString titlesOnly = writeTestFile(m_dir, QStringLiteral("titles.csv"),
                                                 QStringLiteral("商品清单\n商品编号,商品名称\n").toUtf8());
        QCOMPARE(MasterDataImport::noRowsMessage(MasterDataImport::readTable(ImportKind::Goods, titlesOnly)),
                 QStringLiteral("文件中没有数据行：文件第 2 行是标题（商品编号、商品名称），其下没有数据"));
        TestWorkbook book;
        // A workbook written with no sheet content reads as an empty sheet named Sheet1, and the
        // message says so.
        const QString empty = book.write(m_dir, QStringLiteral("empty.xlsx"));
        QCOMPARE(MasterDataImport::noRowsMessage(MasterDataImport::readTable(ImportKind::Goods, empty)),
                 QStringLiteral("文件中没有数据行：工作表“Sheet1”是空的"));
    }

    // A row the file cannot give as it shows is refused with its line, and
    // nothing of the file is written.
    void unreadableRowsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("badRow");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NUL in a name") << QByteArray("SP0002,,\xe5\xa4\x8d") + '\0' + "\xe5\x8d\xb0\xe7\xba\xb8,w,b,A4,1,2,s,\n"
                                       << "含有空字符（NUL），文件已损坏，请检查";
        QTest::newRow("invalid UTF-8 byte") << QByteArray("SP0002,,\xff\xe5\x8d\xb0,w,b,A4,1,2,s,\n")
                                            << "含有无法识别的字符，文件的编码不对或已损坏，请检查";
        QTest::newRow("NUL in the remark") << QByteArray("SP0002,,x,w,b,A4,1,2,s,a") + '\0' + "b\n"
                                                      << "含有空字符（NUL），文件已损坏，请检查";
    }
    void unreadableRowsAreRefused()
    {
        QFETCH(QByteArray, badRow);
        QFETCH(QString, reason);
        const QString path = writeTestFile(m_dir, QStringLiteral("bad.csv"),
                                           kGoodsTitles.toUtf8() + QStringLiteral("SP0001,,复印纸,纸品,包,A4,10,12,华东纸业,\n").toUtf8() + badRow);
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, path);
        QCOMPARE(checked.rows.size(), 2);
        QCOMPARE(checked.refused, 1);
        QCOMPARE(checked.rows.at(1).line, 3);
        QCOMPARE(MasterDataImport::result(checked.rows.at(1)), reason);
        // The good row before the bad one still reads intact, so a bad row spoils only itself,
        // while write still refuses the whole file.
        QCOMPARE(checked.rows.at(0).texts.at(GoodsColumn::Name), QStringLiteral("复印纸"));
        QVERIFY_THROWS_EXCEPTION(UserError, MasterDataImport(db(), ImportKind::Goods).write(checked));
        QCOMPARE(goodsCount(db()), 0);
    }

    // A formula without a usable result in an imported column refuses its
    // row saying so; results are read as shown (12.987 shown as 12.99).
    void formulaResultsImportAsShown()
    {
        TestWorkbook book;
        book.workbookExtra = QByteArray();
        // Titles occupy columns A to H: code, name, cost, retail, supplier, remark, category,
        // spec.
        book.sharedStrings = QStringList{"商品编号", "商品名称", "采购单价", "零售价", "供应商", "说明", "商品分类", "商品规格"};
        // Style 1 uses built-in number format 2, two decimals. D2, a formula cached as 12.987, is
        // therefore read as shown, 12.99.
        book.styles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs>";
        QByteArray sheet = "<sheetData><row r=\"1\">";
        for (int c = 0; c < 8; ++c)
            sheet += "<c t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
        // Fills category and spec in G and H. '%' is replaced by the row number, and the next cell
        // without a reference follows in order.
        const QByteArray kindAndSize = "<c r=\"G%\" t=\"inlineStr\"><is><t>纸品</t></is></c><c t=\"inlineStr\"><is><t>A4</t></is></c>";
        sheet += "</row>"
                 "<row r=\"2\"><c t=\"inlineStr\"><is><t>SP0001</t></is></c><c t=\"inlineStr\"><is><t>复印纸</t></is></c>"
                 "<c><v>10</v></c><c s=\"1\"><f>C2*1.2987</f><v>12.987</v></c><c t=\"inlineStr\"><is><t>华东纸业</t></is></c>"
                 + QByteArray(kindAndSize).replace('%', '2') + "</row>"
                 "<row r=\"3\"><c t=\"inlineStr\"><is><t>SP0002</t></is></c><c t=\"inlineStr\"><is><t>胶水</t></is></c>"
                 "<c><f>1+1</f></c><c><v>3</v></c><c t=\"inlineStr\"><is><t>华东纸业</t></is></c><c t=\"inlineStr\"><is><t>备注</t></is></c>"
                 + QByteArray(kindAndSize).replace('%', '3') + "</row>"
                 "</sheetData>";
        book.sheet = sheet;
        const MasterDataImport::Preview checked = preview(db(), ImportKind::Goods, book.write(m_dir, QStringLiteral("f.xlsx")));
        QCOMPARE(checked.rows.size(), 2);
        QCOMPARE(checked.rows.at(0).texts.at(GoodsColumn::Retail), QStringLiteral("12.99"));
        QCOMPARE(MasterDataImport::result(checked.rows.at(0)), QStringLiteral("新增 SP0001"));
        // C3 holds the formula 1+1 with no cached value, so its row is refused and the message
        // names column C.
        QCOMPARE(MasterDataImport::result(checked.rows.at(1)),
                 QStringLiteral("C 列是公式，文件中没有保存可用的计算结果，请在表格程序中重新计算并保存后再导入"));
    }

    // Mutated files are checked and written whole or not at all: after each
    // the catalogue holds every row of its preview or none.
    void mutatedFilesWriteAllOrNothing()
    {
        QByteArray csv = kGoodsTitles.toUtf8();
        // Six clean rows: codes SP1 to SP6, barcodes 6900000000001 to 6900000000006, cost n.10,
        // retail n.90, and a quoted remark containing a comma.
        for (int n = 1; n <= 6; ++n)
            csv += QStringLiteral("SP%1,690000000000%1,商品%1,纸品,包,A4,%1.10,%1.90,华东纸业,\"备注, %1\"\n").arg(n).toUtf8();
        // The inserted tokens include separators, a quote, a newline, a minus sign, an overlong
        // number, an invalid byte, a NUL byte, the code SP1 that row 1 already has, and runs of
        // empty fields.
        Mutator mutator({csv}, {",", "\"", "\n", "-", "99999999999999999999", "\xff", QByteArray(1, '\0'), "SP1", ",,,,"}, 20261215u);
        int whole = 0;
        int refused = 0;
        for (int n = 0; n < 60; ++n) {
            // The table is emptied each round so the count reflects only this file.
            db().exec(QStringLiteral("DELETE FROM SP_JCXXB"));
            const QString path = writeTestFile(m_dir, QStringLiteral("mutated.csv"), mutator.next());
            MasterDataImport::Preview checked;
            try {
                checked = preview(db(), ImportKind::Goods, path);
            } catch (const UserError &) {
                // A file the reader rejects outright never reaches write and is not counted.
                continue;
            }
            try {
                // If write succeeds, every previewed row was written. If it throws, some row was
                // refused and nothing was written.
                const int written = MasterDataImport(db(), ImportKind::Goods).write(checked);
                QCOMPARE(goodsCount(db()), qint64(written));
                QCOMPARE(written, int(checked.rows.size()));
                ++whole;
            } catch (const UserError &) {
                QVERIFY(checked.refused > 0);
                QCOMPARE(goodsCount(db()), 0);
                ++refused;
            }
        }
        // Both outcomes must occur among the 60 files, so neither branch goes untested.
        QVERIFY(whole > 0 && refused > 0);
    }

    void otherTitlesAreLeftOut()
    {
        const QList<int> mapping =
            MasterDataImport::matchTitles(ImportKind::Goods, {" 商品名称 ", "品名", "拼音简码", "单位", "商品名称"});
        const QList<MasterDataImport::Field> fields = MasterDataImport::fields(ImportKind::Goods);
        QCOMPARE(mapping.size(), 5);
        QCOMPARE(fields.at(mapping.at(0)).column, int(GoodsColumn::Name));
        QCOMPARE(mapping.at(1), -1);   // unknown
        QCOMPARE(mapping.at(2), -1);   // the short code is worked out, never read
        QCOMPARE(fields.at(mapping.at(3)).column, int(GoodsColumn::Unit));   // the grid's own title
        QCOMPARE(mapping.at(4), -1);   // a field is filled from one column only
    }

    // The command line prints the same report and writes nothing when a row is refused.
    void commandLineReportsEveryRow()
    {
        // The command line is only run against the embedded backend.
        if (TestBackend::isPostgres())
            QSKIP("stockctl is checked on the embedded default");
        QTemporaryDir folder;
        // Each run returns the exit code and the printed output.
        const auto run = [&folder](const QStringList &args) { return runStockctl(folder.path(), args); };
        QCOMPARE(run({QStringLiteral("init")}).first, 0);
        QCOMPARE(run({QStringLiteral("create-account-set"), QStringLiteral("shop"), QStringLiteral("门店")}).first, 0);
        const QString bad = writeTestFile(m_dir, QStringLiteral("cli-bad.csv"),
                                      (QStringLiteral("客户编号,客户名称,联系人,电话,备注\n"
                                                      ",华东纸业,王五,021,\n"
                                                      ",长城文具,,010,没有联系人\n"))
                                          .toUtf8());
        const auto [refusedCode, refusedOutput] = run({QStringLiteral("import-customers"), QStringLiteral("shop"), bad});
        QCOMPARE(refusedCode, 1);
        QVERIFY2(refusedOutput.contains(QStringLiteral("第 2 行: 新增（自动编号）")), qPrintable(refusedOutput));
        QVERIFY2(refusedOutput.contains(QStringLiteral("第 3 行: 打\"*\"号为必填项,不能为空,请核对")), qPrintable(refusedOutput));

        // The fax column is not a customer field, so the output lists it as not imported, with its
        // column letter E.
        const QString good = writeTestFile(m_dir, QStringLiteral("cli-good.csv"),
                                       (QStringLiteral("客户编号,客户名称,联系人,电话,传真号\n,华东纸业,王五,021,123\n")).toUtf8());
        const auto [code, output] = run({QStringLiteral("import-customers"), QStringLiteral("shop"), good});
        QCOMPARE(code, 0);
        QVERIFY2(output.contains(QStringLiteral("不导入的列: 传真号（E 列）")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("导入的列: 客户名称（B 列） -> 客户名称")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("已导入: 1")), qPrintable(output));

        // A hostile workbook is a refusal with its reason, never a crash.
        TestWorkbook hostile;
        // A cell reference far outside the sheet is refused with the reference in the reason, and
        // the exit code is 1.
        hostile.sheet = "<sheetData><row r=\"1\"><c r=\"ZZZZZZZZ2\"><v>1</v></c></row></sheetData>";
        const auto [hostileCode, hostileOutput] =
            run({QStringLiteral("import-customers"), QStringLiteral("shop"), hostile.write(m_dir, QStringLiteral("hostile.xlsx"))});
        QCOMPARE(hostileCode, 1);
        QVERIFY2(hostileOutput.contains(QStringLiteral("单元格 ZZZZZZZZ2 超出工作表的范围")), qPrintable(hostileOutput));
        const auto [emptyCode, emptyOutput] = run({QStringLiteral("import-customers"), QStringLiteral("shop"),
                                                   writeTestFile(m_dir, QStringLiteral("empty.csv"), "\n\n")});
        QCOMPARE(emptyCode, 1);
        QVERIFY2(emptyOutput.contains(QStringLiteral("文件中没有数据行：文件是空的")), qPrintable(emptyOutput));

        // The program folder is pointed at the command line's folder so the connection settings
        // come from there. It is cleared again right after opening.
        ProgramFolder::setPath(folder.path());
        Database shop(ConnectionSettings::fromDataConfig(), QStringLiteral("shop"));
        ProgramFolder::setPath(QString());
        // Only the good file's row is stored, because the refused files wrote nothing. Its short
        // code is derived from the customer name.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KH_XXB")).toInt(), 1);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT KH_JM FROM KH_XXB")).toString(), QStringLiteral("HDZY"));
    }
};

QTEST_GUILESS_MAIN(TestMasterDataImport)
#include "test_master_data_import.moc"
