/*
 * Drives OrderEntryWindow and DocumentEntryWindow with key presses, mouse clicks and button clicks
 * against the database of a WindowTestBed. init seeds a supplier, a customer, a person and three
 * goods: 6901 with stock 5 at cost 2.50 and retail 3.10, 6902 with stock 1 at 19.99 and 25.00, and
 * 6903 with no stock row. Tests scan barcodes, type quantities, pick goods through the TForm14
 * look-up and import orders through TForm35. They then check the line grid, the status panels, the
 * recorded messages and the rows written. open<W> keeps one window at a time in m_window and stops
 * the run if loading fails.
 */
#include "support/WindowTestBed.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"
#include "support/TestSession.h"

#include "documents/DocumentService.h"
#include "documents/windows/DocumentEntryWindow.h"
#include "documents/windows/OrderEntryWindow.h"
#include "masterdata/GoodsCatalogService.h"
#include "reports/PrintDatabase.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every window opens as this session with every permission granted.
const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});
const QString kNotFound = QStringLiteral("查无此商品，请重新输入");
const QString kAboveStock = QStringLiteral("数量输入错误，库存数量少于您现在所输入的数量");

}

// Lets DocumentKind be a QTest data column in runningTotalFollowsTheLines_data.
Q_DECLARE_METATYPE(DocumentKind)

