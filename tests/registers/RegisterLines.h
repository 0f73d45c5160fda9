/*
 * Writes one register line straight into the table of a RegisterKind, giving tests lines as an
 * audit or a saved return would leave them without going through those paths. RegisterLineRow
 * carries the values a test varies, with defaults for the rest; addRegisterLine picks the table
 * and the kind-specific column names by the kind's integer value and binds every row value as a
 * parameter. The two return kinds get their extra columns, and the inserted row's key is read back
 * as MAX(ID).
 */
#pragma once

#include "db/Database.h"
#include "registers/RegisterService.h"

// Register lines for the register tests, written as an audit or a saved
// return leaves them.
struct RegisterLineRow
{
    QString number;
    QString name;
    QString documentDate;   // RQ
    QString entryDate;      // RDRQ
    // Price, quantity and amount are stored as given and never recomputed; the defaults agree
    // (2.35 × 4 = 9.40), but a test may set an amount on its own, even a negative one.
    QString price = QStringLiteral("2.35");
    qint64 quantity = 4;
    QString amount = QStringLiteral("9.40");
    QString handler = QStringLiteral("李四");
    QString category = QStringLiteral("纸品");
    QString source;         // returns: the receipt or delivery returned against
    // "1" marks a line of a closed month, which the service then refuses to delete.
    QString closed = QStringLiteral("0");   // ZT
    QString barcode = QStringLiteral("6901");
    QString status;         // returns: DJZT
};

// Inserts the line and returns its row key.
inline qint64 addRegisterLine(Database &db, RegisterKind kind, const RegisterLineRow &row)
{
    struct Columns
    {
        const char *table, *number, *price, *quantity, *amount, *partner;
    };
    // Indexed by int(kind), so the rows must follow RegisterKind's order, purchases, sales,
    // purchase returns, sales returns, and a kind's value must lie in 0 to 3.
    static const Columns columns[] = {
        {"SP_CGB", "RK_BH", "SP_GJDJ", "SP_GJSL", "SP_CGJE", "SP_GYS"},
        {"SP_XSB", "SP_XSBH", "SP_LSJ", "SP_XSSL", "SP_XSJE", "SP_KH"},
        {"CG_THB", "TH_BH", "SP_GJDJ", "SP_THSL", "SP_THJE", "SP_GYS"},
        {"XS_THB", "TH_BH", "SP_XSDJ", "SP_XSSL", "SP_XSJE", "SP_KH"},
    };
    const Columns &c = columns[int(kind)];
    // Both purchase kinds get one fixed partner and both sales kinds another, which is how the
    // expected cells tell the two sides apart.
    const bool purchase = kind == RegisterKind::Purchases || kind == RegisterKind::PurchaseReturns;
    SqlParams params{{QStringLiteral(":n"), row.number},
                     {QStringLiteral(":nm"), row.name},
                     {QStringLiteral(":dl"), row.category},
                     {QStringLiteral(":price"), row.price},
                     {QStringLiteral(":qty"), row.quantity},
                     {QStringLiteral(":amount"), row.amount},
                     {QStringLiteral(":partner"), purchase ? QStringLiteral("华东纸业") : QStringLiteral("东方商场")},
                     {QStringLiteral(":rq"), row.documentDate},
                     {QStringLiteral(":rdrq"), row.entryDate},
                     {QStringLiteral(":jbr"), row.handler},
                     {QStringLiteral(":zt"), row.closed},
                     {QStringLiteral(":tm"), row.barcode}};
    QString extraColumns;
    QString extraValues;
    // Only return lines get DJZT and the source number; sales returns also get a fixed SP_XSRQ of
    // 2024-02-20, which is the date the sales returns row of the cells test shows where purchase
    // returns show the document date.
    if (kind == RegisterKind::PurchaseReturns || kind == RegisterKind::SalesReturns) {
        extraColumns = kind == RegisterKind::PurchaseReturns ? QStringLiteral(", DJZT, CG_BH")
                                                             : QStringLiteral(", DJZT, XS_BH, SP_XSRQ");
        extraValues = kind == RegisterKind::PurchaseReturns ? QStringLiteral(", :djzt, :src")
                                                            : QStringLiteral(", :djzt, :src, '2024-02-20'");
        params.insert(QStringLiteral(":src"), row.source);
        params.insert(QStringLiteral(":djzt"), row.status);
    }
    // Table and column names are spliced in with arg because they cannot be bound; every row value
    // goes in as a bound parameter, and %7 and %8 stay empty for the non-return kinds.
    db.exec(QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, %3, %4, %5, %6, RQ, RDRQ, JBR, "
                           "CZY, BZ, ZT%7) VALUES (:n, :tm, :nm, 'FYZ', :dl, 'A4', '包', :price, :qty, :amount, "
                           ":partner, :rq, :rdrq, :jbr, 'YH0001', '备注', :zt%8)")
                .arg(QLatin1String(c.table), QLatin1String(c.number), QLatin1String(c.price),
                     QLatin1String(c.quantity), QLatin1String(c.amount), QLatin1String(c.partner), extraColumns,
                     extraValues),
            params);
    // Relies on IDs growing with each insert, so the largest ID is the row just written.
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(QLatin1String(c.table))).toLongLong();
}
