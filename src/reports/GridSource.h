#pragma once

#include <QString>

#include <functional>

class QAbstractItemModel;

// Grids reach printing and export as item models: the header titles are the
// old grid's row 0, model row 0 is the first data row.

// Where one output cell of a grid row comes from: a column of that row, or a
// text the window fixes for every row (an order number, the status "未审核").
class CellSource
{
public:
    static CellSource column(int gridColumn) { return CellSource(gridColumn, {}); }
    static CellSource text(const QString &fixedText) { return CellSource(-1, fixedText); }

    bool isColumn() const { return m_column >= 0; }
    int gridColumn() const { return m_column; }
    QString fixedText() const { return m_text; }

    // The cell's display text; a column beyond the grid reads as empty.
    QString read(const QAbstractItemModel &grid, int row) const;
    // What the grid's title row holds above this source (empty for a fixed text).
    QString title(const QAbstractItemModel &grid) const;

private:
    CellSource(int column, QString text) : m_column(column), m_text(std::move(text)) {}
    int m_column;
    QString m_text;
};

// Called now and then during a long fill or export so the caller can show
// progress and keep its windows painted.
using Progress = std::function<void(qint64 done, qint64 total)>;
