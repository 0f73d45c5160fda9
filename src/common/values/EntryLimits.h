#pragma once

#include "values/Money.h"

#include <QString>
#include <QtGlobal>

// The largest unit price and quantity a user may type or import. A line of
// both still fits Money's range only in part, so the line and the document
// total are checked as well; a stock quantity is held to what PostgreSQL's
// INTEGER column stores, on both backends alike.
namespace EntryLimits {

inline constexpr Money MaxPrice = Money::fromFen(999'999'999);    // ￥9,999,999.99
inline constexpr qint64 MaxQuantity = 99'999'999;
inline constexpr qint64 MaxStock = 2'147'483'647;

// "成本价不能超过9,999,999.99，请确认"
QString priceTooHigh(const QString &field);
// "数量不能超过99,999,999"
QString quantityTooHigh();

}
