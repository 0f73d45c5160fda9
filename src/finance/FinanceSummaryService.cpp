/*
 * Reads CZ_SZB for the finance summary window. The three public views differ only in the WHERE
 * clause, its bound values and the period text they pass to read. read lists the matching rows in
 * ID order and adds up total, income and expenses over exactly those rows; details fetches one row
 * by ID for the details box.
 */
#include "finance/FinanceSummaryService.h"

#include "db/Database.h"
#include "finance/FinanceEntryService.h"
#include "values/DateText.h"

#include <QHash>

QString FinanceSummary::figure(Money amount)
{
    // Wraps the short money text in the yuan sign and 元, giving the status bar form such as
    // ￥130.5元.
    return QStringLiteral("￥") + amount.toShortText() + QStringLiteral("元");
}

FinanceSummaryService::FinanceSummaryService(Database &db)
    : m_db(db)
{
}

FinanceSummary FinanceSummaryService::currentMonth(const QDate &today)
{
    // The month runs from its 1st to the day before the next month's 1st, both bounds included: a
    // today on the 17th of a 30-day month gives the 1st to the 30th.
    const QDate first(today.year(), today.month(), 1);
    return read(QStringLiteral("WHERE 收付款日期 >= :a AND 收付款日期 <= :b"),
                {{QStringLiteral(":a"), DateText::day(first)},
                 {QStringLiteral(":b"), DateText::day(first.addMonths(1).addDays(-1))}},
                QStringLiteral("当月所有日期"));
}

FinanceSummary FinanceSummaryService::all()
{
    return read(QString(), {}, QStringLiteral("所有日期"));
}

FinanceSummary FinanceSummaryService::enteredBetween(const QDate &from, const QDate &to)
{
    const QString start = DateText::day(from);
    const QString end = DateText::day(to);
    return read(QStringLiteral("WHERE 录单日期 >= :a AND 录单日期 <= :b"),
                {{QStringLiteral(":a"), start}, {QStringLiteral(":b"), end}},
                QStringLiteral("从 【") + start + QStringLiteral("】到【") + end + QStringLiteral("】"));
}

FinanceSummary FinanceSummaryService::read(const QString &condition, const QVariantMap &params,
                                           const QString &period)
{
    // The condition is pasted in as program text, while its values stay bound in params. The first
    // eight selected columns follow FinanceSummary::Column, and ID comes just after them at index
    // ColumnCount.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT 编号, 收付款项目, 金额, 类型, 收付款日期, 收付单位, 收付款方式, 经手人, ID "
                                               "FROM CZ_SZB %1 ORDER BY ID").arg(condition),
                                params);
    FinanceSummary summary;
    summary.period = period;
    // Maps each kind's 类型 text to its income flag, so each row can be sorted by the text it
    // stores.
    QHash<QString, bool> incomeByKind;
    for (FinanceKind kind : financeKinds())
        incomeByKind.insert(financeKind(kind).name, financeKind(kind).income);
    while (query.next()) {
        const Money amount = moneyFromSql(query.value(FinanceSummary::Amount));
        QStringList row;
        for (int c = 0; c < FinanceSummary::ColumnCount; ++c)
            row << (c == FinanceSummary::Amount ? amount.toCurrencyText() : query.value(c).toString());
        summary.rows << row;
        summary.ids << query.value(FinanceSummary::ColumnCount).toLongLong();
        summary.total += amount;
        const QString kind = row.at(FinanceSummary::Kind);
        // A row whose 类型 names no known kind still counts in total but in neither income nor
        // expenses.
        if (!incomeByKind.contains(kind))
            continue;
        (incomeByKind.value(kind) ? summary.income : summary.expenses) += amount;
    }
    return summary;
}

QString FinanceSummaryService::details(qint64 id)
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT 编号, 收付款项目, 金额, 收付款方式, 类型, 收付单位, 收付款日期, 经手人, "
                                               "操作员, 录单日期 FROM CZ_SZB WHERE ID = :id"),
                                {{QStringLiteral(":id"), id}});
    if (!query.next())
        return {};
    // The labels follow the selected columns in order; index 2 is 金额, shown as Money's plain text.
    static const QStringList labels{
        QStringLiteral("        编号："), QStringLiteral("项目名称："), QStringLiteral("        金额："),
        QStringLiteral("收支方式："),     QStringLiteral("        类型："), QStringLiteral("收支单位："),
        QStringLiteral("收支日期："),     QStringLiteral("    经手人："),   QStringLiteral("    操作员："),
        QStringLiteral("录单日期：")};
    QStringList lines;
    for (int i = 0; i < labels.size(); ++i)
        lines << labels.at(i) + (i == 2 ? moneyFromSql(query.value(i)).toPlainText() : query.value(i).toString());
    return lines.join(QLatin1Char('\r'));
}
