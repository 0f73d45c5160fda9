/*
 * Serves the four detail registers from one table of column names indexed by RegisterKind, so
 * listing, reading one line and deleting all use the same names. list() builds a paged SQL listing
 * whose grid columns, money columns and hidden row key must stay in step with gridTitles() and
 * rowKeyColumn(). line() reads one row for the detail panel. remove() runs in one transaction: the
 * month check, the stock read and the return check, then the line is read for the log, the row is
 * deleted, the stock is moved back and the deletion is logged before the commit. plannedRemoval()
 * gives the window that stock plan beforehand.
 */
#include "registers/RegisterService.h"

#include "db/Database.h"
#include "finance/MonthEndClosing.h"
#include "grid/SqlRowPager.h"
#include "masterdata/TextSearch.h"
#include "oplog/OperationLog.h"
#include "stock/RegisterLineStock.h"
#include "stock/StockLedger.h"
#include "values/AsciiForms.h"
#include "values/DateText.h"

#include <stdexcept>

namespace {

// Where a register keeps what its grid, panel and search read.
struct RegisterColumns
{
    const char *table;
    const char *number;
    const char *price;
    const char *quantity;
    const char *amount;
    const char *partner;
    const char *source;       // returns: the receipt or delivery returned against
    const char *sourceDate;   // returns: the date of that receipt or delivery
    const char *searchDate;   // the date a search limits
    const char *x;            // "采购" or "销售" in the titles
    const char *p;            // "供应商" or "客户" in the titles
};

// Rows follow the order of RegisterKind because columnsOf() indexes by the enum's value, so a new
// or reordered kind must move its row too. Only the two return rows name a source and a source
// date. Sales list SP_LSJ as the price, while sales returns use SP_XSDJ.
const RegisterColumns kRegisters[] = {
    {"SP_CGB", "RK_BH", "SP_GJDJ", "SP_GJSL", "SP_CGJE", "SP_GYS", nullptr, nullptr, "RQ", "采购", "供应商"},
    {"SP_XSB", "SP_XSBH", "SP_LSJ", "SP_XSSL", "SP_XSJE", "SP_KH", nullptr, nullptr, "RQ", "销售", "客户"},
    {"CG_THB", "TH_BH", "SP_GJDJ", "SP_THSL", "SP_THJE", "SP_GYS", "CG_BH", "RQ", "RDRQ", "采购", "供应商"},
    {"XS_THB", "TH_BH", "SP_XSDJ", "SP_XSSL", "SP_XSJE", "SP_KH", "XS_BH", "SP_XSRQ", "RDRQ", "销售", "客户"},
};

const RegisterColumns &columnsOf(RegisterKind kind)
{
    return kRegisters[int(kind)];
}

bool isReturns(RegisterKind kind)
{
    return kind == RegisterKind::PurchaseReturns || kind == RegisterKind::SalesReturns;
}

QString name(const char *column)
{
    return QString::fromUtf8(column);
}

// The grid's columns in order: the stored column behind each visible one.
QStringList gridColumns(RegisterKind kind)
{
    const RegisterColumns &c = columnsOf(kind);
    // Return registers show 14 stored columns and the others 12. The order here sets every
    // position that moneyColumns() counts on and that gridTitles() labels.
    if (isReturns(kind))
        return {name(c.number), name(c.source), QStringLiteral("SP_NM"), QStringLiteral("SP_DL"), name(c.partner),
                name(c.price), name(c.quantity), QStringLiteral("SP_GG"), QStringLiteral("SP_DW"), name(c.amount),
                QStringLiteral("JBR"), name(c.sourceDate), QStringLiteral("RDRQ"), QStringLiteral("BZ")};
    return {name(c.number), QStringLiteral("SP_NM"), QStringLiteral("SP_DL"), name(c.price), name(c.quantity),
            QStringLiteral("SP_GG"), QStringLiteral("SP_DW"), name(c.partner), name(c.amount), QStringLiteral("JBR"),
            QStringLiteral("RQ"), QStringLiteral("CZY")};
}

// Grid columns holding prices and amounts.
QList<int> moneyColumns(RegisterKind kind)
{
    // These are the positions of price and amount in gridColumns(). For returns they are 5 and 9,
    // after the source number and the partner; otherwise they are 3 and 8.
    return isReturns(kind) ? QList<int>{5, 9} : QList<int>{3, 8};
}

QString currencyText(const QVariant &stored)
{
    // A NULL money value stays an empty cell rather than a formatted zero.
    return stored.isNull() ? QString() : moneyFromSql(stored).toCurrencyText();
}

QString searchColumn(RegisterKind kind, RegisterField field)
{
    switch (field) {
    case RegisterField::Number:
        return name(columnsOf(kind).number);
    case RegisterField::Name:
        return QStringLiteral("SP_NM");
    case RegisterField::Category:
        return QStringLiteral("SP_DL");
    case RegisterField::Handler:
        return QStringLiteral("JBR");
    }
    // Reached only for a value outside the enum, and then an empty column name goes to TextSearch.
    return {};
}

}

