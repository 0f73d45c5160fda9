/*
 * Drives the distribution order window the way a user would, then checks what it shows and what it
 * writes. Each test opens a fresh window on a test bed that init seeds with four goods. It scans
 * barcodes into tm, types quantities into SL and clicks lines and buttons, then reads back grid
 * cells, the status bar panels, the recorded message boxes and the SP_PSB rows. Every control is
 * found by its object name, so the tests depend on those names staying as they are. Expected order
 * numbers come from numberOfToday, so they follow AppClock rather than a fixed day.
 */
#include "support/WindowTestBed.h"
#include "support/OpenedUrls.h"
#include "support/TestBackend.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WorkbookReader.h"
#include "support/TestSession.h"

#include "ProgramFolder.h"
#include "distribution/windows/DistributionCommands.h"
#include "distribution/windows/DistributionOrderWindow.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// A session with every permission; its userId is what each scanned line shows in column 11, as
// everySaveGetsItsOwnNumber checks.
const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});
// Message texts the window must show: a quantity above the goods' stock, a save with no line or a
// zero quantity, and a save missing either the courier or the receiving unit
// (refusedOrderWritesNothing expects kNoCourier for both of those).
const QString kAboveStock = QStringLiteral("数量输入错误，库存数量少于您现在所输入的数量");
const QString kNoQuantities = QStringLiteral("表中数量不正确，不能保存");
const QString kNoCourier = QStringLiteral("配送员和配送地址不能为空");

// Rebuilds the number the window proposes: PS, today's compact day, then the sequence padded to
// four digits, so sequence 1 ends in 0001 and 12 in 0012. Tests expect sequence 1 on an empty
// table and the next sequence after each save.
QString numberOfToday(int sequence)
{
    return QStringLiteral("PS") + DateText::compactDay(AppClock::today()) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

}

class TestDistributionOrderWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Owned by the test; cleanup resets it before closeBed, so no window outlives the bed it was
    // built on.
    std::unique_ptr<DistributionOrderWindow> m_window;

    QWidget &window() { return *m_window; }

    // Builds the window on the bed's database and print database. A failed load stops the whole
    // run with qFatal, since every later check would read a half-built window. Showing it lets the
    // isVisible checks and the mouse clicks reach the controls.
    void open()
    {
        m_window = std::make_unique<DistributionOrderWindow>(db(), *m_printDb, kSession);
        if (!m_window->load())
            qFatal("the window could not load");
        m_window->show();
    }

    QLineEdit *edit(const char *name) { return control<QLineEdit>(window(), name); }
    // Model behind the bg table; an empty order still has one row, as the first test expects.
    QAbstractItemModel *grid() { return control<QTableView>(window(), "bg")->model(); }
    QString cell(int row, int column) { return grid()->index(row, column).data().toString(); }
    // Text of the label panelN inside StatusBar1: panel 0 carries the line count and panel 1 the
    // total amount.
    QString panel(int i)
    {
        return control<QStatusBar>(window(), "StatusBar1")
            ->findChild<QLabel *>(QStringLiteral("panel%1").arg(i))
            ->text();
    }
    // One SP_PSB row per saved line of the order with that number.
    int savedLines(const QString &number)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM SP_PSB WHERE PS_DDH = :n"), {{":n", number}}).toInt();
    }

    // Puts a barcode in tm and presses Return, the way a scanner ends a code; every scan in these
    // tests goes through this key press.
    void scan(const QString &barcode)
    {
        edit("tm")->setText(barcode);
        QTest::keyClick(edit("tm"), Qt::Key_Return);
    }
    // Clears SL and types the quantity key by key, so the window sees a user edit. As
    // pickedGoodsComeFromStock shows, the stock check fires on these keystrokes alone, with no
    // Return.
    void typeQuantity(const char *quantity)
    {
        edit("SL")->clear();
        QTest::keyClicks(edit("SL"), QLatin1String(quantity));
    }
    void scanWithQuantity(const QString &barcode, const char *quantity)
    {
        scan(barcode);
        typeQuantity(quantity);
    }
    // Clicks the centre of the row's barcode cell (column 1) inside the viewport, which makes that
    // row the line the next typed quantity goes to.
    void clickLine(int row)
    {
        auto *view = control<QTableView>(window(), "bg");
        const QRect rect = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void fillHeader(const QString &courier, const QString &receiver)
    {
        control<QComboBox>(window(), "pxy")->setCurrentText(courier);
        edit("dz")->setText(receiver);
    }

    // Seeds one goods item. A catalogue row goes into SP_JCXXB every time, and a stock row into
    // SP_XXB only when stock is zero or more, so -1 gives goods that exist in the catalogue but
    // have no stock row. Names are 商品 plus the code, e.g. 商品SP0001.
    void addGoods(const QString &code, const QString &barcode, const char *retail, int stock)
    {
        const SqlParams p{{":bh", code}, {":tm", barcode}, {":nm", QStringLiteral("商品") + code},
                          {":ls", QLatin1String(retail)}, {":sl", stock}};
        db().exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_GJDJ, SP_LSJ) VALUES (:bh, :tm, :nm, 1, :ls)"), p);
        if (stock >= 0)
            db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJSL, "
                                     "SP_GJDJ, SP_LSJ) VALUES (:bh, :tm, :nm, 'JM', '纸品', 'A4', '包', :sl, 1, :ls)"),
                      p);
    }

