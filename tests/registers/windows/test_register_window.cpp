/*
 * Drives RegisterWindow, the register listing window, through its buttons against a test database,
 * for purchases, sales and their returns. WindowTestBed supplies the database, the print database
 * and a scripted message box recorder (m_messages); the tests either open a window directly with
 * open() or reach it through a main window command. Modal dialogs are handled by whenShown
 * callbacks, which inspect and then close the dialog so that the click that opened it can return.
 * The helpers find controls by object name and read the grid through its model. Data goes in
 * through add() or plain SQL before or while a window is open; the window only sees later changes
 * after a button reloads it.
 */
#include "registers/RegisterLines.h"
#include "support/OpenedUrls.h"
#include "support/TestBackend.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"
#include "support/WorkbookReader.h"
#include "support/TestSession.h"

#include "ProgramFolder.h"
#include "app/windows/MainWindow.h"
#include "registers/windows/RegisterCommands.h"
#include "registers/windows/RegisterWindow.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QApplication>
#include <QComboBox>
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
#include <QTest>
#include <QTimer>

// Lets RegisterWindow::Mode serve as a QTest data column.
Q_DECLARE_METATYPE(RegisterWindow::Mode)

namespace {

// Every permission is granted, so no button is disabled for lack of rights. The user id is what
// the stock movement records as its operator.
const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});

// Both dates come from AppClock, the clock the window uses, so "this month" means the same thing
// on both sides.
QString today()
{
    return DateText::day(AppClock::today());
}

// One month back always falls outside the current month, so lines entered on this date are left
// out of month listings.
QString lastMonth()
{
    return DateText::day(AppClock::today().addMonths(-1));
}

// Status bar panels are QLabel children of "StatusBar1", found by object name: panel0 holds the
// count and panel1 a hint.
QString panelText(QWidget &window, const char *panel)
{
    return control<QStatusBar>(window, "StatusBar1")->findChild<QLabel *>(QLatin1String(panel))->text();
}

// The caption standing before a field of the detail panel.
QString captionOf(QWidget &window, const char *field)
{
    // The caption is the label whose buddy is the field. A field with no such label gives an empty
    // string.
    QWidget *widget = control<QWidget>(window, field);
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->buddy() == widget)
            return label->text();
    return {};
}

}

class TestRegisterWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Reset in cleanup before closeBed, so the window is gone before the databases it uses close.
    std::unique_ptr<RegisterWindow> m_window;

    QWidget &window() { return *m_window; }

    RegisterWindow &open(RegisterWindow::Mode mode)
    {
        // The window must be loaded before it is shown; the tests read its first listing straight
        // after.
        m_window = std::make_unique<RegisterWindow>(db(), *m_printDb, kSession, mode);
        m_window->load();
        m_window->show();
        return *m_window;
    }

    QTableView *grid() { return control<QTableView>(window(), "bg"); }
    // Reads display data as text, so a blank placeholder row reads as an empty string.
    QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
    QStringList column(int column)
    {
        QStringList cells;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            cells << cell(row, column);
        return cells;
    }
    void doubleClick(int row)
    {
        QTableView *view = grid();
        // Emits the signal directly rather than simulating the mouse, which needs no layout or
        // visible geometry.
        emit view->doubleClicked(view->model()->index(row, 0));
    }
    // Sets the current row, which is the row the delete button acts on.
    void pickRow(int row) { grid()->setCurrentIndex(grid()->model()->index(row, 0)); }

    // The one date given serves as both dates of the row. The returned id is the line's database
    // ID, as the deletion test checks against SELECT ID.
    qint64 add(RegisterKind kind, const QString &number, const QString &name, const QString &entered,
               qint64 quantity = 4)
    {
        RegisterLineRow row{number, name, entered, entered};
        row.quantity = quantity;
        row.source = QStringLiteral("CG202401010001");
        return addRegisterLine(db(), kind, row);
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // Points QStandardPaths at test locations, so exported files stay out of the user's own
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    // Clears the program folder set in initTestCase, so later code does not see it.
    void cleanupTestCase() { ProgramFolder::setPath({}); }

    void init()
    {
        openBed(QStringLiteral("registers"));
        // Adds a category so the window's "dl" combo box has an entry the command test can find.
        db().exec(QStringLiteral("INSERT INTO DY_SPFL (商品分类定义) VALUES ('办公耗材')"));
    }
    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    // Each command opens its register on the current month by entry date,
    // with the captions and buttons of its mode and the count in panel 0.
    void commandsOpenTheirRegisterOnTheMonth_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<RegisterKind>("kind");
        QTest::addColumn<QStringList>("captions");   // lx, cgmx, BitBtn1, gkh, rq1, gxrq
        QTest::addColumn<bool>("canCorrect");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<QString>("firstTitle");
        // m16 and M17 open the same register and differ only in whether correcting is allowed. The
        // return registers allow neither correcting nor deleting, and their first title carries no
        // leading blanks.
        QTest::newRow("m16") << "m16" << RegisterKind::Purchases
                             << QStringList{"采购表", "采购明细", "采购登记", "供应商", "录单日期", "日期"} << false
                             << true << "     采购编号";
        QTest::newRow("M17") << "M17" << RegisterKind::Purchases
                             << QStringList{"采购表", "采购明细", "采购登记", "供应商", "录单日期", "日期"} << true
                             << true << "     采购编号";
        QTest::newRow("M19") << "M19" << RegisterKind::PurchaseReturns
                             << QStringList{"采购退货表", "采购退货明细", "采购退货登记", "供应商", "退货日期", "采购日期"}
                             << false << false << "退货编号";
        QTest::newRow("M26") << "M26" << RegisterKind::Sales
                             << QStringList{"销售表", "销售明细", "销售登记", "客户", "录单日期", "日期"} << false
                             << true << "     销售编号";
        QTest::newRow("M27") << "M27" << RegisterKind::Sales
                             << QStringList{"销售表", "销售明细", "销售登记", "客户", "录单日期", "日期"} << true
                             << true << "     销售编号";
        QTest::newRow("M30") << "M30" << RegisterKind::SalesReturns
                             << QStringList{"销售退货表", "销售退货明细", "销售退货登记", "客户", "退货日期", "销售日期"}
                             << false << false << "退货编号";
    }
    void commandsOpenTheirRegisterOnTheMonth()
    {
        QFETCH(QString, command);
        QFETCH(RegisterKind, kind);
        QFETCH(QStringList, captions);
        QFETCH(bool, canCorrect);
        QFETCH(bool, canDelete);
        QFETCH(QString, firstTitle);
        add(kind, QStringLiteral("N1"), QStringLiteral("复印纸"), today());
        // N0 is dated last month, so the month listing shows only N1 and N2.
        add(kind, QStringLiteral("N0"), QStringLiteral("复印纸"), lastMonth());
        add(kind, QStringLiteral("N2"), QStringLiteral("订书机"), today());

        TestWorkspace workspace(db(), *m_printDb, kSession);
        wireRegisterCommands(workspace);
        bool shown = false;
        // The register opens modally inside trigger(), so its checks must run in this callback
        // while the window is up.
        whenShown(QStringLiteral("TForm5"), [&](QWidget *w) {
            shown = true;
            // Closed also when a comparison fails, so the command returns.
            const auto close = qScopeGuard([w] { qobject_cast<QDialog *>(w)->reject(); });
            QCOMPARE(w->windowTitle(), QStringLiteral("信息管理"));
            QCOMPARE(control<QGroupBox>(*w, "lx")->title(), captions.at(0));
            QCOMPARE(control<QGroupBox>(*w, "cgmx")->title(), captions.at(1));
            QCOMPARE(control<QAbstractButton>(*w, "BitBtn1")->text(), captions.at(2));
            QCOMPARE(captionOf(*w, "gkh"), captions.at(3));
            QCOMPARE(captionOf(*w, "rq1"), captions.at(4));
            QCOMPARE(captionOf(*w, "gxrq"), captions.at(5));
            QCOMPARE(control<QAbstractButton>(*w, "BitBtn2")->isEnabled(), canCorrect);
            QCOMPARE(control<QAbstractButton>(*w, "BitBtn4")->isEnabled(), canDelete);
            QCOMPARE(control<QComboBox>(*w, "fs")->currentText(), QStringLiteral("编号"));
            QCOMPARE(control<QLineEdit>(*w, "Edit1")->text(), QStringLiteral("请输入关键字"));
            QVERIFY(control<QComboBox>(*w, "dl")->findText(QStringLiteral("办公耗材")) >= 0);

            QAbstractItemModel *model = control<QTableView>(*w, "bg")->model();
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), firstTitle);
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("N1"));
            QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("N2"));
            QCOMPARE(panelText(*w, "panel0"), QStringLiteral("总共有条2记录"));
            QCOMPARE(panelText(*w, "panel1"),
                     QStringLiteral("系统提示：若要修改数据请先双击表格中的数据进行选择再点击修改"));
        });
        // Blocks until the callback rejects the window; shown proves the callback ran at all.
        workspace.mainWindow().command(command)->trigger();
        QVERIFY(shown);
    }

    // "显示所有" and "本月数据" switch the listing and say so; an empty
    // register keeps one empty row and counts 0.
    void allAndMonthSwitchTheListing()
    {
        open(RegisterWindow::Mode::Sales);
        QCOMPARE(panelText(window(), "panel0"), QStringLiteral("总共有条0记录"));
        // An empty register still shows one blank row, while the count says 0.
        QCOMPARE(grid()->model()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QString());

        add(RegisterKind::Sales, QStringLiteral("XS0"), QStringLiteral("复印纸"), lastMonth());
        add(RegisterKind::Sales, QStringLiteral("XS1"), QStringLiteral("复印纸"), today());
        // Lines added after the window loaded only appear once a button reloads the listing.
        click(window(), "BitBtn5");
        QCOMPARE(column(0), (QStringList{"XS0", "XS1"}));
        QCOMPARE(panelText(window(), "panel0"), QStringLiteral("总共有条2记录"));
        QCOMPARE(panelText(window(), "panel1"), QStringLiteral("系统提示：以上显示数据为库中【所有】相关记录"));
        click(window(), "BitBtn10");
        QCOMPARE(column(0), QStringList{"XS1"});
        QCOMPARE(panelText(window(), "panel0"), QStringLiteral("总共有条1记录"));
        QCOMPARE(panelText(window(), "panel1"), QStringLiteral("系统提示：以上显示数据为库中【本月】所有的相关记录"));
    }

    // The keyword is a bound value: a quote finds the goods that hold one,
    // within the chosen dates; the hint stays.
    void searchTakesAQuoteInTheKeyword()
    {
        add(RegisterKind::Purchases, QStringLiteral("CG1"), QStringLiteral("A'B"), QStringLiteral("2024-03-05"));
        add(RegisterKind::Purchases, QStringLiteral("CG2"), QStringLiteral("AB"), QStringLiteral("2024-03-06"));
        // CG3 falls after the end date and CG2 holds no quote, so only CG1 may match.
        add(RegisterKind::Purchases, QStringLiteral("CG3"), QStringLiteral("A'B"), QStringLiteral("2024-04-01"));
        open(RegisterWindow::Mode::Purchases);
        const QString hint = panelText(window(), "panel1");
        control<QComboBox>(window(), "fs")->setCurrentText(QStringLiteral("名称"));
        auto *keyword = control<QLineEdit>(window(), "Edit1");
        // Edit1 starts out holding hint text (see the command test), which would otherwise become
        // part of the keyword.
        keyword->clear();
        typeText(keyword, QStringLiteral("A'"));
        control<QDateEdit>(window(), "brq")->setDate(QDate(2024, 3, 5));
        control<QDateEdit>(window(), "erq")->setDate(QDate(2024, 3, 31));
        click(window(), "BitBtn11");
        // No message box means the quote did not break the search.
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(column(0), QStringList{"CG1"});
        QCOMPARE(panelText(window(), "panel0"), QStringLiteral("总共有条1记录"));
        QCOMPARE(panelText(window(), "panel1"), hint);
    }

    // Of a document with the same goods on two lines, the chosen line goes
    // and the other stays; "No" keeps it; a line gone meanwhile is reported.
    void deleteRemovesOneLineOfATwoLineDocument()
    {
        add(RegisterKind::Purchases, QStringLiteral("CG1"), QStringLiteral("复印纸"), today(), 4);
        const qint64 second = add(RegisterKind::Purchases, QStringLiteral("CG1"), QStringLiteral("复印纸"), today(), 7);
        open(RegisterWindow::Mode::Purchases);

        pickRow(0);
        // The queued answer goes to the next question, the delete confirmation.
        m_messages->answer(QMessageBox::No);
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), QStringList{"是否真的要删除该条记录"});
        QCOMPARE(m_messages->last().caption, QStringLiteral("警告！"));
        QCOMPARE(m_messages->last().icon, QMessageBox::Information);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SP_CGB")), 2);

        m_messages->clear();
        pickRow(0);
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), (QStringList{"是否真的要删除该条记录", "记录已经删除"}));
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SP_CGB")), 1);
        // The row left is the second one, so the line picked (row 0, quantity 4) was the one
        // deleted, though both share number and goods.
        QCOMPARE(db().scalar(QStringLiteral("SELECT ID FROM SP_CGB")).toLongLong(), second);
        QCOMPARE(column(4), QStringList{"7"});
        QCOMPARE(panelText(window(), "panel0"), QStringLiteral("总共有条1记录"));

        // Removes the line behind the window's back, so the grid still lists it when delete is
        // clicked. The window then reports it and reloads to a single blank row.
        db().exec(QStringLiteral("DELETE FROM SP_CGB"));
        m_messages->clear();
        pickRow(0);
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), (QStringList{"是否真的要删除该条记录", "数据不存在，请刷新表格"}));
        QCOMPARE(m_messages->last().caption, QStringLiteral("错误"));
        QCOMPARE(grid()->model()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QString());
    }

    // Deleting a delivery line puts its goods back into stock: asked first,
    // "否" keeps line and stock as they are.
    void deleteAsksBeforeMovingStock()
    {
        // Stock for 6901 starts at 6; deleting a sales line of 4 would raise it to 10, as the
        // question text says.
        db().exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_NM, SP_GJSL, SP_CGJE) VALUES ('6901', '复印纸', 6, 15)"));
        const qint64 line = add(RegisterKind::Sales, QStringLiteral("XS1"), QStringLiteral("复印纸"), today(), 4);
        open(RegisterWindow::Mode::Sales);
        const QString question = QStringLiteral("库存将由 6 变为 10（条码 6901），是否继续？");
        const auto stored = [this] {
            return QStringList{db().scalar(QStringLiteral("SELECT COUNT(*) FROM SP_XSB")).toString(),
                               db().scalar(QStringLiteral("SELECT SP_GJSL FROM SP_XXB")).toString(),
                               db().scalar(QStringLiteral("SELECT COUNT(*) FROM KC_LSB")).toString()};
        };

        pickRow(0);
        // Two answers are queued in order: Yes confirms the delete and No declines the stock
        // question.
        m_messages->answer(QMessageBox::Yes);
        m_messages->answer(QMessageBox::No);
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), (QStringList{"是否真的要删除该条记录", question}));
        // Declining the stock question leaves everything as it was: still one line, stock 6 and no
        // stock movement.
        QCOMPARE(stored(), (QStringList{"1", "6", "0"}));

        m_messages->clear();
        pickRow(0);
        // No answers are queued this time; the expected deletion shows that both questions go
        // ahead.
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), (QStringList{"是否真的要删除该条记录", question, "记录已经删除"}));
        QCOMPARE(stored(), (QStringList{"0", "10", "1"}));
        // The stock movement records its type, the document number, the deleted line's id, the
        // quantity and the session's user.
        QSqlQuery movement = db().exec(QStringLiteral("SELECT LX, DJBH, HH, SL, CZY FROM KC_LSB"));
        QVERIFY(movement.next());
        QCOMPARE(movement.value(0).toString(), QStringLiteral("删除"));
        QCOMPARE(movement.value(1).toString(), QStringLiteral("XS1"));
        QCOMPARE(movement.value(2).toLongLong(), line);
        QCOMPARE(movement.value(3).toLongLong(), 4);
        QCOMPARE(movement.value(4).toString(), kSession.userId);
    }

    // The panel shows the double-clicked line itself, also when another line
    // has the same number and goods; "修改" corrects exactly that line.
    void doubleClickPicksTheLineForCorrection()
    {
        add(RegisterKind::Sales, QStringLiteral("XS1"), QStringLiteral("复印纸"), today(), 4);
        const qint64 second = add(RegisterKind::Sales, QStringLiteral("XS1"), QStringLiteral("复印纸"), today(), 7);
        open(RegisterWindow::Mode::SalesEditing);

        // Correcting before any row is double-clicked is refused with a hint.
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->texts(), QStringList{"请先双击表格中的数据进行选择再点击修改"});
        m_messages->clear();

        // Row 1 is the second XS1 line, the one with quantity 7, and the panel must show that line
        // rather than the first.
        doubleClick(1);
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(control<QLineEdit>(window(), "bhm")->text(), QStringLiteral("XS1"));
        QCOMPARE(control<QLineEdit>(window(), "zsl")->text(), QStringLiteral("7"));
        QCOMPARE(control<QLineEdit>(window(), "dk")->text(), QStringLiteral("￥2.35"));
        QCOMPARE(control<QLineEdit>(window(), "zje")->text(), QStringLiteral("￥9.40"));
        QCOMPARE(control<QLineEdit>(window(), "gkh")->text(), QStringLiteral("东方商场"));
        QCOMPARE(control<QComboBox>(window(), "dl")->currentText(), QStringLiteral("纸品"));
        // The quantity cannot be edited in the panel; it changes only through the correction
        // dialog.
        QVERIFY(!control<QLineEdit>(window(), "zsl")->isEnabled());

        bool corrected = false;
        QString offered;
        // The correction dialog is modal. If it is still visible after its button, the change was
        // refused, and rejecting it lets the click return.
        whenShown(QStringLiteral("TForm30"), [&](QWidget *correction) {
            corrected = true;
            offered = control<QLineEdit>(*correction, "sl")->text();
            control<QLineEdit>(*correction, "sl")->setText(QStringLiteral("6"));
            click(*correction, "BitBtn1");
            if (correction->isVisible())   // refused: leave without saving
                qobject_cast<QDialog *>(correction)->reject();
        });
        click(window(), "BitBtn2");
        QVERIFY(corrected);
        QCOMPARE(offered, QStringLiteral("7"));
        // Only the double-clicked line changes, to 6; the other keeps 4, so the sum is 10.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SP_XSSL FROM SP_XSB WHERE ID = :id"), {{":id", second}}).toInt(), 6);
        QCOMPARE(count(QStringLiteral("SELECT SUM(SP_XSSL) FROM SP_XSB")), 10);

        // A line deleted since the listing cannot be shown.
        db().exec(QStringLiteral("DELETE FROM SP_XSB"));
        m_messages->clear();
        // The grid still lists the deleted line, so the double-click reaches the lookup that
        // fails.
        doubleClick(0);
        QCOMPARE(m_messages->texts(), QStringList{"数据不存在，请刷新表格"});
        QCOMPARE(m_messages->last().icon, QMessageBox::Information);
    }

    // A return register's entry button opens the matching return window, and
    // that window's "明细" opens the matching register.
    void returnRegisterAndReturnWindowOpenEachOther_data()
    {
        QTest::addColumn<RegisterWindow::Mode>("mode");
        QTest::addColumn<QString>("returnCaption");
        QTest::addColumn<QString>("registerName");
        QTest::newRow("purchase") << RegisterWindow::Mode::PurchaseReturns << "采购退货登记" << "采购退货表";
        QTest::newRow("sales") << RegisterWindow::Mode::SalesReturns << "销售退货登记" << "销售退货表";
    }
    void returnRegisterAndReturnWindowOpenEachOther()
    {
        QFETCH(RegisterWindow::Mode, mode);
        QFETCH(QString, returnCaption);
        QFETCH(QString, registerName);
        open(mode);
        QString registerShown;
        QString returnShown;
        // The return window opens modally from the register, and the register opens modally from
        // it again. The inner callback must be registered before BitBtn3 is clicked inside the
        // outer one.
        whenShown(QStringLiteral("TForm6"), [&](QWidget *returns) {
            returnShown = control<QGroupBox>(*returns, "djlx")->title();
            whenShown(QStringLiteral("TForm5"), [&](QWidget *registerWindow) {
                registerShown = control<QGroupBox>(*registerWindow, "lx")->title();
                qobject_cast<QDialog *>(registerWindow)->reject();
            });
            click(*returns, "BitBtn3");
            click(*returns, "BitBtn5");
        });
        click(window(), "BitBtn1");
        QCOMPARE(returnShown, returnCaption);
        QCOMPARE(registerShown, registerName);
    }

    // Print and export take every line of the listing, also those the grid
    // has not read yet, with the values as shown.
    void printAndExportCoverEveryLine()
    {
        // Twenty lines more than one page, so the grid holds only part of them after loading.
        const int lines = PagedGridModel::PageSize + 20;
        // Numbers padded to four digits, so CG0001 and up keep the same order as text and as
        // numbers.
        const auto number = [](int i) { return QStringLiteral("CG%1").arg(i, 4, 10, QLatin1Char('0')); };
        {
            // All lines are inserted in one transaction and committed before the window opens.
            Transaction work(db());
            for (int i = 1; i <= lines; ++i)
                add(RegisterKind::Purchases, number(i), QStringLiteral("复印纸"), today());
            work.commit();
        }
        open(RegisterWindow::Mode::Purchases);
        QCOMPARE(panelText(window(), "panel0"), QStringLiteral("总共有条%1记录").arg(lines));
        QVERIFY(grid()->model()->rowCount() < lines);

        // The print preview is modal and blocks the click, so a timer polls every 20 ms and
        // rejects it once it is active.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(20);
        click(window(), "BitBtn6");
        // Printing fills the CGXXB table of the print database. Its rows must hold every line with
        // the values as the grid shows them, such as ￥2.35.
        const auto printed = m_printDb->rows("CGXXB", {"ID", "NM", "DJ", "SL", "JE", "GYS", "RQ"});
        QVERIFY(printed);
        QCOMPARE(printed->size(), lines);
        QCOMPARE(printed->last(), (QStringList{number(lines), "复印纸", "￥2.35", "4", "￥9.40",
                                               "华东纸业", today()}));

        OpenedUrls opened;
        // File URLs go to the recorder instead of the desktop. The guard removes the handler even
        // when a comparison fails.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "BitBtn3");
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.value(0).toLocalFile())});
        QCOMPARE(opened.urls.size(), 1);
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("采购信息表"));
        const QJsonArray rows = book["rows"].toArray();
        // One title row plus one row per line.
        QCOMPARE(rows.size(), lines + 1);
        const QStringList titles = texts(rows[0].toArray());
        QCOMPARE(titles.size(), 12);
        // The grid centres its titles with blanks; the sheet's carry none.
        QCOMPARE(titles.first(), QStringLiteral("采购编号"));
        QCOMPARE(titles.last(), QStringLiteral("操作员"));
        QCOMPARE(texts(rows[lines].toArray()).first(), number(lines));
    }
};

// Widgets need a QApplication, so main creates one itself and runs the test object with qExec.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestRegisterWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_register_window.moc"
