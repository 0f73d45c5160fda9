/*
 * Exercises report printing and spreadsheet export from start to finish. ReportOutput::prepare
 * turns a TextGrid and a PrintRequest into a printout, ReportRenderer writes that printout to a
 * PDF, and pdftotext reads the PDF's text layer back. Both the extracted text and the expected
 * strings pass through plain() before they are compared. The preview, export and wait-window tests
 * stand in for the user: a timer closes the modal preview, MessageRecorder records and answers
 * message boxes, and a "file" URL handler catches the paths that would be opened. initTestCase
 * moves HOME into a temporary folder and opens the print database there, and every print test
 * relies on that database.
 */
#include "ProgramFolder.h"
#include "common/windows/PleaseWaitWindow.h"
#include "reports/windows/ReportOutput.h"
#include "reports/windows/ReportRenderer.h"
#include "support/MessageRecorder.h"
#include "support/OpenedUrls.h"
#include "support/TextGrid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QProgressBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
// There are 13 titles, one for each of the 13 cells that orderLine returns, so the grid's columns
// line up with them.
const QStringList OrderTitles{"序号", "商品条码", "商品编号", "商品名称", "简码", "分类", "规格",
                              "单位", "单价", "数量", "总额", "零售价", "状态"};

QStringList orderLine(int n, const QString &name, const QString &quantity, const QString &amount)
{
    // The code is n padded to four digits, so n = 3 gives "SP0003", and the barcode is "690"
    // followed by the code, giving "690SP0003".
    const QString code = QStringLiteral("SP%1").arg(n, 4, 10, QLatin1Char('0'));
    return {QString::number(n), "690" + code, code, name, "FYZ", "纸品", "A4", "包", "￥10.00",
            quantity, amount, "￥12.00", "未审核"};
}

// Texts are compared in one plain form: pdftotext may hand back compatibility
// ideographs (NFKC maps them back), names the radical ⻚ for the glyph that 页
// shares with it, and drops narrow blanks.
QString plain(const QString &text)
{
    // The expected strings go through this same function, so both sides of every contains() check
    // end up in the same form.
    QString result = text.normalized(QString::NormalizationForm_KC);
    result.replace(QChar(0x2EDA), QStringLiteral("页"));
    // Removing every plain space also strips the padding that -layout puts between columns, so a
    // label and its value compare as adjacent text.
    result.remove(QLatin1Char(' '));
    return result;
}

// The PDF's text layer, as a reader copies it.
QString pdfText(const QString &pdf, int page = 0)
{
    // -layout keeps each printed row on one text line; page 0 means the whole document, and any
    // other value limits the output to that one page through -f and -l.
    QStringList args{"-layout"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess process;
    // "-" sends the text to standard output, which is read back once the process ends or the
    // 60-second wait runs out.
    process.start("pdftotext", args << pdf << "-");
    process.waitForFinished(60000);
    return plain(QString::fromUtf8(process.readAllStandardOutput()));
}

// Builds the request shared by the order tests: report "CGDD1", five header fields keyed by short
// names and FillMode::Replace; the checks below look for these texts in the PDF.
PrintRequest orderPrint()
{
    return PrintRequest{"CGDD1",
                        {{"czy", "操作员：张三"}, {"jbr", "经办人：王五"}, {"blx", "采购订单"},
                         {"gys", "供应商：华东纸业"}, {"DDH", "订单号：CG202403050001"}},
                        {},
                        PrintDatabase::FillMode::Replace};
}
}

