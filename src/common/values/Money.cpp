/*
 * Money keeps an amount as a count of fen. Text comes in through parse, which is strict, or
 * fromStoredText, which tries parse and then a lenient digits-only reading; both build fen with
 * fenFromParts. Arithmetic goes through checked plus, minus and times, whose results inRange
 * limits to ±MaxFen, and the operators turn a refused result into MoneyOverflow. Output goes
 * through formatted, with or without the yuan sign and grouping.
 */
#include "values/Money.h"

#include <QRegularExpression>

#include <limits>

namespace {

const QChar kFullwidthYuan(0xFFE5);

// Digits before the point and up to two after: "1234", "05" -> fen.
std::optional<qint64> fenFromParts(const QString &whole, QString fraction)
{
    bool ok = true;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    // The whole part times 100 plus up to 99 fen must still fit qint64; larger digit strings, or
    // ones toLongLong refuses, give nullopt.
    if (!ok || units > std::numeric_limits<qint64>::max() / 100 - 1)
        return std::nullopt;
    // Pads one decimal: "5" becomes "50", so 1234 and 5 give 123450 fen.
    fraction = fraction.leftJustified(2, QLatin1Char('0'));
    return units * 100 + fraction.toLongLong();
}

}

MoneyOverflow::MoneyOverflow()
    : UserError(QStringLiteral("金额超出允许范围（最多%1）").arg(Money::fromFen(Money::MaxFen).toCurrencyText()),
                QStringLiteral("金额错误"))
{
}

std::optional<Money> Money::inRange(qint64 fen, bool overflowed)
{
    if (overflowed || fen < -MaxFen || fen > MaxFen)
        return std::nullopt;
    return Money(fen);
}

Money Money::orOverflow(std::optional<Money> result)
{
    if (!result)
        throw MoneyOverflow();
    return *result;
}

std::optional<Money> Money::plus(Money o) const
{
    qint64 fen = 0;
    // The builtin reports qint64 wrap-around, which the range check alone would not see.
    const bool overflowed = __builtin_add_overflow(m_fen, o.m_fen, &fen);
    return inRange(fen, overflowed);
}

std::optional<Money> Money::minus(Money o) const
{
    qint64 fen = 0;
    const bool overflowed = __builtin_sub_overflow(m_fen, o.m_fen, &fen);
    return inRange(fen, overflowed);
}

std::optional<Money> Money::times(qint64 quantity) const
{
    qint64 fen = 0;
    const bool overflowed = __builtin_mul_overflow(m_fen, quantity, &fen);
    return inRange(fen, overflowed);
}

std::optional<Money> Money::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([-+]?)[￥¥]?([-+]?)(\\d{1,3}(?:,\\d{3})+|\\d+|(?=\\.\\d))(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    // Group 1 is a sign before the currency symbol and group 2 one after it; a sign in both places
    // is refused.
    if (!m.hasMatch() || (!m.captured(1).isEmpty() && !m.captured(2).isEmpty()))
        return std::nullopt;
    // "-￥1,234.50" gives whole "1234" and fraction "50", so 123450 fen, then negated; the result
    // is not range-checked here.
    const auto fen = fenFromParts(m.captured(3).remove(QLatin1Char(',')), m.captured(4));
    if (!fen)
        return std::nullopt;
    const bool negative = m.captured(1) == QLatin1String("-") || m.captured(2) == QLatin1String("-");
    return Money(negative ? -*fen : *fen);
}

std::optional<Money> Money::fromStoredText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Money();
    if (auto strict = parse(trimmed))
        return strict;
    const QString digits = keepDigitsAndPoints(trimmed);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (digits.isEmpty() || digits == QLatin1String(".")
        || (point >= 0 && digits.indexOf(QLatin1Char('.'), point + 1) >= 0))
        return std::nullopt;
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    auto fen = fenFromParts(whole, fraction.left(2));
    if (!fen)
        return std::nullopt;
    // The third decimal rounds the magnitude: "1.235" keeps 123 fen and becomes 124; the sign is
    // applied afterwards, so rounding goes away from zero.
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        *fen += 1;
    // Only a minus before the first digit or point makes the amount negative.
    const QString beforeDigits = trimmed.left(trimmed.indexOf(QRegularExpression(QStringLiteral("[0-9.]"))));
    const bool negative = beforeDigits.contains(QLatin1Char('-'));
    return Money(negative ? -*fen : *fen);
}

// Lists and prints format every amount of a table, so the text is built in
// one buffer rather than through intermediate strings.
QString Money::toPlainText() const
{
    return formatted(false);
}

QString Money::toShortText() const
{
    QString text = toPlainText();
    // "1234.50" loses one zero to "1234.5"; "100.00" loses both zeros and then its point, giving
    // "100".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Money::toCurrencyText() const
{
    return formatted(true);
}

QString Money::formatted(bool currency) const
{
    // Computes the magnitude without negating m_fen directly, so even the smallest qint64 does not
    // overflow.
    const quint64 magnitude = m_fen < 0 ? quint64(-(m_fen + 1)) + 1 : quint64(m_fen);
    char16_t digits[24];
    int count = 0;
    // Collects the yuan digits lowest first; the count == 0 test emits a 0 for amounts under one
    // yuan, giving "0.05".
    for (quint64 rest = magnitude / 100; count == 0 || rest > 0; rest /= 10)
        digits[count++] = char16_t(u'0' + rest % 10);
    QString text;
    text.reserve(count + count / 3 + 6);
    if (m_fen < 0)
        text += QLatin1Char('-');
    if (currency)
        text += kFullwidthYuan;
    for (int i = count - 1; i >= 0; --i) {
        text += QChar(digits[i]);
        // With 1234 yuan, count is 4, and after the digit at i == 3 a comma gives "1,234".
        if (currency && i > 0 && i % 3 == 0)
            text += QLatin1Char(',');
    }
    text += QLatin1Char('.');
    text += QChar(char16_t(u'0' + magnitude % 100 / 10));
    text += QChar(char16_t(u'0' + magnitude % 10));
    return text;
}

QString keepDigitsAndPoints(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept += c;
    }
    return kept;
}
