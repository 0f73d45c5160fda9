/*
 * Handles the entry side of orders, receipts and deliveries, all kept as lines in SP_DDB.
 * documentKind() returns info built once per kind, and that info decides pricing, goods source,
 * numbering and reservation. findGoods() reads the catalogue for purchases or the stock table for
 * sales. save() runs saveOnce() under the database's retry. saveOnce() refuses a bad header or bad
 * lines before its transaction opens, then claims the number, marks any imported order, writes one
 * row per line and reserves the number for receipts and deliveries. total() and checkLines() hold
 * the money-range rules that DocumentDraft also relies on.
 */
#include "documents/DocumentService.h"

#include "db/Database.h"
#include "values/AsciiForms.h"
#include "values/DateText.h"
#include "values/EntryLimits.h"

namespace {

// These are the DDZT status values that saves write and that imports compare against.
const QString kNotAudited = QStringLiteral("未审核");
const QString kAudited = QStringLiteral("已审核");
const QString kProcessed = QStringLiteral("已处理");

// An order's name is both its LX value and the filter its number series is built on. Orders have
// no reservation table or column.
DocumentKindInfo order(const char *name, bool purchase, const char *numberType)
{
    const QString lx = QString::fromUtf8(name);
    return {lx, purchase, true,
            NumberSeries::documentPer(QStringLiteral("PS_DDH"), QStringLiteral("SP_DDB"), QString::fromUtf8(numberType),
                                      QStringLiteral("LX"), lx),
            {}, {}};
}

// The number series is built on the same table and column that saveOnce() later uses to reserve
// the number.
DocumentKindInfo stockDocument(const char *name, bool purchase, const char *numberType, const char *table,
                               const char *column)
{
    const NumberSeries series = NumberSeries::document(QLatin1String(column), QLatin1String(table),
                                                       QString::fromUtf8(numberType));
    return {QString::fromUtf8(name), purchase, false, series, QLatin1String(table), QLatin1String(column)};
}

QString text(const QSqlQuery &query, const char *column)
{
    return query.value(QLatin1String(column)).toString();
}

// The goods columns every line query selects first: barcode, code, name,
// short code, category, size, unit, cost and retail price.
DocumentLine goodsLine(const QSqlQuery &query, bool purchase)
{
    DocumentLine line;
    line.barcode = query.value(0).toString();
    line.code = query.value(1).toString();
    line.name = query.value(2).toString();
    line.shortCode = query.value(3).toString();
    line.category = query.value(4).toString();
    line.size = query.value(5).toString();
    line.unit = query.value(6).toString();
    const Money cost = moneyFromSql(query.value(7));
    const Money retail = moneyFromSql(query.value(8));
    // Purchase kinds price at cost and keep retail as the other price; sales kinds do the reverse.
    // For example, cost 8.00 and retail 12.00 give a sales line a unit price of 12.00 and an other
    // price of 8.00.
    line.unitPrice = purchase ? cost : retail;
    line.otherPrice = purchase ? retail : cost;
    return line;
}

}

void bindGoodsColumns(QVariantMap &params, const DocumentLine &line)
{
    params.insert(QStringLiteral(":tm"), line.barcode);
    params.insert(QStringLiteral(":bh"), line.code);
    params.insert(QStringLiteral(":mc"), line.name);
    params.insert(QStringLiteral(":jm"), line.shortCode);
    params.insert(QStringLiteral(":dl"), line.category);
    params.insert(QStringLiteral(":gg"), line.size);
    params.insert(QStringLiteral(":dw"), line.unit);
}

const DocumentKindInfo &documentKind(DocumentKind kind)
{
    // These function-local statics are built on the first call only and are shared by every later
    // call.
    static const DocumentKindInfo purchaseOrder = order("采购订单", true, "采购订单编号");
    static const DocumentKindInfo salesOrder = order("销售订单", false, "销售订单编号");
    static const DocumentKindInfo receipt = stockDocument("采购入库单", true, "采购编号", "SP_CGB", "RK_BH");
    static const DocumentKindInfo delivery = stockDocument("销售出库单", false, "销售编号", "SP_XSB", "SP_XSBH");
    switch (kind) {
    case DocumentKind::PurchaseOrder:
        return purchaseOrder;
    case DocumentKind::SalesOrder:
        return salesOrder;
    case DocumentKind::PurchaseReceipt:
        return receipt;
    case DocumentKind::SalesDelivery:
        return delivery;
    }
    // An enum value outside the four kinds falls back to the purchase order info.
    return purchaseOrder;
}

