/*
 * Lists goods with both prices from the catalogue table or the stock table, and sets one of the
 * two prices for a goods code in both tables in one transaction. adjust validates the typed
 * amount, reads the price being replaced through heldPrice inside the transaction, updates both
 * tables with the same parameters, and logs the change before committing. select is the shared
 * reader for the three listings, always ordered by code.
 */
#include "stock/PriceAdjustmentService.h"

#include "UserError.h"
#include "db/Database.h"
#include "masterdata/TextSearch.h"
#include "oplog/OperationLog.h"
#include "values/AsciiForms.h"
#include "values/EntryLimits.h"

namespace {

const QString kHint = QStringLiteral("提示");

// Indexed by int(PriceSearchColumn), so the entries must stay in that enum's order.
const char *const kSearchColumns[] = {"SP_BH", "SP_TM", "SP_NM", "SP_JM", "SP_DL"};

QString priceColumn(PriceKind kind)
{
    return kind == PriceKind::Cost ? QStringLiteral("SP_GJDJ") : QStringLiteral("SP_LSJ");
}

}

QList<PricedGoods> PriceAdjustmentService::catalogue()
{
    return select(QStringLiteral("SP_JCXXB"), QString(), {});
}

QList<PricedGoods> PriceAdjustmentService::searchCatalogue(PriceSearchColumn column, const QString &keyword)
{
    const TextCondition condition = TextSearch::contains(QLatin1String(kSearchColumns[int(column)]), keyword);
    return select(QStringLiteral("SP_JCXXB"), condition.sql, condition.params);
}

QList<PricedGoods> PriceAdjustmentService::inStock()
{
    return select(QStringLiteral("SP_XXB"), QString(), {});
}

void PriceAdjustmentService::adjust(const QString &code, PriceKind kind, const QString &typedPrice,
                                    const QString &operatorId)
{
    if (code.isEmpty())
        throw UserError(QStringLiteral("请先双击选择要调价的商品"), kHint);
    // The text goes through toAsciiForms and is trimmed before Money::parse. A failed parse and a
    // negative amount get the same message.
    const std::optional<Money> price = Money::parse(toAsciiForms(typedPrice).trimmed());
    if (!price || price->isNegative())
        throw UserError(QStringLiteral("调整单价格式不正确，请输入不小于0且最多两位小数的金额"), kHint);
    if (*price > EntryLimits::MaxPrice)
        throw UserError(EntryLimits::priceTooHigh(QStringLiteral("调整单价")), kHint);

    const QString column = priceColumn(kind);
    const SqlParams params{{QStringLiteral(":p"), price->toPlainText()}, {QStringLiteral(":a"), code}};
    Transaction transaction(m_db);
    // The old price is read after the transaction starts, so the value logged is the one these
    // updates overwrite.
    const std::optional<Money> before = heldPrice(code, column);
    // The counts from both tables are added, so a code found in only one table still counts as
    // adjusted. Zero means neither table has the code.
    const int changed =
        m_db.execAffected(QStringLiteral("UPDATE SP_JCXXB SET %1 = :p WHERE SP_BH = :a").arg(column), params)
        + m_db.execAffected(QStringLiteral("UPDATE SP_XXB SET %1 = :p WHERE SP_BH = :a").arg(column), params);
    if (changed == 0)
        throw UserError(QStringLiteral("商品 %1 已不存在，价格未调整").arg(code), kHint);
    // The old side of the log entry is prefixed with the kind, for example "进价 12.50" becomes
    // "13.00". When no price was read, the old side is the prefix alone.
    OperationLog::record(m_db, operatorId, LoggedAction::PriceAdjustment, QStringLiteral("SP_JCXXB"), code,
                         OperationLog::change((kind == PriceKind::Cost ? QStringLiteral("进价 ") : QStringLiteral("零售价 "))
                                                  + (before ? before->toPlainText() : QString()),
                                              price->toPlainText()));
    transaction.commit();
}

std::optional<Money> PriceAdjustmentService::heldPrice(const QString &code, const QString &column)
{
    // An update that changes nothing holds the rows until the adjustment
    // commits, so the price read is the one it replaces; the catalogue's,
    // or else the stock's.
    for (const QString table : {QStringLiteral("SP_JCXXB"), QStringLiteral("SP_XXB")}) {
        // An UPDATE that sets the column to itself, with RETURNING, reads the current value and
        // takes the row lock in a single statement. Only the code is bound; the table and column
        // names come from fixed strings.
        QSqlQuery held = m_db.exec(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE SP_BH = :a RETURNING %2").arg(table, column),
                                   {{QStringLiteral(":a"), code}});
        std::optional<Money> price;
        if (held.next())
            price = moneyFromSql(held.value(0));
        // finish() releases the result before the next statement runs on the same connection.
        held.finish();
        if (price)
            return price;
    }
    return std::nullopt;
}

QList<PricedGoods> PriceAdjustmentService::select(const QString &table, const QString &condition,
                                                  const QVariantMap &params)
{
    QString sql = QStringLiteral("SELECT SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_GJDJ, SP_LSJ FROM ") + table;
    // The condition comes from TextSearch with its values bound through params. An empty condition
    // lists the whole table.
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY SP_BH");
    QSqlQuery query = m_db.exec(sql, params);
    QList<PricedGoods> rows;
    while (query.next()) {
        rows << PricedGoods{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                            query.value(4).toString(), moneyFromSql(query.value(5)), moneyFromSql(query.value(6))};
    }
    return rows;
}
