#pragma once

#include "UserError.h"
#include "numbering/Numbering.h"
#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Goods sent back to a supplier against an audited receipt line, or taken
// back from a customer against an audited delivery line.
enum class ReturnKind { Purchase, Sales };

// Where each kind keeps its returns and finds the lines it returns against.
struct ReturnKindInfo
{
    QString caption;          // "采购退货登记"
    bool purchase;
    NumberSeries numbers;     // TH_BH of the return table
    QString table;            // CG_THB / XS_THB
    QString sourceColumn;     // CG_BH / XS_BH: the receipt or delivery returned against
    QString partnerColumn;    // SP_GYS / SP_KH
    QString priceColumn;      // SP_GJDJ / SP_XSDJ
    QString quantityColumn;   // SP_THSL / SP_XSSL
    QString refundColumn;     // SP_THJE / SP_XSJE
    QString sourceTable;      // SP_CGB / SP_XSB
    QString sourceNumberColumn;     // RK_BH / SP_XSBH
    QString sourceQuantityColumn;   // SP_GJSL / SP_XSSL
    QString sourcePriceColumn;      // SP_GJDJ (cost) / SP_LSJ (retail)
};

const ReturnKindInfo &returnKind(ReturnKind kind);

// One returned line: the audited line it comes from, how much of that line is
// still returnable, and how much this return takes back.
struct ReturnLine
{
    QString sourceNumber;   // RK_BH / SP_XSBH of the audited line
    QString name;
    QString barcode;
    QString shortCode;
    QString category;
    QString partner;
    QString size;
    QString unit;
    Money unitPrice;
    // The audited line's quantity less what earlier returns of it, not
    // cancelled, already took back.
    qint64 returnable = 0;
    qint64 quantity = 0;

    Money refund() const { return unitPrice * quantity; }
};

struct ReturnHeader
{
    QString firstNumber;    // proposed on opening; the save may take later ones
    QString person;         // JBR
    QDate returnDate;       // RQ
    QDate entryDate;        // RDRQ
    QString remark;         // BZ
    QString operatorId;     // CZY
};

// A save refused; the text is shown as it stands.
class ReturnRefusal : public UserError
{
public:
    using UserError::UserError;
};

// Purchase and sales returns: the audited lines they are made from, the
// return numbers, and the save of a whole return in one transaction.
class ReturnService
{
public:
    explicit ReturnService(Database &db);

    // The first line's number shown on opening. Throws NumberingError.
    QString proposeNumber(ReturnKind kind, const QDate &today);
    // The number of the line after the one numbered `number`: the same prefix
    // and day, the sequence one up. Throws NumberingError past 9999.
    static QString numberAfter(ReturnKind kind, const QString &number);

    // The audited line with that receipt or delivery number and goods name,
    // with what is left to return of it; nullopt when there is none (a number
    // placeholder of an unaudited document is no line).
    std::optional<ReturnLine> sourceLine(ReturnKind kind, const QString &sourceNumber, const QString &name);

    // Writes one row per line ("未审核", no stock moved), the lines numbered
    // consecutively from the header's number or, when another workstation took
    // it meanwhile, from the next free one. Every line is checked again against
    // what is still returnable, with the audited lines held so that two
    // workstations cannot together return more than was received or
    // delivered. All or nothing; returns the numbers in line order. Throws
    // ReturnRefusal for a refusal.
    QStringList save(ReturnKind kind, const ReturnHeader &header, const QList<ReturnLine> &lines);

    // Refusals the window also gives while lines are entered.
    static QString duplicateText();     // the same audited line twice
    static QString quantityText();      // more than is left to return

private:
    // save() once; save() runs it again when another workstation's lock stopped it.
    QStringList saveOnce(ReturnKind kind, const ReturnHeader &header, const QList<ReturnLine> &lines);
    // Holds the audited rows behind the line until the transaction ends and
    // returns how much of them is still returnable; nullopt when they are gone.
    std::optional<qint64> lockReturnable(const ReturnKindInfo &info, const ReturnLine &line);
    // The audited quantity less what earlier returns, not cancelled, took back.
    qint64 stillReturnable(const ReturnKindInfo &info, const QString &sourceNumber, const QString &name);
    QStringList claimNumbers(const ReturnKindInfo &info, const QString &first, int count);

    Database &m_db;
};
