/*
 * Builds the limit messages: the price drops the currency sign from MaxPrice's text, and the
 * quantity gets English digit grouping.
 */
#include "values/EntryLimits.h"

#include <QLocale>

namespace EntryLimits {

QString priceTooHigh(const QString &field)
{
    return QStringLiteral("%1不能超过%2，请确认").arg(field, MaxPrice.toCurrencyText().mid(1));
}

QString quantityTooHigh()
{
    return QStringLiteral("数量不能超过%1").arg(QLocale(QLocale::English).toString(MaxQuantity));
}

}