class TestDocumentWindows : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Holds either window type through its QDialog base; reset in cleanup before the bed closes.
    std::unique_ptr<QDialog> m_window;

    QWidget &window() { return *m_window; }

    template<typename W>
    W &open(DocumentKind kind)
    {
        // m_window takes ownership before load, so the window is released on the next open or in
        // cleanup.
        auto *w = new W(db(), *m_printDb, kSession, kind);
        m_window.reset(w);
        if (!w->load())
            qFatal("the window could not load");
        w->show();
        return *w;
    }

    QLineEdit *edit(const char *name) { return control<QLineEdit>(window(), name); }
    QComboBox *box(const char *name) { return control<QComboBox>(window(), name); }
    // Both windows name their line grid bg. The tests read the barcode in column 1, the quantity
    // in 9, the amount in 10 and the status in 11.
    QAbstractItemModel *grid() { return control<QTableView>(window(), "bg")->model(); }
    QString cell(int row, int column) { return grid()->index(row, column).data().toString(); }
    // Reads label panel<i> of StatusBar1. The order window shows its total in panel 1, the entry
    // window in panel 4.
    QString panel(int i)
    {
        return control<QStatusBar>(window(), "StatusBar1")
            ->findChild<QLabel *>(QStringLiteral("panel%1").arg(i))
            ->text();
    }

    // Fills the barcode field and presses Return, as a scanner ends its input.
    void scan(const char *barcodeField, const QString &barcode)
    {
        QLineEdit *field = edit(barcodeField);
        field->setText(barcode);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Clears the box first so the typed digits replace the quantity instead of extending it.
    // Typing key by key fires textChanged for each key.
    void typeQuantity(const char *field, const char *quantity)
    {
        edit(field)->clear();
        QTest::keyClicks(edit(field), QLatin1String(quantity));
    }
    // A real mouse click at the centre of the row's column-1 cell, so the window's own click
    // handling takes up the line; the chosen line's barcode then shows in tm.
    void clickLine(int row)
    {
        auto *view = control<QTableView>(window(), "bg");
        const QRect rect = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The TForm14 handler is registered before the click because the look-up is shown from inside
    // it. The handler makes lookupRow current and confirms with BitBtn2.
    void pickGoods(const char *button, int lookupRow)
    {
        whenShown(QStringLiteral("TForm14"), [lookupRow](QWidget *lookup) {
            auto *list = control<QTableView>(*lookup, "bg");
            list->setCurrentIndex(list->model()->index(lookupRow, 0));
            click(*lookup, "BitBtn2");
        });
        click(window(), button);
    }

    // Types as at the keyboard, a key at a time, each key handled (and a box
    // it brings answered) before the next.
    static void typeAtUserPace(QWidget *field, const QString &keys)
    {
        // ASCII keys go through keyClick with their Latin-1 code. Other characters, such as ． or
        // 。, go through pressKeys. processEvents after each key lets any box it raised be answered
        // before the next key.
        for (const QChar key : keys) {
            if (key.unicode() < 0x80)
                QTest::keyClick(field, key.toLatin1());
            else
                pressKeys(field, QString(key));
            QCoreApplication::processEvents();
        }
    }

    // Registers the goods in SP_JCXXB and, when stock is 0 or more, adds a stock row in SP_XXB.
    // With -1, as for 6903, no stock row is made, and a sales window does not find the goods.
    void addGoods(const QString &code, const QString &barcode, const char *cost, const char *retail, int stock)
    {
        const SqlParams p{{":bh", code}, {":tm", barcode}, {":nm", QStringLiteral("商品") + code},
                          {":gj", QLatin1String(cost)}, {":ls", QLatin1String(retail)}, {":sl", stock}};
        db().exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_GJDJ, SP_LSJ) VALUES (:bh, :tm, :nm, :gj, :ls)"), p);
        if (stock >= 0)
            db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_NM, SP_GJSL, SP_GJDJ, SP_LSJ) "
                                     "VALUES (:bh, :tm, :nm, :sl, :gj, :ls)"),
                      p);
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        openBed(QStringLiteral("docs"));
        db().exec(QStringLiteral("INSERT INTO GYS_XXB (GYS_ID, GYS_NM) VALUES ('GYS0001', '华东纸业')"));
        db().exec(QStringLiteral("INSERT INTO KH_XXB (KH_ID, KH_NM) VALUES ('KH0001', '东方商场')"));
        db().exec(QStringLiteral("INSERT INTO RY_XXB (职员编号, 姓名) VALUES ('ZY0001', '李四')"));
        addGoods(QStringLiteral("SP0001"), QStringLiteral("6901"), "2.50", "3.10", 5);
        addGoods(QStringLiteral("SP0002"), QStringLiteral("6902"), "19.99", "25.00", 1);
        addGoods(QStringLiteral("SP0003"), QStringLiteral("6903"), "1.00", "1.50", -1);
    }
    // The window is destroyed while the database it was built on is still open.
    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    void twoLinePurchaseOrderIsSaved()
    {
        open<OrderEntryWindow>(DocumentKind::PurchaseOrder);
        // The first number of the day in a fresh bed: CD, the compact date, then 0001.
        const QString number = QStringLiteral("CD") + DateText::compactDay(AppClock::today()) + QStringLiteral("0001");
        QCOMPARE(edit("dd")->text(), number);
        // The counter already reads 1 on the empty window and reads 2 after two lines.
        QCOMPARE(panel(0), QStringLiteral("系统提示：您当前共录入条1记录"));
        scan("tm", QStringLiteral("6901"));
        typeQuantity("SL", "3");
        // The full-width ６９０２ still finds 6902.
        scan("tm", QStringLiteral("６９０２"));
        typeQuantity("SL", "2");
        QCOMPARE(panel(0), QStringLiteral("系统提示：您当前共录入条2记录"));
        QCOMPARE(cell(1, 10), QStringLiteral("￥39.98"));
        QCOMPARE(cell(1, 11), QStringLiteral("未审核"));
        QCOMPARE(panel(1), QStringLiteral("共计金额：￥47.48"));
        box("GK")->setCurrentText(QStringLiteral("华东纸业"));
        box("JBR")->setCurrentText(QStringLiteral("李四"));
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->last().text, QStringLiteral("信息保存成功，单号为：") + number);
        QCOMPARE(m_window->result(), int(QDialog::Accepted));

        // One row per line, in ID order. moneyFromSql gives fen, so the first amount is 3 × 250 =
        // 750.
        QSqlQuery rows = db().exec(QStringLiteral("SELECT LX, DDZT, PS_DDH, SP_GJDJ, SP_LSJ, SP_SL, ZJE FROM SP_DDB ORDER BY ID"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("采购订单"));
        QCOMPARE(rows.value(1).toString(), QStringLiteral("未审核"));
        QCOMPARE(rows.value(2).toString(), number);
        QCOMPARE(moneyFromSql(rows.value(3)), Money::fromFen(250));
        QCOMPARE(moneyFromSql(rows.value(4)), Money::fromFen(310));
        QCOMPARE(moneyFromSql(rows.value(6)), Money::fromFen(750));
        QVERIFY(rows.next());
        QCOMPARE(moneyFromSql(rows.value(3)), Money::fromFen(1999));
        QCOMPARE(rows.value(5).toInt(), 2);
        QCOMPARE(moneyFromSql(rows.value(6)), Money::fromFen(3998));
    }

    // Goods whose barcode was typed in full-width mode in the goods window are
    // found by the scanner's ASCII barcode, in the order and in the receipt.
    void fullWidthBarcodeFromTheCatalogueIsFoundByScanning_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("purchase order") << true;
        QTest::newRow("purchase receipt") << false;
    }
    void fullWidthBarcodeFromTheCatalogueIsFoundByScanning()
    {
        QFETCH(bool, order);
        // The catalogue stores the barcode in full-width digits. The scanner's ASCII form must
        // find it with no message, and the line shows the ASCII barcode with code SP0009.
        GoodsCatalogService(db()).save({QStringLiteral("SP0009"), QStringLiteral("６９０１２３４５６７８９０"),
                                        QStringLiteral("六号电池"), QStringLiteral("LHDC"), QStringLiteral("电池"),
                                        QStringLiteral("节"), QStringLiteral("AA"), QStringLiteral("5.5"),
                                        QStringLiteral("8"), QStringLiteral("华东纸业"), QString()},
                                       GoodsCatalogService::CodeOrigin::Existing);
        if (order)
            open<OrderEntryWindow>(DocumentKind::PurchaseOrder);
        else
            open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        scan("tm", QStringLiteral("6901234567890"));
        QVERIFY(m_messages->texts().isEmpty());
        QCOMPARE(cell(0, 1), QStringLiteral("6901234567890"));
        QCOMPARE(cell(0, 2), QStringLiteral("SP0009"));
    }

    void unknownAndRepeatedGoodsAreRefused()
    {
        open<OrderEntryWindow>(DocumentKind::PurchaseOrder);
        // An unknown barcode is refused, and the field is cleared for the next scan.
        scan("tm", QStringLiteral("0000"));
        QCOMPARE(m_messages->last().text, kNotFound);
        QVERIFY(edit("tm")->text().isEmpty());
        scan("tm", QStringLiteral("6901"));
        typeQuantity("SL", "1");
        // Scanning goods that are already on the document is refused. Picking them again through
        // the look-up is refused with its own text, and the grid keeps one line.
        scan("tm", QStringLiteral("6901"));
        QCOMPARE(m_messages->last().text, QStringLiteral("此商品已经存在，请重新输入"));
        pickGoods("Button2", 0);   // SP0001 again, through the look-up
        QCOMPARE(m_messages->last().text, QStringLiteral("该商品已经存在，请不要重复输入"));
        QCOMPARE(grid()->rowCount(), 1);
        // A picked line waits for its quantity before the next barcode.
        pickGoods("Button2", 1);
        QCOMPARE(grid()->rowCount(), 2);
        QVERIFY(cell(1, 9).isEmpty());
        // Row 1 still has an empty quantity, so this scan is refused and no third line is added.
        scan("tm", QStringLiteral("6903"));
        QCOMPARE(m_messages->last().text, QStringLiteral("请输入数量后再进行下一步操作"));
        QCOMPARE(grid()->rowCount(), 2);
    }

    // Goods without a barcode are refused when picked; a quantity past the
    // limit is refused as it is typed and the box goes back to 0.
    void goodsWithoutBarcodeAndHugeQuantitiesAreRefused()
    {
        // SP0004 has no barcode and no stock row, and it is row 3 of the look-up, after the three
        // seeded goods. Picking it adds no line.
        addGoods(QStringLiteral("SP0004"), QString(), "1.00", "1.50", -1);
        open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        pickGoods("Button1", 3);
        QCOMPARE(m_messages->last().text, QStringLiteral("商品“商品SP0004”没有条码，请先在商品信息中填写条码"));
        QVERIFY(cell(0, 1).isEmpty());

        scan("tm", QStringLiteral("6901"));
        m_messages->clear();
        // Nine digits exceed the limit. The box and the line's quantity go back to 0. Eight nines
        // are accepted: 99,999,999 × 2.50 = 249,999,997.50.
        typeQuantity("sl", "999999999");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("数量不能超过99,999,999")});
        QCOMPARE(edit("sl")->text(), QStringLiteral("0"));
        QCOMPARE(cell(0, 9), QStringLiteral("0"));
        typeQuantity("sl", "99999999");
        QCOMPARE(cell(0, 10), QStringLiteral("￥249,999,997.50"));
    }

    // Sales take at most the stock of each line's own goods.
    void salesQuantityIsLimitedByTheLinesStock()
    {
        open<DocumentEntryWindow>(DocumentKind::SalesDelivery);
        scan("tm", QStringLiteral("6903"));
        QCOMPARE(m_messages->last().text, kNotFound);   // no stock row: not for sale
        scan("tm", QStringLiteral("6901"));
        // 5 equals the stock of 6901, so it is accepted.
        typeQuantity("sl", "5");
        QCOMPARE(cell(0, 9), QStringLiteral("5"));
        scan("tm", QStringLiteral("6902"));
        // 2 exceeds the single unit of 6902 in stock. It is refused, and the box and the line go
        // back to 0.
        typeQuantity("sl", "2");
        QCOMPARE(m_messages->last().text, kAboveStock);
        QCOMPARE(edit("sl")->text(), QStringLiteral("0"));
        QCOMPARE(cell(1, 9), QStringLiteral("0"));
        // Back on the first line, its own stock of 5 applies, not the 1 of the goods added last.
        m_messages->clear();
        clickLine(0);
        QCOMPARE(edit("tm")->text(), QStringLiteral("6901"));
        typeQuantity("sl", "4");
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(cell(0, 9), QStringLiteral("4"));
        typeQuantity("sl", "6");
        QCOMPARE(m_messages->last().text, kAboveStock);
    }

    void refusedSaveKeepsTheWindowAndWritesNothing_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("no partner") << "" << "李四" << "1" << "供应商/客户和经办人不能为空";
        QTest::newRow("no person") << "华东纸业" << "" << "1" << "供应商/客户和经办人不能为空";
        QTest::newRow("quantity 0") << "华东纸业" << "李四" << "0" << "第1行商品“商品SP0001”的数量为0，请输入数量后再保存";
    }
    void refusedSaveKeepsTheWindowAndWritesNothing()
    {
        QFETCH(QString, partner);
        QFETCH(QString, person);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        scan("tm", QStringLiteral("6901"));
        // The quantity text holds only ASCII digits, so toLatin1 keeps it whole.
        typeQuantity("sl", quantity.toLatin1().constData());
        edit("gk")->setText(partner);
        box("jbr")->setCurrentText(person);
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, message);
        QVERIFY(window().isVisible());
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(cell(0, 1), QStringLiteral("6901"));
        // A refused save writes nothing to SP_DDB or SP_CGB, and the window keeps its line.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_DDB")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_CGB")), 0);
    }

    void deletedLineLeavesTheTotalRight()
    {
        open<OrderEntryWindow>(DocumentKind::SalesOrder);
        scan("tm", QStringLiteral("6901"));
        typeQuantity("SL", "2");
        scan("tm", QStringLiteral("6902"));
        typeQuantity("SL", "1");
        clickLine(0);
        click(window(), "BitBtn1");
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QStringLiteral("1"));
        QCOMPARE(cell(0, 1), QStringLiteral("6902"));
        QCOMPARE(panel(1), QStringLiteral("共计金额：￥25.00"));
    }

    // Quantities are whole numbers: a point typed into the quantity box is
    // refused with a message, never dropped to join 2 and 5 into 25. After the
    // message the digits before the point stand selected, so the next key
    // starts the quantity anew.
    void pointInTheQuantityIsRefused_data()
    {
        QTest::addColumn<bool>("order");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("refused");
        for (const bool order : {true, false}) {
            const char *window = order ? "order" : "receipt";
            // For 2.5, the 2 is typed, the point is refused and leaves the 2 selected, and the 5
            // replaces it: quantity 5, amount 5 × 2.50 = 12.50. A plain 12 gives 12 × 2.50 =
            // 30.00.
            QTest::addRow("%s 2.5", window) << order << "2.5" << "5" << "￥12.50" << true;
            QTest::addRow("%s 2．5", window) << order << "2．5" << "5" << "￥12.50" << true;
            QTest::addRow("%s 2。5", window) << order << "2。5" << "5" << "￥12.50" << true;
            QTest::addRow("%s 12", window) << order << "12" << "12" << "￥30.00" << false;
        }
    }
    void pointInTheQuantityIsRefused()
    {
        QFETCH(bool, order);
        QFETCH(QString, typed);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(bool, refused);
        if (order)
            open<OrderEntryWindow>(DocumentKind::PurchaseOrder);
        else
            open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        // The order window names its quantity box SL, the entry window sl.
        const char *field = order ? "SL" : "sl";
        scan("tm", QStringLiteral("6901"));
        QStringList shown;
        QObject listening;
        // shown records every text the box ever held, so a passing 25 would be caught. The
        // listening object ends the connection when the test returns.
        connect(edit(field), &QLineEdit::textChanged, &listening, [&shown](const QString &text) { shown << text; });
        typeAtUserPace(edit(field), typed);
        QCOMPARE(m_messages->texts(), refused ? QStringList{"数量必须是整数，不能输入小数点"} : QStringList());
        QVERIFY2(!shown.contains(QStringLiteral("25")), qPrintable(shown.join(u' ')));
        QCOMPARE(edit(field)->text(), quantity);
        QCOMPARE(cell(0, 9), quantity);
        QCOMPARE(cell(0, 10), amount);
    }

    // Goods picked with "..." start with an empty quantity box that has the
    // focus: what is typed is the new line's quantity, not added to the
    // previous line's.
    void pickedGoodsTakeTheQuantityTypedNext_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("order") << true;
        QTest::newRow("receipt") << false;
    }
    void pickedGoodsTakeTheQuantityTypedNext()
    {
        QFETCH(bool, order);
        if (order)
            open<OrderEntryWindow>(DocumentKind::PurchaseOrder);
        else
            open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        const char *field = order ? "SL" : "sl";
        // The look-up button is Button2 in the order window and Button1 in the entry window.
        const char *pick = order ? "Button2" : "Button1";
        pickGoods(pick, 0);
        QCOMPARE(window().focusWidget(), edit(field));
        QTest::keyClicks(edit(field), QStringLiteral("24"));
        pickGoods(pick, 1);
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(window().focusWidget(), edit(field));
        QVERIFY(edit(field)->text().isEmpty());
        QTest::keyClicks(edit(field), QStringLiteral("6"));
        QCOMPARE(cell(0, 9), QStringLiteral("24"));
        QCOMPARE(cell(1, 9), QStringLiteral("6"));
        QCOMPARE(cell(1, 10), QStringLiteral("￥119.94"));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // The receipt and the delivery show their running total as lines come,
    // change and go.
    void runningTotalFollowsTheLines_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("receipt") << DocumentKind::PurchaseReceipt
                                 << QStringList{"￥0.00", "￥7.50", "￥47.48", "￥42.48", "￥39.98"};
        QTest::newRow("delivery") << DocumentKind::SalesDelivery
                                  << QStringList{"￥0.00", "￥9.30", "￥34.30", "￥28.10", "￥25.00"};
    }
    void runningTotalFollowsTheLines()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QStringList, totals);
        open<DocumentEntryWindow>(kind);
        const auto total = [this] { return panel(4); };
        QCOMPARE(total(), "共计金额：" + totals.at(0));
        scan("tm", QStringLiteral("6901"));
        typeQuantity("sl", "3");
        QCOMPARE(total(), "共计金额：" + totals.at(1));
        scan("tm", QStringLiteral("6902"));
        // A delivery of 6902 is held to its stock of 1.
        typeQuantity("sl", kind == DocumentKind::PurchaseReceipt ? "2" : "1");
        QCOMPARE(total(), "共计金额：" + totals.at(2));
        clickLine(0);
        typeQuantity("sl", "1");
        QCOMPARE(total(), "共计金额：" + totals.at(3));
        click(window(), "BitBtn2");
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(total(), "共计金额：" + totals.at(4));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // A 13-digit barcode is shown whole: the column widens to its text, also
    // in a font larger than the list's given widths were made for.
    void barcodeColumnShowsTheWholeBarcode()
    {
        // larger holds the 12-point application font while the window is built and measured.
        const ApplicationFont larger(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
        const QString barcode = QStringLiteral("6921168509256");
        addGoods(QStringLiteral("SP0004"), barcode, "9.90", "12.00", 10);
        open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        scan("tm", barcode);
        // Lets pending layout and resizing run before the column width is measured.
        QCoreApplication::processEvents();
        auto *view = control<QTableView>(window(), "bg");
        QCOMPARE(cell(0, 1), barcode);
        QVERIFY2(columnShowsWhole(view, 1, barcode), qPrintable(QString::number(view->columnWidth(1))));
    }

    void orderIsImportedIntoAReceiptOnce()
    {
        DocumentService service(db());
        DocumentHeader h;
        h.number = service.proposeNumber(DocumentKind::PurchaseOrder, AppClock::today());
        h.partner = QStringLiteral("华东纸业");
        h.person = QStringLiteral("李四");
        h.date = AppClock::today();
        // The line comes from goodsByBarcode, so it carries the goods' stored prices.
        DocumentLine line = *service.goodsByBarcode(DocumentKind::PurchaseOrder, QStringLiteral("6901"));
        line.quantity = 4;
        const QString order = service.save(DocumentKind::PurchaseOrder, h, {line});
        // The import recomputes amounts from the stored price, not from what ZJE holds.
        db().exec(QStringLiteral("UPDATE SP_DDB SET DDZT = '已审核', ZJE = 99"));

        open<DocumentEntryWindow>(DocumentKind::PurchaseReceipt);
        // The handler is registered before dr is clicked, because TForm35 is shown from inside
        // that click. xz stays disabled until an order is clicked, and the chosen order's quantity
        // of 4 shows in bg2.
        whenShown(QStringLiteral("TForm35"), [](QWidget *import) {
            auto *orders = control<QTableView>(*import, "bg1");
            QVERIFY(!control<QAbstractButton>(*import, "xz")->isEnabled());
            const QRect rect = orders->visualRect(orders->model()->index(0, 0));
            QTest::mouseClick(orders->viewport(), Qt::LeftButton, {}, rect.center());
            QCOMPARE(control<QTableView>(*import, "bg2")->model()->index(0, 8).data().toString(), QStringLiteral("4"));
            click(*import, "xz");
        });
        click(window(), "dr");
        // After the import, the window is in order mode with the order number in panel 3, and the
        // barcode field is disabled. The amount is 4 × 2.50 = 10.00, not the 99 in ZJE.
        QCOMPARE(panel(1), QStringLiteral("订单模式"));
        QCOMPARE(panel(3), order);
        QCOMPARE(edit("gk")->text(), QStringLiteral("华东纸业"));
        QVERIFY(!edit("tm")->isEnabled());
        QCOMPARE(cell(0, 10), QStringLiteral("￥10.00"));

        // Saving asks for confirmation first, as the first recorded box shows, then reports
        // success. The order becomes 已处理 and is no longer offered for import.
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->boxes.at(0).text,
                 QStringLiteral("您确定要导入该订单吗?\n导入成功后该订单将被系统视为<已处理>\n下次将无法再重复导入"));
        QVERIFY(m_messages->last().text.startsWith(QStringLiteral("信息保存成功")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT DDZT FROM SP_DDB WHERE LX = '采购订单'")).toString(),
                 QStringLiteral("已处理"));
        QVERIFY(service.importableOrders(DocumentKind::PurchaseReceipt).isEmpty());
    }

    void importTakenElsewhereMeanwhileIsRefused()
    {
        // An audited sales order for 2 of 6901, written directly into SP_DDB.
        db().exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, LX, DDZT, GK, JBR, SP_TM, SP_BH, SP_MC, SP_GJDJ, SP_LSJ, SP_SL, ZJE) "
                                 "VALUES ('XD202401010001', '销售订单', '已审核', '东方商场', '李四', '6901', 'SP0001', "
                                 "'商品SP0001', 2.5, 3.1, 2, 6.2)"));
        auto &entry = open<DocumentEntryWindow>(DocumentKind::SalesDelivery);
        DocumentService service(db());
        // applyImport loads the order and its lines into the window without the TForm35 dialog.
        entry.applyImport(service.importableOrders(DocumentKind::SalesDelivery).at(0),
                          service.orderLines(DocumentKind::SalesDelivery, QStringLiteral("XD202401010001")));
        // Another workstation saves a delivery from the same order first.
        db().exec(QStringLiteral("UPDATE SP_DDB SET DDZT = '已处理'"));
        // The save is refused because the order was taken meanwhile. The window stays open with
        // its line, and no delivery rows reach SP_DDB or SP_XSB.
        click(window(), "BitBtn1");
        QVERIFY(m_messages->last().text.contains(QStringLiteral("其他工作站导入")));
        QVERIFY(window().isVisible());
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_DDB WHERE LX = '销售出库单'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_XSB")), 0);
    }
};

// Runs the test object under a QApplication, because the windows need one.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDocumentWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_document_windows.moc"