DocumentKind importedOrderKind(DocumentKind kind)
{
    // Receipts import purchase orders and deliveries import sales orders. An order kind maps to
    // itself.
    return documentKind(kind).purchase ? DocumentKind::PurchaseOrder : DocumentKind::SalesOrder;
}

DocumentService::DocumentService(Database &db)
    : m_db(db)
{
}

QStringList DocumentService::distinctValues(const QString &column, const QString &table)
{
    // Column and table come only from the literals passed by this file's callers. The condition
    // drops empty values, and ORDER BY sorts the list.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 <> '' ORDER BY %1").arg(column, table));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QStringList DocumentService::partnerNames(DocumentKind kind)
{
    return documentKind(kind).purchase ? distinctValues(QStringLiteral("GYS_NM"), QStringLiteral("GYS_XXB"))
                                       : distinctValues(QStringLiteral("KH_NM"), QStringLiteral("KH_XXB"));
}

QStringList DocumentService::staffNames()
{
    return distinctValues(QStringLiteral("姓名"), QStringLiteral("RY_XXB"));
}

QStringList DocumentService::settlementMethods()
{
    return distinctValues(QStringLiteral("付款方式定义"), QStringLiteral("DY_FKFS"));
}

QString DocumentService::proposeNumber(DocumentKind kind, const QDate &today)
{
    return Numbering(m_db).next(documentKind(kind).numbers, today);
}

std::optional<DocumentLine> DocumentService::goodsByBarcode(DocumentKind kind, const QString &barcode)
{
    // Full-width characters are read in their ASCII form and surrounding spaces are trimmed. A
    // blank barcode returns nullopt without running a query.
    const QString typed = toAsciiForms(barcode).trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    return findGoods(kind, QStringLiteral("SP_TM"), typed);
}

std::optional<DocumentLine> DocumentService::goodsByCode(DocumentKind kind, const QString &code)
{
    // Unlike a barcode, the code is compared exactly as given, with no ASCII conversion or
    // trimming.
    return findGoods(kind, QStringLiteral("SP_BH"), code);
}

std::optional<DocumentLine> DocumentService::findGoods(DocumentKind kind, const QString &column, const QString &value)
{
    const bool purchase = documentKind(kind).purchase;
    // Purchases may order anything in the catalogue; sales only what has a stock row.
    const QString table = purchase ? QStringLiteral("SP_JCXXB") : QStringLiteral("SP_XXB");
    const QString stock = purchase ? QString() : QStringLiteral(", SP_GJSL");
    // Only sales queries add SP_GJSL, which becomes column 9. When several rows share the value,
    // ORDER BY SP_BH makes the lowest code the one that is used.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, "
                                               "SP_LSJ%1 FROM %2 WHERE %3 = :A ORDER BY SP_BH")
                                    .arg(stock, table, column),
                                {{QStringLiteral(":A"), value}});
    if (!query.next())
        return std::nullopt;
    DocumentLine line = goodsLine(query, purchase);
    // Goods that are found but have no barcode throw here, so they never reach a draft.
    requireBarcode(line.barcode, line.name);
    if (!purchase)
        line.stockLimit = query.value(9).toLongLong();
    return line;
}

QString DocumentService::save(DocumentKind kind, const DocumentHeader &header, const QList<DocumentLine> &lines)
{
    // Each retry calls saveOnce() again, which opens a fresh transaction and claims a number
    // again.
    return m_db.retrying([&] { return saveOnce(kind, header, lines); });
}

