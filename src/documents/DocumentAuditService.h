#pragma once

#include "documents/DocumentService.h"
#include "documents/ReturnService.h"
#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The document kinds the management window lists, audits and cancels. A new
// kind is one more entry here and in managedKind().
enum class ManagedKind
{
    PurchaseOrder,
    SalesOrder,
    PurchaseReceipt,
    SalesDelivery,
    PurchaseReturn,
    SalesReturn,
    DistributionOrder,
};

// What an audit does to stock and the registers.
enum class StockEffect
{
    None,           // orders and distribution orders: the status only
    Receipt,        // SP_CGB lines; quantity and amount added, a missing stock row created
    Delivery,       // SP_XSB lines; quantity taken, value := new quantity x the line's cost
    PurchaseReturn, // quantity and refund taken off an existing stock row
    SalesReturn,    // quantity and quantity x the sold line's cost added back, a missing row created
};

// One search column offered to the operator: the shown entry and the column
// it searches. Typed text never becomes a column name.
struct SearchColumn
{
    QString label;
    QString column;
    bool code = false;   // numbers and barcodes: a full-width keyword is read as ASCII
};

struct ManagedKindInfo
{
    QString name;                 // the kind's caption: "采购订单" ...
    QString table;                // SP_DDB, CG_THB, XS_THB, SP_PSB
    QString kindFilter;           // LX value for SP_DDB kinds, empty otherwise
    QString numberColumn;         // PS_DDH or TH_BH
    QString statusColumn;         // DDZT or DJZT
    QString dateColumn;           // DDRQ or RQ
    QStringList listColumns;      // the list's columns after the row number
    QStringList listTitles;
    int partnerCell;              // where the supplier or customer stands in a list row
    QList<SearchColumn> searchColumns;
    bool purchase;                // priced at cost; the partner is a supplier
    StockEffect effect;
    // What "开单" enters; none for returns and for distribution orders,
    // which have an entry window of their own.
    std::optional<DocumentKind> entryKind;
};

const ManagedKindInfo &managedKind(ManagedKind kind);

// Every list row holds the number first, then the date, the person third and
// the status sixth.
constexpr int NumberCell = 0;
constexpr int DateCell = 1;
constexpr int PersonCell = 2;
constexpr int StatusCell = 5;

// Which documents a list shows.
struct DocumentFilter
{
    enum Mode { NotAudited, All, OneDay, Search };
    Mode mode = NotAudited;
    QDate from;                   // OneDay: the day; Search: the first day
    QDate to;                     // Search: the last day, included
    int searchColumn = 0;         // index into searchColumns
    QString keyword;              // matched anywhere in the column; empty matches all
};

// One line of a listed document, as the line grid shows it.
struct ManagedLine
{
    QString barcode;
    QString codeOrSource;  // goods code; for a return the receipt or delivery returned against
    QString name;
    QString shortCode;
    QString category;
    QString size;
    QString unit;
    Money unitPrice;
    qint64 quantity = 0;
    Money amount;
    QString otherPrice;    // the price the unit price is not; empty for returns
};

enum class AuditOutcome
{
    Audited,
    AlreadyAudited,        // by this or another workstation: nothing changed
    NotAuditable,          // cancelled or processed: nothing changed
    Empty,                 // no lines: nothing changed
};

enum class ReversalOutcome
{
    Reversed,
    NotAudited,            // not audited now (never, reversed already, cancelled, processed): nothing changed
    Missing,               // no such document (removed meanwhile)
};

enum class CancelOutcome
{
    Cancelled,
    AlreadyCancelled,
    NotCancellable,        // audited or processed: nothing changed
    Missing,               // no such document (removed meanwhile)
};

// Lists the documents of one kind, shows their lines, and audits or cancels
// them. An audit or a cancel is one transaction that goes on only when its
// conditional status update changed rows, so a document is posted once
// whatever the number of workstations or stale lists that try.
class DocumentAuditService
{
public:
    explicit DocumentAuditService(Database &db);

