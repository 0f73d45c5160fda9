/*
 * Numbers and stores delivery orders in SP_PSB, with one row per goods line, each repeating the
 * order's header fields under a shared number. proposeNumber only reads the next number from the
 * series for display. save validates the order, then claims a number and inserts every line inside
 * one Transaction, committing at the end. Both use the same series from numbers().
 */
#include "distribution/DistributionOrderService.h"

#include "db/Database.h"
#include "values/DateText.h"

#include <algorithm>

DistributionOrderService::DistributionOrderService(Database &db)
    : m_db(db)
{
}

NumberSeries DistributionOrderService::numbers()
{
    // Both the proposal and the claim must name the same column and table, or they would count
    // different series.
    return NumberSeries::document(QStringLiteral("PS_DDH"), QStringLiteral("SP_PSB"), QStringLiteral("配送编号"));
}

QString DistributionOrderService::proposeNumber(const QDate &today)
{
    // The number actually stored is the one save() gets back from claim(), not this proposal.
    return Numbering(m_db).next(numbers(), today);
}

QString DistributionOrderService::save(const DistributionOrder &order, const QList<DocumentLine> &lines)
{
    // A line without a quantity would send nothing and still use up a number.
    const bool quantitiesMissing =
        lines.isEmpty() || std::any_of(lines.cbegin(), lines.cend(), [](const DocumentLine &l) { return l.quantity <= 0; });
    if (quantitiesMissing)
        throw DocumentRefusal(QStringLiteral("表中数量不正确，不能保存"), QStringLiteral("错误"));
    // Names made only of spaces are refused, and the trimmed forms are what get stored.
    if (order.courier.trimmed().isEmpty() || order.receiver.trimmed().isEmpty())
        throw DocumentRefusal(QStringLiteral("配送员和配送地址不能为空"), QStringLiteral("出错"));
    DocumentService::checkLines(lines);

    Transaction transaction(m_db);
    // Claimed inside the transaction, so the number and the lines commit together.
    const QString number = Numbering(m_db).claim(numbers(), order.number);
    QSqlQuery insert = m_db.prepare(QStringLiteral(
        "INSERT INTO SP_PSB (PS_DDH, PSY, DDRQ, PS_RQ, PS_DZ, DDZT, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, "
        "SP_LSJ, SP_SL, ZJE, CZY) VALUES (:n, :psy, :ddrq, :psrq, :dz, :zt, :tm, :bh, :mc, :jm, :dl, :gg, :dw, :lsj, "
        ":sl, :je, :czy)"));
    // Header values are bound once; each line then sets its goods, price, quantity and amount keys
    // before the insert is run again.
    SqlParams params{{QStringLiteral(":n"), number},
                     {QStringLiteral(":psy"), order.courier.trimmed()},
                     {QStringLiteral(":ddrq"), DateText::day(order.orderDate)},
                     {QStringLiteral(":psrq"), DateText::day(order.deliveryDate)},
                     {QStringLiteral(":dz"), order.receiver.trimmed()},
                     {QStringLiteral(":zt"), QStringLiteral("未审核")},
                     {QStringLiteral(":czy"), order.operatorId}};
    for (const DocumentLine &line : lines) {
        bindGoodsColumns(params, line);
        params.insert(QStringLiteral(":lsj"), line.unitPrice.toPlainText());
        params.insert(QStringLiteral(":sl"), line.quantity);
        params.insert(QStringLiteral(":je"), line.amount().toPlainText());
        Database::run(insert, params);
    }
    transaction.commit();
    return number;
}