QString DocumentService::saveOnce(DocumentKind kind, const DocumentHeader &header, const QList<DocumentLine> &lines)
{
    const DocumentKindInfo &info = documentKind(kind);
    // A whitespace-only value counts as empty. Orders name the person 负责人 and the other kinds name
    // them 经办人.
    if (header.partner.trimmed().isEmpty() || header.person.trimmed().isEmpty())
        throw DocumentRefusal(info.order ? QStringLiteral("供应商/客户和负责人不能为空")
                                         : QStringLiteral("供应商/客户和经办人不能为空"),
                              QStringLiteral("出错"));
    // An empty grid or a line without a quantity would store a line that
    // moves nothing and still use up a number.
    if (lines.isEmpty())
        throw DocumentRefusal(QStringLiteral("单据中没有商品，请先录入商品后再保存"), QStringLiteral("提示"));
    // Row numbers in the message count from 1, matching the grid's first column.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).quantity <= 0)
            throw DocumentRefusal(QStringLiteral("第%1行商品“%2”的数量为0，请输入数量后再保存")
                                      .arg(i + 1)
                                      .arg(lines.at(i).name),
                                  QStringLiteral("提示"));
    }
    // Every refusal so far happens before the transaction opens, so a refused document claims no
    // number.
    checkLines(lines);

    Transaction transaction(m_db);
    // The claimed number can differ from the proposed header.number when that number has been
    // taken; the claimed one is stored and returned.
    const QString number = Numbering(m_db).claim(info.numbers, header.number);
    // The order is marked inside the same transaction, so a refusal here also gives back the
    // claimed number, keeping the save all or nothing.
    if (!header.importedOrder.isEmpty()) {
        // Only the workstation whose update finds the order still audited may
        // import it; another one that imported it meanwhile leaves 0 rows.
        const int marked = m_db.execAffected(
            QStringLiteral("UPDATE SP_DDB SET DDZT = :done WHERE PS_DDH = :n AND LX = :lx AND DDZT = :audited"),
            {{QStringLiteral(":done"), kProcessed},
             {QStringLiteral(":n"), header.importedOrder},
             {QStringLiteral(":lx"), documentKind(importedOrderKind(kind)).name},
             {QStringLiteral(":audited"), kAudited}});
        if (marked == 0)
            throw DocumentRefusal(QStringLiteral("订单“%1”已不是已审核状态，可能已在其他工作站导入，本单据没有保存")
                                      .arg(header.importedOrder),
                                  QStringLiteral("提示"));
    }

    const QString insert = QStringLiteral(
        "INSERT INTO SP_DDB (PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, BZ, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, "
        "SP_GG, SP_DW, SP_GJDJ, SP_LSJ, SP_SL, ZJE) VALUES (:n, :lx, :zt, :rq, :gk, :jbr, :js, :czy, :bz, :tm, :bh, "
        ":mc, :jm, :dl, :gg, :dw, :gjdj, :lsj, :sl, :je)");
    // The header values are bound once. Each line then overwrites the goods, price, quantity and
    // amount entries in the same map before its insert.
    SqlParams params{{QStringLiteral(":n"), number},
                     {QStringLiteral(":lx"), info.name},
                     {QStringLiteral(":zt"), kNotAudited},
                     {QStringLiteral(":rq"), DateText::day(header.date)},
                     {QStringLiteral(":gk"), header.partner},
                     {QStringLiteral(":jbr"), header.person},
                     {QStringLiteral(":js"), header.settlement},
                     {QStringLiteral(":czy"), header.operatorId},
                     {QStringLiteral(":bz"), header.remark}};
    for (const DocumentLine &line : lines) {
        // SP_GJDJ always stores cost and SP_LSJ always stores retail, whatever the kind, so a
        // sales line's prices are swapped back into those columns.
        const Money cost = info.purchase ? line.unitPrice : line.otherPrice;
        const Money retail = info.purchase ? line.otherPrice : line.unitPrice;
        bindGoodsColumns(params, line);
        params.insert(QStringLiteral(":gjdj"), cost.toPlainText());
        params.insert(QStringLiteral(":lsj"), retail.toPlainText());
        params.insert(QStringLiteral(":sl"), line.quantity);
        params.insert(QStringLiteral(":je"), line.amount().toPlainText());
        m_db.exec(insert, params);
    }
    // Only receipts and deliveries have a reservation table, and it keeps their number until the
    // audit writes the register lines.
    if (!info.reservationTable.isEmpty())
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:n)").arg(info.reservationTable, info.reservationColumn),
                  {{QStringLiteral(":n"), number}});
    transaction.commit();
    return number;
}

