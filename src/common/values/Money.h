#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// An exact amount of money in fen (1/100 yuan). Never goes through double.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromFen(qint64 fen) { return Money(fen); }
    static constexpr Money fromYuan(qint64 yuan) { return Money(yuan * 100); }

    constexpr qint64 fen() const { return m_fen; }
    constexpr bool isZero() const { return m_fen == 0; }
    constexpr bool isNegative() const { return m_fen < 0; }

    // Strict reading of typed or stored text: an optional sign, an optional
    // currency symbol (￥ or ¥), digits with or without correct thousands
    // separators, and at most two decimals. "-￥1,234.50", "1234.5", "￥-3".
    // Anything else is refused.
    static std::optional<Money> parse(const QString &text);

    // Lenient reading of text that old rows may hold ("￥1,234.50元"): like
    // the legacy reading it keeps digits and the decimal point, but it keeps
    // the sign too and rounds extra decimals half away from zero. Empty text
    // reads as zero; text that still cannot be read gives nullopt.
    static std::optional<Money> fromStoredText(const QString &text);

    QString toCurrencyText() const;   // "￥1,234.50", "-￥1,234.50"
    QString toPlainText() const;      // "1234.50", "-1234.50": for numeric columns
    QString toShortText() const;      // "1234.5", "100", "-0.05": no trailing zeros, for figures in texts

    constexpr Money operator+(Money o) const { return Money(m_fen + o.m_fen); }
    constexpr Money operator-(Money o) const { return Money(m_fen - o.m_fen); }
    constexpr Money operator-() const { return Money(-m_fen); }
    constexpr Money operator*(qint64 quantity) const { return Money(m_fen * quantity); }
    Money &operator+=(Money o) { m_fen += o.m_fen; return *this; }
    Money &operator-=(Money o) { m_fen -= o.m_fen; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 fen) : m_fen(fen) {}
    QString formatted(bool currency) const;
    qint64 m_fen = 0;
};

Q_DECLARE_METATYPE(Money)

// Keeps, in order, every character that is a digit or a point. For reading
// the quantity and price text that grids and old rows hold.
QString keepDigitsAndPoints(const QString &text);
