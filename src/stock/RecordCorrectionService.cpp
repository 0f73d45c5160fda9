#include "stock/RecordCorrectionService.h"

#include "UserError.h"
#include "db/Database.h"
#include "values/AsciiForms.h"
#include "values/EntryLimits.h"
#include "values/DateText.h"

namespace {

const QString kHint = QStringLiteral("提示");
const QString kClosedMark = QStringLiteral("1");

// Where each table keeps the values a correction touches.
struct CorrectionColumns
{
    const char *table;
    const char *caption;
    const char *number;
    const char *price;
    const char *quantity;
    const char *amount;
    const char *partner;
};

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
    const QString columns = QStringList{QLatin1String(c.number), QStringLiteral("SP_NM, SP_JM, SP_DL, SP_GG, SP_DW"),
                                        QLatin1String(c.price), QLatin1String(c.quantity), QStringLiteral("JBR"),
                                        stock ? QStringLiteral("SP_LSJ") : QStringLiteral("RDRQ"),
                                        QLatin1String(c.partner), QStringLiteral("BZ")}
                                .join(QStringLiteral(", "));
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, QLatin1String(c.table), condition), params);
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
    const std::optional<Money> retail = Money::parse(toAsciiForms(text).trimmed());
    if (!retail || retail->isNegative())
        throw UserError(QStringLiteral("输入金额错误，请重新输入"), QStringLiteral("错误"));
    if (*retail > EntryLimits::MaxPrice)
        throw UserError(EntryLimits::priceTooHigh(QStringLiteral("零售价")), QStringLiteral("错误"));
    return *retail;
}

void RecordCorrectionService::save(const CorrectionKey &key, const CorrectionRecord &record, const QDate &today)
{
    bool whole = false;
    const int quantity = toAsciiForms(record.quantity).trimmed().toInt(&whole);
    if (!whole)
        throw UserError(QStringLiteral("输入错误，请重新输入"), QStringLiteral("错误"));
    if (quantity > EntryLimits::MaxQuantity || quantity < -EntryLimits::MaxQuantity)
        throw UserError(EntryLimits::quantityTooHigh(), QStringLiteral("错误"));

    const CorrectionColumns &c = columnsOf(key.table);
    const bool stock = key.table == CorrectionTable::Stock;
    auto [condition, params] = rowCondition(key);

    Transaction transaction(m_db);
    // The amount follows the stored price, which a correction does not change.
    QSqlQuery stored = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                     .arg(QLatin1String(c.price), QLatin1String(c.table), condition),
                                 params);
    if (!stored.next())
        throw UserError(QStringLiteral("要修改的记录已不存在，数据未修改"));
    if (!stock && isMonthClosed(m_db, key.table, key.lineId))
        throw UserError(QStringLiteral("该记录所在月份已结账，不能修改"), kHint);
    const Money amount = moneyFromSql(stored.value(0)) * quantity;

    QStringList assignments{QStringLiteral("SP_NM = :nm"), QStringLiteral("SP_JM = :jm"),
                            QStringLiteral("SP_DL = :dl"), QStringLiteral("SP_GG = :gg"),
                            QStringLiteral("SP_DW = :dw"), QStringLiteral("JBR = :jbr"),
                            QStringLiteral("BZ = :bz"),    QStringLiteral("%1 = :sl").arg(QLatin1String(c.quantity)),
                            QStringLiteral("%1 = :je").arg(QLatin1String(c.amount)),
                            QStringLiteral("%1 = :gk").arg(QLatin1String(c.partner))};
    params.insert(QStringLiteral(":nm"), record.name);
    params.insert(QStringLiteral(":jm"), record.shortCode);
    params.insert(QStringLiteral(":dl"), record.category);
    params.insert(QStringLiteral(":gg"), record.size);
    params.insert(QStringLiteral(":dw"), record.unit);
    params.insert(QStringLiteral(":jbr"), record.handler);
    params.insert(QStringLiteral(":bz"), record.remark);
    params.insert(QStringLiteral(":sl"), quantity);
    params.insert(QStringLiteral(":je"), amount.toPlainText());
    params.insert(QStringLiteral(":gk"), record.partner);
    if (stock) {
        assignments << QStringLiteral("SP_LSJ = :lsj") << QStringLiteral("RQ = :rq");
        params.insert(QStringLiteral(":lsj"), record.retail.toPlainText());
        params.insert(QStringLiteral(":rq"), DateText::day(today));
    }
    const int changed = m_db.execAffected(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(QLatin1String(c.table), assignments.join(QStringLiteral(", ")), condition),
        params);
    if (changed != 1)
        throw UserError(QStringLiteral("要修改的记录已不存在，数据未修改"));
    transaction.commit();
}

bool RecordCorrectionService::isMonthClosed(Database &db, CorrectionTable table, qint64 lineId)
{
    if (table == CorrectionTable::Stock)
        return false;
    const QVariant mark = db.scalar(
        QStringLiteral("SELECT ZT FROM %1 WHERE ID = :id").arg(QLatin1String(columnsOf(table).table)),
        {{QStringLiteral(":id"), lineId}});
    return mark.toString().trimmed() == kClosedMark;
}
