/*
 * Drives the finance windows through their named child controls on a test bed that supplies the
 * database, a print database and m_messages, which records each message box and can be told which
 * answer to give. Every test starts with the application clock at noon on 29 February 2024 and
 * resets it afterwards, so the dates the windows show and the day-of-month checks of the closings
 * follow setToday. The tests check what controls and status panels display, what exports and print
 * tables receive, and which rows reach the database.
 */
#include "support/WindowTestBed.h"
#include "support/OpenedUrls.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"
#include "support/WorkbookReader.h"
#include "support/TestSession.h"

#include "ProgramFolder.h"
#include "finance/windows/CostAccountingWindow.h"
#include "finance/windows/FinanceEntryWindow.h"
#include "finance/windows/FinanceSummaryWindow.h"
#include "finance/windows/MonthEndClosingPrompts.h"
#include "reports/PrintDatabase.h"
#include "values/AppClock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>

namespace {

// A session holding every permission, so no window refuses for lack of rights.
const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});

void setToday(const QDate &day)
{
    // Noon keeps the moment twelve hours away from either midnight.
    AppClock::alignTo(QDateTime(day, QTime(12, 0)));
}

}

class TestFinanceWindows : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // Holds the window under test. Each open replaces it, and cleanup destroys it before the bed
    // closes.
    std::unique_ptr<QDialog> m_window;

    QWidget &window() { return *m_window; }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(window(), name); }
    // Every window tested here names its grid "bg".
    QAbstractItemModel *grid() { return control<QTableView>(window(), "bg")->model(); }
    QString cell(int row, int column) { return grid()->index(row, column).data().toString(); }
    // The status bar labels are named panel0, panel1 and so on. findChild returns null for a name
    // the window did not create, so only existing indices may be asked for.
    QString panel(int i)
    {
        return control<QStatusBar>(window(), "StatusBar1")
            ->findChild<QLabel *>(QStringLiteral("panel%1").arg(i))
            ->text();
    }

    // load runs before show. It fills the number, dates and grid that the checks read right after
    // opening.
    FinanceEntryWindow &openEntry(FinanceKind kind)
    {
        auto *w = new FinanceEntryWindow(db(), *m_printDb, kSession, kind);
        m_window.reset(w);
        w->load();
        w->show();
        return *w;
    }
    // The amount is typed with key clicks, so the field's own key filtering applies, as it would
    // for a user.
    void typeEntry(const char *item, const char *amount, const char *party, const char *handler)
    {
        typeText(edit("xm"), QString::fromUtf8(item));
        edit("je")->clear();
        QTest::keyClicks(edit("je"), QLatin1String(amount));
        typeText(edit("dw"), QString::fromUtf8(party));
        typeText(edit("jsr"), QString::fromUtf8(handler));
    }
    // Paid and entered dates both take the same day.
    void addFinanceRow(const QString &kind, const QString &number, const char *amount, const QString &day)
    {
        db().exec(QStringLiteral("INSERT INTO CZ_SZB (编号, 收付款项目, 金额, 类型, 收付款日期, 录单日期, 经手人, 操作员) "
                                 "VALUES (:bh, '货款', :je, :lx, :d, :d, '李四', 'YH0001')"),
                  {{":bh", number}, {":je", QLatin1String(amount)}, {":lx", kind}, {":d", day}});
    }
    // Every line shares one delivery number, so only barcode, category, quantity and cost differ
    // between lines.
    void addSalesLine(const QString &barcode, const QString &category, int quantity, const char *cost,
                      const QString &day)
    {
        db().exec(QStringLiteral("INSERT INTO SP_XSB (SP_XSBH, SP_TM, SP_BH, SP_NM, SP_DL, SP_GJDJ, SP_LSJ, SP_XSSL, "
                                 "SP_XSJE, RQ, RDRQ) VALUES ('XS202402050001', :tm, :bh, '复印纸', :dl, :gj, '9.90', :sl, "
                                 "'29.70', :d, :d)"),
                  {{":tm", barcode}, {":bh", "SP" + barcode}, {":dl", category}, {":gj", QLatin1String(cost)},
                   {":sl", quantity}, {":d", day}});
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // Test mode keeps QStandardPaths locations apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    // Clears the program folder set in initTestCase.
    void cleanupTestCase() { ProgramFolder::setPath({}); }

    void init()
    {
        // The clock is set before the bed opens, so anything the bed creates already sees the test
        // day.
        setToday(QDate(2024, 2, 29));
        openBed(QStringLiteral("finw"));
    }
    void cleanup()
    {
        // The window is destroyed before the bed closes the database it uses. The clock is reset
        // last.
        m_window.reset();
        closeBed();
        AppClock::reset();
    }

    void entrySavesListsAndProposesTheNextNumber()
    {
        openEntry(FinanceKind::OtherExpense);
        QCOMPARE(control<QWidget>(window(), "GroupBox2")->property("title").toString(), QStringLiteral("其他支出"));
        QCOMPARE(edit("lx")->text(), QStringLiteral("其他支出"));
        QCOMPARE(edit("bh")->text(), QStringLiteral("QZ202402290001"));
        QCOMPARE(edit("rq")->text(), QStringLiteral("2024-02-29"));
        QCOMPARE(edit("czy")->text(), QStringLiteral("YH0001"));
        // With no entries, the grid still shows one row whose cells are empty.
        QCOMPARE(grid()->rowCount(), 1);
        QVERIFY(cell(0, 0).isEmpty());

        typeEntry("房租", "1500.5", "物业公司", "李四");
        // BitBtn1 submits the entry.
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("已成功提交信息"));
        QCOMPARE(cell(0, 0), QStringLiteral("QZ202402290001"));
        QCOMPARE(cell(0, 2), QStringLiteral("1500.50"));
        QCOMPARE(cell(0, 6), QStringLiteral("其他支出"));
        // After a save, the window proposes the next number of the same kind.
        QCOMPARE(edit("bh")->text(), QStringLiteral("QZ202402290002"));
        // The amount, item and party are cleared for the next entry; the handler stays.
        QVERIFY(edit("je")->text().isEmpty() && edit("xm")->text().isEmpty() && edit("dw")->text().isEmpty());
        QCOMPARE(edit("jsr")->text(), QStringLiteral("李四"));
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB WHERE 类型 = '其他支出' AND 收付款日期 = '2024-02-29'"), 1);
    }

    // A window opened before midnight and saved after enters the day of saving.
    void entryDateIsTakenWhenSaving()
    {
        openEntry(FinanceKind::OtherExpense);
        QCOMPARE(edit("rq")->text(), QStringLiteral("2024-02-29"));
        // The clock moves to 1 March after the window opened on 29 February. The saved row and the
        // refreshed date field both take the day of saving.
        setToday(QDate(2024, 3, 1));
        typeEntry("房租", "100", "物业公司", "李四");
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("已成功提交信息"));
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB WHERE 录单日期 = '2024-03-01'"), 1);
        QCOMPARE(edit("rq")->text(), QStringLiteral("2024-03-01"));
    }

    void entryRefusesBadInputBeforeWriting_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("金额输入错误，请输入大于0、最多两位小数的金额");
        QTest::newRow("two points") << "1.2.3" << bad;
        QTest::newRow("point only") << "." << bad;
        QTest::newRow("zero") << "0" << bad;
        QTest::newRow("three decimals") << "1.005" << bad;
        // Letters and the sign never reach the field, so it stays empty and the missing-field
        // message appears instead of the amount message.
        QTest::newRow("letters and sign only") << "-abc" << QStringLiteral("※项不能为空，请核对");
    }
    void entryRefusesBadInputBeforeWriting()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        openEntry(FinanceKind::SalesReceipt);
        typeEntry("货款", "", "东方商场", "李四");
        // Letters and signs never reach the field.
        QTest::keyClicks(edit("je"), amount);
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, message);
        QCOMPARE(m_messages->last().icon, QMessageBox::Warning);
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB"), 0);
        // A refused save uses no number, so the first proposal stays in place.
        QCOMPARE(edit("bh")->text(), QStringLiteral("SR202402290001"));
    }

    void withoutANumberingRuleNothingIsSaved()
    {
        // Removing the numbering rule makes load warn once and leave the number empty. The save is
        // then refused, with its own caption.
        db().exec("DELETE FROM BH_ZDY WHERE 编码类型 = '其他收入编号'");
        openEntry(FinanceKind::OtherIncome);
        QCOMPARE(m_messages->texts(), QStringList{"您还没有进行编码初始化，请先进行设置"});
        QVERIFY(edit("bh")->text().isEmpty());
        typeEntry("利息", "3", "银行", "李四");
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("编号不能为空,请初始化编号"));
        QCOMPARE(m_messages->last().caption, QStringLiteral("提交失败"));
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB"), 0);
    }

    void summaryShowsTheFiguresOfTheMonth()
    {
        addFinanceRow("销售收款", "SR202402010001", "100", "2024-02-01");
        addFinanceRow("采购付款", "FK202402020001", "30.5", "2024-02-02");
        // The row on 31 January lies outside the current month.
        addFinanceRow("其他收入", "QR202401310001", "8", "2024-01-31");
        m_window = std::make_unique<FinanceSummaryWindow>(db(), *m_printDb);
        auto &summary = static_cast<FinanceSummaryWindow &>(window());
        summary.showCurrentMonth();
        summary.show();
        // Even panels hold labels and odd panels hold figures. panel(7) names the period shown.
        QCOMPARE(panel(0), QStringLiteral("合计总额:"));
        QCOMPARE(panel(1), QStringLiteral("￥130.5元"));
        QCOMPARE(panel(3), QStringLiteral("￥30.5元"));
        QCOMPARE(panel(5), QStringLiteral("￥100元"));
        QCOMPARE(panel(7), QStringLiteral("当月所有日期"));
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(cell(1, 2), QStringLiteral("￥30.50"));

        // BitBtn6 lists every date, adding the January row: 130.5 + 8 = 138.5.
        click(window(), "BitBtn6");
        QCOMPARE(panel(1), QStringLiteral("￥138.5元"));
        QCOMPARE(panel(5), QStringLiteral("￥108元"));
        QCOMPARE(panel(7), QStringLiteral("所有日期"));

        control<QDateEdit>(window(), "frq")->setDate(QDate(2024, 1, 1));
        control<QDateEdit>(window(), "erq")->setDate(QDate(2024, 1, 31));
        // BitBtn1 applies the range between frq and erq, leaving only the January income and no
        // expenses.
        click(window(), "BitBtn1");
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(panel(1), QStringLiteral("￥8元"));
        QCOMPARE(panel(3), QStringLiteral("￥0元"));
        QCOMPARE(panel(7), QStringLiteral("从 【2024-01-01】到【2024-01-31】"));

        auto *view = control<QTableView>(window(), "bg");
        // Double-clicking any cell opens one details box for that row.
        emit view->doubleClicked(grid()->index(0, 1));
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().caption, QStringLiteral("详细信息"));
        QVERIFY(m_messages->last().text.startsWith(QStringLiteral("        编号：QR202401310001\r项目名称：货款")));
    }

    void costAccountingOfSales()
    {
        addSalesLine("6901", "纸品", 3, "2.50", "2024-02-05");
        addSalesLine("6902", "文具", 2, "1.00", "2024-02-06");
        m_window = std::make_unique<CostAccountingWindow>(db(), *m_printDb, kSession);
        window().show();
        // Running the account before a kind is chosen only warns.
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->last().text, QStringLiteral("请先选择核算类型，如 进货/销售/库存"));

        control<QDateEdit>(window(), "BRQ")->setDate(QDate(2024, 2, 1));
        // Picks the second radio button in lx. The results below match a sales cost account.
        QTest::mouseClick(control<QWidget>(window(), "lx")->findChildren<QRadioButton *>().at(1), Qt::LeftButton);
        auto *category = control<QComboBox>(window(), "FL");
        QCOMPARE(category->currentText(), QStringLiteral("所有商品"));
        category->setCurrentText(QStringLiteral("纸品"));
        m_messages->clear();
        // Running twice still gives 11 columns, so a rerun replaces the columns rather than adding
        // more.
        for (int pass = 0; pass < 2; ++pass) {
            click(window(), "BitBtn1");
            QCOMPARE(grid()->columnCount(), 11);
        }
        QVERIFY(m_messages->boxes.isEmpty());
        // 3 × 2.50 = 7.50. The stationery line is filtered out by the category.
        QCOMPARE(cell(0, 10), QStringLiteral("￥7.50"));
        QCOMPARE(panel(1), QStringLiteral("共查询到 1 条记录"));
        QCOMPARE(panel(2), QStringLiteral("核算商品为: 【纸品】"));
        QCOMPARE(panel(3), QStringLiteral("核算时间段为: 【2024-02-01】～～【2024-02-29】"));
        QCOMPARE(panel(4), QStringLiteral("核算金额为: ￥7.50"));

        OpenedUrls opened;
        // File URLs go to the recorder instead of an outside program. The guard removes the
        // handler even when a check returns early.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "BitBtn2");
        QCOMPARE(opened.urls.size(), 1);
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("销售成本核算"));
        const QJsonArray rows = book["rows"].toArray();
        // The 18 rows are the titles, one data line, then the figures from row 7 onward, the
        // export date and the operator.
        QCOMPARE(rows.size(), 18);
        QCOMPARE(texts(rows[0].toArray()).at(10), QStringLiteral("成本总额"));
        QCOMPARE(texts(rows[1].toArray()).at(10), QStringLiteral("7.5"));   // amounts are stored as numbers
        // The figures start six rows below the grid's last row (grid rows: titles and one line).
        QCOMPARE(texts(rows[7].toArray()).first(), QStringLiteral("共查询到 1 条记录"));
        QCOMPARE(texts(rows[13].toArray()).first(), QStringLiteral("核算金额为: ￥7.50"));
        QCOMPARE(texts(rows[15].toArray()).first(), QStringLiteral("表格导出日期为：2024-02-29"));
        QCOMPARE(texts(rows[17].toArray()).first(), QStringLiteral("操作员：YH0001"));

        // The print preview is modal. The timer rejects it every 20 ms so that the click returns
        // and the test can read the print table.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(20);
        click(window(), "BitBtn3");
        // The print database receives the grid's rows under CBHS. The result is checked for a
        // value before it is read.
        const auto printed = m_printDb->rows("CBHS", {"BH", "SL", "JE", "CBJ", "CBJE"});
        QVERIFY(printed);
        QCOMPARE(*printed, (QList<QStringList>{{"XS202402050001", "3", "￥29.70", "￥2.50", "￥7.50"}}));
    }

    void monthEndClosingFollowsTheApplicationClock()
    {
        addFinanceRow("销售收款", "SR1", "100", "2024-02-01");
        addFinanceRow("采购付款", "FK1", "30.5", "2024-02-29");
        addFinanceRow("采购付款", "FK2", "9", "2024-01-31");
        QWidget parent;

        // On 28 February the closing refuses at once, before asking any question.
        setToday(QDate(2024, 2, 28));
        MonthEndClosingPrompts::closeFinance(&parent, db(), QStringLiteral("YH0001"));
        QCOMPARE(m_messages->texts(), QStringList{"今天不是本月的最后一天，请到月末再操作"});
        QCOMPARE(m_messages->last().caption, QStringLiteral("操作失败"));

        setToday(QDate(2024, 2, 29));
        m_messages->clear();
        // Answering Cancel to the question marks nothing.
        m_messages->answer(QMessageBox::Cancel);
        MonthEndClosingPrompts::closeFinance(&parent, db(), QStringLiteral("YH0001"));
        QCOMPARE(m_messages->texts(),
                 QStringList{"月结账后的数据将无法修改或删除，只供查询，您是否要对本月进行月结账"});
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB WHERE ZT = '1'"), 0);

        m_messages->clear();
        // Accepting closes February: two rows are marked, and FK2 from January stays open. The
        // totals box lists receipts and payments separately.
        MonthEndClosingPrompts::closeFinance(&parent, db(), QStringLiteral("YH0001"));
        QCOMPARE(m_messages->boxes.size(), 2);
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_messages->last().text, QStringLiteral("本月收款总额为：￥100元\n本月付款总额为：￥30.5元\n"
                                                         "如要查看明细请到财务汇总中查询\n月底结账请点击确定"));
        QCOMPARE(count("SELECT count(*) FROM CZ_SZB WHERE ZT = '1'"), 2);

        // One February sales line of 12.30. The sales closing shows the question, the total box,
        // and a last message holding the bare figure.
        db().exec("INSERT INTO SP_XSB (SP_XSBH, SP_TM, SP_XSJE, RQ, RDRQ) VALUES ('XS1', '6901', '12.30', "
                  "'2024-02-10', '2024-02-10')");
        m_messages->clear();
        MonthEndClosingPrompts::closeRegister(&parent, db(), ClosingKind::Sales, QStringLiteral("YH0001"));
        QCOMPARE(m_messages->texts(),
                 (QStringList{"月结账后的数据将无法修改或删除，只供查询，您是否要对本月进行月结账",
                              "本月销售总额为：￥12.3元\n如要查看明细请到销售明细中查询\n月底结账请点击确定",
                              "12.3"}));
        QCOMPARE(count("SELECT count(*) FROM SP_XSB WHERE ZT = '1'"), 1);
    }

    // A return closing whose month still holds an unaudited return says so
    // after the question, reports no total and marks nothing.
    void returnClosingNamesTheUnauditedReturns()
    {
        // One return is unaudited and one is audited, both in February.
        db().exec("INSERT INTO XS_THB (TH_BH, XS_BH, SP_TM, SP_XSJE, RQ, RDRQ, ZT, DJZT) VALUES "
                  "('XT1', 'XS1', '6901', '5.00', '2024-02-10', '2024-02-10', '0', '未审核'), "
                  "('XT2', 'XS1', '6901', '7.00', '2024-02-11', '2024-02-11', '0', '已审核')");
        QWidget parent;
        MonthEndClosingPrompts::closeRegister(&parent, db(), ClosingKind::SalesReturns, QStringLiteral("YH0001"));
        QCOMPARE(m_messages->texts(), (QStringList{"月结账后的数据将无法修改或删除，只供查询，您是否要对本月进行月结账",
                                                   "本月还有1张未审核的销售退货单，请先审核或撤销后再结账"}));
        QCOMPARE(m_messages->last().caption, QStringLiteral("操作失败"));
        // Even the audited return stays unmarked, because the whole closing is refused.
        QCOMPARE(count("SELECT count(*) FROM XS_THB WHERE ZT = '1'"), 0);
    }
};

int main(int argc, char *argv[])
{
    // The windows are widgets, so a QApplication is created rather than using QTEST_GUILESS_MAIN.
    QApplication app(argc, argv);
    TestFinanceWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_finance_windows.moc"