RegisterScope RegisterScope::month(const QDate &dayInMonth)
{
    RegisterScope scope;
    scope.kind = Kind::Month;
    scope.dayInMonth = dayInMonth;
    return scope;
}

RegisterScope RegisterScope::all()
{
    // A value-initialised scope has kind All, which lists without a date or text condition.
    return {};
}

RegisterScope RegisterScope::search(RegisterField field, const QString &keyword, const QString &from,
                                    const QString &to)
{
    RegisterScope scope;
    scope.kind = Kind::Search;
    scope.field = field;
    scope.keyword = keyword;
    scope.from = from;
    scope.to = to;
    return scope;
}

QStringList RegisterService::gridTitles(RegisterKind kind)
{
    const RegisterColumns &c = columnsOf(kind);
    const QString x = name(c.x);
    const QString p = name(c.p);
    QStringList titles;
    // The titles run past the stored columns. Returns add 操作员 and a blank title to reach 16 before
    // ID, and purchases and sales add one blank to reach 13. rowKeyColumn() must equal the count
    // of titles before ID.
    if (isReturns(kind))
        titles = {QStringLiteral("退货编号"), x + QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("分类"), p,
                  QStringLiteral("单价"), QStringLiteral("退货数量"), QStringLiteral("规格"), QStringLiteral("单位"),
                  QStringLiteral("退款金额"), QStringLiteral("经办人"), x + QStringLiteral("日期"),
                  QStringLiteral("退货日期"), QStringLiteral("退货说明"), QStringLiteral("操作员"), QString()};
    else
        titles = {QStringLiteral("     ") + x + QStringLiteral("编号"), QStringLiteral("     商品名称"),
                  QStringLiteral("    商品分类"), QStringLiteral(" ") + x + QStringLiteral("单价"),
                  QStringLiteral(" ") + x + QStringLiteral("数量"), QStringLiteral(" 规格"), QStringLiteral(" 单位"),
                  QStringLiteral("       ") + p, QStringLiteral("    ") + x + QStringLiteral("总金额"),
                  QStringLiteral("     经办人"), QStringLiteral("    ") + x + QStringLiteral("日期"),
                  QStringLiteral("    操作员"), QString()};
    titles << QStringLiteral("ID");
    return titles;
}

int RegisterService::rowKeyColumn(RegisterKind kind)
{
    // Equals the number of titles before ID in gridTitles(): 16 for returns, 13 otherwise.
    return isReturns(kind) ? 16 : 13;
}

QString RegisterService::table(RegisterKind kind)
{
    return name(columnsOf(kind).table);
}

bool RegisterService::canDelete(RegisterKind kind)
{
    return !isReturns(kind);
}

std::unique_ptr<RowPager> RegisterService::list(RegisterKind kind, const RegisterScope &scope)
{
    const QStringList columns = gridColumns(kind);
    SqlRowPager::Listing listing;
    // ID is selected after the grid columns, so the reader finds it at index columns.size().
    listing.columns = columns.join(QStringLiteral(", ")) + QStringLiteral(", ID");
    listing.from = table(kind);
    listing.orderBy = QStringLiteral("ID");
    switch (scope.kind) {
    case RegisterScope::Kind::Month: {
        // A range on the entry date instead of a pattern, and the lines in
        // entry-date order, so that the date index both finds and orders a
        // month of a register with a million lines.
        listing.orderBy = QStringLiteral("RDRQ, ID");
        // Takes day 1 of the month and, one month later less a day, the month's last day. A 28-,
        // 30- or 31-day month is thus covered whole without knowing its length.
        const QDate first(scope.dayInMonth.year(), scope.dayInMonth.month(), 1);
        listing.where = QStringLiteral("RDRQ >= :first AND RDRQ <= :last");
        listing.params = {{QStringLiteral(":first"), DateText::day(first)},
                          {QStringLiteral(":last"), DateText::day(first.addMonths(1).addDays(-1))}};
        break;
    }
    case RegisterScope::Kind::All:
        // A saved, unaudited receipt or delivery holds its number with a row
        // that has no goods; it is no line yet. Month and search ranges pass
        // over it already, as it carries no dates.
        if (!isReturns(kind))
            listing.where = QStringLiteral("COALESCE(SP_TM, '') <> ''");
        break;
    case RegisterScope::Kind::Search: {
        // Only a number search passes the keyword through toAsciiForms. Names, categories and
        // handlers are matched as typed.
        const QString keyword = scope.field == RegisterField::Number ? toAsciiForms(scope.keyword) : scope.keyword;
        const TextCondition text = TextSearch::contains(searchColumn(kind, scope.field), keyword);
        // Purchases and sales limit by RQ, and returns by their entry date RDRQ, as kRegisters
        // names them.
        const QString date = name(columnsOf(kind).searchDate);
        // The text condition comes first. Its parameters are taken over, then both date ends are
        // added, and each end is included.
        listing.where = text.sql + QStringLiteral(" AND %1 >= :from AND %1 <= :to").arg(date);
        listing.params = text.params;
        listing.params.insert(QStringLiteral(":from"), scope.from);
        listing.params.insert(QStringLiteral(":to"), scope.to);
        break;
    }
    }

    const qsizetype filled = columns.size();
    const QList<int> money = moneyColumns(kind);
    // This is the padding between the stored columns and the row key. For returns it is 16 − 14 =
    // 2 empty cells (操作员 and the blank title), otherwise 13 − 12 = 1, so every row has exactly as
    // many cells as gridTitles() has titles.
    const int unfilled = rowKeyColumn(kind) - int(filled);
    // The reader captures its numbers by value because it runs later, page by page, after list()
    // has returned.
    auto reader = [filled, money, unfilled](const QSqlQuery &row) {
        QStringList cells;
        cells.reserve(filled + unfilled + 1);
        for (int i = 0; i < filled; ++i)
            cells << (money.contains(i) ? currencyText(row.value(i)) : row.value(i).toString());
        for (int i = 0; i < unfilled; ++i)
            cells << QString();
        cells << row.value(int(filled)).toString();
        return cells;
    };
    return std::make_unique<SqlRowPager>(m_db, std::move(listing), std::move(reader));
}

