/*
 * Tests the stock windows: the stock list in query and editing mode, the low-stock warning, price
 * adjustment, record correction, and the menu commands that wireStockCommands attaches. init()
 * builds a fresh scratch account set, print database and message recorder for every test, and
 * cleanup() drops them in reverse order. Each test seeds rows with insertStock, insertPurchaseLine
 * or insertCatalogue, then opens a window with load() before show(). It drives the window through
 * controls found by object name and checks labels, grid columns, recorded message boxes and the
 * stored values. Windows opened by other windows or by commands are handled in whenShown callbacks
 * registered before the click that opens them.
 */
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WorkbookReader.h"
#include "support/TestSession.h"
#include "stock/StockRows.h"

#include "app/windows/MainWindow.h"
#include "config/AppConfig.h"
#include "masterdata/StockWarningSettings.h"
#include "masterdata/windows/DefinitionsWindow.h"
#include "reports/PrintDatabase.h"
#include "reports/windows/ReportOutput.h"
#include "stock/windows/PriceAdjustmentWindow.h"
#include "stock/windows/RecordCorrectionWindow.h"
#include "stock/windows/StockCommands.h"
#include "stock/windows/StockWarningWindow.h"
#include "stock/windows/StockWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

// Session passed to every stock window opened through openStock, built with every permission
// granted.
const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});

QString labelText(QWidget &window, const char *name)
{
    return control<QLabel>(window, name)->text();
}

// Display text of one column from every model row, top to bottom. The tests expect an empty search
// result to show one blank row.
QStringList column(QTableView *view, int column)
{
    QStringList cells;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        cells << view->model()->index(row, column).data().toString();
    return cells;
}

