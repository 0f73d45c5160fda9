/*
 * Implements the paged grid: m_rows holds the rows read so far, m_total the counted size of the
 * listing, and m_pager the source of further pages. setPager calls reset first and reads the count
 * and first page before taking the new pager, so a pager that throws leaves an empty grid.
 * fetchMore and allRows extend m_rows through append, which also lowers m_total when the pager
 * returns nothing. A failed read while scrolling becomes the readFailed signal instead of an
 * exception.
 */
#include "grid/PagedGridModel.h"

#include "UserError.h"

PagedGridModel::PagedGridModel(const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles)
{
}

PagedGridModel::~PagedGridModel() = default;

int PagedGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // An empty listing still reports one row, and text() returns its cells as empty because row 0
    // lies outside m_rows.
    return m_rows.isEmpty() ? 1 : int(m_rows.size());
}

int PagedGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant PagedGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

QVariant PagedGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PagedGridModel::canFetchMore(const QModelIndex &parent) const
{
    // There is nothing to fetch without a pager or once every counted row is held. Child indexes
    // never have rows.
    return !parent.isValid() && m_pager && m_rows.size() < m_total;
}

void PagedGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The view calls this from its event handling, where nothing may be thrown.
    try {
        // The next page starts at the number of rows held: with 200 loaded it asks for offsets 200
        // to 399.
        append(m_pager->rows(m_rows.size(), PageSize));
    } catch (const UserError &e) {
        // Capping the total at what is loaded makes canFetchMore false, so the view stops asking
        // for the page that failed.
        m_total = m_rows.size();
        emit readFailed(e.caption(), e.message());
    }
}

void PagedGridModel::setTitles(const QStringList &titles)
{
    beginResetModel();
    m_titles = titles;
    endResetModel();
}

void PagedGridModel::setPager(std::unique_ptr<RowPager> pager)
{
    reset();
    // The count and the first page are read before the reset begins, so an exception leaves the
    // grid as reset() left it, with no pager.
    const qsizetype total = pager->count();
    QList<QStringList> first = pager->rows(0, PageSize);
    beginResetModel();
    m_pager = std::move(pager);
    // The larger of the two keeps m_total from falling below the rows held when the listing grew
    // after it was counted.
    m_total = std::max(total, first.size());
    m_rows = std::move(first);
    endResetModel();
}

void PagedGridModel::reset()
{
    beginResetModel();
    m_pager.reset();
    m_rows.clear();
    m_total = 0;
    endResetModel();
}

const QList<QStringList> &PagedGridModel::allRows()
{
    // A negative limit reads everything from the current row count to the end in one call. Pager
    // errors reach the caller here, unlike in fetchMore.
    if (canFetchMore({}))
        append(m_pager->rows(m_rows.size(), -1));
    return m_rows;
}

QString PagedGridModel::text(int row, int column) const
{
    // Covers the placeholder row and rows shorter than the titles, whose missing cells read as
    // empty.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_titles.size())
        return {};
    return m_rows.at(row).value(column);
}

void PagedGridModel::append(QList<QStringList> rows)
{
    if (rows.isEmpty()) {
        // The listing shrank since it was counted: nothing more will come.
        m_total = m_rows.size();
        return;
    }
    const int first = int(m_rows.size());
    if (first == 0) {
        // The empty row becomes the first row read.
        beginResetModel();
        // A reset is used because row 0 already exists as the placeholder, so inserting rows would
        // miscount it.
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // Once real rows exist, only the new rows are announced, and the view keeps the rows it
    // already shows.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
}
