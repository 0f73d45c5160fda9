/*
 * Records money received and paid as rows of CZ_SZB, storing the kind's name in 类型. Each of the
 * four kinds has its own number series within that table. proposeNumber suggests the next number.
 * save validates an entry, claims its number and inserts the row inside one transaction. entries
 * lists a kind's rows for display, and readAmount is the single check for typed amounts.
 */
#include "finance/FinanceEntryService.h"

#include "db/Database.h"
#include "masterdata/DefinitionListService.h"
#include "values/AsciiForms.h"
#include "values/DateText.h"

namespace {

const QString kTable = QStringLiteral("CZ_SZB");

}

const FinanceKindInfo &financeKind(FinanceKind kind)
{
    // Indexed by the FinanceKind value, so the order must match the enum: sales receipt, purchase
    // payment, other income, other expense.
    static const FinanceKindInfo kinds[] = {
        {QStringLiteral("销售收款"), QStringLiteral("销售收入编号"), true},
        {QStringLiteral("采购付款"), QStringLiteral("采购付款编号"), false},
        {QStringLiteral("其他收入"), QStringLiteral("其他收入编号"), true},
        {QStringLiteral("其他支出"), QStringLiteral("其他支出编号"), false},
    };
    return kinds[int(kind)];
}

const QList<FinanceKind> &financeKinds()
{
    static const QList<FinanceKind> all{FinanceKind::SalesReceipt, FinanceKind::PurchasePayment,
                                        FinanceKind::OtherIncome, FinanceKind::OtherExpense};
    return all;
}

NumberSeries financeNumbers(FinanceKind kind)
{
    // Numbers are kept per 类型 value in the 编号 column, so each kind counts its own series within
    // the shared table.
    return NumberSeries::documentPer(QStringLiteral("编号"), kTable, financeKind(kind).numberType,
                                     QStringLiteral("类型"), financeKind(kind).name);
}

FinanceEntryService::FinanceEntryService(Database &db)
    : m_db(db)
{
}

QString FinanceEntryService::proposeNumber(FinanceKind kind, const QDate &today)
{
    // Only proposes a number and reserves nothing. save claims the number when the entry is
    // stored.
    return Numbering(m_db).next(financeNumbers(kind), today);
}

QStringList FinanceEntryService::paymentMethods()
{
    return DefinitionListService(m_db).values(DefinitionTable::PaymentMethods);
}

QList<QStringList> FinanceEntryService::entries(FinanceKind kind)
{
    // The selected column order must match the column indices that the loop uses, including
    // Amount.
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT 编号, 收付款项目, 金额, 收付款方式, 收付单位, 经手人, 类型, 操作员, 收付款日期, 录单日期, 说明 "
                       "FROM CZ_SZB WHERE 类型 = :a ORDER BY ID"),
        {{QStringLiteral(":a"), financeKind(kind).name}});
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < ColumnCount; ++c)
            row << (c == Amount ? moneyFromSql(query.value(c)).toPlainText() : query.value(c).toString());
        rows << row;
    }
    return rows;
}

std::optional<Money> FinanceEntryService::readAmount(const QString &typed)
{
    // Full-width characters are turned into ASCII first, so "１２.５" is read as "12.5".
    const QString ascii = toAsciiForms(typed).trimmed();
    // Only digits and one point: signs, currency marks and separators are not amounts typed here.
    for (const QChar c : ascii)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.'))
            return std::nullopt;
    const std::optional<Money> amount = Money::parse(ascii);
    // Refuses what Money cannot parse, zero (such as "0.00"), and amounts outside Money's range.
    if (!amount || amount->fen() <= 0 || !amount->isInRange())
        return std::nullopt;
    return amount;
}

QString FinanceEntryService::save(FinanceKind kind, const FinanceEntry &entry)
{
    // An empty number is refused before the other fields are looked at.
    if (entry.number.isEmpty())
        throw FinanceRefusal(QStringLiteral("编号不能为空,请初始化编号"), QStringLiteral("提交失败"));
    // Payment method and remark may be empty. Whitespace alone counts as empty.
    for (const QString &required : {entry.item, entry.amount, entry.party, entry.handler, entry.operatorId})
        if (required.trimmed().isEmpty())
            throw FinanceRefusal(QStringLiteral("※项不能为空，请核对"), QStringLiteral("出错"));
    const std::optional<Money> amount = readAmount(entry.amount);
    if (!amount)
        throw FinanceRefusal(QStringLiteral("金额输入错误，请输入大于0、最多两位小数的金额"), QStringLiteral("出错"));

    Transaction transaction(m_db);
    // The ASCII form of the typed number goes to claim. The row stores, and save returns, whatever
    // number claim yields.
    const QString number = Numbering(m_db).claim(financeNumbers(kind), toAsciiForms(entry.number));
    // The amount is stored in Money's plain form, not as it was typed.
    m_db.exec(QStringLiteral("INSERT INTO CZ_SZB (编号, 收付款项目, 金额, 收付款方式, 收付单位, 收付款日期, 经手人, 操作员, "
                             "录单日期, 说明, 类型) VALUES (:bh, :xm, :je, :fs, :dw, :sfrq, :jsr, :czy, :rq, :sm, :lx)"),
              {{QStringLiteral(":bh"), number},
               {QStringLiteral(":xm"), entry.item},
               {QStringLiteral(":je"), amount->toPlainText()},
               {QStringLiteral(":fs"), entry.method},
               {QStringLiteral(":dw"), entry.party},
               {QStringLiteral(":sfrq"), DateText::day(entry.paidOn)},
               {QStringLiteral(":jsr"), entry.handler},
               {QStringLiteral(":czy"), entry.operatorId},
               {QStringLiteral(":rq"), DateText::day(entry.enteredOn)},
               {QStringLiteral(":sm"), entry.remark},
               {QStringLiteral(":lx"), financeKind(kind).name}});
    // Reached only when both the claim and the insert have returned, so a throw from either skips
    // the commit.
    transaction.commit();
    return number;
}
