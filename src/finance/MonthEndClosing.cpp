#include "finance/MonthEndClosing.h"

#include "db/Database.h"
#include "documents/DocumentAuditService.h"
#include "finance/FinanceEntryService.h"
#include "values/DateText.h"

namespace {

struct ClosedRegister
{
    const char *table;
    const char *amount;
    const char *returns;   // the kind of return document; nullptr for purchases and sales
};

const ClosedRegister &closedRegister(ClosingKind kind)
{
    static const ClosedRegister registers[] = {
        {"SP_CGB", "SP_CGJE", nullptr},
        {"SP_XSB", "SP_XSJE", nullptr},
        {"CG_THB", "SP_THJE", "采购退货单"},
        {"XS_THB", "SP_XSJE", "销售退货单"},
    };
    return registers[int(kind)];
}

SqlParams monthRange(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {{QStringLiteral(":a"), DateText::day(first)},
            {QStringLiteral(":b"), DateText::day(first.addMonths(1).addDays(-1))}};
}

const QString kFinanceTable = QStringLiteral("CZ_SZB");

}

MonthEndClosing::MonthEndClosing(Database &db)
    : m_db(db)
{
}

bool MonthEndClosing::isLastDayOfMonth(const QDate &day)
{
    return day.isValid() && day.day() == day.daysInMonth();
}

Money MonthEndClosing::closeRegister(ClosingKind kind, const QDate &today)
{
    const ClosedRegister &r = closedRegister(kind);
    const QString table = QLatin1String(r.table);
    const QString amount = QLatin1String(r.amount);
    return m_db.retrying([&] {
        Transaction transaction(m_db);
        Money total;
        if (r.returns) {
            // An unaudited return may still be audited or cancelled, which a
            // closed month would no longer allow; a cancelled one moved
            // nothing. Only audited returns are the month's refunds.
            SqlParams unaudited = monthRange(today);
            unaudited.insert(QStringLiteral(":s"), DocumentAuditService::NotAudited);
            const qint64 open = m_db.scalar(QStringLiteral("SELECT COUNT(DISTINCT TH_BH) FROM %1 "
                                                           "WHERE RDRQ >= :a AND RDRQ <= :b AND DJZT = :s")
                                                .arg(table),
                                            unaudited)
                                    .toLongLong();
            if (open > 0)
                throw UserError(QStringLiteral("本月还有%1张未审核的%2，请先审核或撤销后再结账")
                                    .arg(open)
                                    .arg(QString::fromUtf8(r.returns)),
                                QStringLiteral("操作失败"));
            total = markAndSum(table, amount, QStringLiteral("RDRQ"), today, QStringLiteral(" AND DJZT = :s"),
                               {{QStringLiteral(":s"), DocumentAuditService::Audited}});
        } else {
            // A row that only reserves a saved receipt's or delivery's number
            // holds no goods: marked when it carries the month's date, it
            // adds nothing to the total.
            total = markAndSum(table, QStringLiteral("CASE WHEN COALESCE(SP_TM, '') <> '' THEN %1 END").arg(amount),
                               QStringLiteral("RDRQ"), today);
        }
        transaction.commit();
        return total;
    });
}

FinanceClosing MonthEndClosing::closeFinance(const QDate &today)
{
    return m_db.retrying([&] {
        FinanceClosing closing;
        Transaction transaction(m_db);
        for (FinanceKind kind : financeKinds()) {
            const Money sum = markAndSum(kFinanceTable, QStringLiteral("金额"), QStringLiteral("录单日期"), today,
                                         QStringLiteral(" AND 类型 = :k"), {{QStringLiteral(":k"), financeKind(kind).name}});
            (financeKind(kind).income ? closing.receipts : closing.payments) += sum;
        }
        transaction.commit();
        return closing;
    });
}

Money MonthEndClosing::markAndSum(const QString &table, const QString &countedAmount, const QString &dateColumn,
                                  const QDate &today, const QString &condition, const SqlParams &conditionParams)
{
    SqlParams params = monthRange(today);
    params.insert(conditionParams);
    // Marking and reading in one statement: a row another workstation adds
    // meanwhile is either marked and counted or neither.
    QSqlQuery marked = m_db.exec(QStringLiteral("UPDATE %1 SET ZT = '1' WHERE %2 >= :a AND %2 <= :b%3 RETURNING %4")
                                     .arg(table, dateColumn, condition, countedAmount),
                                 params);
    Money total;
    while (marked.next())
        total += moneyFromSql(marked.value(0));
    return total;
}

bool MonthEndClosing::isClosableTable(const QString &table)
{
    for (ClosingKind kind : {ClosingKind::Purchases, ClosingKind::Sales, ClosingKind::PurchaseReturns,
                             ClosingKind::SalesReturns})
        if (table == QLatin1String(closedRegister(kind).table))
            return true;
    return table == kFinanceTable;
}

void MonthEndClosing::ensureOpen(const QString &table, qint64 id)
{
    ensureOpen(table, QStringLiteral("ID = :id"), {{QStringLiteral(":id"), id}});
}

void MonthEndClosing::ensureOpen(const QString &table, const QString &condition, const SqlParams &params)
{
    if (holdsClosedRow(table, condition, params))
        throw ClosedRecordError(QStringLiteral("该记录已月末结账，只能查询，不能修改或删除"), QStringLiteral("提示"));
}

bool MonthEndClosing::isClosed(const QString &table, qint64 id)
{
    return holdsClosedRow(table, QStringLiteral("ID = :id"), {{QStringLiteral(":id"), id}});
}

bool MonthEndClosing::holdsClosedRow(const QString &table, const QString &condition, const SqlParams &params)
{
    if (!isClosableTable(table))
        throw std::invalid_argument("ensureOpen: not a table that month-end closing marks");
    // An update that changes nothing locks the rows until the caller's
    // transaction ends, so a closing cannot slip in between this check and
    // the caller's change; one that is running is waited for and its mark read.
    QSqlQuery marks = m_db.exec(QStringLiteral("UPDATE %1 SET ZT = ZT WHERE %2 RETURNING ZT").arg(table, condition),
                                params);
    bool closed = false;
    while (marks.next())
        closed = closed || marks.value(0).toString().trimmed() == QLatin1String("1");
    return closed;
}
