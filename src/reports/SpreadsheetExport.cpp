#include "reports/SpreadsheetExport.h"

#include "values/AppClock.h"
#include "values/Money.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <xlsxwriter.h>

#include <cmath>

namespace {
// Longer digit runs lose digits as a spreadsheet number (double precision).
constexpr int MaxNumberDigits = 15;
// What one cell of the format holds; a longer text is cut and marked.
constexpr qsizetype MaxCellCharacters = 32767;
const QChar CutMark(0x2026);   // …

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString sheetNameFor(const QString &name)
{
    // Sheet names are at most 31 characters and never hold []:*?/\ .
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    return QString(name).replace(forbidden, QStringLiteral("_")).left(31);
}

// The sheet that continues a grid too long for one: "商品资料(2)".
QString continuedSheetName(const QString &name, int number)
{
    const QString suffix = QStringLiteral("(%1)").arg(number);
    return sheetNameFor(name).left(31 - suffix.size()) + suffix;
}

// Cut to what a cell holds, never inside a character, with a mark showing it was cut.
QString fittedToCell(const QString &text)
{
    if (text.size() <= MaxCellCharacters)
        return text;
    qsizetype keep = MaxCellCharacters - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + CutMark;
}

// Resolves the layout into the texts of one sheet row at a time.
class SheetRows
{
public:
    SheetRows(const QAbstractItemModel &grid, const SpreadsheetLayout &layout) : m_grid(grid), m_layout(layout)
    {
        m_columns = layout.columns;
        if (m_columns.isEmpty())
            for (int c = 0; c < grid.columnCount(); ++c)
                m_columns << CellSource::column(c);
    }
    int width() const { return std::max<int>(m_columns.size(), m_layout.titles.size()); }
    bool hasTitleRow() const { return !m_layout.titles.isEmpty() || m_layout.copyGridTitles; }
    QString title(int column) const
    {
        // The grids pad their titles with blanks to centre them on screen;
        // in a sheet the blanks only get in the way of sorting and filters.
        const QString own = m_layout.copyGridTitles && column < m_columns.size()
            ? m_columns[column].title(m_grid).trimmed() : QString();
        return own.isEmpty() ? m_layout.titles.value(column).trimmed() : own;
    }
    QString cell(int gridRow, int column) const
    {
        return column < m_columns.size() ? m_columns[column].read(m_grid, gridRow) : QString();
    }

private:
    const QAbstractItemModel &m_grid;
    const SpreadsheetLayout &m_layout;
    QList<CellSource> m_columns;
};
}

SpreadsheetExport::Cell SpreadsheetExport::classify(const QString &text)
{
    // Runs once per exported cell: one pass over the characters, no regular expressions.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QChar yuan(0xFFE5), yen(0xA5);
    const QChar first = t.front();
    if (!first.isDigit() && first != QLatin1Char('-') && first != yuan && first != yen)
        return {};
    if (t.contains(yuan) || t.contains(yen)) {
        // Amounts as the grids show them, "￥1,234.50" or "-￥0.07".
        if (const auto money = Money::parse(t); money && qAbs(money->fen()) < 1e15)
            return {Cell::Amount, double(money->fen()) / 100.0};
        return {};
    }
    // A plain decimal: optional minus, no leading zero before other digits,
    // at most one point with digits on both sides.
    const qsizetype start = first == QLatin1Char('-') ? 1 : 0;
    qsizetype digits = 0, point = -1;
    for (qsizetype i = start; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && point < 0)
            point = i;
        else
            return {};
    }
    const qsizetype integerDigits = (point < 0 ? t.size() : point) - start;
    const bool leadingZero = integerDigits > 1 && t[start] == QLatin1Char('0');
    if (integerDigits == 0 || point == t.size() - 1 || leadingZero || digits > MaxNumberDigits)
        return {};
    return {Cell::Number, t.toDouble()};
}

QString SpreadsheetExport::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/StockDesk导出");
}

QString SpreadsheetExport::fileName(const QString &sheetName, const QDateTime &when)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = QString(sheetName).replace(unsafe, QStringLiteral("_")).trimmed();
    // A name of dots alone would climb out of the folder or hide the file.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("导出"));
    return base + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".xlsx");
}

QString SpreadsheetExport::write(const QAbstractItemModel &grid, const SpreadsheetLayout &layout,
                                 QString *error, const Progress &progress)
{
    const QDir dir(folder());
    if (!dir.mkpath(QStringLiteral("."))) {
        failWith(error, QStringLiteral("无法创建文件夹：%1").arg(dir.path()));
        return {};
    }
    const QString name = fileName(layout.sheetName.isEmpty() ? layout.caption : layout.sheetName,
                                  AppClock::now());
    // Two exports within one second keep both files.
    QString path = dir.filePath(name);
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(QString(name).replace(QStringLiteral(".xlsx"), QStringLiteral("_%1.xlsx").arg(n)));
    return writeTo(path, grid, layout, error, progress) ? path : QString();
}

