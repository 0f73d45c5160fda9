/*
 * Turns a report definition and a grid into the rows and texts a renderer prints. prepare loads
 * the definition, fills its print table from the grid, and reads the rows back in the definition's
 * column order. title, parameterTexts and totals then work only on the stored definition, rows and
 * parameter values.
 */
#include "reports/ReportPrintout.h"

#include "values/Money.h"

namespace {
// Whole numbers as grids show them; empty cells count as nothing.
std::optional<qint64> readQuantity(const QString &text)
{
    // " 12 " reads as 12 and "" as 0; "1.5" or "12个" give nullopt, which blanks the whole column
    // total.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The column index is the report column index, because prepare reads the rows with fields() in
// column order. A short row reads as an empty cell.
QString columnTotal(const QList<QStringList> &rows, int column, ReportDefinition::Kind kind)
{
    if (kind == ReportDefinition::Kind::Amount) {
        // The sum is optional because plus reports going out of range.
        std::optional<Money> sum = Money();
        for (const QStringList &row : rows) {
            const auto amount = Money::fromStoredText(row.value(column));
            if (!amount)
                return {};
            // A total beyond Money's range is left blank, as an unreadable cell leaves it.
            sum = sum->plus(*amount);
            if (!sum)
                return {};
        }
        return sum->toCurrencyText();
    }
    qint64 sum = 0;
    for (const QStringList &row : rows) {
        const auto quantity = readQuantity(row.value(column));
        if (!quantity)
            return {};
        sum += *quantity;
    }
    return QString::number(sum);
}
}

// The first Title parameter with a non-empty value wins, with its label in front: label "仓库：" and
// value "A" give "仓库：A".
QString ReportPrintout::title() const
{
    for (const auto &p : report.parameters)
        if (p.place == ReportDefinition::Place::Title && !parameters.value(p.name).isEmpty())
            return p.label + parameters.value(p.name);
    return report.title;
}

// Texts come in the order the report file declares its parameters. An empty or missing value drops
// the label as well.
QStringList ReportPrintout::parameterTexts(ReportDefinition::Place place) const
{
    QStringList texts;
    for (const auto &p : report.parameters)
        if (p.place == place && !parameters.value(p.name).isEmpty())
            texts << p.label + parameters.value(p.name);
    return texts;
}

// Text and Number columns never get a total.
bool ReportPrintout::hasTotals() const
{
    for (const auto &c : report.columns)
        if (c.kind == ReportDefinition::Kind::Amount || c.kind == ReportDefinition::Kind::Quantity)
            return true;
    return false;
}

QStringList ReportPrintout::totals() const
{
    QStringList texts;
    for (int i = 0; i < report.columns.size(); ++i) {
        const auto kind = report.columns[i].kind;
        const bool summed = kind == ReportDefinition::Kind::Amount || kind == ReportDefinition::Kind::Quantity;
        // Unsummed columns get an empty text, so there is still exactly one text per column.
        texts << (summed ? columnTotal(rows, i, kind) : QString());
    }
    // The label goes in only when the first column has no total of its own; a summed first column
    // keeps its sum and gets no label.
    if (!texts.isEmpty() && texts.first().isEmpty())
        texts.first() = QStringLiteral("合计");
    return texts;
}

std::optional<ReportPrintout> ReportPrintout::prepare(PrintDatabase &database, const QAbstractItemModel &grid,
                                                      const PrintRequest &request, QString *error,
                                                      const Progress &progress)
{
    auto definition = ReportDefinition::load(request.report, error);
    if (!definition)
        return std::nullopt;
    // Request sources replace the file's mapping as a whole rather than adding to it.
    const QList<FieldSource> sources = request.sources.isEmpty() ? definition->gridSources() : request.sources;
    std::optional<QList<QStringList>> rows;
    // The table is read back only after a successful fill. A failure in either step leaves rows
    // empty, and the database's error is reported.
    if (database.fill(definition->table, grid, sources, request.mode, progress))
        rows = database.rows(definition->table, definition->fields());
    if (!rows) {
        if (error)
            *error = database.lastError();
        return std::nullopt;
    }
    return ReportPrintout{*std::move(definition), *std::move(rows), request.parameters};
}
