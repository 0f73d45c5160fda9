/*
 * Holds a return being typed in as rows, each pairing a fixed return number with an optional
 * picked source line. The constructor seeds one empty row. addLine numbers each new row from the
 * row above it through ReturnService::numberAfter. pick and setQuantity fill a row. lines, total
 * and gridRows only read the rows, and empty rows contribute nothing to them.
 */
#include "documents/ReturnDraft.h"

ReturnDraft::ReturnDraft(ReturnKind kind, const QString &firstNumber)
    : m_kind(kind)
{
    // m_rows is never empty from here on, because removeLine clears the only remaining row instead
    // of deleting it; addLine relies on this when it calls constLast.
    m_rows << Row{firstNumber, std::nullopt};
}

bool ReturnDraft::hasLine(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).line.has_value();
}

QList<ReturnLine> ReturnDraft::lines() const
{
    QList<ReturnLine> picked;
    for (const Row &row : m_rows)
        if (row.line)
            picked << *row.line;
    return picked;
}

Money ReturnDraft::total() const
{
    Money total;
    for (const Row &row : m_rows)
        if (row.line)
            total += row.line->refund();
    return total;
}

ReturnDraft::PickResult ReturnDraft::pick(int row, const ReturnLine &line)
{
    for (const Row &r : m_rows)
        if (r.line && r.line->sourceLine == line.sourceLine)
            return PickResult::Duplicate;
    ReturnLine picked = line;
    // A quantity typed for the line picked before has nothing to do with this one.
    picked.quantity = 0;
    m_rows[row].line = picked;
    return PickResult::Picked;
}

ReturnDraft::QuantityResult ReturnDraft::setQuantity(int row, qint64 quantity)
{
    if (!hasLine(row))
        return QuantityResult::NoLine;
    ReturnLine &line = *m_rows[row].line;
    // A quantity equal to the returnable amount is accepted. With returnable 5, a quantity of 5
    // gives Set, while 6 resets the quantity to 0 so the row never keeps an amount over the limit.
    if (quantity > line.returnable) {
        line.quantity = 0;
        return QuantityResult::AboveReturnable;
    }
    line.quantity = quantity;
    return QuantityResult::Set;
}

bool ReturnDraft::addLine()
{
    if (!m_rows.constLast().line)
        return false;
    // The new number follows the last row's own number, so the numbers stay consecutive. A
    // NumberingError thrown here leaves the rows untouched.
    m_rows << Row{ReturnService::numberAfter(m_kind, m_rows.constLast().returnNumber), std::nullopt};
    return true;
}

void ReturnDraft::removeLine(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Lines move up while numbers stay in place. Rows N1, N2 and N3 holding A, B and C become N1:B
    // and N2:C after removeLine(0), and N3 is dropped.
    for (int r = row; r + 1 < m_rows.size(); ++r)
        m_rows[r].line = m_rows.at(r + 1).line;
    if (m_rows.size() > 1)
        m_rows.removeLast();
    else
        m_rows.first().line.reset();
}

QList<QStringList> ReturnDraft::gridRows(const QString &operatorId) const
{
    QList<QStringList> rows;
    for (int r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows.at(r);
        QStringList cells(ColumnCount);
        // Line numbers shown in the grid start at 1, while row indices start at 0.
        cells[LineNumberColumn] = QString::number(r + 1);
        cells[ReturnNumberColumn] = row.returnNumber;
        cells[OperatorColumn] = operatorId;
        // A row with no picked line keeps the empty cells of the ColumnCount-sized list for every
        // goods, price, quantity and refund column.
        if (const std::optional<ReturnLine> &line = row.line) {
            cells[SourceNumberColumn] = line->sourceNumber;
            cells[NameColumn] = line->name;
            cells[BarcodeColumn] = line->barcode;
            cells[ShortCodeColumn] = line->shortCode;
            cells[CategoryColumn] = line->category;
            cells[PartnerColumn] = line->partner;
            cells[SizeColumn] = line->size;
            cells[UnitColumn] = line->unit;
            cells[PriceColumn] = line->unitPrice.toCurrencyText();
            cells[QuantityColumn] = QString::number(line->quantity);
            cells[RefundColumn] = line->refund().toCurrencyText();
        }
        rows << cells;
    }
    return rows;
}
