/*
 * Backs the goods catalogue table SP_JCXXB: it lists rows for the grid through a paging reader,
 * validates an item's required fields and prices, saves an item under its code and deletes it. A
 * save runs check() first. Then, inside one transaction, it may claim a fresh code, refuses a
 * barcode that another item already carries, and updates the row or inserts one when no row was
 * updated. Barcodes are compared in the form storedBarcode() gives, both for single items and for
 * the bulk owner map and the shared-barcode report. The import reuses the static check(), writer()
 * and rowValues(), so imported rows meet the same rules.
 */
#include "masterdata/GoodsCatalogService.h"

#include "db/Database.h"
#include "grid/SqlRowPager.h"
#include "values/AsciiForms.h"
#include "values/EntryLimits.h"
#include "values/Money.h"

#include <optional>

namespace {

const QString kRequired = QStringLiteral("所填项不能为空，请确认");
const QString kRequiredCaption = QStringLiteral("错误");
const QString kPriceCaption = QStringLiteral("金额错误");

// The table's columns in grid order; GoodsColumn indexes both.
const QStringList &columnNames()
{
    // Eleven names whose positions must stay in step with GoodsColumn, with both title lists and
    // with rowValues().
    static const QStringList names{"SP_BH", "SP_TM",   "SP_NM", "SP_JM",  "SP_DL", "SP_DW",
                                   "SP_GG", "SP_GJDJ", "SP_LSJ", "SP_GYS", "BZ"};
    return names;
}

// The key filter lets several points through; such a price is refused by name.
Money price(const QString &text, const QString &field)
{
    // Text that does not parse, or a negative amount, is refused with a message naming the field;
    // then any amount above EntryLimits::MaxPrice is refused. Zero passes.
    const std::optional<Money> amount = Money::parse(text);
    if (!amount || amount->isNegative())
        throw GoodsRefusal(QStringLiteral("%1格式不正确，请确认").arg(field), kPriceCaption);
    if (*amount > EntryLimits::MaxPrice)
        throw GoodsRefusal(EntryLimits::priceTooHigh(field), kPriceCaption);
    return *amount;
}

QString currencyCell(const QVariant &value)
{
    // A NULL price shows as an empty cell rather than as a formatted amount.
    return value.isNull() ? QString() : moneyFromSql(value).toCurrencyText();
}

}

GoodsCatalogService::GoodsCatalogService(Database &db)
    : m_db(db)
{
}

const QStringList &GoodsCatalogService::exportTitles()
{
    static const QStringList titles{"商品编号", "商品条码", "商品名称", "商品简码", "商品分类", "商品单位",
                                    "商品规格", "采购单价", "零售价",   "供应商",   "说明"};
    return titles;
}

const QStringList &GoodsCatalogService::gridTitles()
{
    static const QStringList titles{"商品编号", "商品条码", "商品名称", "拼音简码", "商品分类", "单位",
                                    "商品规格", "采购单价", "零售价",   "供应商",   "说明"};
    return titles;
}

NumberSeries GoodsCatalogService::codeSeries()
{
    return NumberSeries::masterData(QStringLiteral("SP_BH"), QStringLiteral("SP_JCXXB"), QStringLiteral("商品编号"));
}

std::unique_ptr<RowPager> GoodsCatalogService::gridPager()
{
    // Goods codes are unique, so the code alone orders the pages.
    SqlRowPager::Listing listing{columnNames().join(QStringLiteral(", ")), QStringLiteral("SP_JCXXB"), {}, {},
                                 QStringLiteral("SP_BH")};
    // Maps each fetched row to cells by GoodsColumn position. Only Cost and Retail are reformatted
    // as currency; the other columns are shown as their plain text.
    return std::make_unique<SqlRowPager>(m_db, std::move(listing), [](const QSqlQuery &query) {
        QStringList cells;
        cells.reserve(GoodsColumn::Count);
        for (int column = 0; column < GoodsColumn::Count; ++column) {
            const QVariant value = query.value(column);
            cells << (column == GoodsColumn::Cost || column == GoodsColumn::Retail ? currencyCell(value)
                                                                                    : value.toString());
        }
        return cells;
    });
}

