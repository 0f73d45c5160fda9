/*
 * Audits, cancels and reverses the document kinds that managedKind describes. Each public action
 * runs in a retried transaction and starts by changing the status column of all the document's
 * rows in one UPDATE guarded by the current status. A concurrent action on the same document
 * therefore waits and then sees the new status. Audits of receipts and deliveries copy the lines
 * into the SP_CGB or SP_XSB register and post stock movements through StockLedger; returns post
 * their single line. Reversal deletes the register lines, restores the number placeholder and
 * replays the ledger movements backwards. Refusals are thrown as DocumentRefusal before commit.
 */
#include "documents/DocumentAuditService.h"

#include "db/Database.h"
#include "documents/ReturnService.h"
#include "finance/MonthEndClosing.h"
#include "masterdata/TextSearch.h"
#include "oplog/OperationLog.h"
#include "reports/LookupService.h"
#include "stock/StockLedger.h"
#include "stock/StockStatements.h"
#include "values/AsciiForms.h"
#include "values/DateText.h"
#include "values/EntryLimits.h"

#include <QLocale>

#include <QHash>

#include <algorithm>

namespace {

// Converts UTF-8 literals so the Chinese titles survive as QStrings.
QStringList titles(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// The columns a line query selects, by position in ManagedLine.
struct LineColumns
{
    QString code;
    QString name;
    QString price;
    QString quantity;
    QString amount;
    // An empty otherPrice makes lines() select the literal '' in its place, keeping the later
    // positions fixed.
    QString otherPrice;   // empty: none
};

// The list columns of the four SP_DDB kinds, paired by position with each kind's seven titles.
const QStringList kDocumentListColumns = {QStringLiteral("PS_DDH"), QStringLiteral("DDRQ"), QStringLiteral("JBR"),
                                          QStringLiteral("JSFS"),   QStringLiteral("GK"),   QStringLiteral("DDZT"),
                                          QStringLiteral("CZY")};

// The first two search columns are flagged, so their keyword is matched in ASCII form.
QList<SearchColumn> documentSearch(const char *numberLabel)
{
    return {{QString::fromUtf8(numberLabel), QStringLiteral("PS_DDH"), true},
            {QStringLiteral("条码"), QStringLiteral("SP_TM"), true},
            {QStringLiteral("名称"), QStringLiteral("SP_MC")},
            {QStringLiteral("简码"), QStringLiteral("SP_JM")},
            {QStringLiteral("分类"), QStringLiteral("SP_DL")},
            {QStringLiteral("状态"), QStringLiteral("DDZT")}};
}

const QList<SearchColumn> kReturnSearch = {
    {QStringLiteral("退货编号"), QStringLiteral("TH_BH"), true}, {QStringLiteral("条码"), QStringLiteral("SP_TM"), true},
    {QStringLiteral("名称"), QStringLiteral("SP_NM")},           {QStringLiteral("简码"), QStringLiteral("SP_JM")},
    {QStringLiteral("分类"), QStringLiteral("SP_DL")},           {QStringLiteral("状态"), QStringLiteral("DJZT")}};

// Every order, receipt and delivery lives in SP_DDB. The kind's name, purchase flag and document
// kind come from its DocumentKindInfo, and the number, status and date columns are shared.
ManagedKindInfo documentInfo(DocumentKind entry, QStringList listTitles, const char *numberLabel, StockEffect effect)
{
    const DocumentKindInfo &kind = documentKind(entry);
    return {kind.name,           QStringLiteral("SP_DDB"),    kind.name,
            QStringLiteral("PS_DDH"), QStringLiteral("DDZT"), QStringLiteral("DDRQ"),
            kDocumentListColumns, std::move(listTitles),     4,
            documentSearch(numberLabel), kind.purchase,      effect,
            entry};
}

ManagedKindInfo returnInfo(const char *name, const char *table, const char *partner, QStringList listTitles,
                           StockEffect effect)
{
    // Only purchase returns count as purchase, and no return has a document kind.
    return {QString::fromUtf8(name),
            QLatin1String(table),
            {},
            QStringLiteral("TH_BH"),
            QStringLiteral("DJZT"),
            QStringLiteral("RQ"),
            {QStringLiteral("TH_BH"), QStringLiteral("RQ"), QStringLiteral("JBR"), QLatin1String(partner),
             QStringLiteral("CZY"), QStringLiteral("DJZT")},
            std::move(listTitles),
            3,
            kReturnSearch,
            effect == StockEffect::PurchaseReturn,
            effect,
            std::nullopt};
}

// lineColumns compares against this table to drop the other-price column for distribution lines.
const QString kDistributionTable = QStringLiteral("SP_PSB");

ManagedKindInfo distributionInfo()
{
    return {QStringLiteral("配送订单"),
            kDistributionTable,
            {},
            QStringLiteral("PS_DDH"),
            QStringLiteral("DDZT"),
            QStringLiteral("DDRQ"),
            {QStringLiteral("PS_DDH"), QStringLiteral("DDRQ"), QStringLiteral("PSY"), QStringLiteral("PS_RQ"),
             QStringLiteral("PS_DZ"), QStringLiteral("DDZT"), QStringLiteral("CZY")},
            titles({"订单号", "订单日期", "配送员", "配送日期", "配送地址", "订单状态", "操作员"}),
            4,
            {{QStringLiteral("订单号"), QStringLiteral("PS_DDH"), true},
             {QStringLiteral("条码"), QStringLiteral("SP_TM"), true},
             {QStringLiteral("名称"), QStringLiteral("SP_MC")},
             {QStringLiteral("简码"), QStringLiteral("SP_JM")},
             {QStringLiteral("分类"), QStringLiteral("SP_DL")},
             {QStringLiteral("配送员"), QStringLiteral("PSY")},
             {QStringLiteral("状态"), QStringLiteral("DDZT")}},
            false,
            StockEffect::None,
            std::nullopt};
}

LineColumns lineColumns(const ManagedKindInfo &info)
{
    // Returns put their source document number where other kinds put the goods code, and they
    // carry no other price.
    if (info.effect == StockEffect::PurchaseReturn)
        return {QStringLiteral("CG_BH"), QStringLiteral("SP_NM"), QStringLiteral("SP_GJDJ"), QStringLiteral("SP_THSL"),
                QStringLiteral("SP_THJE"), {}};
    if (info.effect == StockEffect::SalesReturn)
        return {QStringLiteral("XS_BH"), QStringLiteral("SP_NM"), QStringLiteral("SP_XSDJ"), QStringLiteral("SP_XSSL"),
                QStringLiteral("SP_XSJE"), {}};
    const QString cost = QStringLiteral("SP_GJDJ");
    const QString retail = QStringLiteral("SP_LSJ");
    // Distribution lines keep the retail price only.
    const QString other = info.table == kDistributionTable ? QString() : info.purchase ? retail : cost;
    return {QStringLiteral("SP_BH"), QStringLiteral("SP_MC"), info.purchase ? cost : retail, QStringLiteral("SP_SL"),
            QStringLiteral("ZJE"), other};
}

// "WHERE number = :n", with the kind's LX for the kinds that share SP_DDB.
QString documentCondition(const ManagedKindInfo &info, SqlParams &params, const QString &number)
{
    // Appends the parameters to the caller's params and returns the condition with a leading
    // space, ready to concatenate.
    params.insert(QStringLiteral(":n"), number);
    if (info.kindFilter.isEmpty())
        return QStringLiteral(" WHERE %1 = :n").arg(info.numberColumn);
    params.insert(QStringLiteral(":lx"), info.kindFilter);
    return QStringLiteral(" WHERE %1 = :n AND LX = :lx").arg(info.numberColumn);
}

// The register a receipt or delivery posts its lines to.
struct Register
{
    QString table;
    QString number;
    QString quantity;
    QString amount;
    QString partner;
};

Register registerOf(StockEffect effect)
{
    // Any effect other than Receipt maps to the sales register; callers pass only Receipt or
    // Delivery.
    if (effect == StockEffect::Receipt)
        return {QStringLiteral("SP_CGB"), QStringLiteral("RK_BH"), QStringLiteral("SP_GJSL"), QStringLiteral("SP_CGJE"),
                QStringLiteral("SP_GYS")};
    return {QStringLiteral("SP_XSB"), QStringLiteral("SP_XSBH"), QStringLiteral("SP_XSSL"), QStringLiteral("SP_XSJE"),
            QStringLiteral("SP_KH")};
}

using StockStatements::newStock;
using StockStatements::stockInRange;
using StockStatements::stockLimits;
using StockStatements::sumInFen;

// Adds quantity and value to the barcode's stock row, or creates the row.
// The insert cannot duplicate: two workstations that both find no row meet
// at the unique barcode index, and the later one adds instead. A row whose
// figures would leave their range is left alone and no row counts as changed.
const QString kStockIn =
    QStringLiteral(
        "INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJSL, SP_GJDJ, SP_LSJ, SP_CGJE, SP_GYS, "
        "JBR, RQ, RDRQ) VALUES (:tm, :bh, :nm, :jm, :dl, :gg, :dw, :sl, :gjdj, :lsj, :je, :gys, :jbr, :rq, :rq2) "
        "ON CONFLICT (SP_TM) DO UPDATE SET SP_GJSL = COALESCE(SP_XXB.SP_GJSL, 0) + excluded.SP_GJSL, SP_CGJE = ")
    + sumInFen(QStringLiteral("SP_XXB.SP_CGJE"), QStringLiteral("+ ROUND(excluded.SP_CGJE * 100)"))
    + QStringLiteral(" WHERE ")
    + stockInRange(newStock(QStringLiteral("SP_XXB.SP_GJSL"), QStringLiteral("+ excluded.SP_GJSL")),
                   QStringLiteral("ROUND(COALESCE(SP_XXB.SP_CGJE, 0) * 100) + ROUND(excluded.SP_CGJE * 100)"));

const QString kStockOutAtCost = StockStatements::outAtCost();

// What a stock row gets or adds from one line.
struct StockIn
{
    qint64 quantity;
    Money cost;
    Money retail;
    Money amount;
    QVariant supplier;
    QVariant person;
};

// The parameters of kStockIn for a line whose columns 0 and 2 to 6 are the
// barcode, name, short code, category, size and unit.
SqlParams stockInParams(const QSqlQuery &line, const QVariant &code, const StockIn &in, const QString &day)
{
    SqlParams params = stockLimits();
    params.insert({{QStringLiteral(":tm"), line.value(0).toString().trimmed()},
            {QStringLiteral(":bh"), code},
            {QStringLiteral(":nm"), line.value(2)},
            {QStringLiteral(":jm"), line.value(3)},
            {QStringLiteral(":dl"), line.value(4)},
            {QStringLiteral(":gg"), line.value(5)},
            {QStringLiteral(":dw"), line.value(6)},
            {QStringLiteral(":sl"), in.quantity},
            {QStringLiteral(":gjdj"), in.cost.toPlainText()},
            {QStringLiteral(":lsj"), in.retail.toPlainText()},
            {QStringLiteral(":je"), in.amount.toPlainText()},
            {QStringLiteral(":gys"), in.supplier},
            {QStringLiteral(":jbr"), in.person},
            {QStringLiteral(":rq"), day},
            {QStringLiteral(":rq2"), day}});
    return params;
}

// A stock movement refused by its statement's range condition: the row
// exists (or the insert met it) but would leave the range.
DocumentRefusal stockOutOfRange(const QString &name, const QString &barcode)
{
    // The quantity limit is formatted with English group separators, and the amount limit as
    // currency text.
    return DocumentRefusal(QStringLiteral("审核失败：商品“%1”（条码 %2）的库存将超出允许范围（库存数量最多%3，"
                                          "库存金额最多%4），本单没有审核")
                               .arg(name, barcode, QLocale(QLocale::English).toString(EntryLimits::MaxStock),
                                    Money::fromFen(Money::MaxFen).toCurrencyText()),
                           QStringLiteral("错误"));
}

const QString kStockOutByAmount = StockStatements::outByAmount();

// Takes back what movements added (:q, :fen; negative to give back what
// they took). Stock that came in may not be taken back below nothing: it
// was sold or returned meanwhile.
const QString kStockBack =
    StockStatements::outByAmount() + QStringLiteral(" AND (:q3 <= 0 OR COALESCE(SP_GJSL, 0) >= :q4)");

// The returns made against a receipt's or a delivery's lines.
struct ReturnTable
{
    QString table;
    QString source;
    QString caption;
};

// Receipts are returned in CG_THB through CG_BH, and deliveries in XS_THB through XS_BH.
ReturnTable returnsOf(StockEffect effect)
{
    if (effect == StockEffect::Receipt)
        return {QStringLiteral("CG_THB"), QStringLiteral("CG_BH"), QStringLiteral("采购退货单")};
    return {QStringLiteral("XS_THB"), QStringLiteral("XS_BH"), QStringLiteral("销售退货单")};
}

// kStockIn's parameters that create a missing stock row with nothing in it.
SqlParams creatingRow(SqlParams params)
{
    params.insert(QStringLiteral(":sl"), 0);
    params.insert(QStringLiteral(":je"), QStringLiteral("0"));
    return params;
}

// One line's stock change, waiting until its register line has its row key.
struct Posting
{
    QString barcode;
    qint64 documentLine;
    QString name;   // for a refusal
    SqlParams params;
};

}

const QString DocumentAuditService::NotAudited = QStringLiteral("未审核");
const QString DocumentAuditService::Audited = QStringLiteral("已审核");
const QString DocumentAuditService::Cancelled = QStringLiteral("已撤销");

// The static infos are built once, on the first call. The return after the switch serves a value
// outside the enumeration.
const ManagedKindInfo &managedKind(ManagedKind kind)
{
    static const ManagedKindInfo purchaseOrder =
        documentInfo(DocumentKind::PurchaseOrder, titles({"订单号", "订单日期", "负责人", "结算方式", "供应商", "订单状态", "操作员"}),
                     "订单号", StockEffect::None);
    static const ManagedKindInfo salesOrder =
        documentInfo(DocumentKind::SalesOrder, titles({"订单号", "订单日期", "负责人", "结算方式", "客户", "订单状态", "操作员"}),
                     "订单号", StockEffect::None);
    static const ManagedKindInfo receipt =
        documentInfo(DocumentKind::PurchaseReceipt, titles({"单号", "单据日期", "负责人", "结算方式", "供应商", "订单状态", "操作员"}),
                     "单号", StockEffect::Receipt);
    static const ManagedKindInfo delivery =
        documentInfo(DocumentKind::SalesDelivery, titles({"单号", "单据日期", "负责人", "结算方式", "供应商", "单据状态", "操作员"}),
                     "单号", StockEffect::Delivery);
    static const ManagedKindInfo purchaseReturn =
        returnInfo("采购退货单", "CG_THB", "SP_GYS", titles({"退货编号", "采购日期", "经办人", "供应商", "操作员", "状态"}),
                   StockEffect::PurchaseReturn);
    static const ManagedKindInfo salesReturn =
        returnInfo("销售退货单", "XS_THB", "SP_KH", titles({"退货编号", "销售日期", "经办人", "客户", "操作员", "状态"}),
                   StockEffect::SalesReturn);
    static const ManagedKindInfo distribution = distributionInfo();
    switch (kind) {
    case ManagedKind::PurchaseOrder:
        return purchaseOrder;
    case ManagedKind::SalesOrder:
        return salesOrder;
    case ManagedKind::PurchaseReceipt:
        return receipt;
    case ManagedKind::SalesDelivery:
        return delivery;
    case ManagedKind::PurchaseReturn:
        return purchaseReturn;
    case ManagedKind::SalesReturn:
        return salesReturn;
    case ManagedKind::DistributionOrder:
        return distribution;
    }
    return purchaseOrder;
}

DocumentAuditService::DocumentAuditService(Database &db)
    : m_db(db)
{
}

// Each document line is a row, so DISTINCT over the header columns yields one row per document.
// These are ordered by number.
QList<QStringList> DocumentAuditService::documents(ManagedKind kind, const DocumentFilter &filter)
{
    const ManagedKindInfo &info = managedKind(kind);
    QStringList conditions;
    SqlParams params;
    if (!info.kindFilter.isEmpty()) {
        conditions << QStringLiteral("LX = :lx");
        params.insert(QStringLiteral(":lx"), info.kindFilter);
    }
    switch (filter.mode) {
    case DocumentFilter::NotAudited:
        conditions << info.statusColumn + QStringLiteral(" = :zt");
        params.insert(QStringLiteral(":zt"), NotAudited);
        break;
    case DocumentFilter::All:
        break;
    case DocumentFilter::OneDay:
        conditions << info.dateColumn + QStringLiteral(" = :day");
        params.insert(QStringLiteral(":day"), DateText::day(filter.from));
        break;
    case DocumentFilter::Search: {
        conditions << info.dateColumn + QStringLiteral(" >= :b") << info.dateColumn + QStringLiteral(" <= :c");
        params.insert(QStringLiteral(":b"), DateText::day(filter.from));
        params.insert(QStringLiteral(":c"), DateText::day(filter.to));
        const SearchColumn &column =
            info.searchColumns.at(qBound(0, filter.searchColumn, int(info.searchColumns.size()) - 1));
        if (!filter.keyword.isEmpty()) {
            // The pattern is escaped by TextSearch, so a typed % or _ matches itself through the
            // backslash escape.
            conditions << column.column + QStringLiteral(" LIKE :p ESCAPE '\\'");
            params.insert(QStringLiteral(":p"),
                          TextSearch::likePattern(column.code ? toAsciiForms(filter.keyword) : filter.keyword));
        }
        break;
    }
    }
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(info.listColumns.join(QStringLiteral(", ")), info.table);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + info.numberColumn;
    QSqlQuery query = m_db.exec(sql, params);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < info.listColumns.size(); ++i)
            cells << query.value(i).toString();
        rows << cells;
    }
    return rows;
}

