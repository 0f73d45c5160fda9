#pragma once

#include "values/Money.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class Database;

// Which price an adjustment sets, in the order of the adjustment types.
enum class PriceKind { Cost, Retail };

// The search columns of the price adjustment, in the order of its drop-down.
enum class PriceSearchColumn { Code, Barcode, Name, ShortCode, Category };

struct PricedGoods
{
    QString code;        // SP_BH
    QString barcode;     // SP_TM
    QString name;        // SP_NM
    QString shortCode;   // SP_JM
    QString category;    // SP_DL
    Money cost;          // SP_GJDJ
    Money retail;        // SP_LSJ

    Money price(PriceKind kind) const { return kind == PriceKind::Cost ? cost : retail; }
};

// Sets a new purchase or retail price of one goods item in the catalogue and
// in its stock rows at once. Nothing else moves: the other price, the stock
// amount and recorded documents keep their values.
class PriceAdjustmentService
{
public:
    explicit PriceAdjustmentService(Database &db) : m_db(db) {}

    QList<PricedGoods> catalogue();
    QList<PricedGoods> searchCatalogue(PriceSearchColumn column, const QString &keyword);
    QList<PricedGoods> inStock();

    // Throws UserError when no goods item is chosen, the price is no valid
    // amount (at least 0, at most two decimals) or no row of the goods is
    // left to change. The adjustment is logged under `operatorId`.
    void adjust(const QString &code, PriceKind kind, const QString &typedPrice, const QString &operatorId);

private:
    // The price the adjustment replaces, read while holding the goods' rows.
    std::optional<Money> heldPrice(const QString &code, const QString &column);

    QList<PricedGoods> select(const QString &table, const QString &condition, const QVariantMap &params);

    Database &m_db;
};
