/*
 * Runs a Listing as two statements on Database: a COUNT(*) over from and the condition, and a
 * SELECT of the columns under the same condition, ordered by orderBy and cut by LIMIT/OFFSET bound
 * as parameters. Both statements use the listing's params, so the count and the pages see the same
 * rows. Each result row is turned into cells by the reader.
 */
#include "grid/SqlRowPager.h"

#include <limits>

SqlRowPager::SqlRowPager(Database &db, Listing listing, RowReader reader)
    : m_db(db), m_listing(std::move(listing)), m_reader(std::move(reader))
{
}

QString SqlRowPager::condition() const
{
    // An empty where gives no WHERE clause, so every row of from is counted and read.
    return m_listing.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_listing.where;
}

qsizetype SqlRowPager::count()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + m_listing.from + condition(), m_listing.params)
        .toLongLong();
}

QList<QStringList> SqlRowPager::rows(qsizetype offset, qsizetype limit)
{
    SqlParams params = m_listing.params;
    // SQLite knows no OFFSET without LIMIT, so "to the end" is the largest limit.
    params.insert(QStringLiteral(":pagerLimit"),
                  qint64(limit < 0 ? std::numeric_limits<qint64>::max() : limit));
    // The paging values go into a copy of the params, so m_listing.params stays as count() uses
    // it.
    params.insert(QStringLiteral(":pagerOffset"), qint64(offset));
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT ") + m_listing.columns + QStringLiteral(" FROM ")
                                    + m_listing.from + condition() + QStringLiteral(" ORDER BY ")
                                    + m_listing.orderBy
                                    + QStringLiteral(" LIMIT :pagerLimit OFFSET :pagerOffset"),
                                params);
    QList<QStringList> result;
    // Space is reserved only for a positive limit: a negative one means to the end, and zero reads
    // nothing.
    if (limit > 0)
        result.reserve(limit);
    // With offset 200 and limit 200 this reads the 201st to 400th rows in orderBy order.
    while (query.next())
        result.append(m_reader(query));
    return result;
}
