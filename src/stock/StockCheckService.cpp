/*
 * Builds the 库存核对 list by merging three per-barcode sums (stock rows, ledger totals, audited
 * register lines) into one table keyed by trimmed barcode. It keeps the barcodes whose stock
 * differs from the ledger, or whose DJSL differs from the registers, and titles(), cells() and
 * differencesText() turn them into text.
 */
#include "stock/StockCheckService.h"

#include "db/Database.h"
#include "values/Money.h"

#include <QHash>

#include <algorithm>

QList<StockDifference> StockCheckService::differences()
{
    QHash<QString, StockDifference> byBarcode;
    // Sized for one entry per stock row; barcodes found only in the ledger or the registers may
    // add more.
    byBarcode.reserve(int(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_XXB")).toLongLong()) + 1);
    auto entry = [&byBarcode](const QVariant &barcode) -> StockDifference & {
        // The key is trimmed so rows whose barcodes differ only by surrounding spaces meet in one
        // entry, which is why the sums below use += and not =.
        const QString key = barcode.toString().trimmed();
        auto found = byBarcode.find(key);
        if (found == byBarcode.end()) {
            found = byBarcode.insert(key, {});
            found->barcode = key;
        }
        return *found;
    };

    // The value is rounded to whole fen to compare with the ledger's JE; for example, 12.50
    // becomes 1250.
    QSqlQuery stock = m_db.exec(QStringLiteral(
        "SELECT SP_TM, COALESCE(SP_GJSL, 0), CAST(ROUND(COALESCE(SP_CGJE, 0) * 100) AS BIGINT) FROM SP_XXB"));
    while (stock.next()) {
        StockDifference &d = entry(stock.value(0));
        d.hasStockRow = true;
        d.stock.quantity += stock.value(1).toLongLong();
        d.stock.valueFen += stock.value(2).toLongLong();
    }

    QSqlQuery ledger = m_db.exec(
        QStringLiteral("SELECT SP_TM, SUM(SL), SUM(JE), SUM(DJSL) FROM %1 GROUP BY SP_TM").arg(StockLedger::Table));
    while (ledger.next()) {
        StockDifference &d = entry(ledger.value(0));
        d.ledger.quantity += ledger.value(1).toLongLong();
        d.ledger.valueFen += ledger.value(2).toLongLong();
        d.ledgerFromLines += ledger.value(3).toLongLong();
    }

    for (const QString &sql : StockLedger::registerQuantityQueries()) {
        QSqlQuery lines = m_db.exec(sql, StockLedger::registerParams(sql));
        while (lines.next())
            entry(lines.value(0)).registers += lines.value(1).toLongLong();
    }

    QList<StockDifference> found;
    // A barcode with no stock row keeps a zero stock balance, so any nonzero ledger total for it
    // shows as a difference.
    for (const StockDifference &d : std::as_const(byBarcode))
        if (d.ledgerDiffers() || d.registersDiffer())
            found << d;
    std::sort(found.begin(), found.end(),
              [](const StockDifference &a, const StockDifference &b) { return a.barcode < b.barcode; });
    return found;
}

QStringList StockCheckService::titles()
{
    return {QStringLiteral("条码"),     QStringLiteral("库存数量"), QStringLiteral("库存金额"), QStringLiteral("流水数量"),
            QStringLiteral("流水金额"), QStringLiteral("流水中单据数量"), QStringLiteral("单据数量")};
}

QStringList StockCheckService::cells(const StockDifference &d)
{
    const QString none = QStringLiteral("无库存记录");
    // The cells follow the order of titles(); a missing stock row shows 无库存记录 in both stock
    // columns rather than 0.
    return {d.barcode,
            d.hasStockRow ? QString::number(d.stock.quantity) : none,
            d.hasStockRow ? Money::fromFen(d.stock.valueFen).toCurrencyText() : none,
            QString::number(d.ledger.quantity),
            Money::fromFen(d.ledger.valueFen).toCurrencyText(),
            QString::number(d.ledgerFromLines),
            QString::number(d.registers)};
}

QString StockCheckService::differencesText(int count)
{
    return QStringLiteral("共有 %1 个条码的库存与流水或单据不符").arg(count);
}
