/*
 * Tests the lookup lists and the lookup window on a scratch account set made anew for each test.
 * Helpers insert goods, suppliers and sales lines straight into the tables. LookupService lists
 * rows per mode, filters them by a keyword and reads a chosen row's full record back. The window
 * shows its list in "bg", filters on "BitBtn1", and passes the chosen row to the callback it was
 * built with. That happens on "BitBtn2", on a double-click or on pick().
 */
#include "reports/windows/LookupWindow.h"
#include "support/MessageRecorder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"
#include "values/Money.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// Inserts into the named table with size A4 and price 21.5. An empty barcode becomes "69" plus the
// code, so SP0002 gets 69SP0002.
void addGoods(Database &db, const QString &table, const QString &code, const QString &name,
              const QString &barcode = {})
{
    db.exec(QStringLiteral("INSERT INTO %1 (SP_BH, SP_TM, SP_NM, SP_GG, SP_GJDJ) VALUES (:bh, :tm, :nm, 'A4', 21.5)")
                .arg(table),
            {{":bh", code}, {":tm", barcode.isEmpty() ? "69" + code : barcode}, {":nm", name}});
}

void addSupplier(Database &db, const QString &id, const QString &name)
{
    db.exec("INSERT INTO GYS_XXB (GYS_ID, GYS_NM) VALUES (:id, :nm)", {{":id", id}, {":nm", name}});
}

// An audited delivery line; the barcode names its goods.
void addSalesLine(Database &db, const QString &number, const QString &name, int quantity)
{
    // The barcode is "69" plus the name, so lines can be told apart by name.
    db.exec("INSERT INTO SP_XSB (SP_XSBH, SP_TM, SP_NM, SP_GG, SP_XSSL) VALUES (:bh, :tm, :nm, 'A4', :sl)",
            {{":bh", number}, {":tm", "69" + name}, {":nm", name}, {":sl", quantity}});
}

// Display text of column c in each row, top to bottom.
QStringList column(const QAbstractItemModel *model, int c)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, c).data().toString();
    return texts;
}
}

class TestLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    // A new set per test, so every list starts empty; cleanup drops it.
    void init() { m_set.emplace("lookup"); }
    void cleanup() { m_set.reset(); }

    void everyModeListsOnANewAccountSet_data()
    {
        QTest::addColumn<int>("kind");
        for (LookupKind kind : allLookupKinds())
            QTest::newRow(qPrintable(lookupMode(kind).caption)) << int(kind);
    }
    void everyModeListsOnANewAccountSet()
    {
        QFETCH(int, kind);
        const LookupMode &mode = lookupMode(LookupKind(kind));
        LookupService service(m_set->db());
        // A new set lists nothing, with or without a keyword.
        QVERIFY(service.list(mode).isEmpty());
        QVERIFY(service.list(mode, "纸").isEmpty());
        QCOMPARE(mode.titles.size(), mode.columns.size());
        // A numbered mode has one width more than it has columns, for the number column: two
        // columns numbered need three widths.
        QCOMPARE(mode.widths.size(), mode.columns.size() + (mode.numbered ? 1 : 0));
    }

    void keywordIsMatchedLiterally_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "复印" << QStringList{"复印机", "复印纸"};
        // An empty keyword filters nothing, so all eight names come back.
        QTest::newRow("empty keyword") << "" << QStringList{"100%纯棉毛巾", "A_B 夹子", "Apple苹果", "AxB 夹子", "O'Neil 签字笔",
                                                             "反斜杠\\笔", "复印机", "复印纸"};
        // Letters match in either case.
        QTest::newRow("letters in either case") << "aPPLE" << QStringList{"Apple苹果"};
        // Wildcard characters match only themselves: "%" finds only the name containing it, and
        // "A_B" does not find "AxB 夹子".
        QTest::newRow("percent") << "%" << QStringList{"100%纯棉毛巾"};
        QTest::newRow("underscore") << "A_B" << QStringList{"A_B 夹子"};
        QTest::newRow("quote") << "O'N" << QStringList{"O'Neil 签字笔"};
        QTest::newRow("backslash") << "\\" << QStringList{"反斜杠\\笔"};
        // A keyword carrying a statement matches nothing, and the list still returns all eight
        // goods afterwards.
        QTest::newRow("statement in the keyword") << "'; DROP TABLE SP_JCXXB; --" << QStringList{};
        QTest::newRow("no match") << "冰箱" << QStringList{};
    }
    void keywordIsMatchedLiterally()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        Database &db = m_set->db();
        const QStringList all{"复印纸", "复印机", "100%纯棉毛巾", "O'Neil 签字笔", "A_B 夹子", "AxB 夹子", "反斜杠\\笔",
                              "Apple苹果"};
        for (int i = 0; i < all.size(); ++i)
            addGoods(db, "SP_JCXXB", QStringLiteral("SP%1").arg(i + 1, 4, 10, QLatin1Char('0')), all[i]);
        LookupService service(db);
        const LookupMode &mode = lookupMode(LookupKind::PurchaseGoods);
        QStringList found;
        for (const QStringList &row : service.list(mode, keyword))
            found << row[1];
        // Sorted so that list order does not matter; the expected lists are in the same code-point
        // order.
        found.sort();
        QCOMPARE(found, names);
        QCOMPARE(service.list(mode).size(), all.size());
    }

    void supplierPickNarrowsAndWritesTheName()
    {
        Database &db = m_set->db();
        addSupplier(db, "GYS0001", "华东纸业");
        addSupplier(db, "GYS0002", "华南文具");
        addSupplier(db, "GYS0003", "北方贸易");
        QStringList picked;
        // The callback only keeps the row it is handed.
        LookupWindow window(db, LookupKind::OrderSupplier, [&](const LookupPick &p) { picked = p.row; });
        QCOMPARE(window.objectName(), "TForm14");
        QCOMPARE(window.findChild<QGroupBox *>("cxsx")->title(), "订单供应商查询");
        auto *grid = window.findChild<QTableView *>("bg");
        // The numbered list shows the number in column 0 and the name in column 1.
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), "序号");
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), "供应商名称");
        QCOMPARE(grid->model()->rowCount(), 3);

        typeText(window.findChild<QLineEdit *>("gjz"), "华");
        QTest::mouseClick(window.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        // The filter keeps the two names containing "华" and numbers them again from 1.
        QCOMPARE(column(grid->model(), 0), (QStringList{"1", "2"}));
        QCOMPARE(column(grid->model(), 1), (QStringList{"华东纸业", "华南文具"}));

        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::mouseClick(window.findChild<QPushButton *>("BitBtn2"), Qt::LeftButton);
        // The handed row leaves out the number column, and the dialog ends accepted.
        QCOMPARE(picked, QStringList{"华南文具"});
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void goodsPickHandsBackTheWholeRecord()
    {
        Database &db = m_set->db();
        addGoods(db, "SP_JCXXB", "SP0001", "复印纸", "6901234567892");
        addGoods(db, "SP_JCXXB", "SP0002", "订书机");
        LookupPick picked;
        // Goods rows show code, name and size; the pick also carries the full record.
        LookupWindow window(db, LookupKind::PurchaseOrderGoods, [&](const LookupPick &p) { picked = p; });
        auto *grid = window.findChild<QTableView *>("bg");
        QCOMPARE(column(grid->model(), 1), (QStringList{"复印纸", "订书机"}));
        const QModelIndex first = grid->model()->index(0, 1);
        grid->setCurrentIndex(first);
        // A double-click picks the same as the button does.
        emit grid->doubleClicked(first);
        QCOMPARE(picked.row, (QStringList{"SP0001", "复印纸", "A4"}));
        QCOMPARE(picked.record.value("SP_TM").toString(), "6901234567892");
        // The price 21.5 is read back as 2150 fen.
        QCOMPARE(moneyFromSql(picked.record.value("SP_GJDJ")), Money::fromFen(2150));
    }

    void returnPickReadsTheLineByNumberAndName()
    {
        Database &db = m_set->db();
        addSalesLine(db, "XS202403050001", "复印纸", 5);
        addSalesLine(db, "XS202403050001", "订书机", 2);
        LookupPick picked;
        LookupWindow window(db, LookupKind::SalesLine, [&](const LookupPick &p) { picked = p; });
        auto *grid = window.findChild<QTableView *>("bg");
        // Found by name, so the test does not rely on list order.
        const int row = int(column(grid->model(), 1).indexOf("订书机"));
        grid->setCurrentIndex(grid->model()->index(row, 0));
        window.pick();
        QCOMPARE(picked.record.value("SP_NM").toString(), "订书机");
        QCOMPARE(picked.record.value("SP_XSSL").toInt(), 2);
    }

    // Two lines of one delivery with the same goods name and size are two
    // rows of the list, the row key out of sight; each pick reads its own line.
    void returnPickReadsTheLineByItsKey()
    {
        Database &db = m_set->db();
        // Two lines with the same number, name and size, told apart only by barcode and quantity.
        for (const auto &[barcode, quantity] : {std::pair{"6901", 1}, std::pair{"6902", 10}})
            db.exec("INSERT INTO SP_XSB (SP_XSBH, SP_TM, SP_NM, SP_GG, SP_XSSL) VALUES ('XS202403050001', :tm, '水杯', "
                    "'500ml', :sl)",
                    {{":tm", barcode}, {":sl", quantity}});
        for (int row : {0, 1}) {
            LookupPick picked;
            // A new window each round, so each pick starts from a fresh list.
            LookupWindow window(db, LookupKind::SalesLine, [&](const LookupPick &p) { picked = p; });
            auto *grid = window.findChild<QTableView *>("bg");
            QCOMPARE(grid->model()->rowCount(), 2);
            // Three columns are shown and none of them is the key, yet each pick reads back its
            // own barcode and quantity.
            QCOMPARE(grid->model()->columnCount(), 3);
            QCOMPARE(column(grid->model(), 1), (QStringList{"水杯", "水杯"}));
            grid->setCurrentIndex(grid->model()->index(row, 0));
            window.pick();
            QCOMPARE(picked.record.value("SP_TM").toString(), row == 0 ? "6901" : "6902");
            QCOMPARE(picked.record.value("SP_XSSL").toInt(), row == 0 ? 1 : 10);
        }
    }

    // A saved but unaudited receipt or delivery holds only its number in the
    // detail table; such a row is nothing to return against.
    void returnListsOfferAuditedLinesOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("numberColumn");
        QTest::newRow("采购单号查询") << int(LookupKind::PurchaseLine) << "SP_CGB" << "RK_BH";
        QTest::newRow("销售单号查询") << int(LookupKind::SalesLine) << "SP_XSB" << "SP_XSBH";
    }
    void returnListsOfferAuditedLinesOnly()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, numberColumn);
        Database &db = m_set->db();
        const QString insert = QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_NM) VALUES (:n, :tm, :nm)").arg(table, numberColumn);
        // MAX(ID) gives the key of the row just inserted, used to build the rows below.
        const QString lastKey = QStringLiteral("SELECT MAX(ID) FROM %1").arg(table);
        db.exec(insert, {{":n", "CG202403050001"}, {":tm", "6901"}, {":nm", "复印纸"}});
        const QString audited = db.scalar(lastKey).toString();
        // A row holding only its number.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('CG202403050002')").arg(table, numberColumn));
        const QString placeholder = db.scalar(lastKey).toString();
        // A line whose barcode is empty.
        db.exec(insert, {{":n", "CG202403050003"}, {":tm", ""}, {":nm", "复印纸"}});
        const QString withoutBarcode = db.scalar(lastKey).toString();
        const LookupMode &mode = lookupMode(LookupKind(kind));
        LookupService service(db);
        // Each row ends in the line's row key, which a pick reads back by.
        QCOMPARE(service.list(mode), (QList<QStringList>{{"CG202403050001", "复印纸", "", audited}}));
        QCOMPARE(service.list(mode, "复印").size(), 1);
        // Asked for directly by their keys, the excluded rows still give no record.
        QVERIFY(service.record(mode, {"CG202403050003", "复印纸", "", withoutBarcode}).isEmpty());
        QVERIFY(service.record(mode, {"CG202403050002", "", "", placeholder}).isEmpty());
        // The full line's record is found by its key.
        QCOMPARE(service.record(mode, {"CG202403050001", "复印纸", "", audited}).value("SP_TM").toString(), "6901");
    }

    void pickOnAnEmptyListDoesNothing()
    {
        bool called = false;
        LookupWindow window(m_set->db(), LookupKind::Customer, [&](const LookupPick &) { called = true; });
        window.show();
        // With no rows, pick neither calls back nor closes the window.
        window.pick();
        QVERIFY(!called);
        QVERIFY(window.isVisible());
    }

private:
    // Optional so init can build it and cleanup can drop it.
    std::optional<ScratchAccountSet> m_set;
};

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
