#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The cells of a spreadsheet or text table as the user sees them, row by
// row: the first sheet of an .xlsx workbook (shared and inline strings,
// numbers as their shortest text, dates as yyyy-MM-dd), or a CSV file
// separated by commas or tabs, in UTF-8 (with or without a byte-order
// mark), UTF-16 with a mark, or GBK/GB18030. Failures throw UserError.
namespace SheetFile {

using Rows = QList<QStringList>;

// By the file's suffix: .xlsx is a workbook, anything else a CSV file.
Rows read(const QString &path);
Rows readXlsx(const QString &path);
Rows parseCsv(const QByteArray &bytes);

// Text whose encoding is detected: a byte-order mark, else strict UTF-8,
// else GB18030 (which reads every GBK file).
QString decodeText(const QByteArray &bytes);

}
