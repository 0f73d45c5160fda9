#pragma once

#include "db/Database.h"

#include <QString>

#include <optional>

// The kinds of stock movement, as the ledger stores them.
namespace MovementKind {
inline const QString Receipt = QStringLiteral("入库");
inline const QString Delivery = QStringLiteral("出库");
inline const QString PurchaseReturn = QStringLiteral("采购退货");
inline const QString SalesReturn = QStringLiteral("销售退货");
inline const QString Reversal = QStringLiteral("反审核");
inline const QString Correction = QStringLiteral("更正");
inline const QString Deletion = QStringLiteral("删除");
inline const QString StockTake = QStringLiteral("盘点调整");
inline const QString Opening = QStringLiteral("期初");
}

// A stock row's quantity and value, the value in whole fen.
struct StockBalance
{
    qint64 quantity = 0;
    qint64 valueFen = 0;

    friend bool operator==(const StockBalance &, const StockBalance &) = default;
};

// Why stock moved: the kind, and the document and line behind it. A stock
// edit names the barcode as its document and no line.
struct MovementCause
{
    QString kind;
    QString document;
    qint64 lineId = 0;   // the line's row key (register line or return row); 0 for none
};

// The stock ledger (库存流水, table KC_LSB): one row per change of a stock
// row, written in the transaction that changes the row, with the time of the
// application clock, the operator and the workstation. SP_XXB stays the
// running balance the windows read; per barcode the movements add up to it,
// which the stock check verifies.
//
// Each movement also carries the part of its quantity that the registers
// account for (DJSL): all of it for a movement of a document line, none for
// a stock edit (盘点调整), and for the opening of an account set that held
// stock before it had a ledger, what its audited register lines came to at
// that moment. So per barcode ΣDJSL equals the audited register lines for
// every account set, whatever it held when its ledger began.
class StockLedger
{
public:
    static const QString Table;
    // The clause that makes a statement changing one stock row return the
    // row's balance as it left it: quantity, then value in whole fen.
    static const QString ReturningBalance;

    StockLedger(Database &db, const QString &operatorId);

    // Holds the barcode's stock row until the caller's transaction ends (a
    // workstation changing it meanwhile is waited for) and returns its
    // balance; nothing when the barcode has no stock row.
    std::optional<StockBalance> hold(const QString &barcode);

    // Runs `change`, a prepared statement that changes the barcode's stock
    // row and ends in ReturningBalance, and records the difference between
    // the balance held before and the one returned: exactly what the
    // statement did, whatever it computes. `creating`, for a statement that
    // inserts a missing row, are parameters that make it insert the row
    // with nothing in it; they run first when there is no row, so the new
    // row is held like any other before it moves. False when the statement
    // changed no row (nothing is recorded then).
    bool apply(QSqlQuery &change, const SqlParams &params, const QString &barcode, const MovementCause &cause,
               const SqlParams &creating = {});

    // Writes one movement; nothing when both quantity and value are 0.
    void record(const MovementCause &cause, const QString &barcode, qint64 quantity, qint64 valueFen);

    // The opening of the ledger of an account set that has stock rows but no
    // movements yet: one 期初 movement per stock row, of its whole balance.
    static void open(Database &db);

    // This workstation's name as movements record it.
    static QString workstation();

    // The audited register lines as quantity moved into stock, one query per
    // register, each giving one row per barcode (SP_TM, SL) with the
    // parameters registerParams() gives for it (or for their union): receipts (SP_CGB) and audited sales
    // returns count in, deliveries (SP_XSB) and audited purchase returns
    // out. Rows that only reserve a number have no barcode and are no
    // lines; barcodes are compared trimmed, as the audit names stock rows.
    static QStringList registerQuantityQueries();
    static SqlParams registerParams(const QString &query);

private:
    Database &m_db;
    QString m_operator;
    QString m_workstation;
    std::optional<QSqlQuery> m_hold;
    std::optional<QSqlQuery> m_insert;
};
