/*
 * Loads one row of any of the tables in kColumns for the correction window and writes back only
 * the fields the user changed. rowCondition finds the row by barcode for stock and by ID
 * otherwise. save builds one UPDATE whose WHERE clause also requires every column to still hold
 * its loaded value, so a row changed elsewhere is not updated. Within one transaction, save checks
 * month closing, moves stock through StockLedger or RegisterLineStock, and logs the change.
 * plannedStockChange gives the caller the stock effect of a quantity edit before saving.
 */
#include "stock/RecordCorrectionService.h"

#include "UserError.h"
#include "db/Database.h"
#include "finance/MonthEndClosing.h"
#include "oplog/OperationLog.h"
#include "stock/RegisterLineStock.h"
#include "stock/StockLedger.h"
#include "values/AsciiForms.h"
#include "values/EntryLimits.h"
#include "values/DateText.h"

#include <QHash>

namespace {

const QString kHint = QStringLiteral("提示");

// Indexed by int(CorrectionTable), so the rows must follow that enum's order. For stock the number
// column is the barcode, matching the key rowCondition uses.
const CorrectionColumns kColumns[] = {
    {"SP_CGB", "采购表", "RK_BH", "SP_GJDJ", "SP_GJSL", "SP_CGJE", "SP_GYS"},
    {"SP_XSB", "销售表", "SP_XSBH", "SP_LSJ", "SP_XSSL", "SP_XSJE", "SP_KH"},
    {"CG_THB", "采购退货表", "TH_BH", "SP_GJDJ", "SP_THSL", "SP_THJE", "SP_GYS"},
    {"XS_THB", "销售退货表", "TH_BH", "SP_XSDJ", "SP_XSSL", "SP_XSJE", "SP_KH"},
    {"SP_XXB", "库存信息表", "SP_TM", "SP_GJDJ", "SP_GJSL", "SP_CGJE", "SP_GYS"},
};

const CorrectionColumns &columnsOf(CorrectionTable table)
{
    return kColumns[int(table)];
}

}

const CorrectionColumns &correctionColumns(CorrectionTable table)
{
    return columnsOf(table);
}

namespace {

// The statement's condition and parameter that name exactly the key's row.
std::pair<QString, SqlParams> rowCondition(const CorrectionKey &key)
{
    if (key.table == CorrectionTable::Stock)
        return {QStringLiteral("SP_TM = :key"), {{QStringLiteral(":key"), key.barcode}}};
    return {QStringLiteral("ID = :key"), {{QStringLiteral(":key"), key.lineId}}};
}

}

QString RecordCorrectionService::caption(CorrectionTable table)
{
    return QString::fromUtf8(columnsOf(table).caption);
}

std::optional<CorrectionRecord> RecordCorrectionService::load(const CorrectionKey &key)
{
    const CorrectionColumns &c = columnsOf(key.table);
    const bool stock = key.table == CorrectionTable::Stock;
    const auto [condition, params] = rowCondition(key);
    // The tenth column is the retail price for stock and the entry date for the other tables; the
    // reads below use the same switch.
    const QString columns = QStringList{QLatin1String(c.number), QStringLiteral("SP_NM, SP_JM, SP_DL, SP_GG, SP_DW"),
                                        QLatin1String(c.price), QLatin1String(c.quantity), QStringLiteral("JBR"),
                                        stock ? QStringLiteral("SP_LSJ") : QStringLiteral("RDRQ"),
                                        QLatin1String(c.partner), QStringLiteral("BZ")}
                                .join(QStringLiteral(", "));
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, QLatin1String(c.table), condition), params);
    // nullopt when no row matches the key.
    if (!query.next())
        return std::nullopt;
    CorrectionRecord record;
    record.key = query.value(0).toString();
    record.name = query.value(1).toString();
    record.shortCode = query.value(2).toString();
    record.category = query.value(3).toString();
    record.size = query.value(4).toString();
    record.unit = query.value(5).toString();
    record.price = moneyFromSql(query.value(6));
    // The quantity is kept as text, as the window edits it; save and plannedStockChange parse it
    // with typedQuantity.
    record.quantity = query.value(7).toString();
    record.handler = query.value(8).toString();
    if (stock)
        record.retail = moneyFromSql(query.value(9));
    else
        record.entryDate = query.value(9).toString();
    record.partner = query.value(10).toString();
    record.remark = query.value(11).toString();
    return record;
}

