/*
 * Maps each DefinitionTable to its database table and value column. Reads and writes those tables
 * with SQL built only from that fixed list and the schema's column names. Typed texts travel only
 * as bound :vN parameters. rows, insert and update all share the column order from columns(), so a
 * row's texts line up with the placeholders by position. values and storedValues read the value
 * column alone for drop-downs.
 */
#include "masterdata/DefinitionListService.h"

#include "db/Database.h"
#include "schema/Schema.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

const QString kIdColumn = QStringLiteral("ID");

DefinitionList entry(DefinitionTable which, const char *table, const QString &column, const QString &title)
{
    // Table names are given as Latin-1 literals.
    return {which, QLatin1String(table), column, title};
}

// The order must follow DefinitionTable, because list() picks an entry by the enum's integer
// value. Value column and title are the same text except for PartnerKinds, whose list is captioned
// 单位类型.
QList<DefinitionList> buildLists()
{
    using D = DefinitionTable;
    return {
        entry(D::Units, "DY_SPDW", QStringLiteral("商品单位定义"), QStringLiteral("商品单位定义")),
        entry(D::Warehouses, "DY_SPCK", QStringLiteral("商品仓库定义"), QStringLiteral("商品仓库定义")),
        entry(D::Categories, "DY_SPFL", QStringLiteral("商品分类定义"), QStringLiteral("商品分类定义")),
        entry(D::PaymentMethods, "DY_FKFS", QStringLiteral("付款方式定义"), QStringLiteral("付款方式定义")),
        entry(D::Sizes, "DY_SPGG", QStringLiteral("商品规格定义"), QStringLiteral("商品规格定义")),
        entry(D::CustomerKinds, "DY_KH", QStringLiteral("客户定义"), QStringLiteral("客户定义")),
        entry(D::SupplierKinds, "DY_GYS", QStringLiteral("供应商定义"), QStringLiteral("供应商定义")),
        entry(D::PartnerKinds, "DY_WLDW", QStringLiteral("往来单位定义"), QStringLiteral("单位类型")),
        entry(D::Banks, "DY_KHYH", QStringLiteral("开户银行定义"), QStringLiteral("开户银行定义")),
    };
}

// Placeholders :v0, :v1 … bound to the texts of every column, missing texts
// empty. An empty text is stored as NULL, as a data-bound grid stores a cleared cell.
SqlParams boundTexts(const QStringList &texts, qsizetype columnCount)
{
    SqlParams params;
    for (int i = 0; i < columnCount; ++i) {
        // value yields an empty text past the end of texts, so a short list binds NULL for its
        // missing columns.
        const QString text = texts.value(i);
        // A null QVariant typed as a string is bound, so the column receives NULL instead of an
        // empty text.
        params.insert(QStringLiteral(":v%1").arg(i),
                      text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text));
    }
    return params;
}

QStringList placeholders(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral(":v%1").arg(i);
    return list;
}

}

DefinitionListService::DefinitionListService(Database &db)
    : m_db(db)
{
}

const QList<DefinitionList> &DefinitionListService::lists()
{
    // Built once on first use and shared by every caller.
    static const QList<DefinitionList> all = buildLists();
    return all;
}

const DefinitionList &DefinitionListService::list(DefinitionTable table)
{
    // Indexes the list by the enum's integer value: PaymentMethods, the fourth enumerator, picks
    // the fourth entry.
    return lists().at(static_cast<int>(table));
}

QStringList DefinitionListService::columns(DefinitionTable table)
{
    QStringList names;
    for (const ColumnDef &column : Schema::table(list(table).table)->columns)
        if (column.type != ColumnType::Identity)
            names << column.name;
    return names;
}

QList<DefinitionRow> DefinitionListService::rows(DefinitionTable table)
{
    const QStringList cols = columns(table);
    // ID is selected first, so each row's texts start at result column 1.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                    .arg(kIdColumn, cols.join(QStringLiteral(", ")), list(table).table));
    QList<DefinitionRow> result;
    while (query.next()) {
        DefinitionRow row{query.value(0).toLongLong(), {}};
        for (int i = 0; i < cols.size(); ++i)
            row.texts << query.value(i + 1).toString();
        result << row;
    }
    return result;
}

qint64 DefinitionListService::insert(DefinitionTable table, const QStringList &texts)
{
    const QStringList cols = columns(table);
    // RETURNING hands back the ID the database gave the new row, read as a single scalar.
    return m_db
        .scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                    .arg(list(table).table, cols.join(QStringLiteral(", ")),
                         placeholders(int(cols.size())).join(QStringLiteral(", ")), kIdColumn),
                boundTexts(texts, cols.size()))
        .toLongLong();
}

void DefinitionListService::update(DefinitionTable table, qint64 id, const QStringList &texts)
{
    const QStringList cols = columns(table);
    QStringList assignments;
    for (int i = 0; i < cols.size(); ++i)
        assignments << QStringLiteral("%1 = :v%2").arg(cols.at(i)).arg(i);
    SqlParams params = boundTexts(texts, cols.size());
    // The ID goes in its own :id parameter beside the texts.
    params.insert(QStringLiteral(":id"), id);
    m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id")
                  .arg(list(table).table, assignments.join(QStringLiteral(", ")), kIdColumn),
              params);
}

void DefinitionListService::remove(DefinitionTable table, qint64 id)
{
    // Deletes by ID alone; the row's texts are not checked.
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(list(table).table, kIdColumn),
              {{QStringLiteral(":id"), id}});
}

QStringList DefinitionListService::values(DefinitionTable table)
{
    const DefinitionList &l = list(table);
    // DISTINCT drops duplicate values, and NULL and empty values are left out.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                    .arg(l.valueColumn, l.table));
    QStringList result;
    while (query.next())
        result << query.value(0).toString();
    // Sorting happens in the program with Chinese collation from the China locale, not in the
    // database's order.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::sort(result.begin(), result.end(), collator);
    return result;
}

QStringList DefinitionListService::storedValues(DefinitionTable table)
{
    const DefinitionList &l = list(table);
    // Unlike values, this keeps duplicates and returns rows in ID order.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY %3")
                                    .arg(l.valueColumn, l.table, kIdColumn));
    QStringList result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}
