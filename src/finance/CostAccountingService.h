#pragma once

#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the cost accounting adds up.
enum class CostKind {
    Purchases,   // 进货成本: audited receipt lines, at their purchase amount
    Sales,       // 销售成本: audited delivery lines, valued at their purchase price
    Stock,       // 库存成本: stock rows, at their purchase amount
};

struct CostAccount
{
    // Grid columns; the cost price and cost total exist for sales only.
    enum Column { Number, Code, Name, Category, Size, Unit, Quantity, UnitPrice, Amount, CostPrice, CostTotal };

    QList<QStringList> rows;
    Money total;
    int unreadable = 0;   // rows whose value could not be read; they add nothing
};

// Totals the value of goods over a date range for the cost accounting window.
class CostAccountingService
{
public:
    static inline const QString AllGoods = QStringLiteral("所有商品");

    explicit CostAccountingService(Database &db);

    static QString kindName(CostKind kind);       // "进货成本" ...
    static QStringList titles(CostKind kind);     // the grid's column titles

    // The categories found in the kind's table, then "所有商品".
    QStringList categories(CostKind kind);
    // Rows dated from `from` to `to` (both included), of one category unless it is "所有商品".
    CostAccount account(CostKind kind, const QDate &from, const QDate &to, const QString &category);

private:
    Database &m_db;
};
