/*
 * Works out and applies what giving one register line another quantity, or removing it, does to
 * stock: the difference from the stored quantity, valued the way the line's audit valued it.
 * read() loads the line into m_stored and m_cancelled, holding it when called without arguments.
 * plan() reads it again without holding it, to preview the new stock quantity. move() turns the
 * difference into a stock statement that StockLedger runs and records, using what the last read()
 * stored, so read() must come first in the same transaction.
 */
#include "stock/RegisterLineStock.h"

#include "UserError.h"
#include "db/Database.h"
#include "documents/ReturnService.h"
#include "stock/StockLedger.h"
#include "stock/StockStatements.h"
#include "values/EntryLimits.h"

#include <QLocale>

namespace {

const QString kAudited = QStringLiteral("已审核");
const QString kCancelled = QStringLiteral("已撤销");

// The purchase price a delivery values the rest of the stock at, and the
// receipt or delivery a return names.
const char *costColumn(CorrectionTable table)
{
    // Only a delivery line has a cost column; the other tables get nullptr, which column() turns
    // into NULL in the query.
    return table == CorrectionTable::Sales ? "SP_GJDJ" : nullptr;
}

const char *sourceColumn(CorrectionTable table)
{
    switch (table) {
    case CorrectionTable::PurchaseReturns:
        return "CG_BH";
    case CorrectionTable::SalesReturns:
        return "XS_BH";
    default:
        return nullptr;
    }
}

bool isReturn(CorrectionTable table)
{
    return table == CorrectionTable::PurchaseReturns || table == CorrectionTable::SalesReturns;
}

ReturnKind returnKindOf(CorrectionTable table)
{
    return table == CorrectionTable::Purchases || table == CorrectionTable::PurchaseReturns ? ReturnKind::Purchase
                                                                                           : ReturnKind::Sales;
}

// A missing column becomes the SQL literal NULL, so every table's select list keeps the same ten
// positions and read() can take values by index.
QString column(const char *name)
{
    return name ? QString::fromUtf8(name) : QStringLiteral("NULL");
}

}

QString PlannedStockChange::confirmationText() const
{
    return QStringLiteral("库存将由 %1 变为 %2（条码 %3），是否继续？").arg(before).arg(after).arg(barcode);
}

RegisterLineStock::RegisterLineStock(Database &db, CorrectionTable table, qint64 lineId)
    : m_db(db)
    , m_table(table)
    , m_lineId(lineId)
{
    // A stock row is keyed by its barcode, not by a line ID, so it is refused with
    // std::invalid_argument instead of a UserError shown to the user.
    if (table == CorrectionTable::Stock)
        throw std::invalid_argument("RegisterLineStock: a stock row is no register line");
}

