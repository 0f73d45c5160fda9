#pragma once

#include "documents/DocumentService.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// Distribution lines are goods taken from stock at their retail price, each
// limited to the stock it had when scanned, as the lines of a sales delivery.
constexpr DocumentKind DistributionGoods = DocumentKind::SalesDelivery;

// The columns every line of one distribution order shares.
struct DistributionOrder
{
    QString number;        // proposed on opening; the save may take the next free one
    QString courier;       // PSY
    QString receiver;      // PS_DZ, the receiving unit
    QDate orderDate;       // DDRQ
    QDate deliveryDate;    // PS_RQ
    QString operatorId;    // CZY
};

// 配送订单: numbering and the save of a whole order into SP_PSB. Saving moves
// no stock; the order waits "未审核" for document management.
class DistributionOrderService
{
public:
    explicit DistributionOrderService(Database &db);

    static NumberSeries numbers();

    // The number shown on opening and after each save. Throws NumberingError.
    QString proposeNumber(const QDate &today);

    // Writes one SP_PSB row per line under a freshly claimed number, all or
    // nothing, and returns the number used. Throws DocumentRefusal when the
    // order has no line, a line without a quantity, or no courier or
    // receiving unit.
    QString save(const DistributionOrder &order, const QList<DocumentLine> &lines);

private:
    Database &m_db;
};
