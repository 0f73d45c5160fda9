#pragma once

#include "UserError.h"
#include "numbering/Numbering.h"
#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Database;

// The four kinds of document kept as lines in SP_DDB. The kind's name is the
// LX value of every line.
enum class DocumentKind { PurchaseOrder, SalesOrder, PurchaseReceipt, SalesDelivery };

struct DocumentKindInfo
{
    QString name;              // LX: "采购订单" ...
    bool purchase;             // priced at cost; goods from the catalogue
    bool order;                // an order rather than a receipt or delivery
    NumberSeries numbers;
    QString reservationTable;  // receipts and deliveries keep their number here
    QString reservationColumn; // until the audit writes the real lines
};

const DocumentKindInfo &documentKind(DocumentKind kind);
// The order kind a receipt or delivery imports from.
DocumentKind importedOrderKind(DocumentKind kind);

// One goods line: both prices travel with it, the one of the document's kind
// is the unit price. A sales line also carries the stock it may take.
struct DocumentLine
{
    QString barcode;
    QString code;
    QString name;
    QString shortCode;
    QString category;
    QString size;
    QString unit;
    Money unitPrice;
    Money otherPrice;
    qint64 quantity = 0;
    std::optional<qint64> stockLimit;   // sales kinds: the stock when the goods were entered
    // Picked from the look-up list: the quantity cell stays empty until typed.
    bool awaitingQuantity = false;

    Money amount() const { return unitPrice * quantity; }
};

// Binds a line's goods as :tm, :bh, :mc, :jm, :dl, :gg and :dw, the
// statement parameters of the line tables' SP_TM to SP_DW columns.
void bindGoodsColumns(QVariantMap &params, const DocumentLine &line);

struct DocumentHeader
{
    QString number;          // proposed on opening; the save may take the next free one
    QString partner;         // GK: supplier or customer name
    QString person;          // JBR
    QDate date;              // DDRQ
    QString settlement;      // JSFS, orders only
    QString remark;          // BZ, receipts and deliveries only
    QString operatorId;      // CZY
    QString importedOrder;   // the audited order this document was made from, if any
};

// An audited order offered for import, one per distinct header.
struct OrderSummary
{
    QString number;
    QString date;
    QString partner;
    QString person;
    QString status;
    QString remark;
    QString operatorId;
};

// A save or an entry step refused; the text is shown as it stands.
class DocumentRefusal : public UserError
{
public:
    using UserError::UserError;
};

// Order, receipt and delivery entry: proposing numbers, finding goods, the
// entry rules and the save of a whole document in one transaction.
class DocumentService
{
public:
    explicit DocumentService(Database &db);

    Database &database() const { return m_db; }

    // The header's drop-down lists, sorted, without empty values.
    QStringList partnerNames(DocumentKind kind);   // suppliers for purchases, customers for sales
    QStringList staffNames();
    QStringList settlementMethods();

    // The number shown on opening. Throws NumberingError.
    QString proposeNumber(DocumentKind kind, const QDate &today);

    // The goods a line is made from: purchase kinds read the catalogue,
    // sales kinds the stock (with its quantity as the line's stock limit).
    // The barcode is compared in its ASCII form. Throws DocumentRefusal for
    // goods without a barcode.
    std::optional<DocumentLine> goodsByBarcode(DocumentKind kind, const QString &barcode);
    std::optional<DocumentLine> goodsByCode(DocumentKind kind, const QString &code);

    // Writes the document: the number claimed, one SP_DDB line per goods line
    // ("未审核"), the number reserved for receipts and deliveries, and an
    // imported order marked "已处理" only if it is still "已审核". All or
    // nothing; returns the number used. Throws DocumentRefusal for a refusal.
    QString save(DocumentKind kind, const DocumentHeader &header, const QList<DocumentLine> &lines);

    // Audited orders that a receipt or delivery of `kind` may import.
    QList<OrderSummary> importableOrders(DocumentKind kind);
    // The lines of one order of the kind that `kind` imports, priced as `kind`
    // prices them, amounts recomputed from the stored prices. Throws
    // DocumentRefusal when a line's goods have no barcode.
    QList<DocumentLine> orderLines(DocumentKind kind, const QString &orderNumber);

    // Stock rows are keyed by barcode, so a line's goods must have one;
    // throws DocumentRefusal naming the goods.
    static void requireBarcode(const QString &barcode, const QString &goodsName);
    static QString missingBarcodeText(const QString &goodsName);

    // "系统提示：您当前共录入条N记录"
    static QString lineCountText(int gridRows);
    // "共计金额：￥1,234.50"
    static QString totalText(const QList<DocumentLine> &lines);
    static QString totalText(const Money &total);
    // The sum of the lines' amounts; nullopt when a line or the sum leaves Money's range.
    static std::optional<Money> total(const QList<DocumentLine> &lines);
    // The limits every line meets: price and quantity within EntryLimits, the
    // amounts and their total within Money's range. Throws DocumentRefusal
    // naming the line.
    static void checkLines(const QList<DocumentLine> &lines);

private:
    // save() once; save() runs it again when another workstation's lock stopped it.
    QString saveOnce(DocumentKind kind, const DocumentHeader &header, const QList<DocumentLine> &lines);
    QStringList distinctValues(const QString &column, const QString &table);
    std::optional<DocumentLine> findGoods(DocumentKind kind, const QString &column, const QString &value);

    Database &m_db;
};
