#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// The lists the comprehensive query window picks from. Openers name one by
// this enum; everything a mode means is data in lookupMode().
enum class LookupKind {
    OrderSupplier,        // "订单供应商查询": purchase order, partner
    OrderCustomer,        // "订单客户查询": sales order, partner
    Supplier,             // "供应商查询": purchase receipt, partner
    Customer,             // "客户查询": sales delivery, partner
    CatalogueSupplier,    // "商品维护&供应商查询": goods catalogue, supplier
    Handler,              // "查询": returns, handling person
    PurchaseOrderGoods,   // "采购订单商品查询": purchase order line from the catalogue
    SalesOrderGoods,      // "销售订单商品查询": sales order line from stock
    PurchaseGoods,        // "采购商品查询": receipt line from the catalogue
    SalesGoods,           // "销售商品查询": delivery line from stock
    PurchaseLine,         // "采购单号查询": purchase return from a purchase line
    SalesLine,            // "销售单号查询": sales return from a sales line
};

struct LookupMode
{
    QString caption;
    QString table;
    QStringList columns;    // shown, in order
    QStringList titles;
    QList<int> widths;      // of the window's columns, "序号" included
    QString searchColumn;   // the column the keyword narrows
    // How many leading shown columns identify the record a pick reads back;
    // 0 for name lists, whose pick is the name itself.
    int keyColumns = 0;
    bool numbered = false;  // a "序号" column before the shown ones
    // A fixed condition every listed and picked row meets; empty: none.
    QString filter;
    // A row key listed after the shown columns and not shown: a pick reads
    // back exactly that row, also when another one shows the same; empty: none.
    QString rowKey;
};

const LookupMode &lookupMode(LookupKind kind);
QList<LookupKind> allLookupKinds();

// Reads the look-up lists. Table and column names come only from the fixed
// modes; the keyword is a bound value.
class LookupService
{
public:
    explicit LookupService(Database &db) : m_db(db) {}

    // The mode's rows whose search column holds the keyword as typed
    // (wildcard characters in it match themselves); all rows for an empty
    // keyword. A mode with a row key gives it last in each row.
    QList<QStringList> list(const LookupMode &mode, const QString &keyword = {});
    // The whole row behind a picked list row; empty when it no longer exists.
    QVariantMap record(const LookupMode &mode, const QStringList &picked);

private:
    Database &m_db;
};
