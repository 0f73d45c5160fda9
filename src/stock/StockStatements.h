#pragma once

#include "db/Database.h"

#include <QString>

// The statements that move a stock row for a line of a register, shared by
// the audit and by the corrections of audited lines, so both move and value
// stock the same way and keep to the same range. Each changes no row when
// the row is missing or its figures would leave their range; add
// StockLedger::ReturningBalance to learn which.
namespace StockStatements {

// Stock amounts are summed in whole fen: SQLite keeps a numeric value as a
// binary double, and adding doubles drifts, while the fen sum is exact and
// each stored value stays the nearest double to the exact amount. On
// PostgreSQL numeric is exact either way.
QString sumInFen(const QString &stored, const QString &fenTerm);

// A stock row's new quantity and value in fen, worked out in 64 bits so that
// the range check itself cannot overflow PostgreSQL's INTEGER column.
QString newStock(const QString &stored, const QString &change);

// The condition under which a stock row may take the new figures: quantity
// and value stay within the limits both backends keep (:minq/:maxq, :maxfen).
QString stockInRange(const QString &quantity, const QString &fen);
SqlParams stockLimits();

// Takes a quantity off and values the rest at a cost per unit, as a delivery
// does; a negative quantity puts goods back.
const QString &outAtCost();
SqlParams outAtCostParams(const QString &barcode, qint64 quantity, qint64 costFen);

// Takes a quantity and a value off, as a purchase return does; negative
// figures add them.
const QString &outByAmount();
SqlParams outByAmountParams(const QString &barcode, qint64 quantity, qint64 valueFen);

}
