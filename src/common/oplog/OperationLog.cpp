/*
 * Writes and reads the operation log table. record inserts one row with the application clock's
 * time, the workstation and the caller's action, table, key and detail; change, fieldChange and
 * joined build that detail text. list turns a LogFilter into conditions for a SqlRowPager that
 * reads the rows page by page in time order, and users feeds the operator choice of the filter.
 */
#include "oplog/OperationLog.h"

#include "db/Database.h"
#include "grid/SqlRowPager.h"
#include "stock/StockLedger.h"
#include "values/AppClock.h"
#include "values/DateText.h"

const QStringList &LoggedAction::all()
{
    // The order here is the order the filter offers; a new action added to LoggedAction shows in
    // the filter only once it is listed here.
    static const QStringList actions{Audit,          Reversal,       Cancel,          Correction,        Deletion,
                                     StockEdit,      PriceAdjustment, MonthEndClosing, Restore,           Initialisation,
                                     UserCreated,    UserChanged,    UserDeleted,     PasswordChanged,   PermissionsChanged,
                                     AccountSetCreated, AccountSetDeleted};
    return actions;
}

const QString OperationLog::Table = QStringLiteral("CZ_RZB");

void OperationLog::record(Database &db, const QString &operatorId, const QString &action, const QString &table,
                          const QString &key, const QString &detail)
{
    // The time is stored as fixed-width "yyyy-MM-dd HH:mm:ss" text, so text order equals time
    // order, which list's range conditions and ordering rely on.
    db.exec(QStringLiteral("INSERT INTO %1 (SJ, CZY, GZZ, CZLX, BM, GJZ, NR) "
                           "VALUES (:sj, :czy, :gzz, :cz, :bm, :gjz, :nr)")
                .arg(Table),
            {{QStringLiteral(":sj"), AppClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
             {QStringLiteral(":czy"), operatorId},
             {QStringLiteral(":gzz"), StockLedger::workstation()},
             {QStringLiteral(":cz"), action},
             {QStringLiteral(":bm"), table},
             {QStringLiteral(":gjz"), key},
             {QStringLiteral(":nr"), detail}});
}

QString OperationLog::change(const QString &before, const QString &after)
{
    // What did not exist before (a new user, a new account set) has no "before".
    return (before.isEmpty() ? QString() : before + QLatin1Char(' ')) + QStringLiteral("→ ") + after;
}

QString OperationLog::fieldChange(const QString &label, const QString &before, const QString &after)
{
    // An unchanged field gives empty text, which joined then drops, so the detail lists only what
    // changed.
    if (before == after)
        return {};
    return label + QLatin1Char(' ') + change(before, after);
}

QString OperationLog::joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    // Empty parts are dropped before joining, so no doubled or trailing separator appears.
    return kept.join(QStringLiteral("；"));
}

QStringList OperationLog::titles()
{
    return {QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("工作站"), QStringLiteral("操作"),
            QStringLiteral("表"),   QStringLiteral("关键字"), QStringLiteral("内容")};
}

std::unique_ptr<RowPager> OperationLog::list(const LogFilter &filter)
{
    SqlRowPager::Listing listing;
    listing.columns = QStringLiteral("SJ, CZY, GZZ, CZLX, BM, GJZ, NR");
    listing.from = Table;
    // Times are "yyyy-MM-dd HH:mm:ss" text: the day after the last one
    // bounds the range, and the time index finds it.
    QStringList conditions;
    if (filter.from.isValid()) {
        conditions << QStringLiteral("SJ >= :from");
        listing.params.insert(QStringLiteral(":from"), DateText::day(filter.from));
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("SJ < :after");
        // Bounding by the start of the day after `to` includes every second of `to` itself.
        listing.params.insert(QStringLiteral(":after"), DateText::day(filter.to.addDays(1)));
    }
    if (!filter.user.isEmpty()) {
        conditions << QStringLiteral("CZY = :user");
        listing.params.insert(QStringLiteral(":user"), filter.user);
    }
    if (!filter.action.isEmpty()) {
        conditions << QStringLiteral("CZLX = :action");
        listing.params.insert(QStringLiteral(":action"), filter.action);
    }
    listing.where = conditions.join(QStringLiteral(" AND "));
    // ID orders rows written within the same second.
    listing.orderBy = QStringLiteral("SJ, ID");
    return std::make_unique<SqlRowPager>(m_db, std::move(listing), [](const QSqlQuery &row) {
        QStringList cells;
        // Reads the selected columns by position, so the listing's column order must match
        // LogColumn.
        for (int column = 0; column < LogColumn::Count; ++column)
            cells << row.value(column).toString();
        return cells;
    });
}

QStringList OperationLog::users()
{
    // COALESCE leaves out both null and empty operators.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT DISTINCT CZY FROM %1 WHERE COALESCE(CZY, '') <> '' ORDER BY CZY").arg(Table));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}
