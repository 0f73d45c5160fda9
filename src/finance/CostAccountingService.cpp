/*
 * Lists the rows of one of three goods tables over a date range and totals their value for the
 * cost accounting window. A CostSource per kind names the table and the columns that differ
 * between kinds. account builds a single SELECT from it, turns each row into display strings in
 * CostAccount column order, and adds the row's value to the total or counts the row as unreadable.
 * kindName and titles give the captions that line up with those columns.
 */
#include "finance/CostAccountingService.h"

#include "db/Database.h"
#include "values/DateText.h"

namespace {

struct CostSource
{
    // The field order is table, number column, quantity column, price column, amount column, then
    // the barcode flag.
    const char *table;
    const char *number;     // empty: rows are numbered 1, 2, ...
    const char *quantity;
    const char *price;
    const char *amount;
    // Receipt and delivery numbers are reserved by rows without goods; those are no lines.
    bool linesHaveBarcodes;
};

const CostSource &source(CostKind kind)
{
    static const CostSource sources[] = {
        {"SP_CGB", "RK_BH", "SP_GJSL", "SP_GJDJ", "SP_CGJE", true},
        {"SP_XSB", "SP_XSBH", "SP_XSSL", "SP_LSJ", "SP_XSJE", true},
        {"SP_XXB", "", "SP_GJSL", "SP_GJDJ", "SP_CGJE", false},
    };
    // Indexed by the CostKind value, so the array order must stay Purchases, Sales, Stock. The
    // same holds for the name and title arrays below.
    return sources[int(kind)];
}

// A stored amount, or nullopt when the row holds none that can be read.
std::optional<Money> storedAmount(const QVariant &value)
{
    // A null value yields nullopt, so the row counts as unreadable rather than as zero.
    if (value.isNull())
        return std::nullopt;
    // Double columns go through moneyFromSql. Anything else is parsed from its text, and that
    // parse may fail.
    if (value.typeId() == QMetaType::Double)
        return moneyFromSql(value);
    return Money::fromStoredText(value.toString());
}

}

CostAccountingService::CostAccountingService(Database &db)
    : m_db(db)
{
}

QString CostAccountingService::kindName(CostKind kind)
{
    static const QString names[] = {QStringLiteral("进货成本"), QStringLiteral("销售成本"), QStringLiteral("库存成本")};
    return names[int(kind)];
}

QStringList CostAccountingService::titles(CostKind kind)
{
    static const QString numberTitles[] = {QStringLiteral("采购编号"), QStringLiteral("销售编号"), QStringLiteral("编号")};
    static const QString priceTitles[] = {QStringLiteral("采购单价"), QStringLiteral("销售单价"), QStringLiteral("进货单价")};
    QStringList titles{numberTitles[int(kind)], QStringLiteral("商品编号"), QStringLiteral("名称"), QStringLiteral("分类"),
                       QStringLiteral("规格"),   QStringLiteral("单位"),     QStringLiteral("数量"), priceTitles[int(kind)],
                       QStringLiteral("总额")};
    // Only sales get the two extra titles, matching the CostPrice and CostTotal columns that
    // account adds for them.
    if (kind == CostKind::Sales)
        titles << QStringLiteral("成本价") << QStringLiteral("成本总额");
    return titles;
}

QStringList CostAccountingService::categories(CostKind kind)
{
    const CostSource &s = source(kind);
    // Rows with a blank category are left out of the list.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT SP_DL FROM %1 WHERE SP_DL <> '' ORDER BY SP_DL")
                                    .arg(QLatin1String(s.table)));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    // "所有商品" is appended last, after the sorted categories.
    values << AllGoods;
    return values;
}

CostAccount CostAccountingService::account(CostKind kind, const QDate &from, const QDate &to, const QString &category)
{
    const CostSource &s = source(kind);
    // Stock has an empty number column, so it selects '' in its place and numbers its rows itself.
    const bool numbered = *s.number != '\0';
    // The select order matches CostAccount::Column: number 0, code to unit 1 to 5, quantity 6,
    // price 7, amount 8. SP_GJDJ lands at 9, where sales read it as the cost price.
    QString sql = QStringLiteral("SELECT %1, SP_BH, SP_NM, SP_DL, SP_GG, SP_DW, %2, %3, %4, SP_GJDJ FROM %5 "
                                 "WHERE RQ >= :a AND RQ <= :b")
                      .arg(numbered ? QLatin1String(s.number) : QLatin1String("''"), QLatin1String(s.quantity),
                           QLatin1String(s.price), QLatin1String(s.amount), QLatin1String(s.table));
    // Both ends are included, compared against the stored day text.
    SqlParams params{{QStringLiteral(":a"), DateText::day(from)}, {QStringLiteral(":b"), DateText::day(to)}};
    if (s.linesHaveBarcodes)
        sql += QStringLiteral(" AND SP_TM <> ''");
    if (category != AllGoods) {
        sql += QStringLiteral(" AND SP_DL = :c");
        params.insert(QStringLiteral(":c"), category);
    }
    // Without a number column, stock rows are ordered by date and then goods code.
    sql += numbered ? QStringLiteral(" ORDER BY RQ, %1, ID").arg(QLatin1String(s.number)) : QStringLiteral(" ORDER BY RQ, SP_BH");

    CostAccount result;
    QSqlQuery query = m_db.exec(sql, params);
    while (query.next()) {
        QStringList row;
        // Unnumbered rows get a running number from the rows kept so far: the third row read shows
        // "3".
        row << (numbered ? query.value(0).toString() : QString::number(result.rows.size() + 1));
        // Copies columns Code through Quantity, indices 1 to 6, as plain text.
        for (int c = CostAccount::Code; c <= CostAccount::Quantity; ++c)
            row << query.value(c).toString();
        row << moneyFromSql(query.value(CostAccount::UnitPrice)).toPlainText();
        const std::optional<Money> amount = storedAmount(query.value(CostAccount::Amount));
        // An amount that cannot be read is still shown, as its raw stored text.
        row << (amount ? amount->toCurrencyText() : query.value(CostAccount::Amount).toString());
        std::optional<Money> value = amount;
        // A sale is valued at its purchase price times quantity, not at its sales amount. For
        // example, a cost of 3.50 with quantity 4 adds 14.00 to the total.
        if (kind == CostKind::Sales) {
            const std::optional<Money> cost = storedAmount(query.value(CostAccount::CostPrice));
            const QVariant quantity = query.value(CostAccount::Quantity);
            // Cleared first so that a missing cost or quantity makes the row unreadable instead of
            // falling back to the sales amount.
            value.reset();
            if (cost && !quantity.isNull())
                value = *cost * quantity.toLongLong();
            row << (cost ? cost->toCurrencyText() : QString()) << (value ? value->toCurrencyText() : QString());
        }
        // Rows with no readable value add nothing to the total and are only counted.
        if (value)
            result.total += *value;
        else
            ++result.unreadable;
        result.rows << row;
    }
    return result;
}