QList<ManagedLine> DocumentAuditService::lines(ManagedKind kind, const QString &number)
{
    const ManagedKindInfo &info = managedKind(kind);
    const LineColumns c = lineColumns(info);
    SqlParams params;
    const QString where = documentCondition(info, params, number);
    // Lines come back in ID order, the order they were entered.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT SP_TM, %1, %2, SP_JM, SP_DL, SP_GG, SP_DW, %3, %4, %5, %6 FROM %7")
                                    .arg(c.code, c.name, c.price, c.quantity, c.amount,
                                         c.otherPrice.isEmpty() ? QStringLiteral("''") : c.otherPrice, info.table)
                                    + where + QStringLiteral(" ORDER BY ID"),
                                params);
    QList<ManagedLine> result;
    while (query.next()) {
        ManagedLine line;
        line.barcode = query.value(0).toString();
        line.codeOrSource = query.value(1).toString();
        line.name = query.value(2).toString();
        line.shortCode = query.value(3).toString();
        line.category = query.value(4).toString();
        line.size = query.value(5).toString();
        line.unit = query.value(6).toString();
        line.unitPrice = moneyFromSql(query.value(7));
        line.quantity = query.value(8).toLongLong();
        line.amount = moneyFromSql(query.value(9));
        if (!c.otherPrice.isEmpty())
            line.otherPrice = moneyFromSql(query.value(10)).toPlainText();
        result << line;
    }
    return result;
}

