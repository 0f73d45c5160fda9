/*
 * Gives the text of one output cell, or its title from the item model's header, taken either from
 * a grid column or from a fixed text.
 */
#include "reports/GridSource.h"

#include <QAbstractItemModel>

QString CellSource::read(const QAbstractItemModel &grid, int row) const
{
    if (!isColumn())
        return m_text;
    // Checks the column against the grid's width, so a column past the last one reads as empty.
    if (m_column >= grid.columnCount())
        return {};
    return grid.data(grid.index(row, m_column)).toString();
}

QString CellSource::title(const QAbstractItemModel &grid) const
{
    if (!isColumn() || m_column >= grid.columnCount())
        return {};
    return grid.headerData(m_column, Qt::Horizontal).toString();
}
