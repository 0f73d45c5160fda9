/*
 * Drives the return-entry window through its widgets as an operator would, against a database that
 * init() seeds before each test with audited purchase and sales lines and one earlier return. Each
 * test opens the window in purchase or sales mode with open(), picks source lines through the
 * look-up with pickLine(), and enters quantities with typeQuantity() or with real key presses. It
 * then checks grid cells, status-bar texts, the recorded message boxes, and the rows written by
 * saving, printing or exporting. The window in m_window is built fresh for each test and dropped
 * in cleanup() before the test bed closes.
 */
#include "support/WindowTestBed.h"
#include "support/OpenedUrls.h"
#include "support/TestBackend.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WorkbookReader.h"
#include "support/TestSession.h"

#include "ProgramFolder.h"
#include "documents/windows/DocumentCommands.h"
#include "documents/windows/ReturnWindow.h"
#include "reports/PrintDatabase.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tuple>

namespace {

// One session for every test; its userId is what the grid's column 13 and the saved CZY column are
// compared against.
const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});
// Receipt and delivery numbers that init() seeds as audited lines; tests pick them in the look-up
// and expect them back in column 2 and in saved or printed rows.
const QString kReceipt = QStringLiteral("CG202403010001");
const QString kDelivery = QStringLiteral("XS202403010001");

}

