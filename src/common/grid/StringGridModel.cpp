/*
 * Keeps the shared text grid. m_rows always holds at least one row through setRows, appendRow and
 * deleteRow, m_titles fixes the column count, and m_editableColumns decides which cells flags()
 * lets a view edit. Edits from a view go through setData to setText, which checks bounds and pads
 * a short row before writing. Whole replacements reset the model, while single lines use insert,
 * remove and dataChanged signals, so the view updates in place.
 */
#include "grid/StringGridModel.h"

#include <algorithm>

// Starts with the one empty row the grid always keeps.
StringGridModel::StringGridModel(QObject *parent)
    : QAbstractTableModel(parent), m_rows(1)
{
}

StringGridModel::StringGridModel(const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles), m_rows(1)
{
}

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

bool StringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refuses edits to columns not marked editable, even when called directly rather than from a
    // view.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Editability is set per column and is the same for every row.
    if (index.isValid() && m_editableColumns.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void StringGridModel::setTitles(const QStringList &titles)
{
    beginResetModel();
    m_titles = titles;
    endResetModel();
}

void StringGridModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // An empty list becomes one row with no cells, which text() reads as empty cells.
    if (m_rows.isEmpty())
        m_rows.resize(1);
    endResetModel();
}

void StringGridModel::reset()
{
    setRows({});
}

bool StringGridModel::isBlank() const
{
    // A grid with more than one row is never blank, even when every row is empty.
    if (m_rows.size() != 1)
        return false;
    const QStringList &only = m_rows.first();
    // A row with no cells counts as blank too, such as the row that setRows leaves.
    return std::all_of(only.cbegin(), only.cend(), [](const QString &cell) { return cell.isEmpty(); });
}

bool StringGridModel::isCell(int row, int column) const
{
    // Columns are bounded by the titles, not by the row's length, so a short row still has every
    // cell.
    return row >= 0 && row < m_rows.size() && column >= 0 && column < m_titles.size();
}

QString StringGridModel::text(int row, int column) const
{
    return isCell(row, column) ? m_rows.at(row).value(column) : QString();
}

QString &StringGridModel::cell(int row, int column)
{
    // There is no bounds check here: callers check isCell first or loop only over existing rows.
    QStringList &cells = m_rows[row];
    // Pads with empty strings up to the column: a 2-cell row written at column 4 grows to 5 cells.
    while (cells.size() <= column)
        cells.append(QString());
    return cells[column];
}

void StringGridModel::setText(int row, int column, const QString &text)
{
    if (!isCell(row, column))
        return;
    cell(row, column) = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

int StringGridModel::appendRow(const QStringList &cells)
{
    if (isBlank()) {
        // The blank row is overwritten in place, so only dataChanged is sent and the row count
        // stays at one.
        m_rows.first() = cells;
        if (columnCount() > 0)
            emit dataChanged(index(0, 0), index(0, columnCount() - 1),
                             {Qt::DisplayRole, Qt::EditRole});
        return 0;
    }
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(cells);
    endInsertRows();
    return row;
}

void StringGridModel::deleteRow(int row, int firstColumn, int lastColumn)
{
    firstColumn = qMax(firstColumn, 0);
    // -1 and values past the end clamp to the last column. With no titles lastColumn becomes -1,
    // and the check below returns.
    lastColumn = lastColumn < 0 ? columnCount() - 1 : qMin(lastColumn, columnCount() - 1);
    if (row < 0 || row >= m_rows.size() || firstColumn > lastColumn)
        return;

    const int last = int(m_rows.size()) - 1;
    // Shifts the chosen columns up: deleting row 1 of 4 copies rows 2 and 3 into rows 1 and 2 and
    // empties row 3 in those columns, while the other columns keep their values.
    for (int r = row; r <= last; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
            cell(r, c) = r < last ? m_rows.at(r + 1).value(c) : QString();
    emit dataChanged(index(row, firstColumn), index(last, lastColumn),
                     {Qt::DisplayRole, Qt::EditRole});

    // The last row is then dropped, unless it is the only row, which stays as the cleared row.
    if (last > 0) {
        beginRemoveRows(QModelIndex(), last, last);
        m_rows.removeLast();
        endRemoveRows();
    }
}

int StringGridModel::find(const QString &text, int column) const
{
    if (text.isEmpty())
        return NotFound;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).value(column) == text)
            return r;
    return NotFound;
}

void StringGridModel::setColumnEditable(int column, bool editable)
{
    // No signal is sent; a view sees the change the next time it calls flags().
    if (editable)
        m_editableColumns.insert(column);
    else
        m_editableColumns.remove(column);
}
