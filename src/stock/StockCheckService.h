#pragma once

#include "stock/StockLedger.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// One barcode whose stock row, ledger and registers do not agree.
struct StockDifference
{
    QString barcode;
    bool hasStockRow = false;
    StockBalance stock;          // SP_XXB: quantity and value (fen)
    StockBalance ledger;         // Σ of the barcode's movements
    qint64 ledgerFromLines = 0;  // Σ DJSL: the movements' part that register lines account for
    qint64 registers = 0;        // Σ audited register lines, as quantity into stock

    bool ledgerDiffers() const { return stock != ledger; }
    bool registersDiffer() const { return ledgerFromLines != registers; }
};

// 库存核对: compares every barcode's stock row with the sum of its ledger
// movements (quantity and value must be equal) and with its audited
// register lines (quantity only).
//
// What the register lines sum to: receipts (SP_CGB) add their quantity,
// deliveries (SP_XSB) take theirs, audited purchase returns (CG_THB) take,
// audited sales returns (XS_THB) add; unaudited and cancelled returns and
// the rows that only reserve a document number (no barcode) count for
// nothing. That sum is compared with the ledger's register part (DJSL), not
// with the stock row itself: a stock edit (盘点调整) moves stock without any
// register line, and an account set that held stock before its ledger began
// opened with what its registers had come to then. Since the ledger must
// equal the stock row, the two comparisons together say: stock row = audited
// register lines + stock edits + what the opening held beyond its lines.
// Values are compared with the ledger only: a delivery values the rest of
// the stock at its cost, so no sum of line amounts gives the stock value.
class StockCheckService
{
public:
    explicit StockCheckService(Database &db) : m_db(db) {}

    // Every barcode that differs, in barcode order. One aggregate query per
    // source (stock rows, ledger, each register), merged here.
    QList<StockDifference> differences();

    // The differences as text lines for a listing: a title row, then one
    // row per barcode, tab-separated.
    static QStringList titles();
    static QStringList cells(const StockDifference &difference);
    // "共有 N 个条码的库存与流水或单据不符"
    static QString differencesText(int count);

private:
    Database &m_db;
};
