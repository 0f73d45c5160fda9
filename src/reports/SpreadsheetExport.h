#pragma once

#include "reports/GridSource.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// How a window lays its grid out in a spreadsheet: grid data row r goes to
// sheet row r + 1 under an optional title row, output column c from columns[c].
struct SpreadsheetLayout
{
    QString sheetName;             // empty: the spreadsheet's own default name
    QString caption;               // the workbook's title
    QStringList titles;            // fixed texts of row 1
    bool copyGridTitles = false;   // the grid's own titles overwrite row 1
    double columnWidth = 15;       // width of every column ...
    QList<double> columnWidths;    // ... unless one width per column is given
    QList<CellSource> columns;     // empty: every grid column in order
    // The first n sheet columns are ruled: thin right and bottom borders on
    // every cell written, the title row included.
    int ruledColumns = 0;
};

// Writes grids into .xlsx files in the user's documents folder.
class SpreadsheetExport
{
public:
    // How a cell's text is stored: text that a spreadsheet would read as a
    // number becomes a number; codes whose leading zeros or digits a number
    // would lose stay text.
    struct Cell
    {
        enum Kind { Text, Number, Amount } kind = Text;
        double value = 0;
    };
    static Cell classify(const QString &text);

    static QString folder();   // <documents>/StockDesk导出
    // <sheet name>_yyyyMMdd_hhmmss.xlsx with characters no file system takes replaced.
    static QString fileName(const QString &sheetName, const QDateTime &when);

    // Writes a new file in folder(); returns its path, or an empty string with error set.
    static QString write(const QAbstractItemModel &grid, const SpreadsheetLayout &layout,
                         QString *error, const Progress &progress = {});
    static bool writeTo(const QString &path, const QAbstractItemModel &grid,
                        const SpreadsheetLayout &layout, QString *error, const Progress &progress = {});
};
