#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>

// The list grid every window shares: the column titles are the header, every
// cell is text, and the model never has fewer than one data row, so a view
// always shows a line to type into. Rows are stored as plain string lists and
// replaced in one reset, which keeps 100,000-row lists fast to fill and show.
class StringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Goods and document grids keep the code that must not appear twice here.
    static constexpr int CodeColumn = 1;
    static constexpr int NotFound = -1;

    explicit StringGridModel(QObject *parent = nullptr);
    explicit StringGridModel(const QStringList &titles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return m_titles; }

    // Replaces every row at once; no rows leave the one empty row. Rows may be
    // shorter than the titles: missing cells read as empty.
    void setRows(QList<QStringList> rows);
    const QList<QStringList> &rows() const { return m_rows; }
    // Back to one empty row.
    void reset();
    // True while the grid holds only its empty row.
    bool isBlank() const;

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    // Adds a line under the last one; the first line of a blank grid takes the
    // place of the empty row. Returns the row the cells went to.
    int appendRow(const QStringList &cells);
    // Removes the line at row as the entry windows do: columns firstColumn to
    // lastColumn (-1: the last column) of the rows below move up one row, the
    // other columns stay where they are (they hold running line numbers), and
    // the grid loses its last row. The only row is cleared and kept.
    void deleteRow(int row, int firstColumn = 0, int lastColumn = -1);

    // The first row whose cell in column equals text, or NotFound. An empty
    // text is never found: a blank cell holds no code.
    int find(const QString &text, int column) const;
    bool containsCode(const QString &code) const { return find(code, CodeColumn) != NotFound; }
    bool isUniqueInColumn(const QString &text, int column) const
    {
        return find(text, column) == NotFound;
    }

    // Views may edit the cells of these columns; all others are read-only.
    void setColumnEditable(int column, bool editable = true);

private:
    bool isCell(int row, int column) const;
    // The cell's storage, padding a short row up to it.
    QString &cell(int row, int column);

    QStringList m_titles;
    QList<QStringList> m_rows;
    QSet<int> m_editableColumns;
};
