#pragma once

#include "UserError.h"
#include "masterdata/MasterRowWriter.h"
#include "numbering/Numbering.h"
#include "values/Money.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>

class Database;
class RowPager;

// The columns of the goods grid, in the order SP_JCXXB is shown and printed.
namespace GoodsColumn {
enum : int { Code, Barcode, Name, ShortCode, Category, Unit, Size, Cost, Retail, Supplier, Remark, Count };
}

// One goods item as the edit fields hold it; the prices are typed text.
struct GoodsItem
{
    QString code;       // SP_BH
    QString barcode;    // SP_TM
    QString name;       // SP_NM
    QString shortCode;  // SP_JM
    QString category;   // SP_DL
    QString unit;       // SP_DW
    QString size;       // SP_GG
    QString cost;       // SP_GJDJ
    QString retail;     // SP_LSJ
    QString supplier;   // SP_GYS, the supplier's name
    QString remark;     // BZ
};

// A goods item the catalogue refuses to store; shown with a warning icon.
class GoodsRefusal : public UserError
{
public:
    using UserError::UserError;
};

// The prices of an item that passed the catalogue's checks.
struct GoodsPrices
{
    Money cost;
    Money retail;
};

// The goods item a barcode already belongs to.
struct BarcodeOwner
{
    QString code;
    QString name;
};

// A barcode that several goods items carry, and their codes in order.
struct SharedBarcode
{
    QString barcode;
    QStringList codes;
};

struct GoodsCounts
{
    qint64 goods = 0;
    qint64 categories = 0;   // distinct SP_DL values, an empty category counting as one
};

// The goods catalogue SP_JCXXB: the rows of the catalogue grid, saving an item
// under its code and deleting it.
class GoodsCatalogService
{
public:
    // How a save treats its code. A code that 添加 proposed may meanwhile have
    // been saved by another workstation; such an item moves on to the next free
    // code instead of overwriting the other one. A code read from the grid is
    // the item being changed.
    enum class CodeOrigin { Proposed, Existing };

    explicit GoodsCatalogService(Database &db);

    static const QStringList &gridTitles();
    // Row 1 of the exported sheet; an import recognises these titles.
    static const QStringList &exportTitles();
    // The numbers goods codes are drawn from.
    static NumberSeries codeSeries();

    // The grid's listing, read a page at a time: every item as the grid
    // shows it, in code order, prices in the currency format.
    std::unique_ptr<RowPager> gridPager();
    // Every row of gridPager() at once.
    QList<QStringList> gridRows();
    GoodsCounts counts();
    qint64 categoryCount();
    // The code 添加 proposes. Throws NumberingError when the goods numbering is not set up.
    QString nextCode(const QDate &today);

    // The rules every stored item meets, its code aside: the required fields
    // are filled, both prices are amounts and the cost is not above the
    // retail price; no price above EntryLimits::MaxPrice. Throws GoodsRefusal.
    static GoodsPrices check(const GoodsItem &item);
    // SP_JCXXB's columns in GoodsColumn order, and an item's values for them.
    static MasterRowWriter writer(Database &db);
    static QStringList rowValues(const GoodsItem &item, const GoodsPrices &prices);

    // Checks the item and stores it: the row under its code is updated, or a
    // new row added. Returns the code the item was stored under. Throws
    // GoodsRefusal for a missing field, a bad price or a barcode that another
    // goods item has, NumberingError, DbError.
    QString save(const GoodsItem &item, CodeOrigin origin);
    void remove(const QString &code);

    // Stock rows are keyed by barcode, so a barcode belongs to one goods item;
    // the barcode may be empty. Barcodes are compared as stored: ASCII forms,
    // trimmed.
    static QString storedBarcode(const QString &barcode);
    // The item other than `exceptCode` that has the barcode; none for an empty one.
    std::optional<BarcodeOwner> barcodeOwner(const QString &barcode, const QString &exceptCode);
    // Every stored barcode and an item that has it, for checking many rows at once.
    QHash<QString, BarcodeOwner> barcodeOwners();
    static QString barcodeTakenText(const QString &barcode, const BarcodeOwner &owner);
    // Barcodes that several goods items share (rows stored before the rule
    // held), in barcode order; these items' stock is merged.
    QList<SharedBarcode> sharedBarcodes();
    // The list in words, one barcode a line.
    static QString sharedBarcodesText(const QList<SharedBarcode> &shared);

    // The status line after opening and after a save.
    static QString openedStatus(const GoodsCounts &counts);
    static QString savedStatus(const GoodsCounts &counts);

private:
    Database &m_db;
};