// Each test slot runs between init() and cleanup(), so every test starts from the same seeded
// tables and no window.
class TestReturnWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Replaced on every open() and reset in cleanup(); window() and the helpers below dereference
    // it, so they need open() to have run first.
    std::unique_ptr<ReturnWindow> m_window;

    QWidget &window() { return *m_window; }

    // The window is built on db() and the print database, so it must not outlive the bed. A failed
    // load() stops the whole run, because no later check could mean anything.
    ReturnWindow &open(ReturnKind kind)
    {
        m_window = std::make_unique<ReturnWindow>(db(), *m_printDb, kSession, kind);
        if (!m_window->load())
            qFatal("the window could not load");
        m_window->show();
        return *m_window;
    }

    QTableView *gridView() { return control<QTableView>(window(), "bg"); }
    // Returns display text, so money cells compare as strings with the ￥ sign, for example
    // "￥2.35".
    QString cell(int row, int column) { return gridView()->model()->index(row, column).data().toString(); }
    // Reads the first status-bar panel, which the tests expect to name the record being entered.
    QString hint()
    {
        return control<QStatusBar>(window(), "StatusBar1")->findChild<QLabel *>(QStringLiteral("panel1"))->text();
    }

    // Double-clicks the line's number cell and picks number and goods in the
    // look-up: the last row that shows them, or the one at `occurrence`.
    void pickLine(int row, const QString &number, const QString &name, int occurrence = -1)
    {
        // Registered before the double-click because the look-up opens from it. With occurrence
        // below zero the short-circuit leaves `seen` untouched and every match becomes current, so
        // the last one wins. Otherwise `seen` counts matches from 0, and only the match at that
        // count is selected.
        whenShown(QStringLiteral("TForm14"), [number, name, occurrence](QWidget *lookup) {
            auto *list = control<QTableView>(*lookup, "bg");
            int seen = 0;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                if (list->model()->index(r, 0).data() == number && list->model()->index(r, 1).data() == name
                    && (occurrence < 0 || seen++ == occurrence))
                    list->setCurrentIndex(list->model()->index(r, 0));
            click(*lookup, "BitBtn2");
        });
        QTableView *view = gridView();
        // Column 2 is where the source number lands, so double-clicking it is what brings up the
        // look-up.
        emit view->doubleClicked(view->model()->index(row, 2));
    }

    // Types into the line's quantity cell, key by key, and leaves it with Enter.
    // Returns what the cell's editor showed before it closed.
    QString typeQuantity(int row, const char *keys)
    {
        QTableView *view = gridView();
        // Column 11 holds the return quantity, and column 12 holds the refund derived from it.
        const QModelIndex index = view->model()->index(row, 11);
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        if (!editor)
            qFatal("the quantity cell did not open for editing");
        // Selecting first makes the typed keys replace the cell's current value instead of adding
        // to it.
        editor->selectAll();
        QTest::keyClicks(editor, QLatin1String(keys));
        // Read before Enter. A refused entry already shows "0" here, so the tests can tell a
        // refusal made during typing from one made on commit.
        const QString shown = editor->text();
        // The view commits and closes the editor a moment after Enter.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletes, so this is what destroys the closed
        // editor; without it indexWidget would still find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (view->indexWidget(index))
            qFatal("the quantity cell stayed open after Enter");
        return shown;
    }

    // A purchase return with the receipt's 复印纸 in its first row, the window
    // in front of the operator as after the look-up, and boxes shown for real:
    // a box then takes the focus from a cell's editor as at a desk.
    bool openWithPaperInTheGrid()
    {
        open(ReturnKind::Purchase);
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        m_window->activateWindow();
        // Waits for real activation so that focus moves as it would at a desk. Fails the setup,
        // and not the run, if the window never becomes active.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return false;
        // Turned on only after the pick, so the look-up itself runs as before and only what
        // follows shows real boxes.
        m_messages->showBoxes = true;
        return true;
    }

    // Clicks a cell as the operator does.
    void clickCell(int row, int column)
    {
        QTableView *view = gridView();
        const QRect rect = view->visualRect(view->model()->index(row, column));
        // Clicks the centre of the cell's visual rect on the viewport, so the view handles
        // selection and edit triggers itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Lets what waits for the current event run: boxes, editors closed later.
    static void settle()
    {
        QCoreApplication::processEvents();
        // Same pair as at the end of typeQuantity: first pending events such as a box, then
        // deletes of editors closed by losing focus.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void addAuditedLine(const char *table, const char *numberColumn, const QString &number, const QString &barcode,
                        const QString &name, int quantity)
    {
        // The table name alone picks the mode. "SP_CGB" writes the quantity to SP_GJSL and the
        // partner 华东纸业 to SP_GYS. Any other table writes SP_XSSL and 东方商场 to SP_KH. Prices are
        // fixed at 2.35 purchase and 3.10 retail, and the barcode "6901" gives the goods number
        // "SP6901".
        const bool purchase = qstrcmp(table, "SP_CGB") == 0;
        db().exec(QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, "
                                 "%3, %4) VALUES (:n, :tm, :bh, :nm, 'JM', '纸品', 'A4', '包', 2.35, 3.10, :sl, :partner)")
                      .arg(QLatin1String(table), QLatin1String(numberColumn),
                           QLatin1String(purchase ? "SP_GJSL" : "SP_XSSL"), QLatin1String(purchase ? "SP_GYS" : "SP_KH")),
                  {{":n", number}, {":tm", barcode}, {":bh", "SP" + barcode}, {":nm", name}, {":sl", quantity},
                   {":partner", purchase ? "华东纸业" : "东方商场"}});
    }

