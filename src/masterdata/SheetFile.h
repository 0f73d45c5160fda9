#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The cells of a spreadsheet or text table as the user sees them, row by
// row: the active visible sheet of an .xlsx workbook (shared and inline
// strings, numbers as their number format shows them, dates as yyyy-MM-dd),
// or a CSV file separated by commas or tabs, in UTF-8 (with or without a
// byte-order mark), UTF-16 with a mark, or GBK/GB18030.
//
// Rows are handed over one at a time as the file is read, so a large file
// never sits in memory whole; rows and cells the file leaves out are never
// made up. Failures, resource exhaustion included, throw UserError.
namespace SheetFile {

// Excel's own bounds; a reference beyond them is a damaged or hostile file.
constexpr int kLastColumn = 16384;    // XFD
constexpr int kLastRow = 1048576;

struct Row
{
    int line = 0;                // the row's number in the sheet or file, from 1
    QStringList cells;           // up to the last cell the row holds; gaps are empty
    QList<int> formulasWithoutResult;   // columns whose formula has no usable stored result
};
using Rows = QList<Row>;

// What the reader learnt about the sheet before its rows.
struct Sheet
{
    QString name;                // the worksheet's name; empty for a CSV file
    QList<bool> hiddenColumns;   // per column from 0, as far as the sheet says
    bool columnHidden(int column) const { return hiddenColumns.value(column); }
};

// Told each row that holds something, in order; returns false to stop reading.
using RowSink = std::function<bool(const Sheet &sheet, Row &&row)>;

// By the file's suffix: .xlsx is a workbook, anything else a CSV file.
// Returns what it learnt of the sheet, also when it holds no rows.
Sheet readRows(const QString &path, const RowSink &take);
void parseCsv(const QByteArray &bytes, const RowSink &take);
// The sheet XML of a workbook part alone, with no shared strings or styles
// (for the checks of the reader itself).
void parseSheetXml(const QByteArray &xml, const RowSink &take);

// Every row at once, for small files and checks.
Rows read(const QString &path);
Rows parseCsv(const QByteArray &bytes);

// A column's letters as the spreadsheet shows them: 0 -> "A", 27 -> "AB".
QString columnName(int column);

// The replacement for bytes that are not text in the file's encoding.
constexpr char16_t kUndecodable = u'\uFFFD';

}
