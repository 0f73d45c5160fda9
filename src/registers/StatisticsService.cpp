/*
 * Lists and sums the goods lines of the purchase or sales table. Every listing goes through
 * lineListing(), which always adds the barcode condition, selects one fixed column set and renders
 * the price cell as money; the listings differ only in their condition, order and price format.
 * summarise() reuses the goods-and-dates condition of goodsLines(), so its totals and its first
 * line come from the same rows that listing shows.
 */
#include "registers/StatisticsService.h"

#include "db/Database.h"
#include "grid/SqlRowPager.h"
#include "values/DateText.h"

namespace {

struct LineTable
{
    QString table;
    QString number;
    QString price;
    QString quantity;
    QString amount;
    QString partner;
};

const LineTable &lineTable(StatisticsKind kind)
{
    static const LineTable purchases{QStringLiteral("SP_CGB"), QStringLiteral("RK_BH"),   QStringLiteral("SP_GJDJ"),
                                     QStringLiteral("SP_GJSL"), QStringLiteral("SP_CGJE"), QStringLiteral("SP_GYS")};
    static const LineTable sales{QStringLiteral("SP_XSB"),  QStringLiteral("SP_XSBH"), QStringLiteral("SP_LSJ"),
                                 QStringLiteral("SP_XSSL"), QStringLiteral("SP_XSJE"), QStringLiteral("SP_KH")};
    // Any kind other than Purchases reads the sales table.
    return kind == StatisticsKind::Purchases ? purchases : sales;
}

// A row that only reserves a document number has no barcode (NULL or empty);
// the comparison leaves both out.
const QString kGoodsLinesOnly = QStringLiteral("SP_TM <> ''");
// Oldest first within a day; the row key keeps pages apart. With an index on
// RQ (or on SP_NM, RQ) the first page is read without sorting the register.
const QString kLineOrder = QStringLiteral("RQ, ID");

enum class PriceText { AsStored, Currency };

std::unique_ptr<RowPager> lineListing(Database &db, StatisticsKind kind, QString where, SqlParams params,
                                      QString orderBy, PriceText priceText)
{
    const LineTable &t = lineTable(kind);
    SqlRowPager::Listing listing;
    listing.columns = QStringLiteral("%1, SP_TM, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, %2, %3, JBR, RQ")
                          .arg(t.number, t.price, t.quantity);
    listing.from = t.table;
    // The barcode condition always applies, and a caller's condition is ANDed after it.
    listing.where = kGoodsLinesOnly + (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where);
    listing.params = std::move(params);
    listing.orderBy = std::move(orderBy);
    return std::make_unique<SqlRowPager>(db, std::move(listing), [priceText](const QSqlQuery &row) {
        QStringList cells;
        // Reads StatisticsService::ColumnCount cells per row, whatever the select names.
        for (int c = 0; c < StatisticsService::ColumnCount; ++c) {
            const QVariant value = row.value(c);
            // Only the cell at StatisticsService::Price becomes money, and only when it is not
            // NULL. Currency gives the currency format and AsStored gives the plain text; every
            // other cell is taken as text.
            if (c == StatisticsService::Price && !value.isNull()) {
                const Money price = moneyFromSql(value);
                cells << (priceText == PriceText::Currency ? price.toCurrencyText() : price.toPlainText());
            } else {
                cells << value.toString();
            }
        }
        return cells;
    });
}

// One goods name over a date range; the index on (SP_NM, RQ) serves it.
QString goodsCondition()
{
    return QStringLiteral("SP_NM = :name AND RQ >= :first AND RQ <= :last");
}

SqlParams goodsParams(const QString &goodsName, const QDate &from, const QDate &to)
{
    // Both dates become day texts for the RQ range, and both ends are included.
    return {{QStringLiteral(":name"), goodsName},
            {QStringLiteral(":first"), DateText::day(from)},
            {QStringLiteral(":last"), DateText::day(to)}};
}

}

StatisticsService::StatisticsService(Database &db)
    : m_db(db)
{
}

QStringList StatisticsService::titles(StatisticsKind kind)
{
    return {QStringLiteral("编号"), QStringLiteral("条码"), QStringLiteral("名称"), QStringLiteral("简码"),
            QStringLiteral("分类"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("单价"),
            QStringLiteral("数量"), QStringLiteral("经办人"),
            kind == StatisticsKind::Purchases ? QStringLiteral("采购日期") : QStringLiteral("销售日期")};
}

QStringList StatisticsService::goodsNames(StatisticsKind kind)
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT SP_NM FROM %1 WHERE SP_NM <> '' ORDER BY SP_NM")
                                    .arg(lineTable(kind).table));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::unique_ptr<RowPager> StatisticsService::allLines(StatisticsKind kind)
{
    // Row-key order with no condition beyond goods lines.
    return lineListing(m_db, kind, {}, {}, QStringLiteral("ID"), PriceText::AsStored);
}

std::unique_ptr<RowPager> StatisticsService::monthLines(StatisticsKind kind, const QDate &today)
{
    // Covers the month of `today`, from day 1 to one month later less a day, whatever the month's
    // length.
    const QDate first(today.year(), today.month(), 1);
    return lineListing(m_db, kind, QStringLiteral("RQ >= :first AND RQ <= :last"),
                       {{QStringLiteral(":first"), DateText::day(first)},
                        {QStringLiteral(":last"), DateText::day(first.addMonths(1).addDays(-1))}},
                       kLineOrder, PriceText::AsStored);
}

std::unique_ptr<RowPager> StatisticsService::goodsLines(StatisticsKind kind, const QString &goodsName,
                                                        const QDate &from, const QDate &to)
{
    // The only listing that shows prices in the currency format.
    return lineListing(m_db, kind, goodsCondition(), goodsParams(goodsName, from, to), kLineOrder,
                       PriceText::Currency);
}

StatisticsSummary StatisticsService::summarise(StatisticsKind kind, const QString &goodsName, const QDate &from,
                                               const QDate &to)
{
    const LineTable &t = lineTable(kind);
    // One condition string starting with FROM is shared by both statements below, so they see the
    // same lines.
    const QString where = QStringLiteral(" FROM %1 WHERE %2 AND %3").arg(t.table, kGoodsLinesOnly, goodsCondition());
    const SqlParams params = goodsParams(goodsName, from, to);

    StatisticsSummary summary;
    QSqlQuery sums = m_db.exec(QStringLiteral("SELECT COUNT(*), SUM(%1), %2").arg(t.quantity, fenSum(t.amount)) + where,
                               params);
    // When no line matches, every field keeps its default and the second statement is skipped.
    if (!sums.next() || sums.value(0).toLongLong() == 0)
        return summary;
    summary.lines = sums.value(0).toLongLong();
    // A SUM over only NULL quantities is NULL and reads as 0. For example, three lines with
    // quantities 2, 3 and 5 give 3 lines and a quantity of 10.
    summary.quantity = sums.value(1).toLongLong();
    summary.amount = moneyFromFenSum(sums.value(2));

    // The unit price, partner and category come from the earliest line by RQ, then ID, and not
    // from an average.
    QSqlQuery first = m_db.exec(QStringLiteral("SELECT %1, %2, SP_DL").arg(t.price, t.partner) + where
                                    + QStringLiteral(" ORDER BY ") + kLineOrder + QStringLiteral(" LIMIT 1"),
                                params);
    if (first.next()) {
        summary.unitPrice = moneyFromSql(first.value(0));
        summary.partner = first.value(1).toString();
        summary.category = first.value(2).toString();
    }
    return summary;
}
