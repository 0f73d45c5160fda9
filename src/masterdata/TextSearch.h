#pragma once

#include "db/Database.h"

#include <QString>

// The conditions the master-data lists search with. The column comes from
// the caller's fixed table, the typed text is always a bound value.
struct TextCondition
{
    QString sql;
    SqlParams params;
};

namespace TextSearch {

// Rows whose column holds the text anywhere, letters in either case (as on
// the SQL Server the lists came from); wildcard characters in the text match
// themselves. An empty text finds every row that has a value in the column.
TextCondition contains(const QString &column, const QString &text);
// "%text%" with the wildcard and escape characters of the text escaped by "\".
QString likePattern(const QString &text);

// Rows whose column is the text. An empty text finds the rows whose column
// is empty, whether it was stored as an empty text or as NULL.
TextCondition equals(const QString &column, const QString &text);

}
