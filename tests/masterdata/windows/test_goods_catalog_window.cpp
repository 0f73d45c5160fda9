/*
 * Qt Test suite that drives the goods catalogue window through its widgets, against a scratch
 * account set and a print database. Before each test, init builds a fresh account set, print
 * database and message recorder, and seeds the category and size definitions; cleanup tears them
 * down again. Tests seed items with store(), then call open() to build, load and show the window,
 * and reach controls by object name through control(). The helpers gridRow, status, edit and box
 * read back what the window shows, while fillNewItem, choose and doubleClickRow act as the
 * operator would. Message boxes land in the recorder, whose boxes, last() and texts() the tests
 * compare.
 */
#include "support/MessageRecorder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"
#include "support/OpenedUrls.h"
#include "support/WorkbookReader.h"

#include "ProgramFolder.h"
#include "common/windows/LockTimer.h"
#include "documents/DocumentService.h"
#include "grid/PagedGridModel.h"
#include "masterdata/DemoGoods.h"
#include "masterdata/GoodsCatalogService.h"
#include "masterdata/windows/GoodsCatalogWindow.h"
#include "reports/PrintDatabase.h"
#include "reports/windows/ReportOutput.h"
#include "values/Money.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Text the window must show when a required field is left blank; addNeedsACategory expects it
// under the 错误 caption with a warning icon.
const QString kEmpty = QStringLiteral("所填项不能为空，请确认");
// Text expected after a successful save; proposedCodeTakenMeanwhile shows it can be followed by a
// newline and a further line.
const QString kSaved = QStringLiteral("信息保存成功");

// Builds a complete item in which only code, name and category vary. The barcode is "690" plus the
// code, so SP0002 gives 690SP0002, as the export test expects. Cost "10" and retail "12.5" show in
// the grid as ￥10.00 and ￥12.50.
GoodsItem goods(const QString &code, const QString &name, const QString &category)
{
    // The empty fourth field is the short code: items stored this way export it empty, while items
    // typed into the window get one derived from the name.
    return {code, QStringLiteral("690") + code, name, QString(), category, QStringLiteral("包"),
            QStringLiteral("A4"), QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("华东纸业"),
            QStringLiteral("常用")};
}

}

class TestGoodsCatalogWindow : public QObject
{
    Q_OBJECT

private:
    // Temporary directory that serves as HOME and holds the print database file; it lives as long
    // as the test object.
    QTemporaryDir m_home;
    // Recreated in init; db() dereferences it, so every helper works only between init and
    // cleanup.
    std::unique_ptr<ScratchAccountSet> m_set;
    std::unique_ptr<PrintDatabase> m_printDb;
    // Set by open(); window() dereferences it, so window helpers need open() first.
    std::unique_ptr<GoodsCatalogWindow> m_window;
    std::unique_ptr<MessageRecorder> m_messages;

    Database &db() { return m_set->db(); }
    GoodsCatalogWindow &window() { return *m_window; }

    // Replaces any earlier window, and calls load() before show() so the grid and status reflect
    // the stored rows when the window first appears.
    GoodsCatalogWindow &open()
    {
        m_window = std::make_unique<GoodsCatalogWindow>(db(), *m_printDb, Session{"YH0001", "管理员", "张三", "测试帐套", "t"});
        m_window->load();
        m_window->show();
        return *m_window;
    }

    // Saves each item with CodeOrigin::Existing so it keeps the code it was given; a fresh service
    // is made for every item.
    void store(const QList<GoodsItem> &items)
    {
        for (const GoodsItem &item : items)
            GoodsCatalogService(db()).save(item, GoodsCatalogService::CodeOrigin::Existing);
    }

