#pragma once

#include "db/Database.h"
#include "grid/PagedGridModel.h"

#include <functional>

// A listing read from one table or join: counted with COUNT(*) under the
// same condition, then read a page at a time. The order must be unique
// (end it with the row key) so that consecutive pages neither skip nor repeat
// a row. Every text here is the program's own; typed values go in params.
class SqlRowPager : public RowPager
{
public:
    // Turns the current row of the query into the grid's cells.
    using RowReader = std::function<QStringList(const QSqlQuery &row)>;

    struct Listing
    {
        QString columns; // what the SELECT reads
        QString from;
        QString where;   // empty: every row
        SqlParams params;
        QString orderBy;
    };

    SqlRowPager(Database &db, Listing listing, RowReader reader);

    qsizetype count() override;
    QList<QStringList> rows(qsizetype offset, qsizetype limit) override;

private:
    QString condition() const;

    Database &m_db;
    Listing m_listing;
    RowReader m_reader;
};
