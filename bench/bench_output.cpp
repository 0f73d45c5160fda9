// Speed of the two long outputs of the list windows: a spreadsheet export of
// 100,000 rows by 12 columns, and a 1,000-row report to PDF (filling the
// print table included). Prints the median of a few runs; goal: under 3 s each.
//
//   bench_output [runs] [folder to keep the files in]

#include "reports/PrintDatabase.h"
#include "reports/ReportPrintout.h"
#include "reports/SpreadsheetExport.h"
#include "reports/windows/ReportRenderer.h"
#include "values/Money.h"
#include "support/TextGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
// Each line has 13 cells, but the export below takes only the first 12. For r = 5: code
// "SP000005", quantity 5 % 97 = 5, amount 5 × 2150 = 10750 fen. Quantities cycle from 0 to 96.
TextGrid stockGrid(int rows)
{
    QList<QStringList> lines;
    lines.reserve(rows);
    for (int r = 1; r <= rows; ++r) {
        const QString code = QStringLiteral("SP%1").arg(r, 6, 10, QLatin1Char('0'));
        lines << QStringList{code, QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')),
                             QStringLiteral("复印纸%1号").arg(r), QStringLiteral("纸品"), QStringLiteral("A4 70g"),
                             QStringLiteral("包"), QStringLiteral("￥21.50"), QString::number(r % 97),
                             Money::fromFen(qint64(r % 97) * 2150).toCurrencyText(), QStringLiteral("￥25.00"),
                             QStringLiteral("华东纸业有限公司"), QStringLiteral("王五"), QStringLiteral("2024-03-05")};
    }
    return TextGrid({"商品编号", "商品条码", "商品名称", "分类", "规格", "单位", "购进单价", "数量", "金额",
                     "零售价", "供应商", "经办人", "进货日期"},
                    lines);
}

// work must return true on success. The first false returns -1 at once, which main treats as
// failure. Otherwise the middle of the sorted times is returned.
template <typename Work>
double medianSeconds(int runs, Work work)
{
    QList<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        seconds << timer.nsecsElapsed() / 1e9;
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The default is 5 runs, and any non-positive value is raised to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir scratch;
    // Files written to a given folder are kept. With none given, they go to a temporary folder
    // that is removed on exit.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();

    const TextGrid big = stockGrid(100000);
    SpreadsheetLayout layout;
    layout.sheetName = QStringLiteral("信息表");
    layout.caption = QStringLiteral("库存信息表");
    layout.copyGridTitles = true;
    // The sheet takes grid columns 0 to 11, so the supplier, handler and date column at index 12
    // is left out.
    for (int c = 0; c < 12; ++c)
        layout.columns << CellSource::column(c);
    QString error;
    // Every run overwrites the same export.xlsx.
    const double exportSeconds = medianSeconds(runs, [&] {
        return SpreadsheetExport::writeTo(folder + QStringLiteral("/export.xlsx"), big, layout, &error);
    });

    // The print database is opened once, outside timing. A failure to open ends with status 1.
    PrintDatabase database(folder + QStringLiteral("/pttmp.db"));
    if (!database.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(database.lastError()));
        return 1;
    }
    const TextGrid report = stockGrid(1000);
    const PrintRequest request{QStringLiteral("kcxxb"), {{QStringLiteral("czy"), QStringLiteral("张三")}}, {}};
    // prepare fills the print table in every run, so the fill is timed. When prepare yields
    // nothing, the && skips rendering and the run reports failure.
    const double pdfSeconds = medianSeconds(runs, [&] {
        const auto printout = ReportPrintout::prepare(database, report, request, &error);
        return printout && ReportRenderer(*printout).toPdf(folder + QStringLiteral("/report.pdf"));
    });

    // Both outputs write into one error string, so it holds the last message either of them set.
    if (exportSeconds < 0 || pdfSeconds < 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("spreadsheet export, 100000 rows x 12 columns: median %.2f s of %d runs\n", exportSeconds, runs);
    std::printf("report to PDF, 1000 rows (print table fill included): median %.2f s of %d runs\n", pdfSeconds, runs);
    return 0;
}
