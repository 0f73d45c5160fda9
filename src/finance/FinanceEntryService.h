#pragma once

#include "UserError.h"
#include "numbering/Numbering.h"
#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The four kinds of money movement, all rows of CZ_SZB told apart by 类型.
enum class FinanceKind { SalesReceipt, PurchasePayment, OtherIncome, OtherExpense };

struct FinanceKindInfo
{
    QString name;         // the text in 类型 and the window's caption
    QString numberType;   // its numbering rule in BH_ZDY
    bool income = false;  // receipts and other income; payments and expenses otherwise
};
const FinanceKindInfo &financeKind(FinanceKind kind);
const QList<FinanceKind> &financeKinds();
// Numbers are drawn per kind: the largest 编号 among the kind's rows decides.
NumberSeries financeNumbers(FinanceKind kind);

// One receipt or payment as typed in the entry window.
struct FinanceEntry
{
    QString number;
    QString item;
    QString amount;     // as typed; checked before anything is written
    QString method;
    QString party;
    QDate paidOn;
    QString handler;
    QString operatorId;
    QDate enteredOn;
    QString remark;
};

// A save the entry window must refuse; shown with a warning icon.
class FinanceRefusal : public UserError
{
public:
    using UserError::UserError;
};

// Appends and lists the rows of CZ_SZB for the receipts and payments window.
class FinanceEntryService
{
public:
    // The entry window's list columns, in order.
    enum Column { Number, Item, Amount, Method, Party, Handler, Kind, Operator, PaidOn, EnteredOn, Remark, ColumnCount };

    explicit FinanceEntryService(Database &db);

    QString proposeNumber(FinanceKind kind, const QDate &today);
    QStringList paymentMethods();
    // The kind's rows in the order they were saved, one text per Column.
    QList<QStringList> entries(FinanceKind kind);

    // The amount as a positive sum of at most two decimals; nullopt otherwise.
    static std::optional<Money> readAmount(const QString &typed);

    // Checks the entry and appends it under its number, claimed in the same
    // transaction; returns the number saved. Throws FinanceRefusal.
    QString save(FinanceKind kind, const FinanceEntry &entry);

private:
    Database &m_db;
};
