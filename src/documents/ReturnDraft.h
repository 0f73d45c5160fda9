#pragma once

#include "documents/ReturnService.h"

#include <QList>
#include <QStringList>

#include <optional>

// The lines of a return being entered, before it is saved. Every grid line has
// its return number by position; a line is picked from an audited receipt or
// delivery line, no such line twice, and each line's quantity is limited by
// what is left to return of its own source line.
class ReturnDraft
{
public:
    enum class PickResult { Picked, Duplicate };
    enum class QuantityResult { Set, AboveReturnable, NoLine };

    // The grid's columns.
    enum Column {
        LineNumberColumn,
        ReturnNumberColumn,
        SourceNumberColumn,
        NameColumn,
        BarcodeColumn,
        ShortCodeColumn,
        CategoryColumn,
        PartnerColumn,
        SizeColumn,
        UnitColumn,
        PriceColumn,
        QuantityColumn,
        RefundColumn,
        OperatorColumn,
        ColumnCount
    };

    ReturnDraft(ReturnKind kind, const QString &firstNumber);

    int rowCount() const { return int(m_rows.size()); }
    QString returnNumber(int row) const { return m_rows.at(row).returnNumber; }
    bool hasLine(int row) const;
    const ReturnLine &line(int row) const { return *m_rows.at(row).line; }
    // The picked lines in grid order (a last line still empty is left out).
    QList<ReturnLine> lines() const;
    // The refunds of the picked lines together.
    Money total() const;

    // Puts the source line into the row, its quantity 0; refused when any row
    // already returns that line.
    PickResult pick(int row, const ReturnLine &line);
    QuantityResult setQuantity(int row, qint64 quantity);
    // A new line under the last, numbered after it; false while the last line
    // has no source picked. Throws NumberingError past the day's last number.
    bool addLine();
    // The lines below move up one row and the grid loses its last row unless
    // only one is left; return numbers stay with their positions.
    void removeLine(int row);

    // Every row's cells: line number, return number, source number, the goods
    // fields, price and refund as currency text, quantity and operator.
    QList<QStringList> gridRows(const QString &operatorId) const;

private:
    struct Row
    {
        QString returnNumber;
        std::optional<ReturnLine> line;
    };

    ReturnKind m_kind;
    QList<Row> m_rows;
};