Money RecordCorrectionService::typedRetail(const QString &text)
{
    // This is the same check as a typed price: trimmed after toAsciiForms, not negative, and not
    // above EntryLimits::MaxPrice.
    const std::optional<Money> retail = Money::parse(toAsciiForms(text).trimmed());
    if (!retail || retail->isNegative())
        throw UserError(QStringLiteral("输入金额错误，请重新输入"), QStringLiteral("错误"));
    if (*retail > EntryLimits::MaxPrice)
        throw UserError(EntryLimits::priceTooHigh(QStringLiteral("零售价")), QStringLiteral("错误"));
    return *retail;
}

namespace {

// One value of the correction window's row: its column, as loaded and as
// edited, and how the column compares.
struct Field
{
    // Kind chooses how sameAsLoaded compares the column, how save binds the new value and how
    // changeText logs it.
    enum Kind { Text, Amount, Count };
    QString column;
    QVariant loaded;
    QVariant edited;
    Kind kind = Text;
    // A field that is not editable still guards the WHERE clause but is never assigned.
    bool editable = true;
};

// The stored value equals the loaded one: text with NULL as empty, amounts
// in whole fen, quantities with NULL as 0.
QString sameAsLoaded(const Field &field, const QString &parameter)
{
    switch (field.kind) {
    case Field::Amount:
        // Amounts compare in fen: the stored value times 100, rounded, against the loaded fen, so
        // a stored 12.5 matches a loaded 1250.
        return QStringLiteral("ROUND(COALESCE(%1, 0) * 100) = %2").arg(field.column, parameter);
    case Field::Count:
        return QStringLiteral("COALESCE(%1, 0) = %2").arg(field.column, parameter);
    case Field::Text:
        break;
    }
    // An empty text binds as NULL: both sides read NULL as empty.
    return QStringLiteral("COALESCE(%1, '') = COALESCE(%2, '')").arg(field.column, parameter);
}

// What the log says a correction changed: each edited field as
// "label before → after"; a line's amount follows its quantity.
QString changeText(const QList<Field> &fields, const CorrectionRecord &loaded, const CorrectionRecord &edited,
                   bool stock, const Money &amount)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("SP_NM"), QStringLiteral("名称")},   {QStringLiteral("SP_JM"), QStringLiteral("简码")},
        {QStringLiteral("SP_DL"), QStringLiteral("分类")},   {QStringLiteral("SP_GG"), QStringLiteral("规格")},
        {QStringLiteral("SP_DW"), QStringLiteral("单位")},   {QStringLiteral("JBR"), QStringLiteral("经办人")},
        {QStringLiteral("BZ"), QStringLiteral("备注")},      {QStringLiteral("SP_GYS"), QStringLiteral("供应商")},
        {QStringLiteral("SP_KH"), QStringLiteral("客户")},   {QStringLiteral("SP_LSJ"), QStringLiteral("零售价")},
    };
    QStringList parts;
    for (const Field &field : fields) {
        if (!field.editable || field.edited == field.loaded)
            continue;
        if (field.kind == Field::Count) {
            parts << OperationLog::fieldChange(QStringLiteral("数量"), field.loaded.toString(), field.edited.toString());
            // A quantity change is always followed by the amount recomputed from it.
            parts << QStringLiteral("金额重算为 ") + amount.toPlainText();
        } else if (field.kind == Field::Amount) {
            parts << OperationLog::fieldChange(labels.value(field.column), Money::fromFen(field.loaded.toLongLong()).toPlainText(),
                                               Money::fromFen(field.edited.toLongLong()).toPlainText());
        } else {
            parts << OperationLog::fieldChange(labels.value(field.column), field.loaded.toString(), field.edited.toString());
        }
    }
    // Stock rows are named by the edited name, other lines by their number and loaded name.
    const QString what = stock ? edited.name : loaded.key + QLatin1Char(' ') + loaded.name;
    return what + QStringLiteral("：") + OperationLog::joined(parts);
}

