/*
 * Holds the lines of a document while it is being entered. add() uses containsBarcode() to refuse
 * goods that are already on a line. setQuantity() checks a new quantity against the line's own
 * stock limit, then the entry limit, then the document total computed on a trial copy, and stores
 * it only when all three pass. refusalText() turns a refused result into the text shown. gridRow()
 * and gridRows() lay the lines out as grid cells.
 */
#include "documents/DocumentDraft.h"

#include "values/EntryLimits.h"

bool DocumentDraft::containsBarcode(const QString &barcode) const
{
    for (const DocumentLine &line : m_lines)
        if (line.barcode == barcode)
            return true;
    return false;
}

bool DocumentDraft::add(const DocumentLine &line)
{
    if (containsBarcode(line.barcode))
        return false;
    m_lines << line;
    return true;
}

DocumentDraft::QuantityResult DocumentDraft::setQuantity(int row, qint64 quantity)
{
    if (row < 0 || row >= m_lines.size())
        return QuantityResult::NoLine;
    DocumentLine &line = m_lines[row];
    // Only sales lines carry a stock limit, so purchase lines skip this test. It runs before the
    // entry limit, so a quantity over both limits is reported as above stock.
    if (line.stockLimit && quantity > *line.stockLimit)
        return QuantityResult::AboveStock;
    if (quantity > EntryLimits::MaxQuantity)
        return QuantityResult::AboveLimit;
    // The trial copy lets the total be checked with the new quantity while a refusal leaves the
    // draft untouched. total() gives nullopt when any amount or the sum leaves Money's range.
    DocumentLine changed = line;
    changed.quantity = quantity;
    QList<DocumentLine> lines = m_lines;
    lines[row] = changed;
    if (!DocumentService::total(lines))
        return QuantityResult::AboveMoneyRange;
    line.quantity = quantity;
    // Once a quantity is typed, gridRow() shows the quantity and amount instead of empty cells.
    line.awaitingQuantity = false;
    return QuantityResult::Set;
}

QString DocumentDraft::refusalText(QuantityResult result)
{
    switch (result) {
    case QuantityResult::AboveStock:
        return QStringLiteral("数量输入错误，库存数量少于您现在所输入的数量");
    case QuantityResult::AboveLimit:
        return EntryLimits::quantityTooHigh();
    case QuantityResult::AboveMoneyRange:
        return MoneyOverflow().message();
    // Set and NoLine fall through and get an empty string.
    case QuantityResult::Set:
    case QuantityResult::NoLine:
        break;
    }
    return {};
}

void DocumentDraft::remove(int row)
{
    if (row >= 0 && row < m_lines.size())
        m_lines.removeAt(row);
}

QStringList DocumentDraft::gridRow(int row, const QStringList &repeatedCells) const
{
    const DocumentLine &line = m_lines.at(row);
    QStringList cells{QString::number(row + 1), line.barcode, line.code, line.name, line.shortCode, line.category,
                      line.size, line.unit, line.unitPrice.toPlainText()};
    // A line picked from the look-up list shows empty quantity and amount cells rather than 0 and
    // a zero amount.
    if (line.awaitingQuantity)
        cells << QString() << QString();
    else
        cells << QString::number(line.quantity) << line.amount().toCurrencyText();
    cells << repeatedCells;
    cells << line.otherPrice.toPlainText();
    return cells;
}

QList<QStringList> DocumentDraft::gridRows(const QStringList &repeatedCells) const
{
    QList<QStringList> rows;
    for (int i = 0; i < m_lines.size(); ++i)
        rows << gridRow(i, repeatedCells);
    return rows;
}
