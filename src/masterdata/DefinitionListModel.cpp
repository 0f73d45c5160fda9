/*
 * A table model over one definition table that keeps its rows in memory, each with a changed flag,
 * and writes them through DefinitionListService. setData edits only the in-memory copy and marks
 * the row. submitRow or submitAll later insert or update the row, while deleteRow removes a stored
 * row from the database at once. A row with ID 0 has never been stored; if it is still unchanged
 * when submitted, it is dropped instead of stored.
 */
#include "masterdata/DefinitionListModel.h"

#include "db/Database.h"

DefinitionListModel::DefinitionListModel(Database &db, DefinitionTable table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(db)
    , m_service(db)
    , m_table(table)
    , m_columns(DefinitionListService::columns(table))
{
}

void DefinitionListModel::reload()
{
    // The rows are read before the reset begins, so a failed read leaves the model and its views
    // as they were.
    const QList<DefinitionRow> rows = m_service.rows(m_table);
    beginResetModel();
    m_rows.clear();
    for (const DefinitionRow &row : rows)
        m_rows << Row{row, false};
    endResetModel();
}

int DefinitionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DefinitionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DefinitionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // value returns an empty text for a column the row has no text for.
    return m_rows.at(index.row()).stored.texts.value(index.column());
}

QVariant DefinitionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.value(section);
}

Qt::ItemFlags DefinitionListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool DefinitionListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole)
        return false;
    Row &row = m_rows[index.row()];
    const QString text = value.toString();
    // Writing the same text again does not mark the row, so an unchanged row is not stored.
    if (row.stored.texts.value(index.column()) == text)
        return true;
    row.stored.texts[index.column()] = text;
    row.changed = true;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void DefinitionListModel::insertEmptyRow(int row)
{
    // Out-of-range positions are clamped: -1 inserts at the top, and anything past the end
    // appends, so 7 with 3 rows inserts at 3.
    row = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows({}, row, row);
    // The new row has ID 0 and one empty text per column, and it stays unmarked until something is
    // typed into it.
    m_rows.insert(row, Row{DefinitionRow{0, QStringList(m_columns.size(), QString())}, false});
    endInsertRows();
}

void DefinitionListModel::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A stored row is deleted in the database first; if that throws, the row stays in the model.
    if (m_rows.at(row).stored.id != 0)
        m_service.remove(m_table, m_rows.at(row).stored.id);
    dropRow(row);
}

void DefinitionListModel::submitRow(int row)
{
    if (m_removing || row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    // There are three cases: a new row never typed into is dropped; a changed row is stored and
    // takes the ID that store returns; an unchanged stored row needs nothing.
    if (r.stored.id == 0 && !r.changed) {
        dropRow(row);
    } else if (r.changed) {
        // If store throws, the ID and the changed flag stay as they were, so the row is stored
        // again on the next submit.
        r.stored.id = store(r.stored);
        r.changed = false;
    }
}

void DefinitionListModel::submitAll()
{
    // Rows keep their typed state until the commit, so a failure leaves
    // everything to be stored again.
    QList<qint64> ids;
    Transaction transaction(m_db);
    for (const Row &row : std::as_const(m_rows))
        ids << (row.changed ? store(row.stored) : row.stored.id);
    transaction.commit();
    // Rows take their IDs and lose their changed flags only after the commit.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i] = Row{DefinitionRow{ids.at(i), m_rows.at(i).stored.texts}, false};
    // New rows never typed into still have ID 0 and are dropped; the loop walks backwards so the
    // remaining indexes stay valid.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row)
        if (m_rows.at(row).stored.id == 0)
            dropRow(row);
}

void DefinitionListModel::dropRow(int row)
{
    m_removing = true;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    m_removing = false;
}

qint64 DefinitionListModel::store(const DefinitionRow &row)
{
    // ID 0 means the row is not in the database yet, so it is inserted and the new ID is returned.
    if (row.id == 0)
        return m_service.insert(m_table, row.texts);
    m_service.update(m_table, row.id, row.texts);
    return row.id;
}
