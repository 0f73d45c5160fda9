/*
 * A flat, read-only table model built from fixed lists of text, for tests that need some model.
 * The column titles set the column count and the list of rows sets the row count; nothing can
 * change after construction.
 */
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A grid of texts for tests: titles as the header, then the data rows.
class TextGrid : public QAbstractTableModel
{
public:
    TextGrid(QStringList titles, QList<QStringList> rows)
        : m_titles(std::move(titles)), m_rows(std::move(rows))
    {
    }

    // Valid parents get zero rows, so views treat the model as a flat table with no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // A row shorter than the titles shows empty text in its missing cells, because
        // QStringList::value returns a default string. Cells past the title count are never asked
        // for.
        return m_rows[index.row()].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        // An out-of-range section yields an empty title rather than a fault.
        return m_titles.value(section);
    }

private:
    QStringList m_titles;
    QList<QStringList> m_rows;
};