QString DocumentAuditService::status(ManagedKind kind, const QString &number)
{
    const ManagedKindInfo &info = managedKind(kind);
    SqlParams params;
    const QString where = documentCondition(info, params, number);
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(info.statusColumn, info.table) + where,
                                params);
    // Every line of a document changes status in one statement, so the lines
    // agree; should they not, an audited line makes the document audited.
    QString result;
    while (query.next()) {
        const QString value = query.value(0).toString();
        // An empty result means no row has this number, and callers report that as missing.
        if (result.isEmpty() || value == Audited)
            result = value;
    }
    return result;
}

int DocumentAuditService::changeStatus(const ManagedKindInfo &info, const QString &number, const QString &to,
                                       const QString *remark, const QString &from)
{
    // Only rows whose status equals from change. The number of changed rows is returned, and 0
    // means the document is missing or in another status.
    SqlParams params{{QStringLiteral(":to"), to}, {QStringLiteral(":from"), from}};
    const QString where = documentCondition(info, params, number);
    QString set = QStringLiteral("%1 = :to").arg(info.statusColumn);
    if (remark) {
        // The remark goes into BZ on every line of the document along with the status.
        set += QStringLiteral(", BZ = :bz");
        params.insert(QStringLiteral(":bz"), *remark);
    }
    return m_db.execAffected(QStringLiteral("UPDATE %1 SET %2").arg(info.table, set) + where
                                 + QStringLiteral(" AND %1 = :from").arg(info.statusColumn),
                             params);
}

