#pragma once

#include "documents/DocumentService.h"

#include <QList>
#include <QStringList>

// The lines of a document being entered, before it is saved: no goods twice,
// and a sales line never asks for more than the stock its goods had when they
// were entered. Each line keeps its own limit, so changing an earlier line's
// quantity is checked against that line's goods, not the goods added last.
class DocumentDraft
{
public:
    // AboveLimit: more than EntryLimits::MaxQuantity; AboveMoneyRange: the
    // line's amount or the document's total would leave Money's range.
    enum class QuantityResult { Set, AboveStock, AboveLimit, AboveMoneyRange, NoLine };

    explicit DocumentDraft(DocumentKind kind) : m_kind(kind) {}

    DocumentKind kind() const { return m_kind; }
    const QList<DocumentLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    bool containsBarcode(const QString &barcode) const;
    // Adds the line at the end; false (and nothing added) when its barcode is
    // already on a line.
    bool add(const DocumentLine &line);
    QuantityResult setQuantity(int row, qint64 quantity);
    // What the quantity box says to a refused quantity.
    static QString refusalText(QuantityResult result);
    void remove(int row);
    void replaceLines(const QList<DocumentLine> &lines) { m_lines = lines; }
    void clear() { m_lines.clear(); }

    // The grid's cells of each line: number, the seven goods columns, unit
    // price, quantity, amount as currency text, the cells every line of the
    // grid repeats after the amount (the status "未审核" of an order, the
    // operator of a distribution order), and the other price (a hidden column).
    QList<QStringList> gridRows(const QStringList &repeatedCells) const;
    QStringList gridRow(int row, const QStringList &repeatedCells) const;

private:
    DocumentKind m_kind;
    QList<DocumentLine> m_lines;
};
