/*
 * Builds the SQL text and parameter maps for the two UPDATE statements that move a stock row in
 * SP_XXB. Each statement is built once into a function-local static from small helpers: newStock
 * gives a 64-bit new quantity, sumInFen gives an amount summed exactly in fen, and stockInRange
 * gives the WHERE guard whose limits stockLimits binds. Each params function starts from
 * stockLimits and adds the barcode and figures.
 */
#include "stock/StockStatements.h"

#include "values/EntryLimits.h"

namespace StockStatements {

QString sumInFen(const QString &stored, const QString &fenTerm)
{
    // Stored 12.34 with term "- :fen" and :fen 234 gives (1234 − 234) / 100.0 = 10.00; a null
    // stored value counts as 0.
    return QStringLiteral("(ROUND(COALESCE(%1, 0) * 100) %2) / 100.0").arg(stored, fenTerm);
}

QString newStock(const QString &stored, const QString &change)
{
    return QStringLiteral("CAST(COALESCE(%1, 0) AS BIGINT) %2").arg(stored, change);
}

QString stockInRange(const QString &quantity, const QString &fen)
{
    return QStringLiteral("%1 BETWEEN :minq AND :maxq AND ABS(%2) <= :maxfen").arg(quantity, fen);
}

SqlParams stockLimits()
{
    return {{QStringLiteral(":minq"), -EntryLimits::MaxStock},
            {QStringLiteral(":maxq"), EntryLimits::MaxStock},
            {QStringLiteral(":maxfen"), Money::MaxFen}};
}

// SP_CGJE becomes the new quantity times the cost in fen, over 100. With 10 in stock, :q 3 and
// cost 250 fen, the row gets 7 units and 17.50, and the guard checks 7 and 1750 fen.
const QString &outAtCost()
{
    // The right-hand sides read the row as it was before this statement.
    static const QString statement =
        QStringLiteral("UPDATE SP_XXB SET SP_GJSL = COALESCE(SP_GJSL, 0) - :q, "
                       "SP_CGJE = ((COALESCE(SP_GJSL, 0) - :q2) * CAST(:costfen AS BIGINT)) / 100.0 WHERE SP_TM = :tm AND ")
        + stockInRange(newStock(QStringLiteral("SP_GJSL"), QStringLiteral("- :q3")),
                       QStringLiteral("(%1) * CAST(:costfen2 AS BIGINT)")
                           .arg(newStock(QStringLiteral("SP_GJSL"), QStringLiteral("- :q4"))));
    return statement;
}

SqlParams outAtCostParams(const QString &barcode, qint64 quantity, qint64 costFen)
{
    SqlParams params = stockLimits();
    // Each occurrence of a figure in the statement has its own placeholder name, so the same
    // quantity is bound four times and the cost twice.
    params.insert({{QStringLiteral(":tm"), barcode},
                   {QStringLiteral(":q"), quantity},
                   {QStringLiteral(":q2"), quantity},
                   {QStringLiteral(":q3"), quantity},
                   {QStringLiteral(":q4"), quantity},
                   {QStringLiteral(":costfen"), costFen},
                   {QStringLiteral(":costfen2"), costFen}});
    return params;
}

const QString &outByAmount()
{
    // The guard reads the old SP_CGJE as the SET does, so it tests the same new value in fen: 5.00
    // stored with :fen 200 leaves 3.00, checked as 300.
    static const QString statement =
        QStringLiteral("UPDATE SP_XXB SET SP_GJSL = COALESCE(SP_GJSL, 0) - :q, SP_CGJE = ")
        + sumInFen(QStringLiteral("SP_CGJE"), QStringLiteral("- :fen")) + QStringLiteral(" WHERE SP_TM = :tm AND ")
        + stockInRange(newStock(QStringLiteral("SP_GJSL"), QStringLiteral("- :q2")),
                       QStringLiteral("ROUND(COALESCE(SP_CGJE, 0) * 100) - :fen2"));
    return statement;
}

SqlParams outByAmountParams(const QString &barcode, qint64 quantity, qint64 valueFen)
{
    SqlParams params = stockLimits();
    params.insert({{QStringLiteral(":tm"), barcode},
                   {QStringLiteral(":q"), quantity},
                   {QStringLiteral(":q2"), quantity},
                   {QStringLiteral(":fen"), valueFen},
                   {QStringLiteral(":fen2"), valueFen}});
    return params;
}

}