// Thrown inside an audit's transaction to undo the status change of a
// document that has nothing to post.
struct NothingToPost
{
};

// Counts lines in ID order up to the first one whose barcode is blank after trimming, and names
// that line and its goods.
DocumentRefusal DocumentAuditService::lineWithoutBarcode(const ManagedKindInfo &info, const QString &number)
{
    // Named as the line grid numbers the lines, in entry order.
    SqlParams params;
    const QString where = documentCondition(info, params, number);
    QSqlQuery lines = m_db.exec(QStringLiteral("SELECT SP_TM, %1 FROM %2").arg(lineColumns(info).name, info.table) + where
                                    + QStringLiteral(" ORDER BY ID"),
                                params);
    int line = 0;
    QString name;
    while (lines.next()) {
        ++line;
        if (lines.value(0).toString().trimmed().isEmpty()) {
            name = lines.value(1).toString();
            break;
        }
    }
    return DocumentRefusal(QStringLiteral("第%1行商品“%2”没有条码，审核失败。请先在商品信息中填写条码，"
                                          "再撤销此单并重新录入")
                               .arg(line)
                               .arg(name),
                           QStringLiteral("错误"));
}

AuditOutcome DocumentAuditService::audit(ManagedKind kind, const QString &number, const QString &operatorId,
                                         const QDate &today)
{
    // The whole attempt, with its own transaction, is run again whenever the database's retrying
    // decides so.
    return m_db.retrying([&] { return auditOnce(kind, number, operatorId, today); });
}