bool RegisterLineStock::read(bool hold)
{
    const CorrectionColumns &c = correctionColumns(m_table);
    const bool returns = isReturn(m_table);
    // The ten positions are the trimmed barcode, the number column, name, quantity, amount, price,
    // cost, status, source line ID and source number. For a return, the number column is its own
    // return number and the last column is the receipt or delivery it names.
    const QString columns = QStringLiteral("TRIM(COALESCE(SP_TM, '')), %1, SP_NM, COALESCE(%2, 0), %3, %4, %5, %6, %7, %8")
                                .arg(column(c.number), column(c.quantity), column(c.amount), column(c.price),
                                     column(costColumn(m_table)), returns ? QStringLiteral("DJZT") : QStringLiteral("NULL"),
                                     returns ? QStringLiteral("LY_ID") : QStringLiteral("NULL"), column(sourceColumn(m_table)));
    // Rewriting a column with its own value holds the row on PostgreSQL and
    // reads it as the last committed change left it.
    const QString sql = hold ? QStringLiteral("UPDATE %1 SET ZT = ZT WHERE ID = :id RETURNING %2").arg(column(c.table), columns)
                             : QStringLiteral("SELECT %2 FROM %1 WHERE ID = :id").arg(column(c.table), columns);
    QSqlQuery line = m_db.exec(sql, {{QStringLiteral(":id"), m_lineId}});
    if (!line.next())
        return false;
    Stored stored;
    stored.barcode = line.value(0).toString();
    stored.name = line.value(2).toString();
    stored.quantity = line.value(3).toLongLong();
    stored.amountFen = moneyFromSql(line.value(4)).fen();
    stored.priceFen = moneyFromSql(line.value(5)).fen();
    stored.costFen = moneyFromSql(line.value(6)).fen();
    if (returns) {
        // For a return, `number` holds the source document's number, which soldCost() and
        // ensureReturnsFit() look the source up by, while returnNumber keeps the return's own
        // number for the ledger.
        stored.returnNumber = line.value(1).toString();
        stored.sourceLine = line.value(8).toLongLong();
        stored.number = line.value(9).toString();
    } else {
        stored.number = line.value(1).toString();
    }
    // A row without goods only reserves a number; a return moved stock only
    // if it was audited.
    stored.moves = !stored.barcode.isEmpty() && (!returns || line.value(7).toString() == kAudited);
    const QString state = line.value(7).toString();
    line.finish();
    if (stored.moves && m_table == CorrectionTable::SalesReturns) {
        const std::optional<SoldCost> sold =
            ReturnService::soldCost(m_db, {stored.sourceLine, stored.number, stored.name}, stored.barcode);
        // An audited sales return added stock at what the goods cost when they were sold, taken
        // from its source line; when that is not found, its change is valued at 0.
        stored.costFen = sold ? sold->cost.fen() : 0;
    }
    m_stored = stored;
    m_cancelled = returns && state == kCancelled;
    return true;
}

RegisterLineStock::Movement RegisterLineStock::movementTo(qint64 quantity) const
{
    // Example: a receipt line of 10 at 5.00, stored as 50.00 and given 7, yields a change of -3
    // and an amountChange of 3500 - 5000 = -1500 fen, so stock loses 3 units and 15.00.
    const qint64 change = quantity - m_stored.quantity;
    // The amount follows the stored price, as the correction recomputes it.
    const qint64 amountChange = (Money::fromFen(m_stored.priceFen) * quantity).fen() - m_stored.amountFen;
    switch (m_table) {
    case CorrectionTable::Purchases:
        return {change, false, 0, amountChange};
    case CorrectionTable::Sales:
        // A delivery takes the change out of stock and passes its cost, so the statement values
        // what remains; the line's own amount plays no part.
        return {-change, true, m_stored.costFen, 0};
    case CorrectionTable::PurchaseReturns:
        return {-change, false, 0, -amountChange};
    case CorrectionTable::SalesReturns:
        // A sales return adds back at the sold cost per unit: 2 more returned at a cost of 3.00
        // adds 2 units and 600 fen.
        return {change, false, 0, (Money::fromFen(m_stored.costFen) * change).fen()};
    case CorrectionTable::Stock:
        break;
    }
    return {};
}

std::optional<PlannedStockChange> RegisterLineStock::plan(qint64 quantity)
{
    if (!read(false) || !m_stored.moves)
        return std::nullopt;
    const Movement movement = movementTo(quantity);
    // Only a quantity change is previewed; when the quantity stays the same nothing is asked, even
    // if the value would move.
    if (movement.quantity == 0)
        return std::nullopt;
    QSqlQuery stock = m_db.exec(QStringLiteral("SELECT COALESCE(SP_GJSL, 0) FROM SP_XXB WHERE SP_TM = :tm"),
                                {{QStringLiteral(":tm"), m_stored.barcode}});
    if (!stock.next())
        return std::nullopt;
    const qint64 before = stock.value(0).toLongLong();
    return PlannedStockChange{m_stored.barcode, before, before + movement.quantity};
}