bool SpreadsheetExport::writeTo(const QString &path, const QAbstractItemModel &grid,
                                const SpreadsheetLayout &layout, QString *error, const Progress &progress)
{
    const QByteArray fileName = QFile::encodeName(path);
    // Rows go out in order, so the workbook need not hold the whole sheet.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        return failWith(error, QStringLiteral("无法创建文件：%1").arg(path));

    const QByteArray title = layout.caption.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(title.constData());
    workbook_set_properties(workbook, &properties);

    const char *amountPattern = "\xef\xbf\xa5#,##0.00;-\xef\xbf\xa5#,##0.00";
    lxw_format *amountFormat = workbook_add_format(workbook);
    format_set_num_format(amountFormat, amountPattern);
    // Long whole numbers (barcodes) would otherwise show as 6.90123E+12.
    lxw_format *wholeFormat = workbook_add_format(workbook);
    format_set_num_format(wholeFormat, "0");
    // The same three with the thin rules of a ruled column.
    auto ruled = [workbook](const char *numberFormat) {
        lxw_format *format = workbook_add_format(workbook);
        if (numberFormat)
            format_set_num_format(format, numberFormat);
        format_set_right(format, LXW_BORDER_THIN);
        format_set_bottom(format, LXW_BORDER_THIN);
        return format;
    };
    lxw_format *ruledText = ruled(nullptr);
    lxw_format *ruledAmount = ruled(amountPattern);
    lxw_format *ruledWhole = ruled("0");

    const SheetRows rows(grid, layout);
    lxw_worksheet *sheet = nullptr;
    lxw_error failure = LXW_NO_ERROR;
    auto put = [&](lxw_row_t row, lxw_col_t column, const QString &text) {
        const Cell cell = classify(text);
        const bool rule = int(column) < layout.ruledColumns;
        lxw_error written = LXW_NO_ERROR;
        if (cell.kind == Cell::Number)
            written = worksheet_write_number(sheet, row, column, cell.value,
                                             std::abs(cell.value) >= 1e11 ? (rule ? ruledWhole : wholeFormat)
                                                                          : (rule ? ruledText : nullptr));
        else if (cell.kind == Cell::Amount)
            written = worksheet_write_number(sheet, row, column, cell.value, rule ? ruledAmount : amountFormat);
        else if (!text.isEmpty())
            written = worksheet_write_string(sheet, row, column, fittedToCell(text).toUtf8().constData(),
                                             rule ? ruledText : nullptr);
        else if (rule)
            written = worksheet_write_blank(sheet, row, column, ruledText);
        if (failure == LXW_NO_ERROR)
            failure = written;
    };
    // A grid longer than a sheet goes on in further sheets, each under the titles.
    int sheets = 0;
    auto startSheet = [&] {
        ++sheets;
        const QByteArray name = (sheets == 1 ? sheetNameFor(layout.sheetName)
                                             : continuedSheetName(layout.sheetName, sheets)).toUtf8();
        sheet = workbook_add_worksheet(workbook, layout.sheetName.isEmpty() ? nullptr : name.constData());
        if (!sheet)
            return false;
        if (layout.columnWidths.isEmpty())
            worksheet_set_column(sheet, 0, LXW_COL_MAX - 1, layout.columnWidth, nullptr);
        for (int c = 0; c < layout.columnWidths.size(); ++c)
            worksheet_set_column(sheet, c, c, layout.columnWidths[c], nullptr);
        if (rows.hasTitleRow())
            for (int c = 0; c < rows.width(); ++c)
                put(0, c, rows.title(c));
        return true;
    };
    const lxw_row_t firstDataRow = rows.hasTitleRow() ? 1 : 0;
    const int rowsPerSheet = int(LXW_ROW_MAX - firstDataRow);
    const int rowCount = grid.rowCount();
    bool started = startSheet();
    for (int r = 0; started && failure == LXW_NO_ERROR && r < rowCount; ++r) {
        if (r > 0 && r % rowsPerSheet == 0 && !(started = startSheet()))
            break;
        const lxw_row_t row = firstDataRow + lxw_row_t(r % rowsPerSheet);
        for (int c = 0; c < rows.width(); ++c)
            put(row, c, rows.cell(r, c));
        if (progress && r % 2000 == 1999)
            progress(r + 1, rowCount);
    }

    const lxw_error result = workbook_close(workbook);
    if (started && failure == LXW_NO_ERROR && result == LXW_NO_ERROR)
        return true;
    // A workbook that lacks part of the grid is no export: nothing is left behind.
    QFile::remove(path);
    const QString reason = !started ? QStringLiteral("无法添加工作表")
                                    : QString::fromUtf8(lxw_strerror(failure != LXW_NO_ERROR ? failure : result));
    return failWith(error, QStringLiteral("无法保存文件：%1\n%2").arg(path, reason));
}