AuditOutcome DocumentAuditService::auditOnce(ManagedKind kind, const QString &number, const QString &operatorId,
                                             const QDate &today)
{
    const ManagedKindInfo &info = managedKind(kind);
    try {
        Transaction transaction(m_db);
        // Claiming the status first serialises audits of one document. When no row changed, the
        // current status decides the outcome: none means Empty, Audited means AlreadyAudited, and
        // anything else means NotAuditable.
        if (changeStatus(info, number, Audited, nullptr) == 0) {
            const QString now = status(kind, number);
            if (now.isEmpty())
                return AuditOutcome::Empty;
            return now == Audited ? AuditOutcome::AlreadyAudited : AuditOutcome::NotAuditable;
        }
        // Checked after the status change, inside the transaction, so a closed month refuses the
        // audit and the status change is not committed.
        ensureDocumentOpen(info, number);
        switch (info.effect) {
        case StockEffect::None:
            break;
        case StockEffect::Receipt:
        case StockEffect::Delivery:
            postDocumentLines(info, number, operatorId, today);
            break;
        case StockEffect::PurchaseReturn:
        case StockEffect::SalesReturn:
            postReturnLine(info, number, operatorId, today);
            break;
        }
        OperationLog::record(m_db, operatorId, LoggedAction::Audit, info.table, number,
                             OperationLog::change(NotAudited, Audited));
        transaction.commit();
    } catch (const NothingToPost &) {
        return AuditOutcome::Empty;
    }
    return AuditOutcome::Audited;
}

