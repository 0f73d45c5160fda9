#pragma once

#include "db/Database.h"
#include "registers/StatisticsService.h"

#include <QString>

// Audited receipt (SP_CGB) and delivery (SP_XSB) lines as the audit posts them,
// for the statistics and ranking tests.
struct RegisterLine
{
    QString number;
    QString barcode;
    QString name;
    QString category;
    int quantity = 1;
    QString price = QStringLiteral("9.90");   // SP_GJDJ for receipts, SP_LSJ for deliveries
    QString amount = QStringLiteral("9.90");  // SP_CGJE or SP_XSJE
    QString date;
    QString partner = QStringLiteral("东方商场");
};

inline void addRegisterLine(Database &db, StatisticsKind kind, const RegisterLine &line)
{
    const bool purchase = kind == StatisticsKind::Purchases;
    db.exec(QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, "
                           "%3, %4, %5, RQ, RDRQ, JBR, CZY) VALUES (:n, :tm, :bh, :nm, 'FYZ', :dl, 'A4', '包', :gj, "
                           ":lsj, :sl, :je, :kh, :rq, :rq, '李四', 'YH0001')")
                .arg(purchase ? QStringLiteral("SP_CGB") : QStringLiteral("SP_XSB"),
                     purchase ? QStringLiteral("RK_BH") : QStringLiteral("SP_XSBH"),
                     purchase ? QStringLiteral("SP_GJSL") : QStringLiteral("SP_XSSL"),
                     purchase ? QStringLiteral("SP_CGJE") : QStringLiteral("SP_XSJE"),
                     purchase ? QStringLiteral("SP_GYS") : QStringLiteral("SP_KH")),
            {{":n", line.number},
             {":tm", line.barcode},
             {":bh", "SP" + line.barcode},
             {":nm", line.name},
             {":dl", line.category},
             // The price that does not belong to the kind differs, so a mix-up shows.
             {":gj", purchase ? line.price : QStringLiteral("1.11")},
             {":lsj", purchase ? QStringLiteral("2.22") : line.price},
             {":sl", line.quantity},
             {":je", line.amount},
             {":kh", line.partner},
             {":rq", line.date}});
}

// The row a saved but not yet audited receipt or delivery leaves: only its number.
inline void addNumberPlaceholder(Database &db, StatisticsKind kind, const QString &number)
{
    db.exec(kind == StatisticsKind::Purchases ? QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES (:n)")
                                              : QStringLiteral("INSERT INTO SP_XSB (SP_XSBH) VALUES (:n)"),
            {{":n", number}});
}
