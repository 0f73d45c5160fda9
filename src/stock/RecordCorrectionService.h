#pragma once

#include "values/Money.h"

#include <QDate>
#include <QString>

#include <optional>

class Database;

// The tables a correction changes, named by the caption of its group box.
enum class CorrectionTable { Purchases, Sales, PurchaseReturns, SalesReturns, Stock };

// Which row a correction changes: a register line by its row key, a stock
// row by its barcode (unique in the stock table).
struct CorrectionKey
{
    CorrectionTable table = CorrectionTable::Purchases;
    qint64 lineId = 0;
    QString barcode;

    static CorrectionKey line(CorrectionTable table, qint64 id) { return {table, id, {}}; }
    static CorrectionKey stock(const QString &barcode) { return {CorrectionTable::Stock, 0, barcode}; }
};

// The fields of the correction window, by meaning. A register line has no
// retail price to change; a stock row has no entry date.
struct CorrectionRecord
{
    QString key;          // shown in 条码: the line's document number, or the stock row's barcode
    QString name;
    QString shortCode;
    QString category;
    QString size;
    QString unit;
    Money price;          // the row's unit price: not changed by a correction
    QString quantity;     // as typed
    QString handler;
    QString entryDate;    // RDRQ of a register line
    Money retail;         // SP_LSJ of a stock row
    QString partner;
    QString remark;
};

struct PlannedStockChange;

// Where each table keeps the values a correction touches.
struct CorrectionColumns
{
    const char *table;
    const char *caption;
    const char *number;
    const char *price;
    const char *quantity;
    const char *amount;
    const char *partner;
};

const CorrectionColumns &correctionColumns(CorrectionTable table);

// Changes one recorded line in place: never adds or removes a row and never
// moves stock between tables.
class RecordCorrectionService
{
public:
    explicit RecordCorrectionService(Database &db) : m_db(db) {}

    // A retail price typed for a stock row: an amount of at least 0 with at
    // most two decimals. Throws UserError with the text to show otherwise.
    static Money typedRetail(const QString &text);

    // The caption of the window's group box for the table.
    static QString caption(CorrectionTable table);

    // The row as it is stored; nullopt when it is gone.
    std::optional<CorrectionRecord> load(const CorrectionKey &key);

    // Writes into exactly the key's row the fields that `edited` changes
    // from `loaded` (what load() gave), and only while the row still holds
    // everything that was loaded: a row another workstation changed
    // meanwhile (an audit that moved its stock, another correction) is
    // refused and left as it is. A changed quantity recomputes the amount
    // from the stored price; a stock row that changes gets today as its date
    // and, when its quantity or value moves, a 盘点调整 movement in the stock
    // ledger under `operatorId`. The changed quantity of an audited register
    // line moves stock by the difference (更正, see RegisterLineStock). A
    // register line keeps its document date and entry date. Nothing changed
    // writes nothing. Throws UserError for a quantity that is no whole
    // number of at least 1, a line of a closed month, a row that is gone or
    // changed, a receipt or delivery line below what its returns took back,
    // a return line beyond what its source holds, stock out of range.
    void save(const CorrectionKey &key, const CorrectionRecord &loaded, const CorrectionRecord &edited,
              const QString &operatorId, const QDate &today);

    // A line of a month that month-end closing has sealed (ZT = "1") may not
    // change. Stock rows belong to no month. Asked inside the transaction
    // that changes the line, it holds the line until that transaction ends,
    // so a closing running meanwhile is waited for and its mark read.
    static bool isMonthClosed(Database &db, CorrectionTable table, qint64 lineId);

    // What save() would do to the stock quantity, for the window to ask
    // before it saves; nullopt when it moves none. Throws UserError for a
    // quantity that is no whole number of at least 1.
    std::optional<PlannedStockChange> plannedStockChange(const CorrectionKey &key, const CorrectionRecord &loaded,
                                                         const CorrectionRecord &edited);

private:
    Database &m_db;
};