// A quantity typed into a correction: a whole number of at least 1.
qint64 typedQuantity(const QString &text)
{
    bool whole = false;
    // toInt fails on decimals and on values beyond int, so "2.5" or a very long number ends in the
    // input error.
    const int quantity = toAsciiForms(text).trimmed().toInt(&whole);
    if (!whole || quantity < 1)
        throw UserError(QStringLiteral("输入错误，请重新输入"), QStringLiteral("错误"));
    if (quantity > EntryLimits::MaxQuantity)
        throw UserError(EntryLimits::quantityTooHigh(), QStringLiteral("错误"));
    return quantity;
}

}

void RecordCorrectionService::save(const CorrectionKey &key, const CorrectionRecord &loaded,
                                   const CorrectionRecord &edited, const QString &operatorId, const QDate &today)
{
    const qint64 quantity = typedQuantity(edited.quantity);
    const CorrectionColumns &c = columnsOf(key.table);
    const bool stock = key.table == CorrectionTable::Stock;

    // Every field, changed or not, adds a guard that its column still holds the loaded value.
    QList<Field> fields{
        {QStringLiteral("SP_NM"), loaded.name, edited.name},
        {QStringLiteral("SP_JM"), loaded.shortCode, edited.shortCode},
        {QStringLiteral("SP_DL"), loaded.category, edited.category},
        {QStringLiteral("SP_GG"), loaded.size, edited.size},
        {QStringLiteral("SP_DW"), loaded.unit, edited.unit},
        {QStringLiteral("JBR"), loaded.handler, edited.handler},
        {QStringLiteral("BZ"), loaded.remark, edited.remark},
        {QLatin1String(c.partner), loaded.partner, edited.partner},
        {QLatin1String(c.quantity), loaded.quantity.toLongLong(), quantity, Field::Count},
        // The price the amount follows is not the correction's to change.
        {QLatin1String(c.price), loaded.price.fen(), loaded.price.fen(), Field::Amount, false},
    };
    if (stock)
        fields << Field{QStringLiteral("SP_LSJ"), loaded.retail.fen(), edited.retail.fen(), Field::Amount};
    else
        fields << Field{QStringLiteral("RDRQ"), loaded.entryDate, loaded.entryDate, Field::Text, false};

    auto [condition, params] = rowCondition(key);
    QStringList assignments;
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = fields.at(i);
        // Parameter names carry the field's position, :was0, :set0 and so on, so no two fields
        // share a name.
        const QString was = QStringLiteral(":was%1").arg(i);
        condition += QStringLiteral(" AND ") + sameAsLoaded(field, was);
        params.insert(was, field.loaded);
        if (!field.editable || field.edited == field.loaded)
            continue;
        const QString value = QStringLiteral(":set%1").arg(i);
        assignments << QStringLiteral("%1 = %2").arg(field.column, value);
        // Amounts are bound as Money's plain text made from fen; other kinds are bound as edited.
        params.insert(value, field.kind == Field::Amount ? QVariant(Money::fromFen(field.edited.toLongLong()).toPlainText())
                                                         : field.edited);
        if (field.kind == Field::Count) {
            assignments << QStringLiteral("%1 = :je").arg(QLatin1String(c.amount));
            // The amount is the loaded price times the new quantity; for example, 3 at 12.50 gives
            // 37.50.
            params.insert(QStringLiteral(":je"), (loaded.price * quantity).toPlainText());
        }
    }

    Transaction transaction(m_db);
    // The closing check runs inside the transaction and before the no-change return, so a closed
    // month is refused even when nothing was edited.
    if (!stock && isMonthClosed(m_db, key.table, key.lineId))
        throw UserError(QStringLiteral("该记录所在月份已结账，不能修改"), kHint);
    if (assignments.isEmpty())
        return;
    if (stock) {
        // A stock row also gets today's date whenever any of its fields changes.
        assignments << QStringLiteral("RQ = :rq");
        params.insert(QStringLiteral(":rq"), DateText::day(today));
    }
    StockLedger ledger(m_db, operatorId);
    // hold reads the stock balance before the update, so the difference after it is the movement
    // to record.
    const std::optional<StockBalance> before = stock ? ledger.hold(key.barcode) : std::nullopt;
    // An audited line's stock moves with its quantity: read as it stands
    // before the update changes it.
    std::optional<RegisterLineStock> lineStock;
    if (!stock && quantity != loaded.quantity.toLongLong()) {
        lineStock.emplace(m_db, key.table, key.lineId);
        lineStock->read();
    }
    // Other tables return a dummy row, so update.next() tells in every case whether the guarded
    // row matched.
    QSqlQuery update = m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(QLatin1String(c.table), assignments.join(QStringLiteral(", ")), condition)
                                     + (stock ? StockLedger::ReturningBalance : QStringLiteral(" RETURNING 0, 0")),
                                 params);
    // No row back means the key or a guard did not match. A count on the key alone tells a deleted
    // row from one that was changed since it was loaded.
    if (!update.next()) {
        const auto [keyCondition, keyParams] = rowCondition(key);
        if (!m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(c.table), keyCondition),
                         keyParams)
                 .toInt())
            throw UserError(QStringLiteral("要修改的记录已不存在，数据未修改"));
        throw UserError(QStringLiteral("该记录已被其他工作站修改，数据未修改，请重新打开后再修改"), kHint);
    }
    if (stock && before) {
        // The movement is the returned balance minus the held one; for example, 40 before and 55
        // after records +15 as a stock take.
        const qint64 quantityMoved = update.value(0).toLongLong() - before->quantity;
        const qint64 valueMoved = update.value(1).toLongLong() - before->valueFen;
        update.finish();
        ledger.record({MovementKind::StockTake, key.barcode}, key.barcode, quantityMoved, valueMoved);
    }
    update.finish();
    if (lineStock) {
        // This runs only after the update matched, so stock moves only for a row that was actually
        // changed.
        lineStock->ensureReturnsFit(quantity);
        lineStock->move(quantity, MovementKind::Correction, operatorId);
    }
    OperationLog::record(m_db, operatorId, stock ? LoggedAction::StockEdit : LoggedAction::Correction,
                         QLatin1String(c.table), stock ? key.barcode : QString::number(key.lineId),
                         changeText(fields, loaded, edited, stock, loaded.price * quantity));
    transaction.commit();
}

