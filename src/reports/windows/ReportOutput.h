#pragma once

#include "reports/ReportPrintout.h"
#include "reports/SpreadsheetExport.h"

class QWidget;

// What the "打印" and "导出" buttons of the list windows do, with the
// please-wait window while the grid is copied and a message when it fails.
namespace ReportOutput {

// Copies the grid through the print table; nullopt after a message when the
// report file or the print database fails.
std::optional<ReportPrintout> prepare(QWidget *parent, PrintDatabase &database,
                                      const QAbstractItemModel &grid, const PrintRequest &request);
// prepare(), then the preview, from which the user prints or saves a PDF.
void print(QWidget *parent, PrintDatabase &database, const QAbstractItemModel &grid,
           const PrintRequest &request);

// Writes the spreadsheet into the export folder and opens it; returns its
// path, or an empty string after a message when it could not be written.
QString exportGrid(QWidget *parent, const QAbstractItemModel &grid, const SpreadsheetLayout &layout);
// Opens a written file with the desktop's spreadsheet program, says where it
// is and offers to open its folder.
void openExported(QWidget *parent, const QString &path);
// "电子表格已保存到：..." for the file at `path`.
QString exportedText(const QString &path);

}
