/*
 * Builds SQL conditions for the master-data lists, splicing in the column and binding the typed
 * text.
 */
#include "masterdata/TextSearch.h"

QString TextSearch::likePattern(const QString &text)
{
    QString escaped = text;
    // Backslashes go first so that those added for % and _ are not doubled: "a_b%" becomes
    // "%a\_b\%%".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

TextCondition TextSearch::contains(const QString &column, const QString &text)
{
    // "%%" would match an empty text too, which is no value.
    return {QStringLiteral("upper(%1) LIKE upper(:p) ESCAPE '\\' AND %1 <> ''").arg(column),
            {{QStringLiteral(":p"), likePattern(text)}}};
}

TextCondition TextSearch::equals(const QString &column, const QString &text)
{
    // Comparing with '' alone would miss the rows stored as NULL.
    if (text.isEmpty())
        return {QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(column), {}};
    return {QStringLiteral("%1 = :a").arg(column), {{QStringLiteral(":a"), text}}};
}