void DocumentAuditService::postDocumentLines(const ManagedKindInfo &info, const QString &number,
                                             const QString &operatorId, const QDate &today)
{
    SqlParams where;
    const QString condition = documentCondition(info, where, number);
    // Stock rows are visited in barcode order, so two audits that share
    // goods lock them in the same order and never wait on each other in a
    // circle; lines of one barcode keep their order.
    QSqlQuery lines = m_db.exec(QStringLiteral("SELECT SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, "
                                               "SP_LSJ, SP_SL, ZJE, GK, JBR, ID FROM SP_DDB")
                                    + condition + QStringLiteral(" ORDER BY SP_TM, ID"),
                                where);
    QList<Posting> posted;
    const bool receipt = info.effect == StockEffect::Receipt;
    const QString day = DateText::day(today);
    while (lines.next()) {
        const QString barcode = lines.value(0).toString().trimmed();
        // A line without a barcode would merge into an unrelated stock row.
        if (barcode.isEmpty())
            throw lineWithoutBarcode(info, number);
        // Column 7 is the cost. Receipts also pass the retail price, ZJE, GK and JBR, and
        // deliveries take stock out at this cost per unit.
        const Money cost = moneyFromSql(lines.value(7));
        const qint64 quantity = lines.value(9).toLongLong();
        const qint64 documentLine = lines.value(13).toLongLong();
        SqlParams movement;
        if (receipt) {
            movement = stockInParams(lines, lines.value(1),
                                     {quantity, cost, moneyFromSql(lines.value(8)), moneyFromSql(lines.value(10)),
                                      lines.value(11), lines.value(12)},
                                     day);
        } else {
            movement = StockStatements::outAtCostParams(barcode, quantity, cost.fen());
        }
        posted << Posting{barcode, documentLine, lines.value(2).toString(), movement};
    }
    // A document whose rows all vanished between the status change and this select has nothing to
    // post.
    if (posted.isEmpty())
        throw NothingToPost{};

    // Deletes only the number's placeholder, the row without a barcode; register lines with goods
    // are left alone.
    const Register reg = registerOf(info.effect);
    // Only the number's placeholder: no goods, just the reserved number.
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :n AND COALESCE(SP_TM, '') = ''").arg(reg.table, reg.number),
              {{QStringLiteral(":n"), number}});
    // Register lines are copied in the document's line order, one at a time,
    // so each stock movement can name the register line it belongs to.
    QList<qint64> documentLines;
    for (const Posting &p : std::as_const(posted))
        documentLines << p.documentLine;
    // Sorting by ID copies the lines in entry order, while posted stays in barcode order for the
    // stock updates.
    std::sort(documentLines.begin(), documentLines.end());
    QSqlQuery copy = m_db.prepare(
        QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, "
                       "%3, %4, %5, RQ, RDRQ, JBR, CZY) SELECT PS_DDH, SP_TM, SP_BH, SP_MC, SP_JM, SP_DL, SP_GG, "
                       "SP_DW, SP_GJDJ, SP_LSJ, SP_SL, ZJE, GK, DDRQ, :rdrq, JBR, :czy FROM SP_DDB WHERE ID = :id RETURNING ID")
            .arg(reg.table, reg.number, reg.quantity, reg.amount, reg.partner));
    QHash<qint64, qint64> registerLine;
    for (const qint64 id : std::as_const(documentLines)) {
        Database::run(copy, {{QStringLiteral(":id"), id}, {QStringLiteral(":rdrq"), day}, {QStringLiteral(":czy"), operatorId}});
        if (copy.next())
            registerLine.insert(id, copy.value(0).toLongLong());
        // finish releases the result so the same prepared statement can run again for the next
        // line.
        copy.finish();
    }

    StockLedger ledger(m_db, operatorId);
    QSqlQuery move = m_db.prepare((receipt ? kStockIn : kStockOutAtCost) + StockLedger::ReturningBalance);
    const MovementCause cause{receipt ? MovementKind::Receipt : MovementKind::Delivery, number};
    for (const Posting &p : std::as_const(posted)) {
        MovementCause line = cause;
        // value() gives 0 when a line's copy returned no row.
        line.lineId = registerLine.value(p.documentLine);
        // Only receipts may create a missing stock row. When a movement changes nothing, the audit
        // is refused if the row exists, and otherwise the line is skipped.
        if (!ledger.apply(move, p.params, p.barcode, line, receipt ? creatingRow(p.params) : SqlParams()))
            refuseUnlessMissing(p.barcode, p.name);
    }
}

void DocumentAuditService::refuseUnlessMissing(const QString &barcode, const QString &name)
{
    // An insert always changes a row unless its range condition held it back;
    // an update also changes none when the goods have no stock row, which an
    // audit leaves as it always has.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_XXB WHERE SP_TM = :tm"), {{QStringLiteral(":tm"), barcode}})
            .toLongLong()
        > 0)
        throw stockOutOfRange(name, barcode);
}

void DocumentAuditService::postReturnLine(const ManagedKindInfo &info, const QString &number, const QString &operatorId,
                                          const QDate &today)
{
    const LineColumns c = lineColumns(info);
    // Only the first row with this return number is posted. Column 12 links the return to the line
    // it was made against.
    QSqlQuery line = m_db.exec(QStringLiteral("SELECT SP_TM, %1, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, %2, %3, %4, JBR, ID, "
                                              "LY_ID FROM %5 WHERE TH_BH = :n")
                                   .arg(c.code, c.price, c.quantity, c.amount, info.table),
                               {{QStringLiteral(":n"), number}});
    if (!line.next())
        throw NothingToPost{};
    const QString barcode = line.value(0).toString().trimmed();
    if (barcode.isEmpty())
        throw lineWithoutBarcode(info, number);
    const qint64 quantity = line.value(8).toLongLong();
    const bool purchase = info.effect == StockEffect::PurchaseReturn;
    const QString name = line.value(2).toString();
    ReturnSource source{line.value(12).toLongLong(), line.value(1).toString(), name};
    // Checked before any stock moves, so an over-return is refused with the stock untouched.
    ensureReturnable(purchase ? ReturnKind::Purchase : ReturnKind::Sales, number, source, quantity);

    StockLedger ledger(m_db, operatorId);
    const MovementCause cause{purchase ? MovementKind::PurchaseReturn : MovementKind::SalesReturn, number,
                              line.value(11).toLongLong()};
    if (purchase) {
        // A purchase return takes stock out by the return's own amount, not by the current cost.
        const SqlParams params =
            StockStatements::outByAmountParams(barcode, quantity, moneyFromSql(line.value(9)).fen());
        QSqlQuery move = m_db.prepare(kStockOutByAmount + StockLedger::ReturningBalance);
        if (!ledger.apply(move, params, barcode, cause))
            refuseUnlessMissing(barcode, name);
        return;
    }

    // A sales return comes back at the sale's cost when the sold line is found. Otherwise it comes
    // back at a zero cost with an empty goods code, and it never has a supplier.
    const std::optional<SoldCost> sold = ReturnService::soldCost(m_db, source, barcode);
    const Money cost = sold ? sold->cost : Money();
    const SqlParams in = stockInParams(line, sold ? sold->goodsCode : QVariant(QString()),
                                       {quantity, cost, moneyFromSql(line.value(7)), cost * quantity, QString(),
                                        line.value(10)},
                                       DateText::day(today));
    QSqlQuery move = m_db.prepare(kStockIn + StockLedger::ReturningBalance);
    if (!ledger.apply(move, in, barcode, cause, creatingRow(in)))
        refuseUnlessMissing(barcode, name);
}

