/*
 * Holds the fixed table of look-up modes and reads their rows from the database. names(), goods()
 * and lines() build the three shapes of mode. modes() keeps one mode per LookupKind in a static
 * table, which lookupMode() and allLookupKinds() read. LookupService::list() runs a SELECT
 * DISTINCT over a mode's shown columns plus its row key, narrowed by the filter and keyword.
 * record() reads back the full row behind a picked list row, either by its row key or by its
 * leading key columns.
 */
#include "reports/LookupService.h"

#include "db/Database.h"
#include "masterdata/TextSearch.h"

#include <QSqlRecord>

namespace {
const QStringList GoodsTitles{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品规格")};
const QStringList GoodsColumns{QStringLiteral("SP_BH"), QStringLiteral("SP_NM"), QStringLiteral("SP_GG")};

// A name list: a single column that is also the search column, numbered, with keyColumns 0. The
// widths are 104 for the "序号" column, then the given width.
LookupMode names(const char *caption, const char *table, const char *column, const char *title, int width)
{
    return {QString::fromUtf8(caption), QLatin1String(table), {QString::fromUtf8(column)}, {QString::fromUtf8(title)},
            {104, width}, QString::fromUtf8(column), 0, true};
}

// A goods list of number, name and spec. It searches on the name, uses only the number as its key
// column, and has no "序号" column.
LookupMode goods(const char *caption, const char *table)
{
    return {QString::fromUtf8(caption), QLatin1String(table), GoodsColumns, GoodsTitles, {104, 184, 183},
            QStringLiteral("SP_NM"), 1, false};
}

// Returns are made against audited receipt and delivery lines only. Until
// its audit a document keeps just its number in the detail table, in a row
// without goods, which is nothing to return. A line is picked by its row
// key: a document may hold the same goods name on two lines.
LookupMode lines(const char *caption, const char *table, const char *number, const char *title, int width)
{
    // keyColumns 2 goes unused in record(), because rowKey "ID" is set and takes precedence there.
    return {QString::fromUtf8(caption), QLatin1String(table),
            {QLatin1String(number), QStringLiteral("SP_NM"), QStringLiteral("SP_GG")},
            {QString::fromUtf8(title), GoodsTitles[1], GoodsTitles[2]}, {width, 120, 100},
            QStringLiteral("SP_NM"), 2, false, QStringLiteral("SP_TM <> ''"), QStringLiteral("ID")};
}

const QHash<LookupKind, LookupMode> &modes()
{
    using K = LookupKind;
    // A function-local static, built once on the first call.
    static const QHash<LookupKind, LookupMode> all{
        {K::OrderSupplier, names("订单供应商查询", "GYS_XXB", "GYS_NM", "供应商名称", 330)},
        {K::OrderCustomer, names("订单客户查询", "KH_XXB", "KH_NM", "客户名称", 330)},
        {K::Supplier, names("供应商查询", "GYS_XXB", "GYS_NM", "供应商名称", 330)},
        {K::Customer, names("客户查询", "KH_XXB", "KH_NM", "客户名称", 330)},
        {K::CatalogueSupplier, names("商品维护&供应商查询", "GYS_XXB", "GYS_NM", "供应商名", 330)},
        {K::Handler, names("查询", "RY_XXB", "姓名", "姓名", 184)},
        {K::PurchaseOrderGoods, goods("采购订单商品查询", "SP_JCXXB")},
        {K::SalesOrderGoods, goods("销售订单商品查询", "SP_XXB")},
        {K::PurchaseGoods, goods("采购商品查询", "SP_JCXXB")},
        {K::SalesGoods, goods("销售商品查询", "SP_XXB")},
        {K::PurchaseLine, lines("采购单号查询", "SP_CGB", "RK_BH", "采购编号", 130)},
        {K::SalesLine, lines("销售单号查询", "SP_XSB", "SP_XSBH", "销售编号", 100)},
    };
    return all;
}
}

const LookupMode &lookupMode(LookupKind kind)
{
    // Each of the twelve LookupKind values has an entry in modes(), so find() meets a matching key
    // for any enumerator.
    return *modes().find(kind);
}

QList<LookupKind> allLookupKinds()
{
    // The keys come in hash order, not enum order.
    return modes().keys();
}

QList<QStringList> LookupService::list(const LookupMode &mode, const QString &keyword)
{
    QStringList listed = mode.columns;
    // The row key is listed last and is not shown. For example, a PurchaseLine row reads [RK_BH,
    // SP_NM, SP_GG, ID].
    if (!mode.rowKey.isEmpty())
        listed << mode.rowKey;
    const QString columns = listed.join(QStringLiteral(", "));
    QStringList conditions;
    if (!mode.filter.isEmpty())
        conditions << mode.filter;
    SqlParams params;
    if (!keyword.isEmpty()) {
        // The same match as the master-data lists, so "apple" finds "Apple"
        // on every backend.
        const TextCondition condition = TextSearch::contains(mode.searchColumn, keyword);
        conditions << condition.sql;
        params = condition.params;
    }
    // DISTINCT merges rows whose listed columns are all equal. A row key keeps two otherwise
    // identical lines apart.
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(columns, mode.table);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Sorts by every listed column in listing order, so by the first shown column first.
    sql += QStringLiteral(" ORDER BY ") + columns;
    QSqlQuery query = m_db.exec(sql, params);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < listed.size(); ++c)
            row << query.value(c).toString();
        rows << row;
    }
    return rows;
}

QVariantMap LookupService::record(const LookupMode &mode, const QStringList &picked)
{
    QStringList conditions;
    SqlParams params;
    if (!mode.rowKey.isEmpty()) {
        bool number = false;
        // The row key sits right after the shown columns, at index 3 for a line mode. A missing or
        // non-numeric value returns an empty map without querying.
        const qint64 key = picked.value(mode.columns.size()).toLongLong(&number);
        if (!number)
            return {};
        conditions << QStringLiteral("%1 = :key").arg(mode.rowKey);
        params.insert(QStringLiteral(":key"), key);
    } else {
        // Otherwise the first keyColumns shown values must match. Name lists have keyColumns 0, so
        // no condition is added and the check below returns an empty map.
        for (int k = 0; k < mode.keyColumns; ++k) {
            conditions << QStringLiteral("%1 = :k%2").arg(mode.columns[k]).arg(k);
            params.insert(QStringLiteral(":k%1").arg(k), picked.value(k));
        }
    }
    if (conditions.isEmpty())
        return {};
    // The filter also applies on read-back, so a row that no longer meets it gives an empty map.
    if (!mode.filter.isEmpty())
        conditions << mode.filter;
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT * FROM %1 WHERE %2")
                                    .arg(mode.table, conditions.join(QStringLiteral(" AND "))),
                                params);
    QVariantMap values;
    if (query.next()) {
        const QSqlRecord fields = query.record();
        for (int i = 0; i < fields.count(); ++i)
            values.insert(fields.fieldName(i).toUpper(), query.value(i));
    }
    return values;
}
