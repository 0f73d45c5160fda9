#pragma once

#include "UserError.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// An arithmetic result beyond Money's range; nothing is to be stored then.
class MoneyOverflow : public UserError
{
public:
    MoneyOverflow();
};

// An exact amount of money in fen (1/100 yuan). Never goes through double.
// Amounts stay within ±MaxFen: PostgreSQL's NUMERIC(18,2) holds more, but
// SQLite keeps an amount with fen as a binary double, exact only to about
// 9e15 fen, so that is where both backends still agree to the fen.
class Money
{
public:
    static constexpr qint64 MaxFen = 999'999'999'999'999;   // ￥9,999,999,999,999.99

    constexpr Money() = default;
    static constexpr Money fromFen(qint64 fen) { return Money(fen); }
    static constexpr Money fromYuan(qint64 yuan) { return Money(yuan * 100); }

    constexpr qint64 fen() const { return m_fen; }
    constexpr bool isZero() const { return m_fen == 0; }
    constexpr bool isNegative() const { return m_fen < 0; }
    constexpr bool isInRange() const { return m_fen >= -MaxFen && m_fen <= MaxFen; }

    // Strict reading of typed or stored text: an optional sign, an optional
    // currency symbol (￥ or ¥), digits with or without correct thousands
    // separators, and at most two decimals. "-￥1,234.50", "1234.5", "￥-3".
    // Anything else is refused; typed amounts are then checked with isInRange().
    static std::optional<Money> parse(const QString &text);

    // Lenient reading of text that old rows may hold ("￥1,234.50元"): like
    // the legacy reading it keeps digits and the decimal point, but it keeps
    // the sign too and rounds extra decimals half away from zero. Empty text
    // reads as zero; text that still cannot be read gives nullopt.
    static std::optional<Money> fromStoredText(const QString &text);

    QString toCurrencyText() const;   // "￥1,234.50", "-￥1,234.50"
    QString toPlainText() const;      // "1234.50", "-1234.50": for numeric columns
    QString toShortText() const;      // "1234.5", "100", "-0.05": no trailing zeros, for figures in texts

    // Checked arithmetic: nullopt when the result would leave the range
    // (or qint64 itself), for callers that refuse such a line themselves.
    std::optional<Money> plus(Money o) const;
    std::optional<Money> minus(Money o) const;
    std::optional<Money> times(qint64 quantity) const;

    // The same, throwing MoneyOverflow instead of wrapping round: a sum that
    // no entry check caught is refused rather than stored as a wrong amount.
    Money operator+(Money o) const { return orOverflow(plus(o)); }
    Money operator-(Money o) const { return orOverflow(minus(o)); }
    constexpr Money operator-() const { return Money(-m_fen); }
    Money operator*(qint64 quantity) const { return orOverflow(times(quantity)); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 fen) : m_fen(fen) {}
    static std::optional<Money> inRange(qint64 fen, bool overflowed);
    static Money orOverflow(std::optional<Money> result);
    QString formatted(bool currency) const;
    qint64 m_fen = 0;
};

Q_DECLARE_METATYPE(Money)

// Keeps, in order, every character that is a digit or a point. For reading
// the quantity and price text that grids and old rows hold.
QString keepDigitsAndPoints(const QString &text);
