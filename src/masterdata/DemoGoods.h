#pragma once

#include <QtGlobal>

class Database;

// Fills a goods catalogue with generated but plausible goods: Chinese names
// and their short codes, categories, specifications, units, valid EAN-13
// barcodes, suppliers and prices (retail above cost). For demonstrations and
// for measuring the catalogue with many goods. The same seed gives the same goods.
namespace DemoGoods {

// Appends `count` goods numbered after the goods already stored, in one
// transaction, and registers their codes as taken. Throws NumberingError
// when the goods numbering is not set up. Returns the number added.
qint64 add(Database &db, qint64 count, quint32 seed = 1);

}
