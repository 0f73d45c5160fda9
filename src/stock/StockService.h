#pragma once

#include "values/Money.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QStringList>

#include <optional>

class Database;

// One row of the stock table SP_XXB. The barcode is the row's key: it is
// unique in the table, while one goods code may stand on several rows.
struct StockRow
{
    QString code;        // SP_BH
    QString barcode;     // SP_TM
    QString name;        // SP_NM
    QString shortCode;   // SP_JM
    QString category;    // SP_DL
    QString size;        // SP_GG
    QString unit;        // SP_DW
    Money cost;          // SP_GJDJ
    qint64 quantity = 0; // SP_GJSL
    Money amount;        // SP_CGJE
    Money retail;        // SP_LSJ
    QString supplier;    // SP_GYS
    QString handler;     // JBR
    QString date;        // RQ, the last purchase
};

// The value of a set of stock rows. A negative quantity counts with its sign,
// so goods sold beyond their stock lower the totals.
struct StockFigures
{
    int kinds = 0;
    qint64 quantity = 0;
    Money cost;          // Σ quantity × purchase price
    Money retailValue;   // Σ quantity × retail price

    Money profit() const { return retailValue - cost; }
    static StockFigures of(const QList<StockRow> &rows);
};

// The columns the stock list searches, in the order of its drop-down.
enum class StockSearchColumn { Name, Category, Quantity, Supplier, CostPrice, Handler, Date };

struct StockSearch
{
    StockSearchColumn column = StockSearchColumn::Name;
    QString text;
    bool fuzzy = false;
    // With a period only rows whose purchase date lies from..to (inclusive).
    bool period = false;
    QString from;
    QString to;
};

// Positions of the stock grid's columns.
namespace StockColumn {
enum { Code, Barcode, Name, Category, Size, Unit, Cost, Quantity, Amount, Retail, Supplier, Handler, Date, Count };
}

// Reads the stock table for the stock list and the stock warning.
class StockService
{
public:
    explicit StockService(Database &db) : m_db(db) {}

    // Every category that stock rows carry.
    QStringList categories();
    QList<StockRow> all();
    QList<StockRow> inCategory(const QString &category);
    QList<StockRow> search(const StockSearch &search);
    std::optional<StockRow> byBarcode(const QString &barcode);
    // The goods at or below the warning threshold.
    QList<StockRow> shortGoods(qint64 threshold);

    // The threshold as config.ini holds it: empty reads as 0, and a number
    // beyond the quantity column's range as the largest quantity (every row
    // is short).
    static qint64 warningThreshold(const QString &text);

    static QStringList gridTitles();
    static QStringList gridCells(const StockRow &row);
    static QList<QStringList> gridRows(const QList<StockRow> &rows);

private:
    QList<StockRow> select(const QString &condition, const QVariantMap &params);

    Database &m_db;
};
