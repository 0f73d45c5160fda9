#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <memory>

// Where a long list reads its rows: the number of rows of the whole listing
// first, then any slice of it in one fixed order.
class RowPager
{
public:
    virtual ~RowPager() = default;
    virtual qsizetype count() = 0;
    // Up to limit rows from offset on; a negative limit reads to the end.
    virtual QList<QStringList> rows(qsizetype offset, qsizetype limit) = 0;
};

// A read-only list grid for listings that can hold tens of thousands of rows:
// the view gets its first screen after one page is read and asks for more
// while it scrolls (canFetchMore/fetchMore). The total is counted up front, so
// a count text is right before every row is read; printing, export and sums
// call allRows(), which reads what is still missing. Like the other grids it
// never has fewer than one data row.
class PagedGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A maximised list shows a few dozen rows: a page fills several screens
    // and keeps the first one quick to read.
    static constexpr int PageSize = 200;

    explicit PagedGridModel(const QStringList &titles = {}, QObject *parent = nullptr);
    ~PagedGridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return m_titles; }

    // Shows a new listing: counts it and reads its first page. A pager that
    // throws leaves the grid empty and lets the error through.
    void setPager(std::unique_ptr<RowPager> pager);
    // Back to one empty row, with no listing behind it.
    void reset();

    // Rows of the whole listing, read or not.
    qsizetype totalRows() const { return m_total; }
    qsizetype loadedRows() const { return m_rows.size(); }
    // Reads every row not read yet and returns them all.
    const QList<QStringList> &allRows();

    QString text(int row, int column) const;

signals:
    // A page asked for while the view scrolled could not be read: the
    // listing ends at the rows read so far, and the window says why.
    void readFailed(const QString &caption, const QString &message);

private:
    void append(QList<QStringList> rows);

    QStringList m_titles;
    std::unique_ptr<RowPager> m_pager;
    QList<QStringList> m_rows;
    qsizetype m_total = 0;
};