// Aims at column 0 of the row. A plain click comes first, so the row is selected before the double
// click reaches the view.
void doubleClickRow(QTableView *view, int row)
{
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Takes the first exact match. If nothing matches, QVERIFY2 fails with the text and returns from
// this helper only, so the caller goes on and fails at its own checks.
void doubleClickItem(QListWidget *list, const QString &text)
{
    QListWidgetItem *item = list->findItems(text, Qt::MatchExactly).value(0);
    QVERIFY2(item, qPrintable(text));
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}

class TestStockWindows : public QObject
{
    Q_OBJECT

private:
    // HOME points here in initTestCase, and the print database file is created inside it.
    QTemporaryDir m_home;
    TempProgramFolder m_folder;
    // These three are created in init and reset in cleanup. db() dereferences m_set, so it is
    // valid only between the two.
    std::unique_ptr<ScratchAccountSet> m_set;
    std::unique_ptr<PrintDatabase> m_printDb;
    std::unique_ptr<MessageRecorder> m_messages;

    Database &db() { return m_set->db(); }

    // Query mode by default. The tests expect BitBtn6, the editing button, to be enabled only in
    // Editing mode.
    std::unique_ptr<StockWindow> openStock(StockWindow::Mode mode = StockWindow::Mode::Query)
    {
        auto window = std::make_unique<StockWindow>(db(), *m_printDb, kSession, mode);
        window->load();
        window->show();
        return window;
    }

    // The two rows of the worked example, and a third in another category.
    void storeExample()
    {
        // T1 holds 2 at cost 1.50 with retail 2.00; T2 holds 3 at 2.00 with retail 3.00.
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           2, QStringLiteral("1.50"), QStringLiteral("2.00"), QStringLiteral("2024-03-01")});
        insertStock(db(), {QStringLiteral("T2"), QStringLiteral("SP2"), QStringLiteral("打印纸"), QStringLiteral("纸品"),
                           3, QStringLiteral("2.00"), QStringLiteral("3.00"), QStringLiteral("2024-03-09")});
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_home.path().toUtf8());
    }

    void init()
    {
        QVERIFY(m_folder.renew());
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("form8"));
        m_printDb = std::make_unique<PrintDatabase>(m_home.filePath("pttmp.db"));
        QVERIFY(m_printDb->open());
        m_messages = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_messages.reset();
        m_printDb.reset();
        m_set.reset();
    }

    // Worked totals from storeExample. Cost is 2×1.50 + 3×2.00 = 9.00, retail is 2×2.00 + 3×3.00 =
    // 13.00, and the difference is 4.00. That is 5 pieces of 2 kinds in 1 category.
    void openingValuesTheWholeStock()
    {
        storeExample();
        auto window = openStock();
        QCOMPARE(window->objectName(), QStringLiteral("TForm8"));
        QCOMPARE(window->windowTitle(), QStringLiteral("库存管理查询"));
        QCOMPARE(labelText(*window, "xycb"), QStringLiteral("￥9.00"));
        QCOMPARE(labelText(*window, "ysje"), QStringLiteral("￥13.00"));
        QCOMPARE(labelText(*window, "yjzlr"), QStringLiteral("￥4.00"));
        QCOMPARE(labelText(*window, "kczsl"), QStringLiteral("5件"));
        QCOMPARE(labelText(*window, "zlsl"), QStringLiteral("2种"));
        QCOMPARE(labelText(*window, "gjfl"), QStringLiteral("1种"));
        QCOMPARE(labelText(*window, "zhjhrq"), QStringLiteral("---- -- --"));
        auto *grid = control<QTableView>(*window, "bg");
        // Column 6 holds each row's unit cost.
        QCOMPARE(column(grid, 6), (QStringList{"￥1.50", "￥2.00"}));
        QCOMPARE(control<QComboBox>(*window, "FS")->currentText(), QStringLiteral("商品名称"));
        QVERIFY(!control<QPushButton>(*window, "BitBtn6")->isEnabled());
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // T3 adds −10 at 1.00, retail 2.00. Cost becomes 9 − 10 = −1.00, retail 13 − 20 = −7.00, the
    // difference −6.00, and the quantity 5 − 10 = −5. The minus sign goes before ￥.
    void negativeStockSumsWithItsSign()
    {
        storeExample();
        insertStock(db(), {QStringLiteral("T3"), QStringLiteral("SP3"), QStringLiteral("钢笔"), QStringLiteral("文具"),
                           -10, QStringLiteral("1.00"), QStringLiteral("2.00")});
        auto window = openStock();
        QCOMPARE(labelText(*window, "xycb"), QStringLiteral("-￥1.00"));
        QCOMPARE(labelText(*window, "ysje"), QStringLiteral("-￥7.00"));
        QCOMPARE(labelText(*window, "yjzlr"), QStringLiteral("-￥6.00"));
        QCOMPARE(labelText(*window, "kczsl"), QStringLiteral("-5件"));
    }

    void categoriesAndGoodsFillTheLowerBlock()
    {
        storeExample();
        insertStock(db(), {QStringLiteral("T3"), QStringLiteral("SP3"), QStringLiteral("钢笔"), QStringLiteral("文具"), 1,
                           QStringLiteral("1.00"), QStringLiteral("2.00")});
        auto window = openStock();
        auto *list = control<QListWidget>(*window, "ListBox1");
        auto *grid = control<QTableView>(*window, "bg");
        // The 纸品 block sums only T1 and T2: 2 kinds, 5 pieces, cost 9.00, difference 4.00. The
        // grid narrows to those two rows.
        doubleClickItem(list, QStringLiteral("纸品"));
        QCOMPARE(labelText(*window, "Label1"), QStringLiteral("【纸品类】\n库存分析"));
        QCOMPARE(labelText(*window, "SPZSL"), QStringLiteral("2种"));
        QCOMPARE(labelText(*window, "SPZLL"), QStringLiteral("5件"));
        QCOMPARE(labelText(*window, "KCCBL"), QStringLiteral("￥9.00"));
        QCOMPARE(labelText(*window, "yslll"), QStringLiteral("￥4.00"));
        QCOMPARE(column(grid, 1), (QStringList{"T1", "T2"}));

        // Row 1 is T2. Its retail value is 3 × 3.00 = 9.00, the date is its own, and the piece
        // count carries a trailing space.
        doubleClickRow(grid, 1);
        QCOMPARE(labelText(*window, "Label1"), QStringLiteral("商品【打印纸】\n库存分析"));
        QCOMPARE(labelText(*window, "SPZLL"), QStringLiteral("3件 "));
        QCOMPARE(labelText(*window, "ysjel"), QStringLiteral("￥9.00"));
        QCOMPARE(labelText(*window, "zhjhrq"), QStringLiteral("2024-03-09"));

        // The category's rows went meanwhile: only the caption follows.
        db().exec(QStringLiteral("DELETE FROM SP_XXB WHERE SP_DL = '文具'"));
        doubleClickItem(list, QStringLiteral("文具"));
        QCOMPARE(labelText(*window, "Label1"), QStringLiteral("【文具类】\n库存分析"));
        QCOMPARE(labelText(*window, "SPZLL"), QStringLiteral("3件 "));
        QCOMPARE(column(grid, 1), (QStringList{"T1", "T2"}));

        // 全部商品 clears the lower block rather than summing it: the kind count is a bare "0", with
        // no unit.
        doubleClickItem(list, QStringLiteral("全部商品"));
        QCOMPARE(labelText(*window, "Label1"), QStringLiteral("子类库存分析"));
        QCOMPARE(labelText(*window, "SPZSL"), QStringLiteral("0"));
        QCOMPARE(labelText(*window, "KCCBL"), QStringLiteral("￥0.00"));
        QCOMPARE(labelText(*window, "zhjhrq"), QStringLiteral("---- -- --"));
    }

    // Stock that arrives while the window is open shows in the whole-stock
    // figures as soon as 全部商品 reads the rows again, not only the grid.
    void allGoodsRefreshesTheWholeStockFigures()
    {
        // The window opens on an empty table; the rows are stored afterwards.
        auto window = openStock();
        QCOMPARE(labelText(*window, "kczsl"), QStringLiteral("0件"));
        storeExample();
        // The upper figures match the opening example only because this double click re-reads the
        // rows.
        doubleClickItem(control<QListWidget>(*window, "ListBox1"), QStringLiteral("全部商品"));
        QCOMPARE(column(control<QTableView>(*window, "bg"), 1), (QStringList{"T1", "T2"}));
        QCOMPARE(labelText(*window, "kczsl"), QStringLiteral("5件"));
        QCOMPARE(labelText(*window, "xycb"), QStringLiteral("￥9.00"));
        QCOMPARE(labelText(*window, "ysje"), QStringLiteral("￥13.00"));
        QCOMPARE(labelText(*window, "yjzlr"), QStringLiteral("￥4.00"));
        QCOMPARE(labelText(*window, "zlsl"), QStringLiteral("2种"));
    }

    void searchesWithTheChosenColumn()
    {
        storeExample();
        auto window = openStock();
        auto *kind = control<QComboBox>(*window, "FS");
        auto *keyword = control<QLineEdit>(*window, "lr");
        auto *period = control<QCheckBox>(*window, "sjd");
        auto *grid = control<QTableView>(*window, "bg");
        // Switching the search column clears a keyword already typed.
        QTest::keyClicks(keyword, QStringLiteral("3"));
        kind->setCurrentIndex(kind->findText(QStringLiteral("库存数量")));
        QVERIFY(keyword->text().isEmpty());
        // A full-width digit typed this way still finds T2, whose quantity is 3. The kind count
        // follows the result, while the cost figure stays at the whole-stock 9.00.
        typeText(keyword, QStringLiteral("３"));
        click(*window, "SpeedButton1");
        QCOMPARE(column(grid, 1), QStringList{"T2"});
        QCOMPARE(labelText(*window, "zlsl"), QStringLiteral("1种"));
        QCOMPARE(labelText(*window, "xycb"), QStringLiteral("￥9.00"));

        // Ticking the period box enables the start-date field. Choosing 日期 then unticks and
        // disables the box, and puts a prompt in the keyword field.
        period->setChecked(true);
        QVERIFY(control<QLineEdit>(*window, "frq")->isEnabled());
        kind->setCurrentIndex(kind->findText(QStringLiteral("日期")));
        QVERIFY(!period->isChecked());
        QVERIFY(!period->isEnabled());
        QCOMPARE(keyword->text(), QStringLiteral("请双击进行选择"));

        kind->setCurrentIndex(kind->findText(QStringLiteral("商品名称")));
        // A lone quote searched with MH ticked gives an empty grid and raises no message box.
        keyword->setText(QStringLiteral("'"));
        control<QCheckBox>(*window, "MH")->setChecked(true);
        click(*window, "SpeedButton1");
        QCOMPARE(column(grid, 1), QStringList{""});
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void exportLeavesOutThePurchaseDate()
    {
        storeExample();
        auto window = openStock();
        OpenedUrls opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(*window, "BitBtn2");
        // value(0) is used here, before the size check, so an empty list yields an empty path
        // rather than an out-of-range access.
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
        QCOMPARE(opened.urls.size(), 1);
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("信息表"));
        QCOMPARE(book["title"].toString(), QStringLiteral("库存信息表"));
        const QJsonArray rows = book["rows"].toArray();
        // One header row plus T1 and T2.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(texts(rows[0].toArray()), (QStringList{"编号", "条码", "名称", "分类", "规格", "单位", "单价", "数量",
                                                        "总金额", "零售价", "供货商", "经办人"}));
    }

    // 商品编辑 corrects the row under the cursor, found by its barcode.
    void editingModeCorrectsTheCurrentRow()
    {
        storeExample();
        auto window = openStock(StockWindow::Mode::Editing);
        auto *grid = control<QTableView>(*window, "bg");
        // Row 1 is T2, and the correction window is expected to open on that barcode.
        grid->selectRow(1);
        QString label;
        whenShown(QStringLiteral("TForm30"), [&label](QWidget *correction) {
            QCOMPARE(control<QGroupBox>(*correction, "LX")->title(), QStringLiteral("库存信息表"));
            QCOMPARE(control<QLineEdit>(*correction, "tm")->text(), QStringLiteral("T2"));
            auto *retail = control<QLineEdit>(*correction, "jbr");
            // The caption is found through its buddy, so the check holds whatever order the labels
            // are created in.
            for (QLabel *caption : correction->findChildren<QLabel *>()) {
                if (caption->buddy() == retail)
                    label = caption->text();
            }
            retail->setText(QStringLiteral("3.5"));
            click(*correction, "BitBtn1");
        });
        click(*window, "BitBtn6");
        QCOMPARE(label, QStringLiteral("零售价"));
        QCOMPARE(m_messages->texts(), QStringList{"数据修改成功,请点击显示所有数据进行表格刷新"});
        // Only T2's retail price changes to 3.50; T1 keeps 2.00.
        QCOMPARE(moneyFromSql(db().scalar(QStringLiteral("SELECT SP_LSJ FROM SP_XXB WHERE SP_TM = 'T2'"))).toPlainText(),
                 QStringLiteral("3.50"));
        QCOMPARE(moneyFromSql(db().scalar(QStringLiteral("SELECT SP_LSJ FROM SP_XXB WHERE SP_TM = 'T1'"))).toPlainText(),
                 QStringLiteral("2.00"));
    }

    void warningListsShortGoods()
    {
        // Quantities of 5, 6 and −1 against a threshold of 5.
        const std::pair<const char *, qint64> rows[] = {{"F5", 5}, {"S6", 6}, {"M1", -1}};
        for (const auto &[barcode, quantity] : rows)
            insertStock(db(), {QLatin1String(barcode), QStringLiteral("SP") + QLatin1String(barcode), QStringLiteral("纸"),
                               QStringLiteral("纸品"), quantity, QStringLiteral("1"), QStringLiteral("2")});
        StockWarningWindow window(db(), 5);
        window.load();
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("TForm22"));
        QCOMPARE(labelText(window, "Label1"), QStringLiteral("以下2件商品库存量不足,请及时补充"));
        auto *grid = control<QTableView>(window, "bg");
        // F5 and M1 are listed and S6 is not, so a quantity equal to the threshold counts as
        // short. Column 0 holds the goods numbers, which are SP plus the barcode.
        QCOMPARE(column(grid, 0), (QStringList{"SPF5", "SPM1"}));
        QCOMPARE(column(grid, 3), (QStringList{"5", "-1"}));

        // Row 1 is SPM1. Its details come in exactly one box.
        doubleClickRow(grid, 1);
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().caption, QStringLiteral("预警详细信息"));
        QVERIFY(m_messages->last().text.startsWith(QStringLiteral("商品名称：  纸\n商品编号：  SPM1\n商品条码：  M1\n")));
        QVERIFY(m_messages->last().text.contains(QStringLiteral("库存数量：  -1\n")));

        // Empty: the caption counts none.
        StockWarningWindow none(db(), -5);
        none.load();
        QCOMPARE(labelText(none, "Label1"), QStringLiteral("以下0件商品库存量不足,请及时补充"));
    }

    // The check box writes what it shows: ticked, no pop-up after login.
    void dontRemindWritesWhatTheBoxShows()
    {
        // The popup setting starts enabled, so the first click, which ticks the box, must turn it
        // off.
        QVERIFY(AppConfig::write(QStringLiteral("XTSZ"), QStringLiteral("YJTS"), {}, true, AppConfig::WriteBool));
        StockWarningWindow window(db(), 0);
        window.load();
        window.show();
        auto *box = control<QCheckBox>(window, "CheckBox1");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!AppConfig::warningPopupEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(AppConfig::warningPopupEnabled());
        // Toggling the box never closes the window.
        QVERIFY(window.isVisible());
    }

    void adjustmentNeedsAChosenGoodsItem()
    {
        // Both the catalogue row and the stock row start at cost 10, retail 12.
        insertCatalogue(db(), QStringLiteral("SP1"), QStringLiteral("10"), QStringLiteral("12"));
        insertStock(db(), {QStringLiteral("690SP1"), QStringLiteral("SP1"), QStringLiteral("复印纸"),
                           QStringLiteral("纸品"), 4, QStringLiteral("10"), QStringLiteral("12")});
        PriceAdjustmentWindow window(db(), QStringLiteral("YH0001"));
        window.load();
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("TForm12"));
        auto *newPrice = control<QLineEdit>(window, "TZDJ");
        QTest::keyClicks(newPrice, QStringLiteral("15"));
        click(window, "BitBtn1");
        QCOMPARE(m_messages->texts(), QStringList{"请先双击选择要调价的商品"});

        m_messages->clear();
        // The second radio button in findChildren order is taken as the retail price kind.
        QRadioButton *retail = window.findChildren<QRadioButton *>().value(1);
        QTest::mouseClick(retail, Qt::LeftButton);
        QCOMPARE(m_messages->texts(), QStringList{"您即将调整的是:<零售价>"});
        doubleClickRow(control<QTableView>(window, "DBGrid1"), 0);
        // Picking the row fills the current retail price, 12.00.
        QCOMPARE(control<QLineEdit>(window, "CSDJ")->text(), QStringLiteral("12.00"));
        click(window, "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("调价成功"));
        // The adjustment reaches both tables. Each holds one row here, so an unfiltered scalar
        // reads that row.
        for (const char *table : {"SP_JCXXB", "SP_XXB"}) {
            const QVariant price = db().scalar(QStringLiteral("SELECT SP_LSJ FROM %1").arg(QLatin1String(table)));
            QCOMPARE(moneyFromSql(price).toPlainText(), QStringLiteral("15.00"));
        }
        QVERIFY(newPrice->text().isEmpty());

        // The chosen goods item went with the adjustment.
        m_messages->clear();
        QTest::keyClicks(newPrice, QStringLiteral("16"));
        click(window, "BitBtn1");
        QCOMPARE(m_messages->texts(), QStringList{"请先双击选择要调价的商品"});
    }

    // With no price kind chosen (the window opens on 采购单价; a kind the
    // group lost is what this guards) neither picking nor 调整 goes on.
    void adjustmentNeedsAPriceKind()
    {
        insertCatalogue(db(), QStringLiteral("SP1"), QStringLiteral("10"), QStringLiteral("12"));
        PriceAdjustmentWindow window(db(), QStringLiteral("YH0001"));
        window.load();
        window.show();
        // Auto-exclusive radio buttons ignore setChecked(false) on the checked one, so exclusivity
        // is switched off first; that leaves no kind chosen.
        for (QRadioButton *kind : window.findChildren<QRadioButton *>()) {
            kind->setAutoExclusive(false);
            kind->setChecked(false);
        }
        doubleClickRow(control<QTableView>(window, "DBGrid1"), 0);
        // The pick is refused with a warning, and the current price field stays empty.
        QCOMPARE(m_messages->texts(), QStringList{"请先选择调价类型"});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Warning);
        QVERIFY(control<QLineEdit>(window, "CSDJ")->text().isEmpty());
        QTest::keyClicks(control<QLineEdit>(window, "TZDJ"), QStringLiteral("15"));
        click(window, "BitBtn1");
        // 调整 gives the same message, and the cost price stays at 10.00.
        QCOMPARE(m_messages->texts(), (QStringList{"请先选择调价类型", "请先选择调价类型"}));
        QCOMPARE(moneyFromSql(db().scalar(QStringLiteral("SELECT SP_GJDJ FROM SP_JCXXB"))).toPlainText(),
                 QStringLiteral("10.00"));
    }

    void correctionOfTheSecondLine()
    {
        const QString number = QStringLiteral("RK202402100001");
        insertPurchaseLine(db(), number, QStringLiteral("T1"), 4, QStringLiteral("2.50"));
        // Both lines share one receipt number; only the second, T2 with 6 at 2.50, is opened. 6 ×
        // 2.50 = 15.00.
        const qint64 second = insertPurchaseLine(db(), number, QStringLiteral("T2"), 6, QStringLiteral("2.50"));
        RecordCorrectionWindow window(db(), CorrectionKey::line(CorrectionTable::Purchases, second), QString());
        QVERIFY(window.load());
        window.show();
        QCOMPARE(control<QGroupBox>(window, "LX")->title(), QStringLiteral("采购表"));
        auto *quantity = control<QLineEdit>(window, "sl");
        auto *amount = control<QLineEdit>(window, "zje");
        QCOMPARE(amount->text(), QStringLiteral("￥15.00"));
        quantity->selectAll();
        // The 3 gives 3 × 2.50 = 7.50, and the x raises the input message.
        QTest::keyClicks(quantity, QStringLiteral("3x"));
        QCOMPARE(m_messages->texts(), QStringList{"输入错误，请重新输入"});
        QCOMPARE(amount->text(), QStringLiteral("￥7.50"));
        QTest::keyClick(quantity, Qt::Key_Backspace);
        click(window, "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("数据修改成功,请点击显示所有数据进行表格刷新"));
        // The sum is 4 + 3 = 7, so the first line of the same receipt is untouched.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SUM(SP_GJSL) FROM SP_CGB")).toLongLong(), 7);
        QCOMPARE(db().scalar(QStringLiteral("SELECT SP_GJSL FROM SP_CGB WHERE ID = :id"), {{":id", second}}).toLongLong(), 3);
    }

    // The corrected quantity is a whole number: a point is refused with its
    // own message, the digits before it kept.
    void pointInTheCorrectedQuantityIsRefused()
    {
        const qint64 line = insertPurchaseLine(db(), QStringLiteral("RK202402100001"), QStringLiteral("T1"), 4,
                                               QStringLiteral("2.50"));
        RecordCorrectionWindow window(db(), CorrectionKey::line(CorrectionTable::Purchases, line), QString());
        QVERIFY(window.load());
        window.show();
        auto *quantity = control<QLineEdit>(window, "sl");
        quantity->selectAll();
        QTest::keyClick(quantity, Qt::Key_2);
        QTest::keyClick(quantity, Qt::Key_Period);
        // Lets whatever the key events queued run before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(m_messages->texts(), QStringList{"数量必须是整数，不能输入小数点"});
        QCOMPARE(quantity->text(), QStringLiteral("2"));
        // The kept 2 gives 2 × 2.50 = 5.00.
        QCOMPARE(control<QLineEdit>(window, "zje")->text(), QStringLiteral("￥5.00"));
    }

    // The two stock-list commands differ in 商品编辑 only; the warning uses
    // the threshold saved in 商品预警设置 at once, not the one read at start.
    void commandsOpenTheirWindows()
    {
        insertStock(db(), {QStringLiteral("F5"), QStringLiteral("SP1"), QStringLiteral("纸"), QStringLiteral("纸品"), 5,
                           QStringLiteral("1"), QStringLiteral("2")});
        TestWorkspace workspace(db(), *m_printDb);
        workspace.mainWindow().setStartupSettings(AppConfig::readStartup());
        // The floor read at startup is 0, and F5 holds 5.
        QCOMPARE(workspace.mainWindow().startupSettings().warningFloor, QStringLiteral("0"));
        wireStockCommands(workspace);
        const std::pair<const char *, bool> lists[] = {{"M11", false}, {"M13", true}};
        for (const auto &[command, editing] : lists) {
            // Starts at the opposite of the expected value, so the compare fails if the window
            // never opens.
            bool editable = !editing;
            whenShown(QStringLiteral("TForm8"), [&editable](QWidget *window) {
                editable = control<QPushButton>(*window, "BitBtn6")->isEnabled();
                static_cast<QDialog *>(window)->reject();
            });
            workspace.mainWindow().command(QLatin1String(command))->trigger();
            QCOMPARE(editable, editing);
        }
        DefinitionsWindow definitions(db(), DefinitionsWindow::Mode::StockWarning);
        definitions.showStockWarning(StockWarningSettings::read());
        definitions.show();
        // Saving a floor of 5 here must reach the warning without a restart. With the startup
        // floor of 0, F5's 5 would not be counted; with 5 it is, giving 1.
        auto *floor = control<QLineEdit>(definitions, "YJSL");
        floor->selectAll();
        QTest::keyClicks(floor, QStringLiteral("5"));
        click(definitions, "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("保存成功！"));
        QString caption;
        whenShown(QStringLiteral("TForm22"), [&caption](QWidget *window) {
            caption = labelText(*window, "Label1");
            click(*window, "BitBtn1");
        });
        emit workspace.mainWindow().stockWarningRequested();
        QCOMPARE(caption, QStringLiteral("以下1件商品库存量不足,请及时补充"));
        bool adjustment = false;
        whenShown(QStringLiteral("TForm12"), [&adjustment](QWidget *window) {
            adjustment = true;
            static_cast<QDialog *>(window)->reject();
        });
        // M22 opens the price adjustment window.
        workspace.mainWindow().command(QStringLiteral("M22"))->trigger();
        QVERIFY(adjustment);
    }

    // A changed quantity of an audited line moves its stock: the window says
    // how before saving; "否" writes nothing and leaves the window open.
    void correctionAsksBeforeMovingStock()
    {
        insertStock(db(), {QStringLiteral("T1"), QStringLiteral("SP1"), QStringLiteral("复印纸"), QStringLiteral("纸品"),
                           10, QStringLiteral("2.50"), QStringLiteral("3.00")});
        // The line and the stock row both hold 10, so typing 7 moves the stock by −3.
        const qint64 id = insertPurchaseLine(db(), QStringLiteral("RK1"), QStringLiteral("T1"), 10, QStringLiteral("2.50"));
        RecordCorrectionWindow window(db(), CorrectionKey::line(CorrectionTable::Purchases, id), QStringLiteral("YH0001"));
        QVERIFY(window.load());
        window.show();
        auto *quantity = control<QLineEdit>(window, "sl");
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("7"));
        const QString question = QStringLiteral("库存将由 10 变为 7（条码 T1），是否继续？");
        // Line quantity, stock quantity and movement count, read fresh from the database on each
        // call.
        const auto stored = [this, id] {
            return QStringList{db().scalar(QStringLiteral("SELECT SP_GJSL FROM SP_CGB WHERE ID = :id"), {{":id", id}}).toString(),
                               db().scalar(QStringLiteral("SELECT SP_GJSL FROM SP_XXB WHERE SP_TM = 'T1'")).toString(),
                               db().scalar(QStringLiteral("SELECT COUNT(*) FROM KC_LSB")).toString()};
        };

        m_messages->answer(QMessageBox::No);
        click(window, "BitBtn1");
        QCOMPARE(m_messages->texts(), QStringList{question});
        QCOMPARE(m_messages->last().buttons, QMessageBox::Yes | QMessageBox::No);
        // Answering No writes nothing: no line change, no stock change and no movement.
        QCOMPARE(stored(), (QStringList{"10", "10", "0"}));
        QVERIFY(window.isVisible());

        m_messages->clear();
        // The second attempt saves. Line and stock both become 7, and exactly one movement of type
        // 更正 is recorded.
        click(window, "BitBtn1");
        QCOMPARE(m_messages->texts(), (QStringList{question, "数据修改成功,请点击显示所有数据进行表格刷新"}));
        QCOMPARE(stored(), (QStringList{"7", "7", "1"}));
        QCOMPARE(db().scalar(QStringLiteral("SELECT LX FROM KC_LSB")).toString(), QStringLiteral("更正"));
    }

    void closedMonthLineStaysOpenWithAMessage()
    {
        // The line is created with an extra "1" argument, and the test expects saving it to be
        // refused.
        const qint64 id = insertPurchaseLine(db(), QStringLiteral("RK1"), QStringLiteral("T1"), 4,
                                             QStringLiteral("2.50"), QStringLiteral("1"));
        RecordCorrectionWindow window(db(), CorrectionKey::line(CorrectionTable::Purchases, id), QString());
        QVERIFY(window.load());
        window.show();
        click(window, "BitBtn1");
        QCOMPARE(m_messages->texts(), QStringList{"该记录所在月份已结账，不能修改"});
        QVERIFY(window.isVisible());
    }
};

// QTEST_MAIN supplies main and runs each private slot, with init and cleanup around each test.
QTEST_MAIN(TestStockWindows)
#include "test_stock_windows.moc"
