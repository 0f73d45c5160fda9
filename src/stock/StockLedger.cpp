#include "stock/StockLedger.h"

#include "values/AppClock.h"

#include <QSysInfo>

namespace {

const QString kAudited = QStringLiteral("已审核");

// Movements of stock edits and openings are not register lines; every
// other kind moves stock for a line of a register.
bool fromRegisterLine(const QString &kind)
{
    return kind != MovementKind::StockTake && kind != MovementKind::Opening;
}

QString nowText()
{
    return AppClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

StockBalance balanceOf(const QSqlQuery &query)
{
    return {query.value(0).toLongLong(), query.value(1).toLongLong()};
}

}

const QString StockLedger::Table = QStringLiteral("KC_LSB");

const QString StockLedger::ReturningBalance =
    QStringLiteral(" RETURNING COALESCE(SP_GJSL, 0), CAST(ROUND(COALESCE(SP_CGJE, 0) * 100) AS BIGINT)");

StockLedger::StockLedger(Database &db, const QString &operatorId)
    : m_db(db)
    , m_operator(operatorId)
    , m_workstation(workstation())
{
}

QString StockLedger::workstation()
{
    return QSysInfo::machineHostName();
}

std::optional<StockBalance> StockLedger::hold(const QString &barcode)
{
    // An update that changes nothing locks the row on PostgreSQL until the
    // transaction ends and reads it as the last committed change left it;
    // SQLite's writing transaction holds the whole file already.
    if (!m_hold)
        m_hold = m_db.prepare(QStringLiteral("UPDATE SP_XXB SET SP_GJSL = SP_GJSL WHERE SP_TM = :tm") + ReturningBalance);
    Database::run(*m_hold, {{QStringLiteral(":tm"), barcode}});
    std::optional<StockBalance> balance;
    if (m_hold->next())
        balance = balanceOf(*m_hold);
    m_hold->finish();
    return balance;
}

bool StockLedger::apply(QSqlQuery &change, const SqlParams &params, const QString &barcode, const MovementCause &cause,
                        const SqlParams &creating)
{
    std::optional<StockBalance> before = hold(barcode);
    if (!before && !creating.isEmpty()) {
        // Two workstations creating the same row meet at the unique barcode:
        // the later one adds nothing to the row the first one made.
        Database::run(change, creating);
        change.finish();
        before = hold(barcode);
    }
    Database::run(change, params);
    if (!change.next()) {
        change.finish();
        return false;
    }
    const StockBalance after = balanceOf(change);
    change.finish();
    const StockBalance from = before.value_or(StockBalance{});
    record(cause, barcode, after.quantity - from.quantity, after.valueFen - from.valueFen);
    return true;
}

void StockLedger::record(const MovementCause &cause, const QString &barcode, qint64 quantity, qint64 valueFen)
{
    if (quantity == 0 && valueFen == 0)
        return;
    if (!m_insert)
        m_insert = m_db.prepare(QStringLiteral("INSERT INTO %1 (SJ, CZY, GZZ, LX, DJBH, HH, SP_TM, SL, JE, DJSL) "
                                               "VALUES (:sj, :czy, :gzz, :lx, :djbh, :hh, :tm, :sl, :je, :djsl)")
                                    .arg(Table));
    Database::run(*m_insert, {{QStringLiteral(":sj"), nowText()},
                              {QStringLiteral(":czy"), m_operator},
                              {QStringLiteral(":gzz"), m_workstation},
                              {QStringLiteral(":lx"), cause.kind},
                              {QStringLiteral(":djbh"), cause.document},
                              {QStringLiteral(":hh"), cause.lineId > 0 ? QVariant(cause.lineId) : QVariant(QMetaType(QMetaType::Int))},
                              {QStringLiteral(":tm"), barcode},
                              {QStringLiteral(":sl"), quantity},
                              {QStringLiteral(":je"), valueFen},
                              {QStringLiteral(":djsl"), fromRegisterLine(cause.kind) ? quantity : 0}});
}

QStringList StockLedger::registerQuantityQueries()
{
    const QString perBarcode = QStringLiteral(
        "SELECT TRIM(SP_TM) AS SP_TM, SUM(%1) AS SL FROM %2 WHERE %3 GROUP BY TRIM(SP_TM)");
    const QString lines = QStringLiteral("COALESCE(SP_TM, '') <> ''");
    // Each statement names its own parameter, so the queries also run as one union.
    return {perBarcode.arg(QStringLiteral("COALESCE(SP_GJSL, 0)"), QStringLiteral("SP_CGB"), lines),
            perBarcode.arg(QStringLiteral("-COALESCE(SP_XSSL, 0)"), QStringLiteral("SP_XSB"), lines),
            perBarcode.arg(QStringLiteral("-COALESCE(SP_THSL, 0)"), QStringLiteral("CG_THB"), QStringLiteral("DJZT = :out")),
            perBarcode.arg(QStringLiteral("COALESCE(SP_XSSL, 0)"), QStringLiteral("XS_THB"), QStringLiteral("DJZT = :in"))};
}

SqlParams StockLedger::registerParams(const QString &query)
{
    SqlParams params;
    for (const QString &name : {QStringLiteral(":out"), QStringLiteral(":in")})
        if (query.contains(name))
            params.insert(name, kAudited);
    return params;
}

void StockLedger::open(Database &db)
{
    // The opening holds every register line audited so far: its DJSL is
    // what they come to, so later lines and movements keep agreeing.
    const QString registers = QStringLiteral("SELECT SP_TM, SUM(SL) AS SL FROM (%1) lines GROUP BY SP_TM")
                                  .arg(registerQuantityQueries().join(QStringLiteral(" UNION ALL ")));
    SqlParams params = registerParams(registers);
    params.insert(QStringLiteral(":sj"), nowText());
    params.insert(QStringLiteral(":gzz"), workstation());
    params.insert(QStringLiteral(":lx"), MovementKind::Opening);
    db.exec(QStringLiteral("INSERT INTO %1 (SJ, CZY, GZZ, LX, DJBH, SP_TM, SL, JE, DJSL) "
                           "SELECT :sj, '', :gzz, :lx, '', s.SP_TM, COALESCE(s.SP_GJSL, 0), "
                           "CAST(ROUND(COALESCE(s.SP_CGJE, 0) * 100) AS BIGINT), COALESCE(r.SL, 0) "
                           "FROM SP_XXB s LEFT JOIN (%2) r ON r.SP_TM = s.SP_TM ORDER BY s.SP_TM")
                .arg(Table, registers),
            params);
}
