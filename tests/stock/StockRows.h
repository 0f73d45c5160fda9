/*
 * Inserts rows straight into the SP_XXB, SP_JCXXB and SP_CGB tables through Database::exec with
 * named parameters, so stock tests can set up their data without going through documents. Each
 * helper binds the caller's values and fills the remaining columns with fixed texts.
 */
#pragma once

#include "db/Database.h"

#include <QString>

// Stock rows and register lines as the audit leaves them, written directly so
// the stock tests need no documents.
struct StockRowSpec
{
    QString barcode;
    QString code;
    QString name;
    QString category;
    qint64 quantity;
    QString cost;
    QString retail;
    QString date = QStringLiteral("2024-03-01");
};

inline void insertStock(Database &db, const StockRowSpec &row)
{
    // The quantity is bound as a qint64, while cost, retail and date are bound as the strings
    // given.
    db.exec(QStringLiteral("INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJSL, SP_GJDJ, "
                           "SP_LSJ, SP_CGJE, SP_GYS, JBR, RQ) VALUES (:tm, :bh, :nm, 'JM', :dl, 'A4', '包', :sl, "
                           ":dj, :lsj, 0, '华东纸业', '李四', :rq)"),
            {{QStringLiteral(":tm"), row.barcode},
             {QStringLiteral(":bh"), row.code},
             {QStringLiteral(":nm"), row.name},
             {QStringLiteral(":dl"), row.category},
             {QStringLiteral(":sl"), row.quantity},
             {QStringLiteral(":dj"), row.cost},
             {QStringLiteral(":lsj"), row.retail},
             {QStringLiteral(":rq"), row.date}});
}

inline void insertCatalogue(Database &db, const QString &code, const QString &cost, const QString &retail)
{
    // The barcode is "690" followed by the code, so "SP0001" is stored with barcode "690SP0001".
    db.exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_DW, SP_GG, SP_GJDJ, SP_LSJ, "
                           "SP_GYS) VALUES (:bh, :tm, '复印纸', 'FYZ', '纸品', '包', 'A4', :dj, :lsj, '华东纸业')"),
            {{QStringLiteral(":bh"), code},
             {QStringLiteral(":tm"), QStringLiteral("690") + code},
             {QStringLiteral(":dj"), cost},
             {QStringLiteral(":lsj"), retail}});
}

// One line of an audited receipt; returns its row key.
inline qint64 insertPurchaseLine(Database &db, const QString &number, const QString &barcode, qint64 quantity,
                                 const QString &price, const QString &monthMark = QString())
{
    // monthMark is bound to ZT and defaults to an empty string.
    db.exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH, SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, "
                           "SP_LSJ, SP_GJSL, SP_CGJE, SP_GYS, RQ, RDRQ, JBR, CZY, BZ, ZT) VALUES (:bh, :tm, 'SP0001', "
                           "'复印纸', 'FYZ', '纸品', 'A4', '包', :dj, 9, :sl, 0, '华东纸业', '2024-02-10', "
                           "'2024-02-11', '李四', 'YH0001', '', :zt)"),
            {{QStringLiteral(":bh"), number},
             {QStringLiteral(":tm"), barcode},
             {QStringLiteral(":dj"), price},
             {QStringLiteral(":sl"), quantity},
             {QStringLiteral(":zt"), monthMark}});
    // The new line's key is taken as the largest ID in SP_CGB, which holds only while IDs grow and
    // nothing else inserts in between.
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SP_CGB")).toLongLong();
}