QList<OrderSummary> DocumentService::importableOrders(DocumentKind kind)
{
    // DISTINCT over the header columns gives one row per distinct header rather than one per line.
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT DISTINCT PS_DDH, DDRQ, GK, JBR, DDZT, BZ, CZY FROM SP_DDB WHERE LX = :lx AND DDZT = :zt "
                       "ORDER BY PS_DDH"),
        {{QStringLiteral(":lx"), documentKind(importedOrderKind(kind)).name}, {QStringLiteral(":zt"), kAudited}});
    QList<OrderSummary> orders;
    while (query.next())
        orders << OrderSummary{text(query, "PS_DDH"), text(query, "DDRQ"), text(query, "GK"), text(query, "JBR"),
                               text(query, "DDZT"),   text(query, "BZ"),   text(query, "CZY")};
    return orders;
}

QList<DocumentLine> DocumentService::orderLines(DocumentKind kind, const QString &orderNumber)
{
    const bool purchase = documentKind(kind).purchase;
    // ORDER BY ID returns the lines in insert order. goodsLine() prices them for the importing
    // kind, and checkLines() then refuses stored prices or quantities that are now beyond the
    // limits.
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, SP_SL FROM SP_DDB "
                       "WHERE PS_DDH = :n AND LX = :lx ORDER BY ID"),
        {{QStringLiteral(":n"), orderNumber}, {QStringLiteral(":lx"), documentKind(importedOrderKind(kind)).name}});
    QList<DocumentLine> lines;
    while (query.next()) {
        DocumentLine line = goodsLine(query, purchase);
        requireBarcode(line.barcode, line.name);
        line.quantity = query.value(9).toLongLong();
        lines << line;
    }
    checkLines(lines);
    return lines;
}

QString DocumentService::missingBarcodeText(const QString &goodsName)
{
    return QStringLiteral("商品“%1”没有条码，请先在商品信息中填写条码").arg(goodsName);
}

void DocumentService::requireBarcode(const QString &barcode, const QString &goodsName)
{
    // A barcode made only of spaces counts as missing.
    if (barcode.trimmed().isEmpty())
        throw DocumentRefusal(missingBarcodeText(goodsName), QStringLiteral("提示"));
}

QString DocumentService::lineCountText(int gridRows)
{
    return QStringLiteral("系统提示：您当前共录入条%1记录").arg(gridRows);
}

std::optional<Money> DocumentService::total(const QList<DocumentLine> &lines)
{
    // The sum starts at zero, so an empty list gives zero, not nullopt. For example, lines of 2 ×
    // 3.00 and 1 × 4.50 total 10.50. The first overflow sets nullopt and stops the loop.
    std::optional<Money> total = Money();
    for (const DocumentLine &line : lines) {
        const std::optional<Money> amount = line.unitPrice.times(line.quantity);
        total = amount ? total->plus(*amount) : std::nullopt;
        if (!total)
            break;
    }
    return total;
}

void DocumentService::checkLines(const QList<DocumentLine> &lines)
{
    const QString caption = QStringLiteral("金额错误");
    // Each line is checked for its price limit, then its quantity limit, then its amount's range.
    // The first failing line throws, named by its 1-based row. The total is checked only after
    // every line has passed.
    for (int i = 0; i < lines.size(); ++i) {
        const DocumentLine &line = lines.at(i);
        const QString which = QStringLiteral("第%1行商品“%2”的").arg(i + 1).arg(line.name);
        // Prices stored before the catalogue held them to the limit.
        if (line.unitPrice > EntryLimits::MaxPrice)
            throw DocumentRefusal(which + EntryLimits::priceTooHigh(QStringLiteral("单价")), caption);
        if (line.quantity > EntryLimits::MaxQuantity)
            throw DocumentRefusal(which + EntryLimits::quantityTooHigh(), caption);
        if (!line.unitPrice.times(line.quantity))
            throw DocumentRefusal(which + MoneyOverflow().message(), caption);
    }
    if (!total(lines))
        throw DocumentRefusal(QStringLiteral("单据的共计") + MoneyOverflow().message(), caption);
}

QString DocumentService::totalText(const QList<DocumentLine> &lines)
{
    const std::optional<Money> sum = total(lines);
    // When the total overflows, the overflow message appears where the amount would be.
    return sum ? totalText(*sum) : QStringLiteral("共计金额：") + MoneyOverflow().message();
}

QString DocumentService::totalText(const Money &total)
{
    return QStringLiteral("共计金额：") + total.toCurrencyText();
}