void DocumentAuditService::ensureReturnable(ReturnKind kind, const QString &number, ReturnSource &source,
                                            qint64 quantity)
{
    // The line returned against may have been corrected or removed since the
    // return was saved; held, so no correction changes it until this audit ends.
    const std::optional<qint64> received = ReturnService::holdSource(m_db, kind, source);
    // A return saved before lines were keyed whose number and goods name
    // match no line any more has nothing left to be checked against; it is
    // audited as it always was.
    if (!received && source.lineId == 0)
        return;
    const QString what = QStringLiteral("%1“%2”中的商品“%3”")
                             .arg(kind == ReturnKind::Purchase ? QStringLiteral("采购单") : QStringLiteral("销售单"),
                                  source.number, source.name);
    if (!received)
        throw DocumentRefusal(QStringLiteral("审核失败：退货所对应的%1已不存在，本单没有审核").arg(what),
                              QStringLiteral("错误"));
    // Counts the other audited returns against the same source, excluding this one. For example,
    // with 10 received and 7 returned, a return of 4 is refused (11 > 10), while 3 passes.
    const qint64 audited = ReturnService::returnedAgainst(m_db, kind, source, ReturnService::Counted::Audited, number);
    if (quantity + audited > *received)
        throw DocumentRefusal(QStringLiteral("审核失败：%1现有数量为%2，已审核退货%3，本单退货%4将超出原数量，本单没有审核")
                                  .arg(what)
                                  .arg(*received)
                                  .arg(audited)
                                  .arg(quantity),
                              QStringLiteral("错误"));
}

CancelOutcome DocumentAuditService::cancel(ManagedKind kind, const QString &number, const QString &remark,
                                           const QString &operatorId)
{
    const ManagedKindInfo &info = managedKind(kind);
    return m_db.retrying([&] {
        Transaction transaction(m_db);
        // One statement changes every line of the document or none.
        if (changeStatus(info, number, Cancelled, &remark) > 0) {
            ensureDocumentOpen(info, number);
            OperationLog::record(m_db, operatorId, LoggedAction::Cancel, info.table, number,
                                 OperationLog::joined({OperationLog::change(NotAudited, Cancelled),
                                                       remark.isEmpty() ? QString() : QStringLiteral("备注 ") + remark}));
            transaction.commit();
            return CancelOutcome::Cancelled;
        }
        // Classified as for an audit: no rows means Missing, and any other status than Cancelled
        // means NotCancellable.
        const QString now = status(kind, number);
        if (now.isEmpty())
            return CancelOutcome::Missing;
        return now == Cancelled ? CancelOutcome::AlreadyCancelled : CancelOutcome::NotCancellable;
    });
}

void DocumentAuditService::ensureDocumentOpen(const ManagedKindInfo &info, const QString &number)
{
    MonthEndClosing closing(m_db);
    const SqlParams params{{QStringLiteral(":n"), number}};
    switch (info.effect) {
    // Kinds that move no stock skip the month check.
    case StockEffect::None:
        return;
    case StockEffect::PurchaseReturn:
    case StockEffect::SalesReturn:
        closing.ensureOpen(info.table, QStringLiteral("TH_BH = :n"), params);
        return;
    case StockEffect::Receipt:
    case StockEffect::Delivery: {
        // The number's placeholder holds neither goods nor an amount, and an
        // audit replaces it whichever month reserved the number.
        const Register reg = registerOf(info.effect);
        closing.ensureOpen(reg.table, QStringLiteral("%1 = :n AND COALESCE(SP_TM, '') <> ''").arg(reg.number), params);
        return;
    }
    }
}

ReversalOutcome DocumentAuditService::reverse(ManagedKind kind, const QString &number, const QString &operatorId)
{
    return m_db.retrying([&] { return reverseOnce(kind, number, operatorId); });
}

ReversalOutcome DocumentAuditService::reverseOnce(ManagedKind kind, const QString &number, const QString &operatorId)
{
    const ManagedKindInfo &info = managedKind(kind);
    Transaction transaction(m_db);
    // The status changes first: an audit or another reversal of the same
    // document waits here, and finds the status this one leaves.
    if (changeStatus(info, number, NotAudited, nullptr, Audited) == 0) {
        const QString now = status(kind, number);
        return now.isEmpty() ? ReversalOutcome::Missing : ReversalOutcome::NotAudited;
    }
    ensureDocumentOpen(info, number);
    switch (info.effect) {
    case StockEffect::None:
        break;
    case StockEffect::Receipt:
    case StockEffect::Delivery:
        // Register lines go first, so a return still pointing at them is found before any stock
        // moves.
        removeRegisterLines(info, number);
        moveStockBack(number, operatorId);
        break;
    case StockEffect::PurchaseReturn:
    case StockEffect::SalesReturn:
        // A return is its own register line: it stays.
        moveStockBack(number, operatorId);
        break;
    }
    OperationLog::record(m_db, operatorId, LoggedAction::Reversal, info.table, number,
                         OperationLog::change(Audited, NotAudited));
    transaction.commit();
    return ReversalOutcome::Reversed;
}

