#pragma once

#include "db/Database.h"
#include "registers/StatisticsService.h"

#include <QString>

// Audited receipt (SP_CGB) and delivery (SP_XSB) lines as the audit posts them,
// and the sets of them the statistics and ranking tests stand on.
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

// Five lines of 复印纸 from 2024-02-01 to 2024-02-29 with quantities 1 to 5 and
// amounts 0.10 to 0.50, posted out of date order; around them lines that must
// not count: the days before and after the month, other goods, a number placeholder.
inline void addPaperLines(Database &db, StatisticsKind kind)
{
    const char *days[] = {"2024-02-29", "2024-02-01", "2024-02-10", "2024-02-10", "2024-02-20"};
    for (int i = 0; i < 5; ++i) {
        RegisterLine line{QStringLiteral("D%1").arg(i + 1), QStringLiteral("690%1").arg(i), QStringLiteral("复印纸"),
                          QStringLiteral("纸品"), i + 1};
        line.price = QStringLiteral("%1.10").arg(i + 1);
        line.amount = QStringLiteral("0.%1").arg(i + 1);
        line.date = QLatin1String(days[i]);
        line.partner = QStringLiteral("客户%1").arg(i + 1);
        addRegisterLine(db, kind, line);
    }
    addRegisterLine(db, kind, {"B1", "6910", "复印纸", "纸品", 7, "1.00", "7.00", "2024-01-31"});
    addRegisterLine(db, kind, {"A1", "6911", "复印纸", "纸品", 8, "1.00", "8.00", "2024-03-01"});
    addRegisterLine(db, kind, {"C1", "6920", "订书机", "文具", 9, "2.00", "18.00", "2024-02-15"});
    addNumberPlaceholder(db, kind, QStringLiteral("E1"));
}

// Delivery lines of five goods: A纸 7 pieces / 70.30, B笔 9 / 9.00, C夹 5 / 100.05,
// D本 5 / 0.30 (3 of them on 2024-02-10), E尺 1 / 5.00; a number placeholder;
// and a receipt line, which is no sale.
inline void addRankingSales(Database &db)
{
    const RegisterLine lines[] = {
        {"XS1", "6901", "A纸", "纸品", 3, "10.00", "30.10", "2024-02-01"},
        {"XS1", "6901", "A纸", "纸品", 4, "10.00", "40.20", "2024-02-29"},
        {"XS2", "6902", "B笔", "文具", 9, "1.00", "9.00", "2024-02-10"},
        {"XS3", "6903", "C夹", "文具", 5, "20.01", "100.05", "2024-03-01"},
        {"XS4", "6904", "D本", "纸品", 2, "0.05", "0.10", "2024-01-31"},
        {"XS5", "6904", "D本", "纸品", 3, "0.05", "0.20", "2024-02-10"},
        {"XS5", "6905", "E尺", "文具", 1, "5.00", "5.00", "2024-02-10"},
    };
    for (const RegisterLine &line : lines)
        addRegisterLine(db, StatisticsKind::Sales, line);
    addNumberPlaceholder(db, StatisticsKind::Sales, QStringLiteral("XS6"));
    addRegisterLine(db, StatisticsKind::Purchases, {"RK1", "6906", "F盒", "文具", 99, "1.00", "99.00", "2024-02-10"});
}
