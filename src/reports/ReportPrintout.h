#pragma once

#include "reports/ReportDefinition.h"

#include <QHash>

class QAbstractItemModel;

// What a window asks to print: which report, its parameter values, and how
// the grid fills the print table when it differs from the report's own mapping.
struct PrintRequest
{
    QString report;                        // stem of report/<stem>.json
    QHash<QString, QString> parameters;    // by the report's parameter names
    QList<FieldSource> sources;            // empty: the report's own grid columns
    // The customer and supplier list adds to what earlier prints left and
    // empties its table only when it closes.
    PrintDatabase::FillMode mode = PrintDatabase::FillMode::Replace;
};

// A report ready for the renderer: the definition, the rows as the print table
// holds them, and the parameter values.
struct ReportPrintout
{
    ReportDefinition report;
    QList<QStringList> rows;   // one text per report column
    QHash<QString, QString> parameters;

    QString title() const;
    // Label and value of each parameter with a value printed at that place.
    QStringList parameterTexts(ReportDefinition::Place place) const;
    // One text per column: "合计" in the first column, the sum under every
    // quantity and amount column. A column with a cell that is not a number
    // gets no sum rather than a wrong one.
    QStringList totals() const;
    bool hasTotals() const;

    // The print pattern: load the report file, empty its print table and fill
    // it from the grid in one transaction, and read the table back.
    static std::optional<ReportPrintout> prepare(PrintDatabase &database, const QAbstractItemModel &grid,
                                                 const PrintRequest &request, QString *error,
                                                 const Progress &progress = {});
};
