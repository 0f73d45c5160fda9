#pragma once

#include "UserError.h"
#include "db/Database.h"
#include "values/Money.h"

#include <QDate>
#include <QString>

class Database;

// The registers closed at the end of a month (月末结账).
enum class ClosingKind {
    Purchases,         // N27 采购月结, SP_CGB
    Sales,             // N28 销售月结, SP_XSB
    PurchaseReturns,   // N31 采购退货月结, CG_THB
    SalesReturns,      // N32 销售退货月结, XS_THB
};

// Money received and paid in a closed month.
struct FinanceClosing
{
    Money receipts;   // 销售收款 and 其他收入
    Money payments;   // 采购付款 and 其他支出
};

// A closed record cannot be changed or deleted.
class ClosedRecordError : public UserError
{
public:
    using UserError::UserError;
};

// Month-end closing: adds up the month's amounts and marks its rows closed
// (ZT = "1"), each closing in one transaction. The month is the one of the
// given day, which must be its last; rows are chosen by their entry date.
// Purchases and sales count their goods lines, not the rows that only hold a
// saved document's number; the return closings count audited returns and
// refuse while the month still holds unaudited ones.
class MonthEndClosing
{
public:
    explicit MonthEndClosing(Database &db);

    static bool isLastDayOfMonth(const QDate &day);

    // Returns the month's total; a row without an amount counts as 0.
    // Throws UserError, and marks nothing, for a return closing whose month
    // holds returns not yet audited.
    Money closeRegister(ClosingKind kind, const QDate &today);
    FinanceClosing closeFinance(const QDate &today);

    // Every table whose rows a closing marks; the correction window and the
    // registers name one of these when they ask ensureOpen.
    static bool isClosableTable(const QString &table);
    // Throws ClosedRecordError when the row with this ID is closed. Call it
    // inside the transaction that changes or deletes the row: it holds the row
    // until that transaction ends.
    void ensureOpen(const QString &table, qint64 id);
    // The same for every row of the table that `condition` selects, such as
    // the lines of one document: the condition names columns in program
    // text, its values are bound in `params`.
    void ensureOpen(const QString &table, const QString &condition, const SqlParams &params);
    // True when the row is closed; holds it as ensureOpen does, for a caller
    // that refuses in words of its own.
    bool isClosed(const QString &table, qint64 id);

private:
    // Marks the month's rows that `condition` selects and adds up
    // `countedAmount` over them.
    Money markAndSum(const QString &table, const QString &countedAmount, const QString &dateColumn,
                     const QDate &today, const QString &condition = {}, const SqlParams &conditionParams = {});
    bool holdsClosedRow(const QString &table, const QString &condition, const SqlParams &params);

    Database &m_db;
};