private slots:
    // Skips everything when there is no backend. Qt's test mode moves the standard paths to test
    // locations, and ProgramFolder points at STOCK_INSTALL_DIR until cleanupTestCase clears it.
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    void cleanupTestCase() { ProgramFolder::setPath({}); }

    // Each test starts on a fresh bed: 6901 at 3.10 with 4 in stock, 6902 at 25.00 with 1, 6903 at
    // 1.50 with 10, and 6904 in the catalogue only.
    void init()
    {
        openBed(QStringLiteral("distribution"));
        addGoods(QStringLiteral("SP0001"), QStringLiteral("6901"), "3.10", 4);
        addGoods(QStringLiteral("SP0002"), QStringLiteral("6902"), "25.00", 1);
        addGoods(QStringLiteral("SP0003"), QStringLiteral("6903"), "1.50", 10);
        addGoods(QStringLiteral("SP0004"), QStringLiteral("6904"), "9.90", -1);   // catalogue only
    }
    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    // Opens the order through the main window's M33 command rather than open(). Because shown is
    // checked right after trigger returns, the TForm31 handler must have run by then. It checks
    // the title, the maximised state, the first number, today's dates, the empty courier and the
    // column headers, then clicks BitBtn2.
    void commandOpensAnEmptyOrderOfToday()
    {
        TestWorkspace workspace(db(), *m_printDb, kSession);
        wireDistributionCommands(workspace);
        bool shown = false;
        whenShown(QStringLiteral("TForm31"), [&](QWidget *order) {
            shown = true;
            QCOMPARE(order->windowTitle(), QStringLiteral("商品配送"));
            QVERIFY(order->windowState().testFlag(Qt::WindowMaximized));
            QCOMPARE(control<QLineEdit>(*order, "dd")->text(), numberOfToday(1));
            QCOMPARE(control<QDateEdit>(*order, "ddrq")->date(), AppClock::today());
            QCOMPARE(control<QDateEdit>(*order, "pxrq")->date(), AppClock::today());
            QVERIFY(control<QComboBox>(*order, "pxy")->currentText().isEmpty());
            QAbstractItemModel *lines = control<QTableView>(*order, "bg")->model();
            QCOMPARE(lines->rowCount(), 1);
            // The expected header texts include four leading spaces.
            QCOMPARE(lines->headerData(1, Qt::Horizontal).toString(), QStringLiteral("    条码"));
            QCOMPARE(lines->headerData(11, Qt::Horizontal).toString(), QStringLiteral("    操作员"));
            click(*order, "BitBtn2");
        });
        workspace.mainWindow().command(QStringLiteral("M33"))->trigger();
        QVERIFY(shown);
    }

    // Each save draws a number of its own; the header stays for the next order.
    void everySaveGetsItsOwnNumber()
    {
        open();
        scanWithQuantity(QStringLiteral("6901"), "3");
        // The second barcode is typed in full-width digits; cell (1, 1) later reads 6902, so the
        // window accepts them and stores the plain digits.
        scanWithQuantity(QStringLiteral("６９０２"), "1");
        QCOMPARE(panel(0), QStringLiteral("系统提示：您当前共录入条2记录"));
        // Total 3 × 3.10 + 1 × 25.00 = 34.30; row 0 shows price 3.10, quantity 3 and amount 9.30.
        QCOMPARE(panel(1), QStringLiteral("共计金额：￥34.30"));
        QCOMPARE(cell(0, 0), QStringLiteral("1"));
        QCOMPARE(cell(0, 8), QStringLiteral("3.10"));
        QCOMPARE(cell(0, 9), QStringLiteral("3"));
        QCOMPARE(cell(0, 10), QStringLiteral("￥9.30"));
        QCOMPARE(cell(1, 1), QStringLiteral("6902"));
        QCOMPARE(cell(1, 11), kSession.userId);
        fillHeader(QStringLiteral("王五"), QStringLiteral("东方商场"));
        // BitBtn1 saves. Afterwards the grid and the total are cleared, the two lines are stored
        // under sequence 1, dd moves on to sequence 2, and the receiving unit in dz is kept for
        // the next order.
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().text, QStringLiteral("配送订单已经完成"));
        QVERIFY(window().isVisible());
        QVERIFY(cell(0, 1).isEmpty());
        QCOMPARE(panel(1), QStringLiteral("共计金额：￥0.00"));
        QCOMPARE(savedLines(numberOfToday(1)), 2);
        QCOMPARE(edit("dd")->text(), numberOfToday(2));
        QCOMPARE(edit("dz")->text(), QStringLiteral("东方商场"));

        // A one-line second order is stored under sequence 2 and leaves the first order alone.
        // 6901 still has 4 in stock after orders for 3 and 1, so saving an order moves no stock.
        scanWithQuantity(QStringLiteral("6901"), "1");
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("配送订单已经完成"));
        QCOMPARE(savedLines(numberOfToday(1)), 2);
        QCOMPARE(savedLines(numberOfToday(2)), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT SP_GJSL FROM SP_XXB WHERE SP_TM = '6901'")).toInt(), 4);
    }

    void onlyNewGoodsInStockAreScanned_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        // A second scan of 6901 is refused as a duplicate. 6904 has only a catalogue row, so it is
        // refused like an unknown barcode.
        QTest::newRow("twice") << "6901" << "此商品已经存在，请重新输入";
        QTest::newRow("unknown") << "0000" << "查无此商品，请重新输入";
        QTest::newRow("not in stock") << "6904" << "查无此商品，请重新输入";
    }
    void onlyNewGoodsInStockAreScanned()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        open();
        scanWithQuantity(QStringLiteral("6901"), "2");
        scan(barcode);
        QCOMPARE(m_messages->last().caption, QStringLiteral("错误"));
        QCOMPARE(m_messages->last().text, message);
        // The refused scan leaves the grid as it was: one line, quantity 2.
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(cell(0, 9), QStringLiteral("2"));
    }

    // "..." picks from the goods in stock; the picked line waits for its quantity.
    void pickedGoodsComeFromStock()
    {
        open();
        // TForm14 is the lookup that Button1 opens. Its handler expects three goods in the list,
        // picks row 2 (expected to be SP0003) and clicks BitBtn2.
        whenShown(QStringLiteral("TForm14"), [](QWidget *lookup) {
            auto *list = control<QTableView>(*lookup, "bg");
            QCOMPARE(list->model()->rowCount(), 3);   // not the goods only in the catalogue
            list->setCurrentIndex(list->model()->index(2, 0));
            click(*lookup, "BitBtn2");
        });
        click(window(), "Button1");
        QCOMPARE(cell(0, 2), QStringLiteral("SP0003"));
        // The picked line has no quantity yet; typing 11 against a stock of 10 is refused while it
        // is typed.
        QVERIFY(cell(0, 9).isEmpty());
        typeQuantity("11");   // stock 10
        QCOMPARE(m_messages->last().text, kAboveStock);
    }

    // The quantity goes to the chosen line and is held to that line's stock.
    void quantityIsHeldToTheChosenLinesStock()
    {
        open();
        // 5 against a stock of 4 is refused, and both SL and the line fall back to 0 with amount
        // 0.00.
        scanWithQuantity(QStringLiteral("6901"), "5");   // stock 4
        QCOMPARE(m_messages->last().text, kAboveStock);
        QCOMPARE(edit("SL")->text(), QStringLiteral("0"));
        QCOMPARE(cell(0, 9), QStringLiteral("0"));
        QCOMPARE(cell(0, 10), QStringLiteral("￥0.00"));
        typeQuantity("4");
        scanWithQuantity(QStringLiteral("6902"), "1");   // stock 1
        m_messages->clear();
        clickLine(0);
        typeQuantity("3");
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(cell(0, 9), QStringLiteral("3"));
        QCOMPARE(cell(1, 9), QStringLiteral("1"));
        QCOMPARE(panel(1), QStringLiteral("共计金额：￥34.30"));

        // Return in SL with no quantity typed is refused with a prompt asking for one.
        scan(QStringLiteral("6903"));
        QTest::keyClick(edit("SL"), Qt::Key_Return);
        QCOMPARE(m_messages->last().text, QStringLiteral("请输入数量"));
    }

    void deletingALineRecomputesCountAndTotal()
    {
        open();
        scanWithQuantity(QStringLiteral("6901"), "2");
        scanWithQuantity(QStringLiteral("6902"), "1");
        scanWithQuantity(QStringLiteral("6903"), "4");
        clickLine(1);
        click(window(), "BitBtn3");
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE((QStringList{cell(0, 1), cell(0, 9), cell(0, 10)}), (QStringList{"6901", "2", "￥6.20"}));
        QCOMPARE((QStringList{cell(1, 1), cell(1, 9), cell(1, 10)}), (QStringList{"6903", "4", "￥6.00"}));
        QCOMPARE(panel(0), QStringLiteral("系统提示：您当前共录入条2记录"));
        QCOMPARE(panel(1), QStringLiteral("共计金额：￥12.20"));
    }

    void refusedOrderWritesNothing_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("courier");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        // An empty barcode means the row scans nothing. The caption differs between the quantity
        // refusals and the header refusals.
        QTest::newRow("no lines") << "" << "" << "王五" << "东方商场" << "错误" << kNoQuantities;
        QTest::newRow("quantity 0") << "6901" << "0" << "王五" << "东方商场" << "错误" << kNoQuantities;
        QTest::newRow("no courier") << "6901" << "1" << "" << "东方商场" << "出错" << kNoCourier;
        QTest::newRow("no receiving unit") << "6901" << "1" << "王五" << "" << "出错" << kNoCourier;
    }
    void refusedOrderWritesNothing()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, quantity);
        QFETCH(QString, courier);
        QFETCH(QString, receiver);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        open();
        if (!barcode.isEmpty())
            scanWithQuantity(barcode, quantity.toLatin1().constData());
        fillHeader(courier, receiver);
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().caption, caption);
        QCOMPARE(m_messages->last().text, message);
        // After a refusal the typed line is still in the grid, the number is still sequence 1, and
        // SP_PSB has no rows.
        QCOMPARE(cell(0, 1), barcode);
        QCOMPARE(edit("dd")->text(), numberOfToday(1));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_PSB")), 0);
    }

    void printAndExportCarryTheLines()
    {
        open();
        scanWithQuantity(QStringLiteral("6901"), "2");
        fillHeader(QStringLiteral("王五"), QStringLiteral("东方商场"));
        // A fixed delivery day makes the third exported column predictable; the order day stays
        // today.
        control<QDateEdit>(window(), "pxrq")->setDate(QDate(2024, 3, 7));

        // This timer rejects whatever QPrintPreviewDialog is the active modal widget, every 20 ms,
        // so the click on BitBtn5 can return. It stops when closer leaves scope.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(20);
        click(window(), "BitBtn5");
        // What BitBtn5 sent to printing lands in SPPSB of the print database: one row, with amount
        // 2 × 3.10 = 6.20.
        const auto printed = m_printDb->rows("SPPSB", {"ID", "TM", "NM", "JM", "FL", "GG", "DW", "DJ", "SL", "JE"});
        QVERIFY(printed);
        QCOMPARE(printed->size(), 1);
        QCOMPARE(printed->at(0), (QStringList{"6901", "SP0001", "商品SP0001", "JM", "纸品", "A4", "包", "3.10", "2", "￥6.20"}));

        OpenedUrls opened;
        // File URLs go to OpenedUrls instead of a real application. The scope guard removes the
        // handler even when an earlier check ends the test.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "BitBtn4");
        // BitBtn4 exports and opens the file: exactly one message, naming the exported file, and
        // exactly one opened URL.
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
        QCOMPARE(opened.urls.size(), 1);
        // Row 0 of the read-back file holds the column titles and row 1 the single line.
        const QJsonArray rows = readBack(opened.urls.first().toLocalFile())["rows"].toArray();
        QCOMPARE(rows.size(), 2);
        const QStringList titles = texts(rows[0].toArray());
        QCOMPARE(titles, (QStringList{"订单号", "配送员", "配送日期", "订单日期", "商品条码", "商品编号", "商品名称", "商品简码",
                                      "商品分类", "商品单位", "商品规格", "商品零售价", "配送地址", "订单状态"}));
        const QStringList line = texts(rows[1].toArray());
        QCOMPARE(line.mid(0, 4), (QStringList{numberOfToday(1), "王五", "2024-03-07", DateText::day(AppClock::today())}));
        // Unit comes before size here, as in the titles; column 11, the retail price, is left out
        // of the comparison.
        QCOMPARE(line.mid(4, 7), (QStringList{"6901", "SP0001", "商品SP0001", "JM", "纸品", "包", "A4"}));
        QCOMPARE(line.mid(12), (QStringList{"东方商场", "未审核"}));
    }
};

int main(int argc, char *argv[])
{
    // QApplication rather than QCoreApplication, because the tests create widgets.
    QApplication app(argc, argv);
    TestDistributionOrderWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_distribution_order_window.moc"
