/*
 * Tests the statistics window for both purchases and sales. Each test seeds posted lines, opens
 * the window with a session holding every permission and the print database, and runs statistics
 * for one goods name over a date range. The checks cover the summary edits, the paged grid and the
 * status bar panels. Exports are caught by a file URL handler that records the workbook instead of
 * opening it, and readBack parses that workbook. Prints go through a preview that a timer closes,
 * and the rows written to TJXX are checked. The clock is set per test through setToday, and the
 * month listing depends on it.
 */
#include "support/OpenedUrls.h"
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"
#include "support/WorkbookReader.h"
#include "support/TestSession.h"

#include "ProgramFolder.h"
#include "grid/PagedGridModel.h"
#include "registers/SalesAndPurchaseLines.h"
#include "registers/windows/StatisticsWindow.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Lets the data table carry StatisticsKind values.
Q_DECLARE_METATYPE(StatisticsKind)

namespace {

const Session kSession = withEveryPermission({"YH0001", "管理员", "张三", "测试帐套", "t"});
const QString kPaper = QStringLiteral("复印纸");
// What an edit shows when its value does not apply to the kind, as the data rows expect.
const QString kBlank = QStringLiteral("##########");

void setToday(const QDate &day)
{
    // Noon keeps the set day whole.
    AppClock::alignTo(QDateTime(day, QTime(12, 0)));
}

}

class TestStatisticsWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    std::unique_ptr<StatisticsWindow> m_window;

    QWidget &window() { return *m_window; }
    QString field(const char *name) { return control<QLineEdit>(window(), name)->text(); }
    // Null if "bg" is backed by any other model type.
    PagedGridModel *grid() { return qobject_cast<PagedGridModel *>(control<QTableView>(window(), "bg")->model()); }
    // Status bar panels are found by the object names panel0, panel1, and so on.
    QString panel(int i)
    {
        return control<QStatusBar>(window(), "StatusBar1")
            ->findChild<QLabel *>(QStringLiteral("panel%1").arg(i))
            ->text();
    }
    QStringList gridColumn(int c)
    {
        // Reads column c from each row allRows returns, so long listings are read past the rows on
        // screen.
        QStringList cells;
        for (const QStringList &row : grid()->allRows())
            cells << row.at(c);
        return cells;
    }

    StatisticsWindow &openWindow(StatisticsKind kind)
    {
        // Built after seeding, since load lists the lines it finds.
        m_window = std::make_unique<StatisticsWindow>(db(), *m_printDb, kSession, kind);
        m_window->load();
        m_window->show();
        return *m_window;
    }
    void runStatistics(const QString &name, const QDate &from, const QDate &to)
    {
        // Sets the name and both dates, then presses "BitBtn5" to run the statistics.
        control<QComboBox>(window(), "mc")->setCurrentText(name);
        control<QDateEdit>(window(), "BRQ")->setDate(from);
        control<QDateEdit>(window(), "ERQ")->setDate(to);
        click(window(), "BitBtn5");
    }
    void closePreviews(QTimer &closer)
    {
        // Rejects any print preview that becomes the active modal widget, checking every 20 ms.
        // The caller's timer must outlive the print click.
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(20);
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // Keeps standard paths in their test locations for the whole run.
        QStandardPaths::setTestModeEnabled(true);
        // Pointed at the install directory for the whole run; cleanupTestCase clears it again.
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
    }
    void cleanupTestCase() { ProgramFolder::setPath({}); }
    void init()
    {
        setToday(QDate(2024, 2, 29));
        openBed(QStringLiteral("statw"));
    }
    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    void statisticsOfOneGoodsName_data()
    {
        QTest::addColumn<StatisticsKind>("kind");
        QTest::addColumn<QString>("partnerCaption");
        QTest::addColumn<QStringList>("prices");   // 销售单价, 购进单价
        QTest::addColumn<QStringList>("amounts");  // 总计成本, 销售总额
        // The same figures fill opposite edits per kind. Purchases fill the purchase price and the
        // cost, sales fill the sale price and the sales total, and the other two show kBlank.
        QTest::newRow("purchases") << StatisticsKind::Purchases << "供应商" << QStringList{kBlank, "￥2.10"}
                                   << QStringList{"￥1.50", kBlank};
        QTest::newRow("sales") << StatisticsKind::Sales << "客户" << QStringList{"￥2.10", kBlank}
                               << QStringList{kBlank, "￥1.50"};
    }
    void statisticsOfOneGoodsName()
    {
        QFETCH(StatisticsKind, kind);
        QFETCH(QString, partnerCaption);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, amounts);
        addPaperLines(db(), kind);
        openWindow(kind);
        QCOMPARE(control<QGroupBox>(window(), "GroupBox2")->title(),
                 kind == StatisticsKind::Purchases ? QStringLiteral("采购表") : QStringLiteral("销售表"));
        // Before any statistics run, the grid lists all eight seeded lines in this order.
        QCOMPARE(gridColumn(StatisticsService::Number), (QStringList{"D1", "D2", "D3", "D4", "D5", "B1", "A1", "C1"}));
        QCOMPARE(control<QComboBox>(window(), "mc")->count(), 2);

        runStatistics(kPaper, QDate(2024, 2, 1), QDate(2024, 2, 29));
        QVERIFY(m_messages->boxes.isEmpty());
        // 15 is the sum of the five paper quantities checked below: 2+3+4+5+1.
        QCOMPARE(field("ZL"), QStringLiteral("15件"));
        QCOMPARE((QStringList{field("xsdj"), field("gjdj")}), prices);
        QCOMPARE((QStringList{field("cb"), field("ysze")}), amounts);
        QCOMPARE(field("SPMC"), kPaper);
        QCOMPARE(field("fl"), QStringLiteral("纸品"));
        QCOMPARE(field("gys"), QStringLiteral("客户2"));
        QCOMPARE(field("qsrq"), QStringLiteral("2024-02-01"));
        QCOMPARE(field("Jsrq"), QStringLiteral("2024-02-29"));
        QStringList partnerLabels;
        // Exactly one label is the buddy of "gys", and its caption names the partner for the kind.
        for (QLabel *label : window().findChildren<QLabel *>())
            if (label->buddy() == control<QLineEdit>(window(), "gys"))
                partnerLabels << label->text();
        QCOMPARE(partnerLabels, QStringList{partnerCaption});
        QCOMPARE(gridColumn(StatisticsService::Quantity), (QStringList{"2", "3", "4", "5", "1"}));
        // The statistics grid shows prices with the currency sign; the plain month listing below
        // does not.
        QCOMPARE(gridColumn(StatisticsService::Price).first(), QStringLiteral("￥2.10"));
        QCOMPARE((QStringList{panel(0), panel(1), panel(2), panel(3), panel(4)}),
                 (QStringList{"【统计信息】：", "商品名为: ", "【复印纸】", "   日期", " 【2024-02-01】～【2024-02-29】"}));

        OpenedUrls opened;
        // The export's open request is recorded instead of starting a program. The guard removes
        // the handler even when a failed check returns early.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        const auto detach = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        click(window(), "BitBtn4");
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(m_messages->texts(), QStringList{ReportOutput::exportedText(opened.urls.first().toLocalFile())});
        // Cleared so the print step can check that it adds no message of its own.
        m_messages->clear();
        const QJsonObject book = readBack(opened.urls.first().toLocalFile());
        // The sheet name is the same for both kinds.
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("采购信息表"));
        QCOMPARE(book["title"].toString(), QStringLiteral("【复印纸】   【2024-02-01】～【2024-02-29】"));
        const QJsonArray rows = book["rows"].toArray();
        // One title row plus the five paper lines.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(texts(rows[0].toArray()), (QStringList{"编号", "条码", "名称", "简码", "分类", "规格", "单位"}));
        QCOMPARE(texts(rows[1].toArray()), (QStringList{"D2", "6901", "复印纸", "FYZ", "纸品", "A4", "包"}));

        QTimer closer;
        closePreviews(closer);
        click(window(), "BitBtn3");
        QVERIFY(m_messages->boxes.isEmpty());
        // Every statistics line reaches TJXX, the first with its formatted price and its date.
        const auto printed = m_printDb->rows("TJXX", {"ID", "DJ", "SL", "RQ"});
        QVERIFY(printed);
        QCOMPARE(printed->size(), 5);
        QCOMPARE(printed->first(), (QStringList{"D2", "￥2.10", "2", "2024-02-01"}));
    }

    void noMatchShowsZerosAndAnEmptyGrid()
    {
        addPaperLines(db(), StatisticsKind::Sales);
        openWindow(StatisticsKind::Sales);
        runStatistics(QStringLiteral("不存在"), QDate(2024, 2, 1), QDate(2024, 2, 29));
        QVERIFY(m_messages->boxes.isEmpty());
        QCOMPARE(field("ZL"), QStringLiteral("0件"));
        QCOMPARE(field("ysze"), QStringLiteral("￥0.00"));
        QCOMPARE(field("xsdj"), QStringLiteral("￥0.00"));
        QCOMPARE(field("gys"), QString());
        // Nothing matched, yet the view keeps one empty row, so the grid never collapses to no
        // rows.
        QCOMPARE(grid()->totalRows(), qsizetype(0));
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(grid()->text(0, 0), QString());
    }

    void thisMonthListsOnlyItsLines()
    {
        addPaperLines(db(), StatisticsKind::Purchases);
        openWindow(StatisticsKind::Purchases);
        // Moved after the window is open: "BitBtn6" reads the clock when pressed. April has no
        // lines, so the grid empties.
        setToday(QDate(2024, 4, 15));
        click(window(), "BitBtn6");
        // No earlier listing stays behind when the month has no lines.
        QCOMPARE(grid()->totalRows(), qsizetype(0));
        QCOMPARE(grid()->text(0, 0), QString());

        setToday(QDate(2024, 2, 3));
        click(window(), "BitBtn6");
        // February's month listing has six lines in its own order, including C1, which the paper
        // statistics left out.
        QCOMPARE(gridColumn(StatisticsService::Number), (QStringList{"D2", "D3", "D4", "C1", "D5", "D1"}));
        // Plain listings show the price as stored.
        QCOMPARE(gridColumn(StatisticsService::Price).first(), QStringLiteral("2.10"));

        // "BitBtn1" lists all eight lines again.
        click(window(), "BitBtn1");
        QCOMPARE(grid()->totalRows(), qsizetype(8));
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void longListingsShowAPageAndPrintEveryLine()
    {
        // More than two pages.
        constexpr int kLines = 1017;
        // Makes sure the listing runs past two pages of the model.
        static_assert(kLines > 2 * PagedGridModel::PageSize);
        {
            // All the inserts are committed together before the window opens.
            Transaction work(db());
            for (int i = 0; i < kLines; ++i)
                addPostedLine(db(), StatisticsKind::Sales,
                                {QStringLiteral("XS%1").arg(i, 5, 10, QLatin1Char('0')), "6901", kPaper, "纸品", 1,
                                 "1.00", "1.00", "2024-02-10"});
            work.commit();
        }
        openWindow(StatisticsKind::Sales);
        runStatistics(kPaper, QDate(2024, 2, 1), QDate(2024, 2, 29));
        QCOMPARE(field("ZL"), QStringLiteral("%1件").arg(kLines));
        // 1017 lines at 1.00 each give ￥1,017.00, with a thousands separator.
        QCOMPARE(field("ysze"), QStringLiteral("￥1,017.00"));
        // Only some pages are loaded, while totalRows counts them all.
        QVERIFY(grid()->loadedRows() < kLines);
        QCOMPARE(grid()->totalRows(), qsizetype(kLines));

        QTimer closer;
        closePreviews(closer);
        click(window(), "BitBtn3");
        const auto printed = m_printDb->rows("TJXX", {"ID"});
        QVERIFY(printed);
        // The printout covers every line, not just the loaded pages; the last is XS01016.
        QCOMPARE(printed->size(), kLines);
        QCOMPARE(printed->last().first(), QStringLiteral("XS%1").arg(kLines - 1, 5, 10, QLatin1Char('0')));
    }
};

int main(int argc, char *argv[])
{
    // A widget application is needed for the window and the preview dialogs.
    QApplication app(argc, argv);
    TestStatisticsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_statistics_window.moc"