QList<QStringList> GoodsCatalogService::gridRows()
{
    return gridPager()->rows(0, -1);
}

GoodsCounts GoodsCatalogService::counts()
{
    // Two separate queries: the row total and categoryCount().
    return {m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_JCXXB")).toLongLong(), categoryCount()};
}

qint64 GoodsCatalogService::categoryCount()
{
    // Counted as the distinct values are listed, so goods without a category
    // make one more kind.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT SP_DL FROM SP_JCXXB) kinds")).toLongLong();
}

QString GoodsCatalogService::nextCode(const QDate &today)
{
    return Numbering(m_db).next(codeSeries(), today);
}

GoodsPrices GoodsCatalogService::check(const GoodsItem &item)
{
    // Only these six fields are required. Code, barcode, unit, short code and remark may be empty
    // here, and save() checks the code itself.
    for (const QString *field : {&item.name, &item.category, &item.size, &item.cost, &item.retail, &item.supplier})
        if (field->isEmpty())
            throw GoodsRefusal(kRequired, kRequiredCaption);
    const Money cost = price(item.cost, QStringLiteral("成本价"));
    const Money retail = price(item.retail, QStringLiteral("零售价"));
    // Equal prices pass; only a cost above retail is refused, for example a cost of 5.00 with a
    // retail price of 4.99.
    if (cost > retail)
        throw GoodsRefusal(QStringLiteral("零售价格不能小于购进价格，请确认"), kPriceCaption);
    return {cost, retail};
}

MasterRowWriter GoodsCatalogService::writer(Database &db)
{
    return MasterRowWriter(db, QStringLiteral("SP_JCXXB"), columnNames());
}

QStringList GoodsCatalogService::rowValues(const GoodsItem &item, const GoodsPrices &prices)
{
    return {item.code,     storedBarcode(item.barcode), item.name,  item.shortCode,
            item.category, item.unit,    item.size,  prices.cost.toPlainText(),
            prices.retail.toPlainText(), item.supplier, item.remark};
}

QString GoodsCatalogService::save(const GoodsItem &item, CodeOrigin origin)
{
    // Checked before check(), so a missing code gives the same required-field message.
    if (item.code.isEmpty())
        throw GoodsRefusal(kRequired, kRequiredCaption);
    const GoodsPrices prices = check(item);

    Transaction transaction(m_db);
    GoodsItem stored = item;
    if (origin == CodeOrigin::Proposed)
        stored.code = Numbering(m_db).claim(codeSeries(), item.code);
    // Runs after the claim, inside the transaction, and excludes the item's own code, so re-saving
    // an item with its current barcode passes.
    if (const std::optional<BarcodeOwner> owner = barcodeOwner(item.barcode, stored.code))
        throw GoodsRefusal(barcodeTakenText(item.barcode, *owner), kRequiredCaption);
    const QStringList values = rowValues(stored, prices);
    MasterRowWriter rows = writer(m_db);
    // Updates first and inserts only when no row carries the code, so one call covers both a new
    // item and a changed one.
    if (!rows.update(values))
        rows.insert(values);
    transaction.commit();
    return stored.code;
}

QString GoodsCatalogService::storedBarcode(const QString &barcode)
{
    // Scanners compare the barcode as ASCII, whatever mode typed it, and
    // stock rows are keyed by the trimmed barcode.
    return toAsciiForms(barcode).trimmed();
}

std::optional<BarcodeOwner> GoodsCatalogService::barcodeOwner(const QString &barcode, const QString &exceptCode)
{
    // Empty or whitespace-only input has no owner.
    const QString stored = storedBarcode(barcode);
    if (stored.isEmpty())
        return std::nullopt;
    // Ordering by code makes the lowest other code the reported owner when several items share the
    // barcode.
    QSqlQuery owner = m_db.exec(
        QStringLiteral("SELECT SP_BH, SP_NM FROM SP_JCXXB WHERE SP_TM = :tm AND SP_BH <> :bh ORDER BY SP_BH"),
        {{QStringLiteral(":tm"), stored}, {QStringLiteral(":bh"), exceptCode}});
    if (!owner.next())
        return std::nullopt;
    return BarcodeOwner{owner.value(0).toString(), owner.value(1).toString()};
}

QHash<QString, BarcodeOwner> GoodsCatalogService::barcodeOwners()
{
    QSqlQuery rows = m_db.exec(QStringLiteral("SELECT SP_TM, SP_BH, SP_NM FROM SP_JCXXB WHERE SP_TM <> '' ORDER BY SP_BH"));
    QHash<QString, BarcodeOwner> owners;
    while (rows.next())
        owners.insert(storedBarcode(rows.value(0).toString()), {rows.value(1).toString(), rows.value(2).toString()});
    return owners;
}

QString GoodsCatalogService::barcodeTakenText(const QString &barcode, const BarcodeOwner &owner)
{
    return QStringLiteral("条码“%1”已是商品 %2“%3”的条码，一个条码只能属于一种商品，请确认")
        .arg(storedBarcode(barcode), owner.code, owner.name);
}

QList<SharedBarcode> GoodsCatalogService::sharedBarcodes()
{
    // Stored barcodes are ASCII already; trimming in the query matches the
    // key the stock rows are kept under.
    QSqlQuery rows = m_db.exec(QStringLiteral(
        "SELECT g.SP_TM, g.SP_BH FROM SP_JCXXB g JOIN (SELECT TRIM(SP_TM) AS tm FROM SP_JCXXB WHERE TRIM(SP_TM) <> '' "
        "GROUP BY TRIM(SP_TM) HAVING COUNT(*) > 1) shared ON TRIM(g.SP_TM) = shared.tm ORDER BY shared.tm, g.SP_BH"));
    QList<SharedBarcode> shared;
    while (rows.next()) {
        const QString barcode = storedBarcode(rows.value(0).toString());
        // Rows arrive sorted by barcode, so a new entry starts whenever the barcode changes. For
        // example, rows (A,001), (A,005), (B,002) give A with 001 and 005, then B with 002.
        if (shared.isEmpty() || shared.constLast().barcode != barcode)
            shared << SharedBarcode{barcode, {}};
        shared.last().codes << rows.value(1).toString();
    }
    return shared;
}

QString GoodsCatalogService::sharedBarcodesText(const QList<SharedBarcode> &shared)
{
    // A heading line, followed by one line per shared barcode listing its codes.
    QStringList lines{QStringLiteral("以下条码被多个商品共用，这些商品的库存会合并到同一条库存记录，"
                                     "请在商品信息中为它们改填各自的条码：")};
    for (const SharedBarcode &barcode : shared)
        lines << QStringLiteral("条码 %1：%2").arg(barcode.barcode, barcode.codes.join(QStringLiteral("、")));
    return lines.join(QLatin1Char('\n'));
}

void GoodsCatalogService::remove(const QString &code)
{
    // A code that matches no row deletes nothing.
    m_db.exec(QStringLiteral("DELETE FROM SP_JCXXB WHERE SP_BH = :A"), {{QStringLiteral(":A"), code}});
}

QString GoodsCatalogService::openedStatus(const GoodsCounts &counts)
{
    // Both status texts take the goods count first and the category count second; they differ only
    // in wording.
    return QStringLiteral("系统信息:      共计商品记录数为：%1  种 , 其中共有  %2  类 ！")
        .arg(counts.goods)
        .arg(counts.categories);
}

QString GoodsCatalogService::savedStatus(const GoodsCounts &counts)
{
    return QStringLiteral("系统信息:      共计商品记录数为：%1  件 , 共有  %2  种类 ！")
        .arg(counts.goods)
        .arg(counts.categories);
}
