#pragma once

#include "stock/RecordCorrectionService.h"

#include <QString>

#include <optional>

class Database;

// What changing a register line does to stock, as the window tells it
// before the change is confirmed.
struct PlannedStockChange
{
    QString barcode;
    qint64 before = 0;   // the stock row's quantity now
    qint64 after = 0;

    // "库存将由 10 变为 7（条码 6901234567890），是否继续？"
    QString confirmationText() const;
};

// The stock an audited register line moved, and so what giving it another
// quantity, or removing it, moves: the difference, the way its audit moved
// and valued stock. A receipt line and an audited sales return add to
// stock (the receipt's amount, the return at what the goods cost when
// sold); a delivery line and an audited purchase return take from it (the
// rest valued at the delivery's cost, the refund taken off). Moves nothing
// for a row that only reserves a document number, a return not audited,
// or goods without a stock row (an audit leaves those as they are too).
class RegisterLineStock
{
public:
    RegisterLineStock(Database &db, CorrectionTable table, qint64 lineId);

    // What the line is to be given `quantity` (0: removed) would do to
    // stock now; nullopt when it moves none.
    std::optional<PlannedStockChange> plan(qint64 quantity);

    // Inside the caller's transaction, before the line itself changes:
    // holds the line until the transaction ends (an audit of a return
    // changing its status meanwhile is waited for) and reads it as stored.
    // False when it is gone.
    bool read() { return read(true); }
    // After the line changed to `quantity` (0: removed): moves stock by the
    // difference from what read() found and records it in the ledger as
    // `kind` under `operatorId`. Throws UserError, for the caller's
    // transaction to undo, when the stock would leave its range.
    void move(qint64 quantity, const QString &kind, const QString &operatorId);

    // Throws UserError when the returns of a receipt or delivery line, not
    // cancelled, would take back more than `quantity`; for a return line,
    // when the returns of its source would then exceed the source's
    // quantity. Holds the lines it counts. Call it after the line changed.
    void ensureReturnsFit(qint64 quantity);

private:
    struct Stored
    {
        QString barcode;
        QString number;
        QString name;
        qint64 quantity = 0;
        qint64 amountFen = 0;
        qint64 priceFen = 0;
        qint64 costFen = 0;   // deliveries: the line's cost; sales returns: the cost when sold
        qint64 sourceLine = 0;
        QString returnNumber;
        bool moves = false;
    };
    // The stock row's quantity change, and for a delivery the cost the rest
    // is valued at or otherwise the value change, for the new quantity.
    struct Movement
    {
        qint64 quantity = 0;
        bool atCost = false;
        qint64 costFen = 0;
        qint64 valueFen = 0;
    };
    Movement movementTo(qint64 quantity) const;
    bool read(bool hold);

    Database &m_db;
    CorrectionTable m_table;
    qint64 m_lineId;
    Stored m_stored;
    bool m_cancelled = false;
};
