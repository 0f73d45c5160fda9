/*
 * Reads stock rows from SP_XXB for listing, searching, barcode lookup and the shortage warning,
 * and turns them into text cells for a grid. Every query goes through select. It appends an
 * optional WHERE condition with named parameters to one fixed column list, orders by code then
 * barcode, and reads the columns back by position into StockRow. search builds its condition from
 * the drop-down's column table: a contains match when fuzzy, an exact match otherwise, plus an
 * optional inclusive date range. StockFigures::of sums the rows into a count, a quantity and two
 * values.
 */
#include "stock/StockService.h"

#include "db/Database.h"
#include "masterdata/TextSearch.h"

#include <algorithm>
#include <limits>

namespace {

// select reads these columns by index in this order, so inserting or moving one shifts every later
// StockRow field.
const QString kColumns = QStringLiteral(
    "SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_GJSL, SP_CGJE, SP_LSJ, SP_GYS, JBR, RQ");

// Pairs a column name with how an exact search must compare it: text goes to TextSearch::equals,
// while numbers are parsed first.
struct SearchColumn
{
    const char *name;
    enum Kind { Text, Quantity, Amount } kind;
};

// The drop-down's choices map to column names here and nowhere else.
const SearchColumn kSearchColumns[] = {
    {"SP_NM", SearchColumn::Text},   {"SP_DL", SearchColumn::Text},   {"SP_GJSL", SearchColumn::Quantity},
    {"SP_GYS", SearchColumn::Text},  {"SP_GJDJ", SearchColumn::Amount}, {"JBR", SearchColumn::Text},
    {"RQ", SearchColumn::Text},
};

// The exact condition on a number column: typed text that is no number
// matches no row rather than failing on the backend's type check.
TextCondition exactCondition(const SearchColumn &column, const QString &typed)
{
    const QString name = QLatin1String(column.name);
    const QString trimmed = typed.trimmed();
    switch (column.kind) {
    case SearchColumn::Quantity: {
        bool ok = false;
        // The quantity must be a whole number within int: "12" binds 12, while "1.5" or "abc"
        // fails and yields the always-false 1 = 0.
        const int quantity = trimmed.toInt(&ok);
        if (!ok)
            return {QStringLiteral("1 = 0"), {}};
        return {name + QStringLiteral(" = :a"), {{QStringLiteral(":a"), quantity}}};
    }
    case SearchColumn::Amount: {
        // Amounts bind in Money's plain text form, so the comparison is on the parsed value; text
        // that does not parse gives 1 = 0, as quantities do.
        const std::optional<Money> amount = Money::parse(trimmed);
        if (!amount)
            return {QStringLiteral("1 = 0"), {}};
        return {name + QStringLiteral(" = :a"), {{QStringLiteral(":a"), amount->toPlainText()}}};
    }
    case SearchColumn::Text:
        break;
    }
    // Text columns get the untrimmed typed text; trimming applies to number columns only.
    return TextSearch::equals(name, typed);
}

}

StockFigures StockFigures::of(const QList<StockRow> &rows)
{
    StockFigures figures;
    // kinds counts rows, so one goods code standing on two barcodes counts twice.
    figures.kinds = rows.size();
    for (const StockRow &row : rows) {
        figures.quantity += row.quantity;
        // Values are quantity times unit price, not the stored SP_CGJE total: 3 units at cost 2.50
        // plus −1 unit at cost 4.00 give 7.50 − 4.00 = 3.50.
        figures.cost += row.cost * row.quantity;
        figures.retailValue += row.retail * row.quantity;
    }
    return figures;
}

QStringList StockService::categories()
{
    // Null and blank categories are left out, and DISTINCT with ORDER BY yields each name once,
    // sorted.
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT DISTINCT SP_DL FROM SP_XXB WHERE SP_DL IS NOT NULL AND SP_DL <> '' ORDER BY SP_DL"));
    QStringList list;
    while (query.next())
        list << query.value(0).toString();
    return list;
}

QList<StockRow> StockService::all()
{
    // An empty condition makes select omit the WHERE clause.
    return select(QString(), {});
}

QList<StockRow> StockService::inCategory(const QString &category)
{
    return select(QStringLiteral("SP_DL = :a"), {{QStringLiteral(":a"), category}});
}

