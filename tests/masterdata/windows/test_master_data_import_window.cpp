/*
 * Drives the master-data import window through real files against a scratch account set: comma-
 * and tab-separated text, a hand-built workbook with a hidden sheet and a hidden column, malformed
 * workbooks, a file with titles only, and a missing file. Each test loads a file with loadFile and
 * reads the window's controls through control<T>. Where a test imports, it checks the stored rows
 * through GoodsCatalogService or PartnerService. init builds a fresh account set and message
 * recorder before every test and cleanup drops them, so no test sees another's rows or messages;
 * only the temporary folder lives for the whole class.
 */
#include "support/MessageRecorder.h"
#include "support/TestBackend.h"
#include "support/TestFiles.h"
#include "support/TestWorkbook.h"
#include "support/WindowControls.h"

#include "grid/StringGridModel.h"
#include "masterdata/GoodsCatalogService.h"
#include "masterdata/PartnerService.h"
#include "masterdata/windows/GoodsCatalogWindow.h"
#include "masterdata/windows/MasterDataImportWindow.h"
#include "masterdata/windows/PartnerListWindow.h"
#include "reports/PrintDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

class TestMasterDataImportWindow : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests write and outlives each test; the data rows of
    // hostileFilesAreRefused all rewrite the same hostile.xlsx.
    QTemporaryDir m_dir;
    std::unique_ptr<ScratchAccountSet> m_set;
    std::unique_ptr<MessageRecorder> m_messages;
    Database &db() { return m_set->db(); }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init()
    {
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("import_window"));
        m_messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        m_messages.reset();
        m_set.reset();
    }

    // A title the import does not know is mapped by hand; until then the
    // rows lack their names and the import stays off.
    void unknownTitleMappedByHand()
    {
        // The second title, 品名, matches no target field, and the second data row has no code.
        const QString path = writeTestFile(m_dir, QStringLiteral("goods.csv"),
                                           QByteArray("商品编号,品名,商品分类,商品规格,采购单价,零售价,供应商\n"
                                                      "SP0001,复印纸,纸品,A4,10,12,华东纸业\n"
                                                      ",签字笔,文具,0.5mm,1,1.5,晨光\n"));
        MasterDataImportWindow window(db(), ImportKind::Goods);
        window.show();
        QVERIFY(window.loadFile(path));
        // With its title unmatched, the second column's box dy1 starts on （不导入）, while dy0 takes
        // 商品编号 from the matching first title.
        auto *nameColumn = control<QComboBox>(window, "dy1");
        QCOMPARE(nameColumn->currentText(), QStringLiteral("（不导入）"));
        QCOMPARE(control<QComboBox>(window, "dy0")->currentText(), QStringLiteral("商品编号"));
        const auto *preview = static_cast<StringGridModel *>(control<QTableView>(window, "yl")->model());
        QCOMPARE(preview->rowCount(), 2);
        QCOMPARE(preview->rows().at(0).mid(0, 2), (QStringList{"2", "所填项不能为空，请确认"}));
        QVERIFY(!control<QPushButton>(window, "dr")->isEnabled());

        nameColumn->setCurrentIndex(nameColumn->findText(QStringLiteral("商品名称")));
        QCOMPARE(preview->rows().at(0).mid(0, 5), (QStringList{"2", "新增 SP0001", "SP0001", "", "复印纸"}));
        QCOMPARE(preview->rows().at(1).mid(0, 2), (QStringList{"3", "新增（自动编号）"}));
        QVERIFY(control<QLabel>(window, "tj")->text().contains(QStringLiteral("全部可以导入")));

        // Importing reports both rows and accepts the dialog. The line-3 row is stored second,
        // with the short code QZB for 签字笔 even though the file has no short-code column.
        click(window, "dr");
        QCOMPARE(m_messages->last().text, QStringLiteral("导入成功，共导入 2 条记录"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const QList<QStringList> rows = GoodsCatalogService(db()).gridRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).at(GoodsColumn::Name), QStringLiteral("签字笔"));
        QCOMPARE(rows.at(1).at(GoodsColumn::ShortCode), QStringLiteral("QZB"));
    }

    // "更新已有记录" turns a refused stored code into an update.
    void updateExistingIsTheUsersChoice()
    {
        // The file is written with the code read back from the service after add, so it matches
        // whatever code was actually stored.
        PartnerRecord stored;
        stored[PartnerField::Code] = QStringLiteral("GYS0001");
        for (PartnerField field : {PartnerField::Name, PartnerField::Contact, PartnerField::Phone})
            stored[field] = QStringLiteral("旧");
        PartnerService(db(), PartnerKind::Supplier).add(stored);
        const QString path = writeTestFile(m_dir, QStringLiteral("suppliers.csv"),
                                           QStringLiteral("供应商编号\t供应商名称\t联系人\t电话\n%1\t白云贸易\t李四\t020\n")
                                               .arg(PartnerService(db(), PartnerKind::Supplier).all().first()[PartnerField::Code])
                                               .toUtf8());
        MasterDataImportWindow window(db(), ImportKind::Suppliers);
        // The window is never shown; loadFile alone fills the mapping and preview. Because the
        // code already exists, the row is refused and dr is off until gxyy is ticked.
        QVERIFY(window.loadFile(path));
        QVERIFY(!control<QPushButton>(window, "dr")->isEnabled());
        control<QCheckBox>(window, "gxyy")->setChecked(true);
        QVERIFY(control<QPushButton>(window, "dr")->isEnabled());
        click(window, "dr");
        // The update rewrites the one stored supplier instead of adding a second, and takes its
        // short code BYMY from the new name.
        const QList<PartnerRecord> partners = PartnerService(db(), PartnerKind::Supplier).all();
        QCOMPARE(partners.size(), 1);
        QCOMPARE(partners.first()[PartnerField::Name], QStringLiteral("白云贸易"));
        QCOMPARE(partners.first()[PartnerField::ShortCode], QStringLiteral("BYMY"));
    }

    // The window reads the visible columns under a caption row and says
    // which sheet, which title row and which columns it used.
    void showsTheColumnsItUses()
    {
        // The first sheet is hidden, so the second, 商品, is read. Row 1 holds only a caption, row 2
        // the titles in columns A to D with 零售价 twice, and column B is hidden. Cells without an r
        // attribute are placed by their order in the row.
        TestWorkbook book;
        book.firstSheetAttributes = "state=\"hidden\"";
        book.sheetsExtra = "<sheet name=\"商品\" sheetId=\"2\" r:id=\"rId2\"/>";
        book.sharedStrings = QStringList{"商品资料（2026 年 12 月）", "商品编号", "零售价", "商品名称"};
        book.parts.insert(QStringLiteral("xl/worksheets/sheet2.xml"),
                          "<worksheet><cols><col min=\"2\" max=\"2\" hidden=\"1\"/></cols><sheetData>"
                          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                          "<row r=\"2\"><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>"
                          "<row r=\"3\"><c t=\"inlineStr\"><is><t>SP0001</t></is></c><c><v>99</v></c><c><v>12</v></c>"
                          "<c t=\"inlineStr\"><is><t>复印纸</t></is></c></row></sheetData></worksheet>");
        MasterDataImportWindow window(db(), ImportKind::Goods);
        window.show();
        QVERIFY(window.loadFile(book.write(m_dir, QStringLiteral("caption.xlsx"))));
        // ly names the sheet and the title row the window settled on.
        QCOMPARE(control<QLabel>(window, "ly")->text(), QStringLiteral("工作表“商品”，标题在第 2 行"));
        const auto *columns = control<QTableWidget>(window, "lpp");
        // lpp lists all four title columns, the hidden one included. Of the two 零售价 columns,
        // hidden B stays unmapped and visible C maps to 零售价.
        QCOMPARE(columns->rowCount(), 4);
        QCOMPARE(columns->item(1, 0)->text(), QStringLiteral("零售价（B 列，隐藏）"));
        QCOMPARE(control<QComboBox>(window, "dy1")->currentText(), QStringLiteral("（不导入）"));
        QCOMPARE(columns->item(2, 0)->text(), QStringLiteral("零售价（C 列）"));
        QCOMPARE(control<QComboBox>(window, "dy2")->currentText(), QStringLiteral("零售价"));
        const auto *preview = static_cast<StringGridModel *>(control<QTableView>(window, "yl")->model());
        // Only sheet row 3 holds data, and the preview numbers it by that sheet row.
        QCOMPARE(preview->rowCount(), 1);
        QCOMPARE(preview->rows().first().at(0), QStringLiteral("3"));
    }

    // Hostile files end in a box, never in a crash or a window that eats the memory.
    void hostileFilesAreRefused_data()
    {
        // Each row pairs a sheet body with text the refusal message must contain.
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("refusal");
        // ZZZZZZZZ lies past XFD, the last column a worksheet allows, and row 2,000,000,000 lies
        // past its last row. The third body stops inside an open row, cell and sheetData.
        QTest::newRow("column beyond XFD")
            << QByteArray("<sheetData><row r=\"1\"><c r=\"ZZZZZZZZ2\"><v>1</v></c></row></sheetData>") << "超出工作表的范围";
        QTest::newRow("row 2,000,000,000")
            << QByteArray("<sheetData><row r=\"2000000000\"><c><v>1</v></c></row></sheetData>") << "超出工作表的范围";
        QTest::newRow("tags out of order") << QByteArray("<sheetData><row r=\"1\"><c><v>1</v>") << "工作表 第 1 行";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, refusal);
        TestWorkbook book;
        book.sheet = sheet;
        MasterDataImportWindow window(db(), ImportKind::Goods);
        // Loading must fail with exactly one message containing the expected text, and dr must
        // stay disabled; QVERIFY2 prints the actual text on a mismatch.
        QVERIFY(!window.loadFile(book.write(m_dir, QStringLiteral("hostile.xlsx"))));
        QCOMPARE(m_messages->boxes.size(), 1);
        QVERIFY2(m_messages->last().text.contains(refusal), qPrintable(m_messages->last().text));
        QVERIFY(!control<QPushButton>(window, "dr")->isEnabled());
    }

    void fileWithoutRowsIsRefused()
    {
        MasterDataImportWindow window(db(), ImportKind::Customers);
        QVERIFY(!window.loadFile(writeTestFile(m_dir, QStringLiteral("titles.csv"), QByteArray("客户编号,客户名称\n"))));
        QVERIFY(!window.loadFile(m_dir.filePath(QStringLiteral("missing.xlsx"))));
        QCOMPARE(m_messages->boxes.size(), 2);
        QCOMPARE(m_messages->boxes.first().text, QStringLiteral("文件中没有数据行：文件第 1 行是标题（客户编号、客户名称），其下没有数据"));
        QVERIFY(!control<QPushButton>(window, "dr")->isEnabled());
    }

    // 导入 beside 导出 in the catalogue and the partner list; the list shows the imported rows.
    void listWindowsOpenTheImport()
    {
        // The list windows need a print database; this one sits in its own temporary folder.
        QTemporaryDir folder;
        PrintDatabase printDb(folder.filePath(QStringLiteral("pttmp.db")));
        // The customer row has no code, so its name must reach column 1 of the list's first row
        // without one.
        const QString path = writeTestFile(m_dir, QStringLiteral("customers.csv"),
                                           QByteArray("客户编号,客户名称,联系人,电话\n,华东纸业,王五,021\n"));
        PartnerListWindow partners(db(), printDb, PartnerKind::Customer);
        partners.show();
        // The handler for ImportForm is registered before the click that opens it, and loads and
        // imports from inside. Afterwards the list must already show the new row.
        whenShown(QStringLiteral("ImportForm"), [&](QWidget *window) {
            static_cast<MasterDataImportWindow *>(window)->loadFile(path);
            click(*window, "dr");
        });
        click(partners, "dr");
        QCOMPARE(control<QTableView>(partners, "stgd")->model()->index(0, 1).data().toString(), QStringLiteral("华东纸业"));

        GoodsCatalogWindow goods(db(), printDb, Session{"YH0001", "管理员", "张三", "测试帐套", "t"});
        goods.show();
        // Here the import window is left through tc without importing, and the catalogue's dr must
        // still read 导入 afterwards.
        whenShown(QStringLiteral("ImportForm"), [](QWidget *window) { click(*window, "tc"); });
        click(goods, "dr");
        QCOMPARE(goods.findChild<QPushButton *>(QStringLiteral("dr"))->text(), QStringLiteral("导入"));
    }
};

QTEST_MAIN(TestMasterDataImportWindow)
#include "test_master_data_import_window.moc"
