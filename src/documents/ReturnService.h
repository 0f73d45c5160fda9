#pragma once

#include "UserError.h"
#include "numbering/Numbering.h"
#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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
    qint64 sourceLine = 0;  // the audited line's row key (ID), kept in LY_ID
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

// What a stored return line returns against: the audited register line with
// that row key or, for a line saved before return lines named their source
// (no key), the audited lines with that number and goods name.
struct ReturnSource
{
    qint64 lineId = 0;
    QString number;
    QString name;
};

// A return of goods sold is valued at what they cost when sold.
struct SoldCost
{
    Money cost;
    QVariant goodsCode;   // SP_BH, for a stock row the return creates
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

    // The audited line with that row key, with what is left to return of
    // it; nullopt when there is none (a number placeholder of an unaudited
    // document is no line).
    std::optional<ReturnLine> sourceLine(ReturnKind kind, qint64 lineId);

    // Writes one row per line ("未审核", no stock moved), the lines numbered
    // consecutively from the header's number or, when another workstation took
    // it meanwhile, from the next free one. Every line is checked again against
    // what is still returnable, with the audited lines held so that two
    // workstations cannot together return more than was received or
    // delivered. All or nothing; returns the numbers in line order. Throws
    // ReturnRefusal for a refusal.
    QStringList save(ReturnKind kind, const ReturnHeader &header, const QList<ReturnLine> &lines);

    enum class Counted { NotCancelled, Audited };
    // Holds the source's audited lines until the caller's transaction ends
    // (a workstation returning against, correcting or closing them waits)
    // and returns their quantity; nullopt when they are gone. A keyed
    // source gets the line's number and goods name filled in.
    static std::optional<qint64> holdSource(Database &db, ReturnKind kind, ReturnSource &source);
    // The quantity the returns of a held source take back: those keyed to
    // it and those from before keys with its number and goods name; all
    // but cancelled ones, or only audited ones. The return numbered
    // `except` is left out.
    static qint64 returnedAgainst(Database &db, ReturnKind kind, const ReturnSource &source, Counted counted,
                                  const QString &except = {});
    // What the goods of a sales return cost when sold: the purchase price on
    // the delivery line returned against, or the catalogue's when that line
    // is gone; nullopt when neither knows the barcode.
    static std::optional<SoldCost> soldCost(Database &db, const ReturnSource &source, const QString &barcode);

    // Keys the return lines saved before return lines named their source:
    // each gets the row key of the one audited line with its number and
    // goods name; lines matching none or several stay without.
    static void keyOldLines(Database &db);
    // How many return lines name no source line.
    static qint64 unkeyedLines(Database &db);
    static QString unkeyedLinesText(qint64 count);

    // Refusals the window also gives while lines are entered.
    static QString duplicateText();     // the same audited line twice
    static QString quantityText();      // more than is left to return

private:
    // save() once; save() runs it again when another workstation's lock stopped it.
    QStringList saveOnce(ReturnKind kind, const ReturnHeader &header, const QList<ReturnLine> &lines);
    // Holds the audited line behind the return line until the transaction
    // ends and returns how much of it is still returnable; nullopt when it is gone.
    std::optional<qint64> lockReturnable(ReturnKind kind, const ReturnLine &line);
    QStringList claimNumbers(const ReturnKindInfo &info, const QString &first, int count);

    Database &m_db;
};