private slots:
    void initTestCase()
    {
        // Skips every test when the test backend cannot be reached, instead of failing each one.
        SKIP_IF_BACKEND_UNAVAILABLE();
        // Standard paths go to Qt's test locations, so exports written here stay out of the user's
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    // Clears the program folder set for the run so nothing after the tests sees it.
    void cleanupTestCase() { ProgramFolder::setPath({}); }

    void init()
    {
        // Each test gets a freshly opened bed, so the rows below are the only data it starts with.
        openBed(QStringLiteral("returns"));
        // The only staff row; the handler look-up in twoLineSalesReturnIsSaved picks this person.
        db().exec(QStringLiteral("INSERT INTO RY_XXB (职员编号, 姓名) VALUES ('ZY0001', '李四')"));
        // Five paper and four staplers on the receipt, six paper on the delivery; together with
        // the earlier return below, paper has 5 − 2 = 3 left to return.
        addAuditedLine("SP_CGB", "RK_BH", kReceipt, "6901", "复印纸", 5);
        addAuditedLine("SP_CGB", "RK_BH", kReceipt, "6902", "订书机", 4);
        addAuditedLine("SP_XSB", "SP_XSBH", kDelivery, "6901", "复印纸", 6);
        // A receipt saved but not audited: only its number, nothing to return.
        db().exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES ('CG202403010002')"));
        // Two of the five were sent back already.
        db().exec(QStringLiteral("INSERT INTO CG_THB (TH_BH, CG_BH, SP_NM, SP_THSL, DJZT) "
                                 "VALUES ('CT202403020001', :n, '复印纸', 2, '已审核')"),
                  {{":n", kReceipt}});
    }
    void cleanup()
    {
        // The window goes first because it was built on the bed's databases.
        m_window.reset();
        closeBed();
    }

    // The menu commands open the window in their mode, numbered from the
    // return table, dated today.
    void commandsOpenTheirMode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("numberTitle");
        QTest::addColumn<QString>("firstNumber");
        // Each first number is its prefix, the compact form of today, and the sequence 0001, so
        // the expected value follows the app clock.
        const QString today = DateText::compactDay(AppClock::today());
        QTest::newRow("M18") << "M18" << "采购退货登记" << "采购退货编号" << "CT" + today + "0001";
        QTest::newRow("M29") << "M29" << "销售退货登记" << "销售退货编号" << "XT" + today + "0001";
    }
    void commandsOpenTheirMode()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, numberTitle);
        QFETCH(QString, firstNumber);
        TestWorkspace workspace(db(), *m_printDb, kSession);
        wireDocumentCommands(workspace);
        bool shown = false;
        // The handler is registered before trigger() so it is already waiting when the window
        // shows; `shown` proves the checks ran at all.
        whenShown(QStringLiteral("TForm6"), [&](QWidget *returns) {
            shown = true;
            QCOMPARE(returns->windowTitle(), QStringLiteral("退货登记"));
            QCOMPARE(control<QGroupBox>(*returns, "djlx")->title(), caption);
            QAbstractItemModel *grid = control<QTableView>(*returns, "bg")->model();
            QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), numberTitle);
            // Column 0 is the line's ordinal, column 1 the new return number, and column 13 the
            // operator's id.
            QCOMPARE(grid->index(0, 0).data().toString(), QStringLiteral("1"));
            QCOMPARE(grid->index(0, 1).data().toString(), firstNumber);
            QCOMPARE(grid->index(0, 13).data().toString(), kSession.userId);
            QCOMPARE(control<QDateEdit>(*returns, "riqi")->date(), AppClock::today());
            // The entry-date field shows the opening day in the long day format, while riqi holds
            // the date itself.
            QCOMPARE(control<QLineEdit>(*returns, "rkrq")->text(), DateText::day(AppClock::today()));
            click(*returns, "BitBtn5");
        });
        // Triggers the command through the workspace's main window after wireDocumentCommands
        // connected it.
        workspace.mainWindow().command(command)->trigger();
        QVERIFY(shown);
    }

    // Five received, two sent back already: three may go back, four may not,
    // and each line keeps its own limit.
    void quantityIsLimitedByWhatIsLeftOfItsLine()
    {
        open(ReturnKind::Purchase);
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(cell(0, 2), kReceipt);
        QCOMPARE(cell(0, 4), QStringLiteral("6901"));
        QCOMPARE(cell(0, 7), QStringLiteral("华东纸业"));
        // Purchase mode shows the purchase price, 2.35, taken from the source line.
        QCOMPARE(cell(0, 10), QStringLiteral("￥2.35"));

        // 4 exceeds the 3 left (5 received − 2 returned), so the editor falls back to 0 and the
        // refund stays ￥0.00.
        QCOMPARE(typeQuantity(0, "4"), QStringLiteral("0"));
        QCOMPARE(m_messages->texts(), QStringList{"当前输入数量不正确，请重新输入"});
        QCOMPARE(m_messages->last().caption, QStringLiteral("出错"));
        QCOMPARE(cell(0, 11), QStringLiteral("0"));
        QCOMPARE(cell(0, 12), QStringLiteral("￥0.00"));
        m_messages->clear();
        QCOMPARE(typeQuantity(0, "3"), QStringLiteral("3"));
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(cell(0, 11), QStringLiteral("3"));
        // 3 × 2.35 = 7.05.
        QCOMPARE(cell(0, 12), QStringLiteral("￥7.05"));

        // The second line's limit of 4 does not carry over to the first.
        click(window(), "BitBtn1");
        pickLine(1, kReceipt, QStringLiteral("订书机"));
        // Staplers have nothing returned yet, so their whole 4 is allowed.
        typeQuantity(1, "4");
        QVERIFY(m_messages->boxes.isEmpty());
        // Row 0 is still capped at 3, so 4 is refused there, and the second line's 4 is left as it
        // was.
        typeQuantity(0, "4");
        QCOMPARE(m_messages->texts(), QStringList{"当前输入数量不正确，请重新输入"});
        QCOMPARE(cell(1, 11), QStringLiteral("4"));
    }

    // The cell is typed into as at the keyboard: the key opens the editor and
    // lands in it. A quantity above what is left brings a box that takes the
    // focus from the cell (which closes its editor); the window lives on.
    void quantityTypedIntoTheCellIsRefusedByARealBox()
    {
        QVERIFY(openWithPaperInTheGrid());

        clickCell(0, 11);
        // The key goes to the view and not an editor: it must open the editor and land in it.
        QTest::keyClick(gridView(), Qt::Key_4);
        settle();
        QCOMPARE(m_messages->texts(), QStringList{"当前输入数量不正确，请重新输入"});
        // The box has taken the focus and so closed the editor, and the cell keeps 0 rather than
        // the refused 4.
        QCOMPARE(cell(0, 11), QStringLiteral("0"));
        QCOMPARE(cell(0, 12), QStringLiteral("￥0.00"));

        m_messages->clear();
        clickCell(0, 11);
        QTest::keyClick(gridView(), Qt::Key_3);
        auto *editor = qobject_cast<QLineEdit *>(gridView()->indexWidget(gridView()->model()->index(0, 11)));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("3"));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(cell(0, 11), QStringLiteral("3"));
        // Committing 3 with Enter gives 3 × 2.35 = 7.05, with no box.
        QCOMPARE(cell(0, 12), QStringLiteral("￥7.05"));
    }

    // A point typed into the cell is refused with a message, the quantity
    // before it kept; the box closes the editor without harm.
    void pointTypedIntoTheCellIsRefused()
    {
        QVERIFY(openWithPaperInTheGrid());
        clickCell(0, 11);
        QTest::keyClick(gridView(), Qt::Key_2);
        auto *editor = qobject_cast<QLineEdit *>(gridView()->indexWidget(gridView()->model()->index(0, 11)));
        QVERIFY(editor);
        // The point arrives after 2 is already in the editor.
        QTest::keyClick(editor, Qt::Key_Period);
        settle();
        QCOMPARE(m_messages->texts(), QStringList{"数量必须是整数，不能输入小数点"});
        QCOMPARE(cell(0, 11), QStringLiteral("2"));
        // The earlier 2 is kept: 2 × 2.35 = 4.70.
        QCOMPARE(cell(0, 12), QStringLiteral("￥4.70"));
    }

    // The refunds together stand in the status bar as lines come, change and go.
    void runningTotalFollowsTheLines()
    {
        open(ReturnKind::Purchase);
        const auto total = [this] {
            return control<QStatusBar>(window(), "StatusBar1")->findChild<QLabel *>(QStringLiteral("panel2"))->text();
        };
        QCOMPARE(total(), QStringLiteral("共计金额：￥0.00"));
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        typeQuantity(0, "3");
        // 3 × 2.35 = 7.05.
        QCOMPARE(total(), QStringLiteral("共计金额：￥7.05"));
        click(window(), "BitBtn1");
        pickLine(1, kReceipt, QStringLiteral("订书机"));
        typeQuantity(1, "2");
        // Staplers at 2 × 2.35 = 4.70 join, giving 7.05 + 4.70 = 11.75.
        QCOMPARE(total(), QStringLiteral("共计金额：￥11.75"));
        typeQuantity(0, "1");
        // Paper goes down to 1 × 2.35: 2.35 + 4.70 = 7.05.
        QCOMPARE(total(), QStringLiteral("共计金额：￥7.05"));
        // Makes row 0 current so that BitBtn13 removes it, leaving only the staplers' 4.70.
        gridView()->setCurrentIndex(gridView()->model()->index(0, 3));
        click(window(), "BitBtn13");
        QCOMPARE(total(), QStringLiteral("共计金额：￥4.70"));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // The picker's numbers and the grid's barcodes are shown whole, also in a
    // font larger than the given widths were made for.
    void numbersAndBarcodesAreShownWhole()
    {
        // Sets a 12-point font for the application while the test runs, so the widths are checked
        // in a font larger than the default.
        const ApplicationFont larger(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
        const QString barcode = QStringLiteral("6921168509256");
        // A thirteen-digit barcode, longer than the four-digit ones seeded in init().
        addAuditedLine("SP_CGB", "RK_BH", kReceipt, barcode, QStringLiteral("洗衣液"), 6);
        open(ReturnKind::Purchase);
        bool pickerFits = false;
        whenShown(QStringLiteral("TForm14"), [&](QWidget *lookup) {
            auto *list = control<QTableView>(*lookup, "bg");
            // Lets the look-up lay out in the larger font before its first column is measured.
            QCoreApplication::processEvents();
            pickerFits = columnShowsWhole(list, 0, kReceipt);
            for (int r = 0; r < list->model()->rowCount(); ++r)
                if (list->model()->index(r, 1).data() == QStringLiteral("洗衣液"))
                    list->setCurrentIndex(list->model()->index(r, 0));
            click(*lookup, "BitBtn2");
        });
        // Double-clicks directly instead of through pickLine(), because this handler also measures
        // the look-up before picking.
        emit gridView()->doubleClicked(gridView()->model()->index(0, 2));
        QVERIFY(pickerFits);
        QCOMPARE(cell(0, 4), barcode);
        QCoreApplication::processEvents();
        QVERIFY(columnShowsWhole(gridView(), 1, cell(0, 1)));
        QVERIFY(columnShowsWhole(gridView(), 2, kReceipt));
        QVERIFY(columnShowsWhole(gridView(), 4, barcode));
    }

    // A source line may be picked once per return: picking the same receipt and goods again is
    // refused, while other goods of that receipt are accepted. Adding a line before anything is
    // picked does nothing.
    void sameLineTwiceIsRefused()
    {
        open(ReturnKind::Purchase);
        QVERIFY(hint().endsWith(QStringLiteral("第1条记录")));
        click(window(), "BitBtn1");   // nothing picked yet: no new line
        QCOMPARE(gridView()->model()->rowCount(), 1);
        QCOMPARE(hint(), QStringLiteral("您正在录入第1条记录"));
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        click(window(), "BitBtn1");
        QCOMPARE(hint(), QStringLiteral("您正在录入第2条记录"));
        pickLine(1, kReceipt, QStringLiteral("复印纸"));
        QCOMPARE(m_messages->texts(), QStringList{"该单号已经存在，请不要重复输入"});
        QCOMPARE(m_messages->last().caption, QStringLiteral("出错"));
        // Question is the icon the test expects on this error box.
        QCOMPARE(m_messages->last().icon, QMessageBox::Question);
        // The refused pick leaves the second line's source cell empty.
        QVERIFY(cell(1, 2).isEmpty());
        // Other goods of the same receipt are another line.
        pickLine(1, kReceipt, QStringLiteral("订书机"));
        QCOMPARE(cell(1, 3), QStringLiteral("订书机"));

        // Deleting the first line moves the second up; numbers stay in place.
        const QString firstNumber = cell(0, 1);
        gridView()->setCurrentIndex(gridView()->model()->index(0, 3));
        click(window(), "BitBtn13");
        QCOMPARE(gridView()->model()->rowCount(), 1);
        QCOMPARE(cell(0, 1), firstNumber);
        QCOMPARE(cell(0, 3), QStringLiteral("订书机"));
    }

    // A refused save keeps the window and its lines and writes nothing.
    void emptyHandlerIsRefused()
    {
        open(ReturnKind::Purchase);
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        typeQuantity(0, "1");
        click(window(), "BitBtn2");
        // The handler is left empty, so saving is refused with a Critical box.
        QCOMPARE(m_messages->last().text, QStringLiteral("*号项为必填项，不能为空,且表格数据内不能为空"));
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Critical);
        QVERIFY(window().isVisible());
        QCOMPARE(cell(0, 3), QStringLiteral("复印纸"));
        QCOMPARE(cell(0, 11), QStringLiteral("1"));
        // The one CG_THB row is the return seeded in init(), so nothing new was written.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CG_THB")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM BH_SYB")), 0);
    }

    // A window opened before midnight and saved after enters the day of saving.
    void entryDateIsTakenWhenSaving()
    {
        open(ReturnKind::Purchase);
        QCOMPARE(control<QLineEdit>(window(), "rkrq")->text(), DateText::day(AppClock::today()));
        // The guard restores the clock even when a QCOMPARE below returns early from the test.
        const auto resetClock = qScopeGuard([] { AppClock::reset(); });
        // The clock moves a day ahead only after opening, so the entry-date field still shows the
        // opening day.
        AppClock::alignTo(AppClock::now().addDays(1));
        const QString savedOn = DateText::day(AppClock::today());
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        typeQuantity(0, "1");
        control<QLineEdit>(window(), "jbr")->setText(QStringLiteral("李四"));
        click(window(), "BitBtn2");
        QVERIFY2(m_messages->last().text.startsWith(QStringLiteral("信息保存成功")), qPrintable(m_messages->last().text));
        // RDRQ must hold the saving day, not what the field showed when the window opened.
        QCOMPARE(db().scalar(QStringLiteral("SELECT RDRQ FROM CG_THB WHERE CZY = :czy"), {{":czy", kSession.userId}}).toString(),
                 savedOn);
    }

    // A receipt with 水杯 on two lines, different goods at different prices:
    // each pick is its own line, limited to its own quantity, and the save
    // names each line it returns against.
    void linesOfOneNameArePickedApart()
    {
        const QString receipt = QStringLiteral("CG202403010003");
        // Both rows are named 水杯 with no partner: 6911 has 1 at 10.00, and 6912 has 10 at 2.00.
        // Only barcode and price tell them apart.
        for (const auto &[barcode, quantity, price] : {std::tuple{"6911", 1, "10.00"}, std::tuple{"6912", 10, "2.00"}})
            db().exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH, SP_TM, SP_NM, SP_GG, SP_GJDJ, SP_GJSL) "
                                     "VALUES (:n, :tm, '水杯', '500ml', :price, :sl)"),
                      {{":n", receipt}, {":tm", barcode}, {":price", price}, {":sl", quantity}});
        open(ReturnKind::Purchase);
        // Occurrence 0 picks the first matching row the look-up lists, which the next check
        // expects to be 6911.
        pickLine(0, receipt, QStringLiteral("水杯"), 0);
        QCOMPARE(cell(0, 4), QStringLiteral("6911"));
        QCOMPARE(cell(0, 10), QStringLiteral("￥10.00"));
        // 11 exceeds this line's 1.
        QCOMPARE(typeQuantity(0, "11"), QStringLiteral("0"));
        QCOMPARE(m_messages->texts(), QStringList{"当前输入数量不正确，请重新输入"});
        m_messages->clear();
        QCOMPARE(typeQuantity(0, "1"), QStringLiteral("1"));

        click(window(), "BitBtn1");
        pickLine(1, receipt, QStringLiteral("水杯"), 1);
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(cell(1, 4), QStringLiteral("6912"));
        QCOMPARE(cell(1, 10), QStringLiteral("￥2.00"));
        // 11 exceeds this line's 10, so the first line's limit is not used here.
        QCOMPARE(typeQuantity(1, "11"), QStringLiteral("0"));
        QCOMPARE(m_messages->texts(), QStringList{"当前输入数量不正确，请重新输入"});
        m_messages->clear();
        QCOMPARE(typeQuantity(1, "10"), QStringLiteral("10"));
        // The same line twice is refused.
        click(window(), "BitBtn1");
        pickLine(2, receipt, QStringLiteral("水杯"), 0);
        QCOMPARE(m_messages->texts(), QStringList{"该单号已经存在，请不要重复输入"});
        // Removes a line before saving; the query below expects exactly two saved rows.
        click(window(), "BitBtn13");

        control<QLineEdit>(window(), "jbr")->setText(QStringLiteral("李四"));
        click(window(), "BitBtn2");
        QVERIFY2(m_messages->last().text.startsWith(QStringLiteral("信息保存成功")), qPrintable(m_messages->last().text));
        // The join on LY_ID proves that each return row points at its own source line, because the
        // two barcodes must agree.
        QSqlQuery rows = db().exec(QStringLiteral("SELECT r.SP_TM, r.SP_THSL, r.SP_THJE, s.SP_TM FROM CG_THB r "
                                                  "JOIN SP_CGB s ON s.ID = r.LY_ID WHERE r.CG_BH = :n ORDER BY r.TH_BH"),
                                   {{":n", receipt}});
        // Refunds in fen: 1 × 10.00 = 1000 and 10 × 2.00 = 2000.
        for (const auto &[barcode, quantity, refund] : {std::tuple{"6911", 1, 1000}, std::tuple{"6912", 10, 2000}}) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toString(), QLatin1String(barcode));
            QCOMPARE(rows.value(1).toInt(), quantity);
            QCOMPARE(moneyFromSql(rows.value(2)), Money::fromFen(refund));
            QCOMPARE(rows.value(3).toString(), QLatin1String(barcode));
        }
        QVERIFY(!rows.next());
    }

    // Two lines of a sales return: consecutive numbers, unaudited rows with
    // exact refunds at the retail price, and no stock moved.
    void twoLineSalesReturnIsSaved()
    {
        // A second delivery line of 2 staplers, so the sales return has two goods to pick.
        addAuditedLine("SP_XSB", "SP_XSBH", kDelivery, "6902", "订书机", 2);
        // A stock row of 30, checked at the end to show that saving a return moves no stock.
        db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_NM, SP_GJSL) VALUES ('6901', '复印纸', 30)"));
        open(ReturnKind::Sales);
        const QString first = cell(0, 1);
        pickLine(0, kDelivery, QStringLiteral("复印纸"));
        // 6 is the whole delivered quantity, allowed because nothing was returned against it yet.
        typeQuantity(0, "6");
        click(window(), "BitBtn1");
        QCOMPARE(cell(1, 0), QStringLiteral("2"));
        // The second number keeps the first's leading ten characters and ends in 0002.
        QCOMPARE(cell(1, 1), first.left(10) + QStringLiteral("0002"));
        pickLine(1, kDelivery, QStringLiteral("订书机"));
        typeQuantity(1, "1");
        // Sales mode uses the retail price: 1 × 3.10.
        QCOMPARE(cell(1, 12), QStringLiteral("￥3.10"));
        whenShown(QStringLiteral("TForm14"), [](QWidget *lookup) {
            QCOMPARE(control<QGroupBox>(*lookup, "cxsx")->title(), QStringLiteral("查询"));
            click(*lookup, "BitBtn2");
        });
        // Button4 opens the handler look-up, and its BitBtn2 takes the selected person, here the
        // only staff row, 李四.
        click(window(), "Button4");
        QCOMPARE(control<QLineEdit>(window(), "jbr")->text(), QStringLiteral("李四"));
        control<QLineEdit>(window(), "bz")->setText(QStringLiteral("客户退回"));
        QVERIFY(m_messages->boxes.isEmpty());

        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text,
                 QStringLiteral("信息保存成功!\n退货编号：") + first + QStringLiteral(" 至 ") + cell(1, 1));
        // A successful save ends the window with Accepted.
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        QSqlQuery rows = db().exec(QStringLiteral("SELECT TH_BH, XS_BH, SP_NM, SP_KH, SP_XSDJ, SP_XSSL, SP_XSJE, JBR, "
                                                  "BZ, CZY, DJZT, RQ FROM XS_THB ORDER BY TH_BH"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), first);
        QCOMPARE(rows.value(1).toString(), kDelivery);
        QCOMPARE(rows.value(3).toString(), QStringLiteral("东方商场"));
        QCOMPARE(moneyFromSql(rows.value(4)), Money::fromFen(310));
        QCOMPARE(rows.value(5).toInt(), 6);
        // 6 × 3.10 = 18.60, which is 1860 fen.
        QCOMPARE(moneyFromSql(rows.value(6)), Money::fromFen(1860));
        QCOMPARE(rows.value(7).toString(), QStringLiteral("李四"));
        QCOMPARE(rows.value(8).toString(), QStringLiteral("客户退回"));
        QCOMPARE(rows.value(9).toString(), kSession.userId);
        // Sales returns are saved unaudited.
        QCOMPARE(rows.value(10).toString(), QStringLiteral("未审核"));
        QCOMPARE(rows.value(11).toString(), DateText::day(AppClock::today()));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), first.left(10) + QStringLiteral("0002"));
        QCOMPARE(moneyFromSql(rows.value(6)), Money::fromFen(310));
        QVERIFY(!rows.next());
        // Here count() reads the stock value, which must still be 30.
        QCOMPARE(count(QStringLiteral("SELECT SP_GJSL FROM SP_XXB")), 30);
    }

    // Print and export carry every line with the header's person, date and remark.
    void printAndExportCarryTheLines()
    {
        open(ReturnKind::Purchase);
        pickLine(0, kReceipt, QStringLiteral("复印纸"));
        typeQuantity(0, "2");
        control<QLineEdit>(window(), "jbr")->setText(QStringLiteral("李四"));
        control<QLineEdit>(window(), "bz")->setText(QStringLiteral("破损"));
        control<QDateEdit>(window(), "riqi")->setDate(QDate(2024, 3, 4));

        QTimer closer;
        // BitBtn4 blocks in a modal preview, so this timer rejects the preview once it is the
        // active modal widget and lets the click return.
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(20);
        click(window(), "BitBtn4");
        // Reads back what printing wrote to the print database's CGTHB table, in the named column
        // order.
        const auto printed = m_printDb->rows("CGTHB", {"ID", "CGID", "MC", "DJ", "SL", "JE", "GYS", "THRQ", "JBR", "SM"});
        QVERIFY(printed);
        QCOMPARE(printed->size(), 1);
        QCOMPARE(printed->at(0), (QStringList{cell(0, 1), kReceipt, "复印纸", "￥2.35", "2", "￥4.70", "华东纸业",
                                              "2024-03-04", "李四", "破损"}));

        OpenedUrls opened;
        // Opened files go to `opened` instead of an outside program; the guard removes the handler
        // again.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "dc");
        // The message names the exported file's path, the same one that was handed to the URL
        // handler.
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
        QCOMPARE(opened.urls.size(), 1);
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("采购退货信息表"));
        const QJsonArray rows = book["rows"].toArray();
        // One title row and one row per grid line.
        QCOMPARE(rows.size(), 2);
        const QStringList titles = texts(rows[0].toArray());
        QCOMPARE(titles.size(), 16);
        QCOMPARE(titles.first(), QStringLiteral("采购退货编号"));
        // Titles from index 11 onward are the last five of the sixteen.
        QCOMPARE(titles.mid(11), (QStringList{"退款金额", "经办人", "退货日期", "备注", "录单日期"}));
        const QStringList line = texts(rows[1].toArray());
        QCOMPARE(line.mid(0, 3), (QStringList{cell(0, 1), kReceipt, "复印纸"}));
        // Line cells 12 to 14 carry the header's person, date and remark.
        QCOMPARE(line.mid(12, 3), (QStringList{"李四", "2024-03-04", "破损"}));
    }
};

int main(int argc, char *argv[])
{
    // The tests build widgets, so a QApplication must exist before qExec runs the slots.
    QApplication app(argc, argv);
    TestReturnWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_return_window.moc"