    // Rows of the list: one cell per listColumns entry.
    QList<QStringList> documents(ManagedKind kind, const DocumentFilter &filter);
    QList<ManagedLine> lines(ManagedKind kind, const QString &number);
    // The document's status now; empty when it has no rows.
    QString status(ManagedKind kind, const QString &number);

    // Throws DocumentRefusal, and changes nothing, for a line without a
    // barcode or a stock quantity or value that would leave its range;
    // audit and cancel throw ClosedRecordError for a closed document.
    AuditOutcome audit(ManagedKind kind, const QString &number, const QString &operatorId, const QDate &today);
    // An audit, a reversal and a cancel each log one row under `operatorId` in their transaction.
    CancelOutcome cancel(ManagedKind kind, const QString &number, const QString &remark, const QString &operatorId);
    // 反审核: takes an audited document back to 未审核 in one transaction, so
    // that it can be audited again or cancelled. A receipt or delivery loses
    // its register lines and gets its number placeholder back; stock moves
    // back by exactly what the ledger holds for the document (its audit and
    // any correction since). Throws ClosedRecordError when any of its rows
    // lies in a closed month, DocumentRefusal while returns that are not
    // cancelled point at the document or when stock would leave its range or
    // fall below nothing; either way it changes nothing.
    ReversalOutcome reverse(ManagedKind kind, const QString &number, const QString &operatorId);

    // Throws ClosedRecordError when month-end closing has sealed what a
    // change of the document's status would touch: a return's own row, or
    // the register lines a receipt's or delivery's audit wrote (orders and
    // distribution orders belong to no closed register). Call it inside the
    // transaction that changes the status: it holds those rows until the
    // transaction ends, so no closing marks them in between.
    void ensureDocumentOpen(const ManagedKindInfo &info, const QString &number);

    // "系统信息：订单编号 <N> 共有 3件商品，共计金额为:￥12.50"
    static QString summaryText(const QString &number, const QList<ManagedLine> &lines);

    static const QString NotAudited;
    static const QString Audited;
    static const QString Cancelled;

private:
    // audit() once; audit() runs it again when another workstation's lock stopped it.
    AuditOutcome auditOnce(ManagedKind kind, const QString &number, const QString &operatorId, const QDate &today);
    ReversalOutcome reverseOnce(ManagedKind kind, const QString &number, const QString &operatorId);
    // Moves the document's register lines out; throws while a return not
    // cancelled points at them.
    void removeRegisterLines(const ManagedKindInfo &info, const QString &number);
    // Moves stock back by the net of the document's movements, line by line.
    void moveStockBack(const QString &number, const QString &operatorId);
    // Why stock could not move back by `quantity` on the barcode's row.
    DocumentRefusal stockCannotGoBack(const QString &barcode, qint64 quantity);
    int changeStatus(const ManagedKindInfo &info, const QString &number, const QString &to, const QString *remark,
                     const QString &from = NotAudited);
    void postDocumentLines(const ManagedKindInfo &info, const QString &number, const QString &operatorId,
                           const QDate &today);
    void postReturnLine(const ManagedKindInfo &info, const QString &number, const QString &operatorId,
                        const QDate &today);
    // Holds the line a return takes back from and throws DocumentRefusal
    // when it is gone or when this return and the audited ones would take
    // back more than it holds now.
    void ensureReturnable(ReturnKind kind, const QString &number, ReturnSource &source, qint64 quantity);
    // After a stock movement changed no row: throws DocumentRefusal when the
    // goods' stock row exists, so its range condition held the movement back.
    void refuseUnlessMissing(const QString &barcode, const QString &name);
    // The refusal that names the document's first line without a barcode.
    DocumentRefusal lineWithoutBarcode(const ManagedKindInfo &info, const QString &number);

    Database &m_db;
};
