/*
 * Tests the stock check window, which lists every barcode whose stock, movement ledger and
 * document lines disagree. Each test starts from two agreeing stock rows, plants faults with raw
 * SQL, then checks the grid, the verdict label, the shared-barcode warning and the export button.
 * One test re-runs the check after editing the data while the window is open. Others follow the
 * export into a written workbook, and check that the menu command follows the stock-list
 * permission. db(), m_home, m_messages and m_printDb are not declared here, so they come from
 * WindowTestBed; openBed and closeBed bracket every test.
 */
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"
#include "support/TempProgramFolder.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"
#include "support/WorkbookReader.h"
#include "stock/StockRows.h"

#include "app/windows/MainWindow.h"
#include "reports/windows/ReportOutput.h"
#include "stock/StockCheckService.h"
#include "stock/StockLedger.h"
#include "stock/windows/StockCommands.h"
#include "stock/windows/StockCheckWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

// Where the window shows which comparison failed.
constexpr int kDisagreementColumn = 7;
// Line 11 of a permission row: 库存明细.
constexpr int kStockListPermission = 10;

// Reads the display text of one column from every model row, top to bottom. The tests expect an
// empty result to still show one blank row, which is why "no differences" is written as
// QStringList{""}.
QStringList column(QTableView *view, int column)
{
    QStringList cells;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        cells << view->model()->index(row, column).data().toString();
    return cells;
}

// Text of the QLabel that control finds under name in window.
QString labelText(QWidget &window, const char *name)
{
    return control<QLabel>(window, name)->text();
}

// A stock row moved by hand, behind the ledger's back.
const QString kStockMovedByHand = QStringLiteral("UPDATE SP_XXB SET SP_GJSL = SP_GJSL + 1 WHERE SP_TM = 'T2'");
// A receipt line that moved no stock.
const QString kLineWithoutMovement = QStringLiteral(
    "INSERT INTO SP_CGB (RK_BH, SP_TM, SP_NM, SP_GJDJ, SP_GJSL, SP_CGJE, ZT) VALUES ('CG1', 'T1', '复印纸', 2, 4, 8, '')");
// A movement of goods that have no stock row (and no register line).
const QString kMovementWithoutRow = QStringLiteral(
    "INSERT INTO KC_LSB (SJ, CZY, GZZ, LX, DJBH, SP_TM, SL, JE, DJSL) "
    "VALUES ('2024-03-01 10:00:00', 'YH0001', 'pc', '入库', 'CG2', 'T9', 5, 500, 5)");
// Two goods items that carry one barcode.
const QString kSharedBarcode = QStringLiteral(
    "INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM) VALUES ('SP8', '6900000000001', '笔'), ('SP9', '6900000000001', '尺')");

}

// The private WindowTestBed base supplies the database, the print database, the message recorder
// and the home folder used below.
class TestStockCheckWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Renewed in init() before every test function, so each test starts with a fresh program
    // folder.
    TempProgramFolder m_folder;

    // Two stock rows and the ledger opened over them: everything agrees.
    void storeAgreeingStock()
    {
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           2, QStringLiteral("1.50"), QStringLiteral("2.00")});
        insertStock(db(), {QStringLiteral("T2"), QStringLiteral("SP2"), QStringLiteral("打印纸"), QStringLiteral("纸品"),
                           3, QStringLiteral("2.00"), QStringLiteral("3.00")});
        // Called after both inserts. Every planted statement runs after this call, so any
        // disagreement the window reports can only come from those statements.
        StockLedger::open(db());
    }

    // Loads before showing. Showing matters because the tests check isVisible on child labels, and
    // that is false while the window itself is hidden. The caller owns the window.
    std::unique_ptr<StockCheckWindow> openCheck()
    {
        auto window = std::make_unique<StockCheckWindow>(db());
        window->load();
        window->show();
        return window;
    }