QList<StockRow> StockService::search(const StockSearch &search)
{
    // The enum's position indexes kSearchColumns, so StockSearchColumn and the table must keep the
    // same order and length.
    const SearchColumn &column = kSearchColumns[int(search.column)];
    TextCondition condition;
    if (search.fuzzy) {
        // Numbers are searched in the form the backend writes them.
        const QString name = QLatin1String(column.name);
        // Number columns are cast to text so a contains match can run on them; a quantity of 120
        // matches the typed 12.
        condition = TextSearch::contains(
            column.kind == SearchColumn::Text ? name : QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(name),
            search.text);
    } else {
        condition = exactCondition(column, search.text);
    }
    // Both bounds are inclusive; the range is appended with AND after the column condition and
    // binds :b and :c.
    if (search.period) {
        condition.sql += QStringLiteral(" AND RQ >= :b AND RQ <= :c");
        condition.params.insert(QStringLiteral(":b"), search.from);
        condition.params.insert(QStringLiteral(":c"), search.to);
    }
    return select(condition.sql, condition.params);
}

std::optional<StockRow> StockService::byBarcode(const QString &barcode)
{
    // Barcodes are unique in the table, so at most one row is expected; if several came back, the
    // first in code order would win.
    const QList<StockRow> rows = select(QStringLiteral("SP_TM = :a"), {{QStringLiteral(":a"), barcode}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<StockRow> StockService::shortGoods(qint64 threshold)
{
    // The test is inclusive: a threshold of 0 lists goods with zero or negative stock.
    return select(QStringLiteral("SP_GJSL <= :a"), {{QStringLiteral(":a"), threshold}});
}

qint64 StockService::warningThreshold(const QString &text)
{
    // Quantities are whole numbers of the database's integer column.
    constexpr int kLargest = std::numeric_limits<int>::max();
    // Empty text returns 0 here before the digit test, which all_of would pass on an empty string.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // "50" gives 50, "-5" gives −5, and "99999999999" parses but is capped at 2147483647.
    const qint64 threshold = text.toLongLong(&ok);
    if (ok)
        return std::min<qint64>(threshold, kLargest);
    // Text that overflows even qint64 fails to parse but is all digits, so it also reads as the
    // largest quantity; "abc" or "1.5" reads as 0.
    const bool digits = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    return digits ? kLargest : 0;
}

QStringList StockService::gridTitles()
{
    // The titles follow StockColumn's positions, as the cells built by gridCells do.
    return {QStringLiteral("编号"), QStringLiteral("条码"),   QStringLiteral("名称"),   QStringLiteral("分类"),
            QStringLiteral("规格"), QStringLiteral("单位"),   QStringLiteral("单价"),   QStringLiteral("数量"),
            QStringLiteral("总金额"), QStringLiteral("零售价"), QStringLiteral("供货商"), QStringLiteral("经办人"),
            QStringLiteral("进货日期")};
}

QStringList StockService::gridCells(const StockRow &row)
{
    // The total cell shows the stored SP_CGJE amount, not cost times quantity as StockFigures
    // uses.
    return {row.code,
            row.barcode,
            row.name,
            row.category,
            row.size,
            row.unit,
            row.cost.toCurrencyText(),
            QString::number(row.quantity),
            row.amount.toCurrencyText(),
            row.retail.toCurrencyText(),
            row.supplier,
            row.handler,
            row.date};
}

QList<QStringList> StockService::gridRows(const QList<StockRow> &rows)
{
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const StockRow &row : rows)
        cells << gridCells(row);
    return cells;
}

QList<StockRow> StockService::select(const QString &condition, const QVariantMap &params)
{
    // Callers supply only condition text; values go in params under the placeholder names the
    // condition uses.
    QString sql = QStringLiteral("SELECT %1 FROM SP_XXB").arg(kColumns);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY SP_BH, SP_TM");
    QSqlQuery query = m_db.exec(sql, params);
    QList<StockRow> rows;
    while (query.next()) {
        // Columns are read by their position in kColumns; the three money columns go through
        // moneyFromSql, and a null SP_GJSL reads as 0 through toLongLong.
        rows << StockRow{query.value(0).toString(),  query.value(1).toString(),   query.value(2).toString(),
                         query.value(3).toString(),  query.value(4).toString(),   query.value(5).toString(),
                         query.value(6).toString(),  moneyFromSql(query.value(7)), query.value(8).toLongLong(),
                         moneyFromSql(query.value(9)), moneyFromSql(query.value(10)), query.value(11).toString(),
                         query.value(12).toString(), query.value(13).toString()};
    }
    return rows;
}