std::optional<PlannedStockChange> RecordCorrectionService::plannedStockChange(const CorrectionKey &key,
                                                                             const CorrectionRecord &loaded,
                                                                             const CorrectionRecord &edited)
{
    const qint64 quantity = typedQuantity(edited.quantity);
    if (key.table != CorrectionTable::Stock) {
        // A line of a closed month is refused by the save straight away; a
        // plain read is enough for a question, the save checks while holding.
        const QVariant mark =
            m_db.scalar(QStringLiteral("SELECT ZT FROM %1 WHERE ID = :id").arg(QLatin1String(columnsOf(key.table).table)),
                        {{QStringLiteral(":id"), key.lineId}});
        // A ZT value of "1" gives no plan, leaving the refusal to save.
        if (mark.toString().trimmed() == QLatin1String("1"))
            return std::nullopt;
        // The plan is built from a fresh RegisterLineStock for the line with the typed quantity.
        return RegisterLineStock(m_db, key.table, key.lineId).plan(quantity);
    }
    const qint64 before = loaded.quantity.toLongLong();
    if (quantity == before)
        return std::nullopt;
    // For stock the plan is the barcode with the old and new quantities, for example 40 to 55.
    return PlannedStockChange{key.barcode, before, quantity};
}

bool RecordCorrectionService::isMonthClosed(Database &db, CorrectionTable table, qint64 lineId)
{
    // The stock table is never subject to month closing.
    if (table == CorrectionTable::Stock)
        return false;
    return MonthEndClosing(db).isClosed(QLatin1String(columnsOf(table).table), lineId);
}