private slots:
    // Skips the whole class when the database backend is unavailable. Standard paths then use test
    // mode, and HOME points at the temporary folder, so any configuration written by the windows
    // stays out of the real user's files.
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_home.path().toUtf8());
    }

    // A failed renew stops the test before any window is opened.
    void init()
    {
        QVERIFY(m_folder.renew());
        openBed(QStringLiteral("kchd"));
    }

    void cleanup() { closeBed(); }

    // Traces of the expected columns. Moving stock by hand raises T2 from 3 to 4, so column 1
    // shows 4. A receipt line with no movement leaves T1 at 2. A movement for T9 has no stock row,
    // so both comparisons fail, joined by "；".
    void listsEveryBarcodeThatDiffers_data()
    {
        QTest::addColumn<QStringList>("planted");
        QTest::addColumn<QStringList>("barcodes");
        QTest::addColumn<QStringList>("disagreements");
        QTest::addColumn<QStringList>("stockQuantities");
        QTest::addColumn<QString>("verdict");

        const QString agree = StockCheckWindow::agreementText();
        QTest::newRow("agreeing") << QStringList() << QStringList{""} << QStringList{""} << QStringList{""} << agree;
        // Goods sharing a barcode do not make the sums differ: only the warning names them.
        QTest::newRow("shared barcode") << QStringList{kSharedBarcode} << QStringList{""} << QStringList{""}
                                        << QStringList{""} << agree;
        QTest::newRow("stock moved by hand")
            << QStringList{kStockMovedByHand} << QStringList{"T2"} << QStringList{"库存与流水不符"} << QStringList{"4"}
            << StockCheckService::differencesText(1);
        QTest::newRow("line without movement")
            << QStringList{kLineWithoutMovement} << QStringList{"T1"} << QStringList{"流水与单据不符"}
            << QStringList{"2"} << StockCheckService::differencesText(1);
        QTest::newRow("movement without stock row")
            << QStringList{kMovementWithoutRow} << QStringList{"T9"} << QStringList{"库存与流水不符；流水与单据不符"}
            << QStringList{"无库存记录"} << StockCheckService::differencesText(1);
        // The rows come out as T1, T2, T9, not in planting order, and the shared barcode adds no
        // row, so the count is 3.
        QTest::newRow("all at once")
            << QStringList{kStockMovedByHand, kLineWithoutMovement, kMovementWithoutRow, kSharedBarcode}
            << QStringList{"T1", "T2", "T9"} << QStringList{"流水与单据不符", "库存与流水不符", "库存与流水不符；流水与单据不符"}
            << QStringList{"2", "4", "无库存记录"} << StockCheckService::differencesText(3);
    }

    // Each planted fault shows as one row naming what disagrees; a clean
    // account set says that everything agrees, and the export is offered
    // only when there is something to export.
    void listsEveryBarcodeThatDiffers()
    {
        QFETCH(QStringList, planted);
        QFETCH(QStringList, barcodes);
        QFETCH(QStringList, disagreements);
        QFETCH(QStringList, stockQuantities);
        QFETCH(QString, verdict);
        // The agreeing rows and the ledger go in first; the planted faults follow, as the test
        // data lists them.
        storeAgreeingStock();
        for (const QString &sql : planted)
            db().exec(sql);

        auto window = openCheck();
        QCOMPARE(window->objectName(), QStringLiteral("TFormKCHD"));
        QCOMPARE(window->windowTitle(), QStringLiteral("库存核对"));
        auto *grid = control<QTableView>(*window, "bg");
        QCOMPARE(column(grid, 0), barcodes);
        QCOMPARE(column(grid, 1), stockQuantities);
        QCOMPARE(column(grid, kDisagreementColumn), disagreements);
        QCOMPARE(labelText(*window, "jg"), verdict);
        // Export is enabled exactly when the grid holds more than the single blank row.
        QCOMPARE(control<QPushButton>(*window, "BitBtn2")->isEnabled(), barcodes != QStringList{""});
        const bool shared = planted.contains(kSharedBarcode);
        // The shared-barcode label is visible only when that fault was planted. Its text names the
        // barcode and both goods numbers.
        QCOMPARE(control<QLabel>(*window, "gytm")->isVisible(), shared);
        if (shared)
            QVERIFY2(labelText(*window, "gytm").contains(QStringLiteral("条码 6900000000001：SP8、SP9")),
                     qPrintable(labelText(*window, "gytm")));
        // Loading, whatever it finds, raises no message box.
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // 重新核对 reads the account set again: a fault made while the window
    // stands open shows, and goes once it is put right.
    void checkingAgainSeesChangesSinceOpening()
    {
        storeAgreeingStock();
        auto window = openCheck();
        auto *grid = control<QTableView>(*window, "bg");
        QCOMPARE(labelText(*window, "jg"), StockCheckWindow::agreementText());

        db().exec(kStockMovedByHand);
        // BitBtn1 re-reads the account set. Column 3 still shows the 3 that T2 held before the
        // hand edit.
        click(*window, "BitBtn1");
        QCOMPARE(column(grid, 0), QStringList{"T2"});
        QCOMPARE(column(grid, 2), QStringList{"￥0.00"});
        QCOMPARE(column(grid, 3), QStringList{"3"});
        QCOMPARE(labelText(*window, "jg"), StockCheckService::differencesText(1));

        // Undoing the +1 brings T2 back to 3, so the next check finds nothing.
        db().exec(QStringLiteral("UPDATE SP_XXB SET SP_GJSL = SP_GJSL - 1 WHERE SP_TM = 'T2'"));
        click(*window, "BitBtn1");
        QCOMPARE(column(grid, 0), QStringList{""});
        QCOMPARE(labelText(*window, "jg"), StockCheckWindow::agreementText());
    }

    void exportWritesTheList()
    {
        storeAgreeingStock();
        db().exec(kStockMovedByHand);
        db().exec(kLineWithoutMovement);
        auto window = openCheck();
        // File URLs are routed to OpenedUrls, so opening the export lands in opened.urls instead
        // of launching a viewer. The scope guard removes the handler even when a failed QCOMPARE
        // returns early.
        OpenedUrls opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(*window, "BitBtn2");
        QCOMPARE(opened.urls.size(), 1);
        // The confirmation text is built from the same path that was opened, so the message and
        // the opened file must agree.
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.first().toLocalFile())});
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("库存核对"));
        QCOMPARE(book["title"].toString(), QStringLiteral("库存核对"));
        const QJsonArray rows = book["rows"].toArray();
        // One header row plus one row each for T1 and T2. T1 comes first although its fault was
        // planted second.
        QCOMPARE(rows.size(), 3);
        // The header is the service's column titles with 差异 appended.
        QCOMPARE(texts(rows[0].toArray()), StockCheckService::titles() << QStringLiteral("差异"));
        QCOMPARE(texts(rows[1].toArray()).value(0), QStringLiteral("T1"));
        QCOMPARE(texts(rows[1].toArray()).value(kDisagreementColumn), QStringLiteral("流水与单据不符"));
        QCOMPARE(texts(rows[2].toArray()).value(0), QStringLiteral("T2"));
    }

    // 库存核对 in the menu 库存管理 opens the window, and goes with the
    // permission of the stock list.
    void menuCommandFollowsTheStockListPermission()
    {
        storeAgreeingStock();
        db().exec(kStockMovedByHand);
        // A workspace with a real main window shares this test's database and print database.
        TestWorkspace workspace(db(), *m_printDb);
        MainWindow &main = workspace.mainWindow();
        wireStockCommands(workspace);
        QAction *check = main.command(QStringLiteral("kchd"));
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("库存核对"));

        // Every permission is granted except the stock list, so this checks that one flag alone
        // hides and disables the command. Granting it again restores both.
        QList<bool> flags(MainWindow::PermissionCount, true);
        flags[kStockListPermission] = false;
        main.applyPermissions(flags);
        QVERIFY(!check->isVisible());
        QVERIFY(!check->isEnabled());
        flags[kStockListPermission] = true;
        main.applyPermissions(flags);
        QVERIFY(check->isVisible());
        QVERIFY(check->isEnabled());

        QStringList shown;
        // The grid is read inside the callback, while the window is up; shown is captured by
        // reference to carry it out. BitBtn4 is clicked there too.
        whenShown(QStringLiteral("TFormKCHD"), [&shown](QWidget *window) {
            shown = column(control<QTableView>(*window, "bg"), 0);
            click(*window, "BitBtn4");
        });
        check->trigger();
        // Only T2 is listed, because the hand edit at the start of this test is the only fault.
        QCOMPARE(shown, QStringList{"T2"});
    }
};

// QTEST_MAIN supplies main: it creates the application and runs each private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(TestStockCheckWindow)
#include "test_stock_check_window.moc"