void DocumentAuditService::removeRegisterLines(const ManagedKindInfo &info, const QString &number)
{
    const Register reg = registerOf(info.effect);
    const SqlParams n{{QStringLiteral(":n"), number}};
    // The lines are held open already; deleting them waits for a return
    // that holds one while it saves, which the count below then finds.
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :n").arg(reg.table, reg.number), n);
    const ReturnTable returns = returnsOf(info.effect);
    const qint64 pointing =
        m_db.scalar(QStringLiteral("SELECT COUNT(DISTINCT TH_BH) FROM %1 WHERE %2 = :n AND DJZT <> :cancelled")
                        .arg(returns.table, returns.source),
                    {{QStringLiteral(":n"), number}, {QStringLiteral(":cancelled"), Cancelled}})
            .toLongLong();
    // Any return not cancelled, audited or not, blocks the reversal. The refusal ends the
    // transaction uncommitted, so the deleted lines come back.
    if (pointing > 0)
        throw DocumentRefusal(QStringLiteral("单据“%1”已有%2张%3没有撤销，不能反审核。请先撤销这些退货单"
                                             "（已审核的先反审核）")
                                  .arg(number)
                                  .arg(pointing)
                                  .arg(returns.caption),
                              QStringLiteral("提示"));
    // Restores the number's placeholder row, holding only the number, as it was before the audit.
    m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:n)").arg(reg.table, reg.number), n);
}

void DocumentAuditService::moveStockBack(const QString &number, const QString &operatorId)
{
    // Per line and barcode, in barcode order as the audit locks them. Lines
    // reversed before and audited again net out to nothing.
    QSqlQuery movements = m_db.exec(
        QStringLiteral("SELECT SP_TM, COALESCE(HH, 0), SUM(SL), SUM(JE) FROM %1 WHERE DJBH = :n AND LX NOT IN (:edit, :opening) "
                       "GROUP BY SP_TM, COALESCE(HH, 0) ORDER BY SP_TM, COALESCE(HH, 0)")
            .arg(StockLedger::Table),
        {{QStringLiteral(":n"), number},
         {QStringLiteral(":edit"), MovementKind::StockTake},
         {QStringLiteral(":opening"), MovementKind::Opening}});
    struct Back
    {
        QString barcode;
        qint64 line;
        qint64 quantity;
        qint64 valueFen;
    };
    QList<Back> backs;
    // Groups that already net to zero in quantity and value are skipped.
    while (movements.next())
        if (movements.value(2).toLongLong() != 0 || movements.value(3).toLongLong() != 0)
            backs << Back{movements.value(0).toString(), movements.value(1).toLongLong(), movements.value(2).toLongLong(),
                          movements.value(3).toLongLong()};
    StockLedger ledger(m_db, operatorId);
    QSqlQuery move = m_db.prepare(kStockBack + StockLedger::ReturningBalance);
    for (const Back &back : std::as_const(backs)) {
        // A positive sum is taken out; a negative one, as from a delivery, is given back by the
        // same statement.
        SqlParams params = StockStatements::outByAmountParams(back.barcode, back.quantity, back.valueFen);
        params.insert({{QStringLiteral(":q3"), back.quantity}, {QStringLiteral(":q4"), back.quantity}});
        if (!ledger.apply(move, params, back.barcode, {MovementKind::Reversal, number, back.line}))
            throw stockCannotGoBack(back.barcode, back.quantity);
    }
}

DocumentRefusal DocumentAuditService::stockCannotGoBack(const QString &barcode, qint64 quantity)
{
    QSqlQuery row = m_db.exec(QStringLiteral("SELECT SP_NM, COALESCE(SP_GJSL, 0) FROM SP_XXB WHERE SP_TM = :tm"),
                              {{QStringLiteral(":tm"), barcode}});
    // Picks the refusal for the first reason it finds: there is no stock row, or the row holds
    // less than must be taken back; otherwise the range was exceeded.
    if (!row.next())
        return DocumentRefusal(QStringLiteral("反审核失败：条码 %1 已没有库存记录，本单没有反审核").arg(barcode),
                               QStringLiteral("错误"));
    if (quantity > 0 && row.value(1).toLongLong() < quantity)
        return DocumentRefusal(QStringLiteral("反审核失败：商品“%1”（条码 %2）现有库存%3，少于本单要收回的%4，"
                                              "本单没有反审核")
                                   .arg(row.value(0).toString(), barcode)
                                   .arg(row.value(1).toLongLong())
                                   .arg(quantity),
                               QStringLiteral("错误"));
    return stockOutOfRange(row.value(0).toString(), barcode);
}

QString DocumentAuditService::summaryText(const QString &number, const QList<ManagedLine> &lines)
{
    // Amounts stored before Money refused to overflow may not add up.
    std::optional<Money> total = Money();
    for (const ManagedLine &line : lines)
        total = total ? total->plus(line.amount) : std::nullopt;
    return QStringLiteral("系统信息：订单编号 <%1> 共有 %2件商品，共计金额为:%3")
        .arg(number)
        .arg(lines.size())
        .arg(total ? total->toCurrencyText() : MoneyOverflow().message());
}