    // The list is looked up by its object name "BG" on every call.
    QAbstractItemModel *grid() { return control<QTableView>(window(), "BG")->model(); }
    // Collects the display text of every column in one row, so an empty 11-column row compares
    // equal to QStringList(11, QString()).
    QStringList gridRow(int row)
    {
        QStringList cells;
        for (int column = 0; column < grid()->columnCount(); ++column)
            cells << grid()->index(row, column).data().toString();
        return cells;
    }
    QString status() { return control<QStatusBar>(window(), "StatusBar1")->currentMessage(); }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(window(), name); }
    QComboBox *box(const char *name) { return control<QComboBox>(window(), name); }

    // 打印, with the preview closed as soon as it shows; returns its title.
    QString printedPreview()
    {
        // A 20 ms timer polls for the active modal widget. While the preview is open, only the
        // timer's callback can reach it; it records the title and rejects the dialog so the click
        // can finish. If no preview appears, the result stays empty.
        QString preview;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                preview = dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start(20);
        click(window(), "BitBtn5");
        return preview;
    }
    // Reads the JCXXB table of the print database with its columns in grid order, so a printed row
    // can be compared directly with gridRow.
    auto printedRows() { return m_printDb->rows("JCXXB", {"bh", "tm", "mc", "jm", "fl", "dw", "gg", "dj", "lsj", "gys", "sm"}); }

    // Clicks and then double-clicks the centre of the name cell (column 2), as a user picks a row;
    // this loads the row into the edit fields.
    void doubleClickRow(int row)
    {
        auto *view = control<QTableView>(window(), "BG");
        const QPoint at = view->visualRect(view->model()->index(row, 2)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Refuses editable lists and texts the list does not offer, so a test fails instead of setting
    // a value the operator could not pick.
    void choose(const char *name, const QString &text)
    {
        QComboBox *list = box(name);
        QVERIFY(!list->isEditable());
        const int index = list->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        list->setCurrentIndex(index);
    }

    // 添加 and the fields of a new item, as the operator fills them.
    void fillNewItem(const QString &cost, const QString &retail)
    {
        // BitBtn1 enters add mode. Prices are typed key by key so the field validators act on
        // them; the supplier is set directly, bypassing the lookup. The code is left to the
        // window, which proposes SP0001 on an empty catalogue.
        click(window(), "BitBtn1");
        typeText(edit("mc"), QStringLiteral("复印纸"));
        choose("fl", QStringLiteral("纸品"));
        choose("gg", QStringLiteral("A4"));
        QTest::keyClicks(edit("dj"), cost);
        QTest::keyClicks(edit("lsj"), retail);
        edit("gys")->setText(QStringLiteral("华东纸业"));
    }

private slots:
    void initTestCase()
    {
        // Skips the whole run when the backend is unavailable. Standard-path test mode and a
        // temporary HOME keep settings out of the real home directory, and the program folder
        // points at the install directory so skins are found.
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_home.path().toUtf8());
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    void cleanupTestCase() { ProgramFolder::setPath({}); }

    void init()
    {
        // Each test gets its own scratch account set, so no stored rows carry over between tests.
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("form23"));
        m_printDb = std::make_unique<PrintDatabase>(m_home.filePath("pttmp.db"));
        QVERIFY(m_printDb->open());
        m_messages = std::make_unique<MessageRecorder>();
        // Lists the add and change modes offer.
        db().exec(QStringLiteral("INSERT INTO DY_SPFL (商品分类定义) VALUES ('纸品'), ('文具')"));
        // Only these two categories and two sizes exist, so choose() fails for any other value. No
        // unit definitions are seeded.
        db().exec(QStringLiteral("INSERT INTO DY_SPGG (商品规格定义) VALUES ('A4'), ('B5')"));
    }

    void cleanup()
    {
        // The window was built with the database and print database, so it is destroyed before
        // them; the rest go in reverse order of creation.
        m_window.reset();
        m_messages.reset();
        m_printDb.reset();
        m_set.reset();
    }

    // An empty catalogue still shows one blank row of 11 cells, a status line counting zero, a
    // disabled edit group and a disabled save button, and raises no message.
    void emptyCatalogueOpensWithOneBlankRow()
    {
        open();
        QCOMPARE(window().objectName(), QStringLiteral("TForm23"));
        QCOMPARE(window().windowTitle(), QStringLiteral("商品信息维护"));
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0), QStringList(11, QString()));
        QCOMPARE(grid()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("采购单价"));
        QCOMPARE(status(), QStringLiteral("系统信息:      共计商品记录数为：0  种 , 其中共有  0  类 ！"));
        QVERIFY(!control<QGroupBox>(window(), "gp")->isEnabled());
        QVERIFY(!control<QPushButton>(window(), "bc")->isEnabled());
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // Under the program's font and skin, and under a larger font, every
    // title and the widest price a list must show fit their columns.
    void titlesAndPricesFitTheirColumns_data()
    {
        // Each size is run once with the program's skin applied.
        QTest::addColumn<int>("pointSize");
        QTest::newRow("program font") << 10;
        QTest::newRow("large font") << 16;
    }
    void titlesAndPricesFitTheirColumns()
    {
        QFETCH(int, pointSize);
        // The font and style sheet are global to the application; the scope guard restores them
        // even when a check returns early, so later tests keep the defaults.
        const QFont before = QApplication::font();
        const QString sheet = qApp->styleSheet();
        auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            qApp->setStyleSheet(sheet);
        });
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), pointSize));
        QFile skin(ProgramFolder::file(QStringLiteral("skins/0000.qss")));
        QVERIFY(skin.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        GoodsItem dear = goods("SP0001", "复印纸", "纸品");
        // 99999.99 renders as ￥99,999.99, the widest price the columns have to fit.
        dear.cost = dear.retail = QStringLiteral("99999.99");
        store({dear});
        open();
        auto *list = control<QTableView>(window(), "BG");
        QCOMPARE(list->model()->index(0, GoodsColumn::Cost).data().toString(), QStringLiteral("￥99,999.99"));
        // Every header title must fit the width its column was given.
        for (int column = 0; column < GoodsColumn::Count; ++column)
            QVERIFY2(list->horizontalHeader()->sectionSizeHint(column) <= list->columnWidth(column),
                     qPrintable(grid()->headerData(column, Qt::Horizontal).toString()));
        // What the list's own delegate needs for the cells it shows.
        const QAbstractItemView *view = list;
        // The view is used through QAbstractItemView because sizeHintForColumn is public there but
        // protected in QTableView; only the two price columns are checked against their delegate's
        // needs.
        for (int column : {int(GoodsColumn::Cost), int(GoodsColumn::Retail)})
            QVERIFY2(view->sizeHintForColumn(column) <= list->columnWidth(column),
                     qPrintable(QStringLiteral("%1 > %2").arg(view->sizeHintForColumn(column)).arg(list->columnWidth(column))));
        // The supplier picker shows its caption: some of its pixels are text.
        click(window(), "BitBtn1");
        const QImage button = control<QPushButton>(window(), "Button2")->grab().toImage();
        // Counts pixels darker than gray level 96 of 255; any such pixel on the grabbed button is
        // taken as caption text.
        int dark = 0;
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x)
                dark += qGray(button.pixel(x, y)) < 96 ? 1 : 0;
        QVERIFY(dark > 0);
    }

    void opensMaximised()
    {
        bool seen = false;
        // The callback runs when the window named TForm23 appears. It checks the maximised flag
        // and that the frame covers the screen's available area, then closes the window so open()
        // returns. seen proves the callback ran at all.
        whenShown(QStringLiteral("TForm23"), [&](QWidget *shown) {
            seen = true;
            QVERIFY(shown->windowState().testFlag(Qt::WindowMaximized));
            // Also without a window manager, as the main window.
            const QSize screen = shown->screen()->availableGeometry().size();
            QVERIFY(shown->frameGeometry().width() >= screen.width() && shown->frameGeometry().height() >= screen.height());
            shown->close();
        });
        GoodsCatalogWindow::open(nullptr, db(), *m_printDb, Session{"YH0001", "管理员", "张三", "测试帐套", "t"});
        QVERIFY(seen);
    }

    void pricesAreCheckedOnSaving_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        // Cost 12.51 above retail 12.5 is rejected and nothing is stored; 12.5 against 12.50
        // counts as equal and is saved; "1.2.3" fails the cost format check.
        QTest::newRow("cost above retail") << "12.51" << "12.5" << "金额错误"
                                           << QStringLiteral("零售价格不能小于购进价格，请确认") << 0;
        QTest::newRow("equal prices") << "12.5" << "12.50" << "提示" << kSaved << 1;
        QTest::newRow("two points") << "1.2.3" << "9" << "金额错误" << QStringLiteral("成本价格式不正确，请确认") << 0;
    }
    void pricesAreCheckedOnSaving()
    {
        QFETCH(QString, cost);
        QFETCH(QString, retail);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QFETCH(int, stored);
        open();
        fillNewItem(cost, retail);
        QCOMPARE(edit("bh")->text(), QStringLiteral("SP0001"));
        // Exactly one box is expected whichever case applies. The stored count shows whether the
        // save reached the database.
        click(window(), "bc");
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().caption, caption);
        QCOMPARE(m_messages->last().text, message);
        QCOMPARE(GoodsCatalogService(db()).counts().goods, stored);
        if (stored) {
            // The short code FYZ comes from the typed name, and both prices are shown formatted to
            // two decimals.
            QCOMPARE(gridRow(0), (QStringList{"SP0001", "", "复印纸", "FYZ", "纸品", "", "A4", "￥12.50", "￥12.50",
                                              "华东纸业", ""}));
            // Once an item exists, the status summary uses different wording from the
            // empty-catalogue line.
            QCOMPARE(status(), QStringLiteral("系统信息:      共计商品记录数为：1  件 , 共有  1  种类 ！"));
            QVERIFY(edit("bh")->text().isEmpty());
            QVERIFY(edit("mc")->text().isEmpty());
            QVERIFY(control<QPushButton>(window(), "bc")->isEnabled());
        } else {
            // A rejected save leaves the proposed code in place, so the operator can correct the
            // prices and retry.
            QCOMPARE(edit("bh")->text(), QStringLiteral("SP0001"));
        }
    }

    // Another workstation saved the code this one proposed: the item moves on
    // to the next code, and the operator is told which.
    void proposedCodeTakenMeanwhile()
    {
        open();
        fillNewItem(QStringLiteral("10"), QStringLiteral("12"));
        QCOMPARE(edit("bh")->text(), QStringLiteral("SP0001"));
        // A second connection stands for the other workstation; it saves SP0001 after this window
        // proposed that code.
        auto other = m_set->connectAgain();
        GoodsCatalogService(*other).save(goods("SP0001", "订书机", "文具"), GoodsCatalogService::CodeOrigin::Proposed);
        click(window(), "bc");
        QCOMPARE(m_messages->texts(),
                 QStringList{kSaved + QStringLiteral("\n商品编号 SP0001 已被其他工作站使用，本商品的编号为 SP0002")});
        // The grid is reloaded with both rows: the other workstation's item first, then this one
        // under SP0002.
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(gridRow(0).at(2), QStringLiteral("订书机"));
        QCOMPARE(gridRow(1).mid(0, 3), (QStringList{"SP0002", "", "复印纸"}));
    }

    void changedItemIsUpdatedNotDuplicated()
    {
        store({goods("SP0001", "复印纸", "纸品"), goods("SP0002", "订书机", "文具")});
        open();
        // Picking the row fills the fields, with prices formatted to two decimals; the category
        // list and the edit group stay disabled until 修改.
        doubleClickRow(0);
        QCOMPARE(edit("bh")->text(), QStringLiteral("SP0001"));
        QCOMPARE(edit("dj")->text(), QStringLiteral("10.00"));
        QCOMPARE(edit("lsj")->text(), QStringLiteral("12.50"));
        QCOMPARE(box("fl")->currentText(), QStringLiteral("纸品"));
        QVERIFY(!box("fl")->isEnabled());
        QVERIFY(!control<QGroupBox>(window(), "gp")->isEnabled());

        click(window(), "BitBtn2");
        edit("mc")->setText(QStringLiteral("彩色复印纸"));
        choose("fl", QStringLiteral("纸品"));
        choose("gg", QStringLiteral("B5"));
        click(window(), "bc");
        QCOMPARE(m_messages->texts(), QStringList{kSaved});
        QCOMPARE(grid()->rowCount(), 2);
        // The short code is recomputed from the changed name (CSFYZ), and the row is updated in
        // place rather than added, so there are still two rows.
        QCOMPARE(gridRow(0).mid(0, 7), (QStringList{"SP0001", "690SP0001", "彩色复印纸", "CSFYZ", "纸品", "包", "B5"}));
        QCOMPARE(gridRow(1).at(2), QStringLiteral("订书机"));
    }

    // After 修改 the refilled lists show the stored category, size and unit,
    // also a unit the definitions do not hold; saving keeps them, also for
    // the next item picked after a save.
    void changeShowsTheStoredChoices()
    {
        GoodsItem boxed = goods("SP0002", "订书机", "文具");
        // The unit 盒 is not among any definitions, since init seeds none.
        boxed.unit = QStringLiteral("盒");
        store({goods("SP0001", "复印纸", "纸品"), boxed});
        open();
        doubleClickRow(0);
        click(window(), "BitBtn2");
        const QStringList stored{"纸品", "A4", "包"};
        const char *names[] = {"fl", "gg", "dw"};
        // All three lists must be non-editable and preselect the stored values.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(!box(names[i])->isEditable(), names[i]);
            QCOMPARE(box(names[i])->currentText(), stored.at(i));
        }
        // The cost field is cleared and retyped so its validator handles the new value.
        edit("dj")->clear();
        QTest::keyClicks(edit("dj"), QStringLiteral("11"));
        click(window(), "bc");
        QCOMPARE(m_messages->last().text, kSaved);
        // Columns 4 to 7 are category, unit, size and cost, so the unit comes before the size
        // here.
        QCOMPARE(gridRow(0).mid(4, 4), (QStringList{"纸品", "包", "A4", "￥11.00"}));

        doubleClickRow(1);
        QCOMPARE(box("dw")->currentText(), QStringLiteral("盒"));
        click(window(), "BitBtn2");
        // The unusual unit survives both picking the row and entering change mode, and it is kept
        // on save.
        QCOMPARE(box("dw")->currentText(), QStringLiteral("盒"));
        choose("fl", QStringLiteral("纸品"));
        click(window(), "bc");
        QCOMPARE(m_messages->last().text, kSaved);
        QCOMPARE(gridRow(1).mid(4, 3), (QStringList{"纸品", "盒", "A4"}));
    }

    // A new item needs a category chosen from the list.
    void addNeedsACategory()
    {
        // Name and size are filled but no category is chosen, so saving must warn and leave the
        // blank row untouched.
        open();
        click(window(), "BitBtn1");
        typeText(edit("mc"), QStringLiteral("复印纸"));
        choose("gg", QStringLiteral("A4"));
        click(window(), "bc");
        QCOMPARE(m_messages->last().text, kEmpty);
        QCOMPARE(m_messages->last().caption, QStringLiteral("错误"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Warning);
        QCOMPARE(grid()->index(0, 2).data().toString(), QString());
    }

    void changeAndDeleteNeedAPickedRow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("修改") << "BitBtn2" << QStringLiteral("请先双击选择表中的商品后再点击修改");
        QTest::newRow("删除") << "BitBtn3" << QStringLiteral("请先双击选择表中的商品后再进行操作");
    }
    // Without a double-clicked row, both buttons show only an information prompt; editing stays
    // disabled and nothing is deleted.
    void changeAndDeleteNeedAPickedRow()
    {
        QFETCH(QString, button);
        QFETCH(QString, prompt);
        store({goods("SP0001", "复印纸", "纸品")});
        open();
        click(window(), qPrintable(button));
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Information);
        QCOMPARE(m_messages->last().text, prompt);
        QVERIFY(!control<QGroupBox>(window(), "gp")->isEnabled());
        QVERIFY(!control<QPushButton>(window(), "bc")->isEnabled());
        QCOMPARE(GoodsCatalogService(db()).counts().goods, 1);
    }

    void deleteAsksFirst()
    {
        store({goods("SP0001", "复印纸", "纸品"), goods("SP0002", "订书机", "文具")});
        open();
        doubleClickRow(1);
        // The preset No declines the first confirmation, so both rows remain.
        m_messages->answer(QMessageBox::No);
        click(window(), "BitBtn3");
        QCOMPARE(m_messages->last().text, QStringLiteral("您确定要删除该记录吗"));
        QCOMPARE(m_messages->last().caption, QStringLiteral("警告"));
        QCOMPARE(grid()->rowCount(), 2);

        // The second click is not given No again and deletes SP0002; the fields are cleared and
        // one row is left.
        click(window(), "BitBtn3");
        QCOMPARE(m_messages->last().text, QStringLiteral("信息删除成功"));
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0).at(0), QStringLiteral("SP0001"));
        QVERIFY(edit("bh")->text().isEmpty());
        QCOMPARE(GoodsCatalogService(db()).counts().goods, 1);
    }

    void typingFillsShortCodeAndPricesTakeDigitsOnly()
    {
        open();
        click(window(), "BitBtn1");
        typeText(edit("mc"), QStringLiteral("苹果"));
        // The short code follows the name as it is typed and grows with each added character, PG
        // then PGZ.
        QCOMPARE(edit("JM")->text(), QStringLiteral("PG"));
        typeText(edit("mc"), QStringLiteral("汁"));
        QCOMPARE(edit("JM")->text(), QStringLiteral("PGZ"));
        for (const char *price : {"dj", "lsj"}) {
            // Letters and the minus sign are dropped from price fields: "1a2.B5-x" becomes "12.5".
            QTest::keyClicks(edit(price), "1a2.B5-x");
            QCOMPARE(edit(price)->text(), QStringLiteral("12.5"));
        }
    }

    // With the input method in full-width mode, and a scanner typing through
    // it, price and barcode are stored in ASCII, so the scanner's own code
    // finds the item later; names and remarks keep what was typed.
    void fullWidthPriceAndBarcodeAreStoredAsAscii()
    {
        open();
        click(window(), "BitBtn1");
        typeText(edit("mc"), QStringLiteral("六号电池"));
        choose("fl", QStringLiteral("纸品"));
        choose("gg", QStringLiteral("A4"));
        pressKeys(edit("TM"), QStringLiteral("６９０１２３４５６７８９０"));
        pressKeys(edit("dj"), QStringLiteral("５．５"));
        typeText(edit("lsj"), QStringLiteral("１２．５"));
        edit("gys")->setText(QStringLiteral("华东纸业"));
        typeText(edit("bz"), QStringLiteral("ＡＡ型"));
        click(window(), "bc");

        QCOMPARE(m_messages->texts(), QStringList{kSaved});
        const QStringList row = gridRow(0);
        QCOMPARE(row.at(GoodsColumn::Barcode), QStringLiteral("6901234567890"));
        QCOMPARE(row.at(GoodsColumn::Name), QStringLiteral("六号电池"));
        QCOMPARE(row.at(GoodsColumn::Remark), QStringLiteral("ＡＡ型"));
        // The full-width cost "５．５" is stored as 550 fen, and the retail price as 1250 fen.
        QCOMPARE(moneyFromSql(db().scalar(QStringLiteral("SELECT SP_GJDJ FROM SP_JCXXB"))), Money::fromFen(550));
        QCOMPARE(moneyFromSql(db().scalar(QStringLiteral("SELECT SP_LSJ FROM SP_JCXXB"))), Money::fromFen(1250));
        // A purchase-order lookup by the ASCII barcode must find the item just saved.
        const std::optional<DocumentLine> scanned =
            DocumentService(db()).goodsByBarcode(DocumentKind::PurchaseOrder, QStringLiteral("6901234567890"));
        QVERIFY(scanned);
        QCOMPARE(scanned->code, QStringLiteral("SP0001"));
    }

    void supplierIsPickedFromTheLookup()
    {
        db().exec(QStringLiteral("INSERT INTO GYS_XXB (GYS_ID, GYS_NM) VALUES ('GYS0001', '华东纸业')"));
        open();
        click(window(), "BitBtn1");
        // The callback is registered before the click because the lookup window TForm14 opens from
        // Button2; it selects the first supplier and confirms with BitBtn2.
        whenShown(QStringLiteral("TForm14"), [](QWidget *lookup) {
            auto *list = control<QTableView>(*lookup, "bg");
            list->setCurrentIndex(list->model()->index(0, 0));
            click(*lookup, "BitBtn2");
        });
        click(window(), "Button2");
        QCOMPARE(edit("gys")->text(), QStringLiteral("华东纸业"));
    }

    void exportWritesTheSheet()
    {
        store({goods("SP0001", "复印纸", "纸品"), goods("SP0002", "订书机", "文具")});
        open();
        OpenedUrls opened;
        // File URLs are routed to the recorder object, so the exported workbook is captured
        // instead of opened, and the guard removes the handler afterwards.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
        QCOMPARE(opened.urls.size(), 1);
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("商品基础信息表"));
        QCOMPARE(book["title"].toString(), QStringLiteral("商品基础信息表"));
        // The stored width carries the spreadsheet's own padding.
        QVERIFY(qAbs(book["widthA"].toDouble() - 15) < 1);
        const QJsonArray rows = book["rows"].toArray();
        // One header row plus two items. Prices are written as stored ("10", "12.5"), not in the
        // grid's currency format.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(texts(rows[0].toArray()),
                 (QStringList{"商品编号", "商品条码", "商品名称", "商品简码", "商品分类", "商品单位", "商品规格",
                              "采购单价", "零售价", "供应商", "说明"}));
        QCOMPARE(texts(rows[2].toArray()),
                 (QStringList{"SP0002", "690SP0002", "订书机", "", "文具", "包", "A4", "10", "12.5", "华东纸业", "常用"}));
    }

    void printFillsThePrintTable()
    {
        store({goods("SP0001", "复印纸", "纸品"), goods("SP0002", "订书机", "文具")});
        open();
        QCOMPARE(printedPreview(), QStringLiteral("打印预览"));
        QVERIFY(m_messages->boxes.isEmpty());
        const auto rows = printedRows();
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        // A printed row matches the grid row exactly, including the ￥ formatting.
        QCOMPARE(rows->at(0), gridRow(0));
        QCOMPARE(rows->at(1).at(7), QStringLiteral("￥10.00"));
    }

    // A long catalogue shows its first page at once and counts every item;
    // export and print still cover them all.
    void longCatalogueOpensOnItsFirstPage()
    {
        const qint64 stored = DemoGoods::add(db(), 1234);
        open();
        // Only one page of rows is loaded at first, while the status line counts all 1234 items.
        QCOMPARE(grid()->rowCount(), PagedGridModel::PageSize);
        QVERIFY2(status().contains(QStringLiteral("共计商品记录数为：1234  种")), qPrintable(status()));

        OpenedUrls opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "BitBtn4");
        QCOMPARE(opened.urls.size(), 1);
        const QJsonArray sheet = readBack(opened.urls.first().toLocalFile())["rows"].toArray();
        // The export covers every stored item plus the header row.
        QCOMPARE(sheet.size(), stored + 1);
        QCOMPARE(texts(sheet.last().toArray()).first(), gridRow(int(stored) - 1).first());

        printedPreview();
        const auto rows = printedRows();
        QVERIFY(rows);
        QCOMPARE(rows->size(), stored);
        // Printing adds no message, so the export notice is the only one.
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
    }

    void openingRestartsTheLockCountdownAndF2Locks()
    {
        int restarts = 0;
        int locks = 0;
        // Counting callbacks replace the lock timer's actions; the guard installs empty ones again
        // when the test ends.
        LockTimer::install([&] { ++restarts; }, [&] { ++locks; });
        const auto detach = qScopeGuard([] { LockTimer::install({}, {}); });
        open();
        QCOMPARE(restarts, 1);
        window().activateWindow();
        // The F2 key is sent only after the window is active and the grid has focus.
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        control<QTableView>(window(), "BG")->setFocus();
        QTest::keyClick(control<QTableView>(window(), "BG"), Qt::Key_F2);
        QCOMPARE(locks, 1);
    }
};

// QTEST_MAIN provides main() with an application object; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestGoodsCatalogWindow)
#include "test_goods_catalog_window.moc"