class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Together with the HOME override, this keeps the standard locations and the database file
        // inside the temporary folder instead of the real user's.
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", m_folder.path().toUtf8());
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
        // The database is built here rather than in a member initialiser, so it is created only
        // after HOME and the program folder have been set.
        m_db.emplace(m_folder.filePath("pttemp/pttmp.db"));
        QVERIFY(m_db->open());
    }
    void cleanupTestCase()
    {
        // The database is closed before the program folder path is cleared.
        m_db.reset();
        ProgramFolder::setPath({});
    }

    void printOfThreeRows()
    {
        // The three amounts add up to 30.00 + 15.50 + 24.00 = 69.50, which is the total the loop
        // expects after 合计.
        const TextGrid grid(OrderTitles, {orderLine(1, "复印纸", "3", "￥30.00"), orderLine(2, "订书机", "1", "￥15.50"),
                                          orderLine(3, "签字笔", "12", "￥24.00")});
        MessageRecorder messages;
        const auto printout = ReportOutput::prepare(nullptr, *m_db, grid, orderPrint());
        QVERIFY(printout);
        const QString pdf = m_folder.filePath("three.pdf");
        QVERIFY(ReportRenderer(*printout).toPdf(pdf));
        const QString text = pdfText(pdf);
        for (const char *expected : {"采购订单", "订单号：CG202403050001", "供应商：华东纸业", "经办人：王五",
                                     "操作员：张三", "SP0001", "复印纸", "订书机", "签字笔", "商品名称",
                                     "合计", "￥69.50", "第1页/共1页"})
            QVERIFY2(text.contains(plain(QString::fromUtf8(expected))), expected);
        // A successful print must not raise any message box.
        QVERIFY(messages.boxes.isEmpty());
    }

    void printOfEmptyGrid()
    {
        // A grid with titles but no lines must still render one page with its header and page
        // counter.
        const auto printout = ReportOutput::prepare(nullptr, *m_db, TextGrid(OrderTitles, {}), orderPrint());
        QVERIFY(printout);
        const QString pdf = m_folder.filePath("empty.pdf");
        QVERIFY(ReportRenderer(*printout).toPdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains("采购订单"));
        QVERIFY(text.contains("第1页/共1页"));
        QVERIFY(!text.contains("复印纸"));
    }

    void longReportRepeatsHeadingsOnEveryPage()
    {
        QList<QStringList> lines;
        // 150 lines of quantity 1 at ￥1.00 are enough to need at least three pages; their totals
        // come to 150 and ￥150.00.
        for (int n = 1; n <= 150; ++n)
            lines << orderLine(n, "商品" + QString::number(n), "1", "￥1.00");
        const auto printout = ReportOutput::prepare(nullptr, *m_db, TextGrid(OrderTitles, lines), orderPrint());
        QVERIFY(printout);
        const QString pdf = m_folder.filePath("long.pdf");
        QVERIFY(ReportRenderer(*printout).toPdf(pdf));
        const QString all = pdfText(pdf);
        // pdftotext ends each page with a form feed, so counting form feeds gives the number of
        // pages.
        const int pages = int(all.count(QChar('\f')));
        QVERIFY(pages >= 3);
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page);
            QVERIFY(text.contains(plain("订单号：CG202403050001")));
            QVERIFY(text.contains("商品名称"));
            // Every page must show its own number against the full count, for example 第2页/共3页.
            QVERIFY(text.contains(QStringLiteral("第%1页/共%2页").arg(page).arg(pages)));
        }
        // Because plain() has removed the spaces, the total label, the quantity 150 and the amount
        // ￥150.00 appear as one run on the last page only.
        QVERIFY(pdfText(pdf, pages).contains(plain("合计") + "150" + plain("￥150.00")));
        QVERIFY(all.contains("商品150"));
    }

    void printShowsThePreviewOnTheReportsPage()
    {
        QString title;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QTimer closer;
        // print() blocks in the modal preview, so this 20 ms timer fires inside the dialog's event
        // loop; it records the title and orientation and then rejects the dialog so that print()
        // can return.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                orientation = dialog->printer()->pageLayout().orientation();
                dialog->reject();
            }
        });
        closer.start(20);
        MessageRecorder messages;
        // The grid has a single column, yet the preview is expected in landscape: the orientation
        // comes from the "kcxxb" report definition, not from the grid.
        const TextGrid grid({"商品编号"}, {{"SP0001"}});
        ReportOutput::print(nullptr, *m_db, grid, PrintRequest{"kcxxb", {{"czy", "张三"}}, {}});
        QCOMPARE(title, "打印预览");
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(messages.boxes.isEmpty());
    }

    void orientationFollowsTheColumns_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("orientation");
        QTest::newRow("stock: 13 columns") << "kcxxb" << int(QPageLayout::Landscape);
        QTest::newRow("suppliers: 7 columns") << "gysxxb" << int(QPageLayout::Portrait);
    }
    void orientationFollowsTheColumns()
    {
        QFETCH(QString, report);
        QFETCH(int, orientation);
        QString error;
        const auto definition = ReportDefinition::load(report, &error);
        QVERIFY(definition);
        // The page layout is computed from the report definition alone, with no fields and no
        // grid, which shows that the column count in the definition decides the orientation.
        const ReportPrintout printout{*definition, {}, {}};
        QCOMPARE(int(ReportRenderer(printout).pageLayout().orientation()), orientation);
    }

    void missingReportFileIsReported()
    {
        MessageRecorder messages;
        PrintRequest request = orderPrint();
        request.report = "nosuch";
        // An unknown report name makes prepare fail and show exactly one error box, and that box
        // names the file it looked for, nosuch.json.
        QVERIFY(!ReportOutput::prepare(nullptr, *m_db, TextGrid(OrderTitles, {}), request));
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.last().caption, "错误");
        QVERIFY(messages.last().text.contains("nosuch.json"));
    }

    void exportOpensTheWrittenFile()
    {
        OpenedUrls opened;
        // Routing "file" URLs to OpenedUrls records what QDesktopServices would open instead of
        // launching another program.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        MessageRecorder messages;
        SpreadsheetLayout layout;
        layout.sheetName = "信息表";
        const QString path = ReportOutput::exportGrid(nullptr, TextGrid({"名称"}, {{"复印纸"}}), layout);
        // The handler is removed before the checks, so a failing check, which returns early,
        // cannot leave it installed for later tests.
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY(!path.isEmpty());
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.last().caption, QStringLiteral("提示"));
        QCOMPARE(messages.last().text, QStringLiteral("电子表格已保存到：\n%1\n\n点击“打开”可打开所在的文件夹").arg(path));
        // With no answer set, the recorded box is closed without Open, so only the written file
        // itself is opened.
        QCOMPARE(messages.last().buttons, QMessageBox::Ok | QMessageBox::Open);
    }

    // "打开" in the box after an export opens the folder that holds the file.
    void exportOffersToOpenTheFolder()
    {
        OpenedUrls opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        MessageRecorder messages;
        // Answering Open adds a second URL, the file's folder, after the file itself.
        messages.answer(QMessageBox::Open);
        const QString path = ReportOutput::exportGrid(nullptr, TextGrid({"名称"}, {{"复印纸"}}), SpreadsheetLayout{});
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY(!path.isEmpty());
        QCOMPARE(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(QFileInfo(path).absolutePath())}));
        QCOMPARE(messages.boxes.size(), 1);
    }

    void pleaseWaitWindowGrowsForProgress()
    {
        PleaseWaitWindow wait;
        QCOMPARE(wait.objectName(), "Form29");
        wait.start();
        QVERIFY(wait.isVisible());
        // The window starts at 369×34, grows only in height once progress is shown, and goes back
        // to 369×34 on the next start.
        QCOMPARE(wait.size(), QSize(369, 34));
        QCOMPARE(wait.findChild<QLabel *>("Label1")->text(), "数据处理中，请稍候...");
        wait.advance(50, 100);
        QCOMPARE(wait.width(), 369);
        QVERIFY(wait.height() > 34);
        wait.finish();
        QVERIFY(!wait.isVisible());
        wait.start();
        QCOMPARE(wait.size(), QSize(369, 34));
    }

    // A cancellable wait counts on its bar and takes the click on 取消 while
    // the work runs; the next plain wait offers no cancel.
    void pleaseWaitWindowCountsAndCancels()
    {
        PleaseWaitWindow wait;
        wait.allowCancel();
        wait.start();
        auto *cancel = wait.findChild<QPushButton *>("qx");
        QVERIFY(cancel->isVisible());
        // The zero-delay click can only reach the button if count() lets queued events run, so
        // cancelRequested() being true shows that it does.
        QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
        wait.count(120, 5000);
        QCOMPARE(wait.findChild<QProgressBar *>("jdt")->text(), "已处理 120 / 5000");
        QVERIFY(wait.cancelRequested());
        wait.finish();
        wait.start();
        // allowCancel applies to one wait only; after finish and a new start, the cancel button is
        // hidden.
        QVERIFY(!cancel->isVisible());
        wait.advance(1, 2);
        // A plain advance shows a percentage, so advance(1, 2) displays "50%".
        QCOMPARE(wait.findChild<QProgressBar *>("jdt")->text(), "50%");
        wait.finish();
    }

private:
    // This temporary folder serves as both the test's home and the location of the database file.
    QTemporaryDir m_folder;
    std::optional<PrintDatabase> m_db;
};

// QTEST_MAIN creates a QApplication, which the preview dialog and the wait window need.
QTEST_MAIN(TestReportOutput)
#include "test_reportoutput.moc"
