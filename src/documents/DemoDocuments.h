#pragma once

#include <QtGlobal>

#include <functional>

class Database;

// Fills an account set with generated audited purchase receipts (SP_CGB) and
// sales deliveries (SP_XSB) over the two years before today, as if every
// document had been saved and audited: numbers in the system's form claimed
// day by day, a few hundred goods from the catalogue (some selling far more
// than others), suppliers, customers, staff and operators, exact amounts,
// and stock rows that add up to the lines. For demonstrations and for
// measuring registers, statistics and rankings over many lines.
namespace DemoDocuments {

// Lines written so far and lines asked for.
using Progress = std::function<void(qint64 written, qint64 total)>;

// How many goods the lines are spread over.
inline constexpr int GoodsPool = 300;

// Writes the lines in one transaction (the catalogue first gets demonstration
// goods when it has none), receipts first. A delivery line takes no more
// than is in stock while any goods item has some, so stock stays positive
// as long as the receipts cover the deliveries. Throws NumberingError when
// the document numbering is not set up. Returns the lines written.
qint64 add(Database &db, qint64 receiptLines, qint64 deliveryLines, const Progress &progress = {},
           quint32 seed = 1);

}