std::optional<RegisterLine> RegisterService::line(RegisterKind kind, qint64 id)
{
    const RegisterColumns &c = columnsOf(kind);
    // The column positions in this statement fix the indexes read below. Price and amount go
    // through currencyText, as they do in the grid.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT %1, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, %2, %3, %4, %5, RDRQ, RQ, "
                                               "JBR, CZY, BZ FROM %6 WHERE ID = :id")
                                    .arg(name(c.number), name(c.price), name(c.quantity), name(c.partner),
                                         name(c.amount), name(c.table)),
                                {{QStringLiteral(":id"), id}});
    // No row means the line was deleted or never existed.
    if (!query.next())
        return std::nullopt;
    RegisterLine line;
    line.id = id;
    line.number = query.value(0).toString();
    line.name = query.value(1).toString();
    line.shortCode = query.value(2).toString();
    line.category = query.value(3).toString();
    line.size = query.value(4).toString();
    line.unit = query.value(5).toString();
    line.price = currencyText(query.value(6));
    line.quantity = query.value(7).toString();
    line.partner = query.value(8).toString();
    line.amount = currencyText(query.value(9));
    line.entryDate = query.value(10).toString();
    line.documentDate = query.value(11).toString();
    line.handler = query.value(12).toString();
    line.operatorId = query.value(13).toString();
    line.remark = query.value(14).toString();
    return line;
}

CorrectionTable RegisterService::correctionTable(RegisterKind kind)
{
    switch (kind) {
    case RegisterKind::Purchases:
        return CorrectionTable::Purchases;
    case RegisterKind::Sales:
        return CorrectionTable::Sales;
    case RegisterKind::PurchaseReturns:
        return CorrectionTable::PurchaseReturns;
    case RegisterKind::SalesReturns:
        return CorrectionTable::SalesReturns;
    }
    // Only reached for a value outside the enum.
    return CorrectionTable::Purchases;
}

std::optional<PlannedStockChange> RegisterService::plannedRemoval(RegisterKind kind, qint64 id)
{
    // Plans with the same 0 that remove() passes to ensureReturnsFit() and move(), so the window
    // can show the change the deletion will make.
    return RegisterLineStock(m_db, correctionTable(kind), id).plan(0);
}

bool RegisterService::remove(RegisterKind kind, qint64 id, const QString &operatorId)
{
    // Checked before any transaction opens. A caller that skips canDelete() gets
    // std::invalid_argument, not a UserError.
    if (!canDelete(kind))
        throw std::invalid_argument("RegisterService::remove: return lines cannot be deleted");
    Transaction transaction(m_db);
    // The month check runs first inside the transaction, so a closed month throws before the stock
    // is read or anything changes.
    MonthEndClosing(m_db).ensureOpen(table(kind), id);
    RegisterLineStock lineStock(m_db, correctionTable(kind), id);
    // A line whose stock cannot be read returns false before the commit, and no row is deleted.
    if (!lineStock.read())
        return false;
    // Throws while uncancelled returns still take back from this line, before the row is touched.
    lineStock.ensureReturnsFit(0);
    // Read while ensureOpen holds the row, so the log names what was deleted.
    const std::optional<RegisterLine> gone = line(kind, id);
    // Counts the affected rows, so a row deleted in the meantime gives false and no log entry.
    const bool deleted = m_db.execAffected(QStringLiteral("DELETE FROM %1 WHERE ID = :id").arg(table(kind)),
                                           {{QStringLiteral(":id"), id}})
        > 0;
    // Stock moves back in the same transaction, so a throw here leaves the delete uncommitted.
    lineStock.move(0, MovementKind::Deletion, operatorId);
    // The log entry needs both the deletion and the line read before it. It names the number,
    // goods name, quantity and amount.
    if (deleted && gone)
        OperationLog::record(m_db, operatorId, LoggedAction::Deletion, table(kind), QString::number(id),
                             OperationLog::change(QStringLiteral("%1 %2 数量 %3 金额 %4")
                                                      .arg(gone->number, gone->name, gone->quantity, gone->amount),
                                                  QStringLiteral("已删除")));
    transaction.commit();
    return deleted;
}