void RegisterLineStock::move(qint64 quantity, const QString &kind, const QString &operatorId)
{
    if (!m_stored.moves)
        return;
    const Movement movement = movementTo(quantity);
    // Unlike plan(), a movement of value alone, with the quantity unchanged, is still applied and
    // recorded.
    if (movement.quantity == 0 && movement.valueFen == 0)
        return;
    // The statements take off what they are given: a movement into stock
    // goes in with its signs turned.
    QSqlQuery change = m_db.prepare((movement.atCost ? StockStatements::outAtCost() : StockStatements::outByAmount())
                                    + StockLedger::ReturningBalance);
    // Example: a receipt raised by 3 gives movement.quantity 3, passed as -3, so taking it off
    // adds 3 units to the stock row.
    const SqlParams params =
        movement.atCost ? StockStatements::outAtCostParams(m_stored.barcode, -movement.quantity, movement.costFen)
                        : StockStatements::outByAmountParams(m_stored.barcode, -movement.quantity, -movement.valueFen);
    StockLedger ledger(m_db, operatorId);
    // A return is recorded under its own number and any other line under its document number; the
    // line's row key goes into the ledger's HH.
    const QString document = isReturn(m_table) ? m_stored.returnNumber : m_stored.number;
    if (ledger.apply(change, params, m_stored.barcode, {kind, document, m_lineId}))
        return;
    // No row changed: either the goods have no stock row, which stays so,
    // or the row's range condition held the movement back.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_XXB WHERE SP_TM = :tm"), {{QStringLiteral(":tm"), m_stored.barcode}})
            .toLongLong()
        > 0)
        throw UserError(QStringLiteral("商品“%1”（条码 %2）的库存将超出允许范围（库存数量最多%3，库存金额最多%4），数据未修改")
                            .arg(m_stored.name, m_stored.barcode, QLocale(QLocale::English).toString(EntryLimits::MaxStock),
                                 Money::fromFen(Money::MaxFen).toCurrencyText()),
                        QStringLiteral("错误"));
}

void RegisterLineStock::ensureReturnsFit(qint64 quantity)
{
    const ReturnKind kind = returnKindOf(m_table);
    if (!isReturn(m_table)) {
        ReturnSource source{m_lineId, {}, {}};
        if (!ReturnService::holdSource(m_db, kind, source))
            return;   // a number placeholder: nothing is returned against it
        const qint64 returned = ReturnService::returnedAgainst(m_db, kind, source, ReturnService::Counted::NotCancelled);
        // This runs after the line changed, so returns counted above the new quantity mean the
        // line would hold less than was already taken back from it.
        if (returned <= quantity)
            return;
        if (quantity == 0)
            throw UserError(QStringLiteral("该记录已有%1件退货（未撤销），不能删除。请先撤销这些退货").arg(returned),
                            QStringLiteral("提示"));
        throw UserError(QStringLiteral("该记录已有%1件退货（未撤销），数量不能少于%1，数据未修改").arg(returned),
                        QStringLiteral("提示"));
    }
    // A return line taking back more than before must still fit into what
    // its source line holds; a cancelled one takes back nothing.
    if (m_cancelled || quantity <= m_stored.quantity)
        return;
    ReturnSource source{m_stored.sourceLine, m_stored.number, m_stored.name};
    const std::optional<qint64> received = ReturnService::holdSource(m_db, kind, source);
    if (!received)
        throw UserError(QStringLiteral("退货所对应的单号“%1”中已没有商品“%2”，退货数量不能增加，数据未修改")
                            .arg(source.number, source.name),
                        QStringLiteral("提示"));
    // The count includes this line's new quantity. Example: a source that received 10, with other
    // returns of 4 and this one raised from 3 to 7, gives 11 and is refused.
    const qint64 returned = ReturnService::returnedAgainst(m_db, kind, source, ReturnService::Counted::NotCancelled);
    if (returned > *received)
        throw UserError(QStringLiteral("单号“%1”中商品“%2”的数量为%3，退货合计将为%4，超出原数量，数据未修改")
                            .arg(source.number, source.name)
                            .arg(*received)
                            .arg(returned),
                        QStringLiteral("提示"));
}
