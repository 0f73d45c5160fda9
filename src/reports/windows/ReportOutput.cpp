/*
 * Runs report preparation and spreadsheet export behind a please-wait window, and turns a failure
 * into an error message box. The work reports its own progress through the callback that
 * withPleaseWait passes in, and it fills in an error text that is shown only when the result is
 * empty. print chains prepare into the preview. exportGrid hands a written path to openExported,
 * which tries to open the file, says where it is and can open its folder.
 */
#include "reports/windows/ReportOutput.h"

#include "common/windows/Messages.h"
#include "common/windows/PleaseWaitWindow.h"
#include "reports/windows/ReportRenderer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString ErrorCaption = QStringLiteral("错误");

// Runs the work with the please-wait window up, its progress fed by the work.
template <typename Work>
auto withPleaseWait(QWidget *parent, Work work)
{
    // The window is started before the work runs and finished after it returns. The progress
    // callback holds the window by reference, so it is valid only while work runs.
    PleaseWaitWindow wait(parent);
    wait.start();
    auto result = work([&wait](qint64 done, qint64 total) { wait.advance(done, total); });
    wait.finish();
    return result;
}
}

std::optional<ReportPrintout> ReportOutput::prepare(QWidget *parent, PrintDatabase &database,
                                                    const QAbstractItemModel &grid, const PrintRequest &request)
{
    // Filled by ReportPrintout::prepare when it fails; it becomes the message text when the
    // optional comes back empty.
    QString error;
    auto printout = withPleaseWait(parent, [&](const Progress &progress) {
        return ReportPrintout::prepare(database, grid, request, &error, progress);
    });
    if (!printout)
        Messages::error(parent, ErrorCaption, error);
    return printout;
}

void ReportOutput::print(QWidget *parent, PrintDatabase &database, const QAbstractItemModel &grid,
                         const PrintRequest &request)
{
    if (const auto printout = prepare(parent, database, grid, request))
        previewReport(parent, *printout);
}

QString ReportOutput::exportGrid(QWidget *parent, const QAbstractItemModel &grid, const SpreadsheetLayout &layout)
{
    QString error;
    const QString path = withPleaseWait(parent, [&](const Progress &progress) {
        return SpreadsheetExport::write(grid, layout, &error, progress);
    });
    // An empty path is how SpreadsheetExport::write signals failure, and the caller gets the same
    // empty string.
    if (path.isEmpty()) {
        Messages::error(parent, ErrorCaption, error);
        return {};
    }
    openExported(parent, path);
    return path;
}

void ReportOutput::openExported(QWidget *parent, const QString &path)
{
    // The desktop may start no program for the file without saying so: the
    // user is told where the file is in any case.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (Messages::show(parent, QMessageBox::Information, QStringLiteral("提示"), exportedText(path),
                       QMessageBox::Ok | QMessageBox::Open)
        != QMessageBox::Open)
        return;
    // absolutePath gives the directory that holds the file, so that directory is the one offered.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        Messages::warning(parent, QStringLiteral("提示"),
                          QStringLiteral("无法打开文件夹：%1").arg(QDir::toNativeSeparators(folder)));
}

QString ReportOutput::exportedText(const QString &path)
{
    // The path is shown with native separators, so on Windows it reads with backslashes.
    return QStringLiteral("电子表格已保存到：\n%1\n\n点击“打开”可打开所在的文件夹").arg(QDir::toNativeSeparators(path));
}
