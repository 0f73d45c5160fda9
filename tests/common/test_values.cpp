#include "db/Database.h"
#include "pinyin/ShortCode.h"
#include "values/AppClock.h"
#include "values/AsciiForms.h"
#include "values/DateText.h"
#include "values/Money.h"

#include <QTest>

#include <limits>

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void asciiForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ascii");
        QTest::newRow("full-width digits") << "６９０１２３４５６７８９０" << "6901234567890";
        QTest::newRow("point") << "５．５" << "5.5";
        QTest::newRow("minus and comma") << "－１，２３４" << "-1,234";
        QTest::newRow("letters") << "ＧＹＳ０００１ａｂｃ" << "GYS0001abc";
        QTest::newRow("ideographic space") << "１\u3000２" << "1 2";
        QTest::newRow("range ends") << "！～" << "!~";
        QTest::newRow("mixed") << "AB１2．5" << "AB12.5";
        QTest::newRow("hanzi kept") << "苹果６号" << "苹果6号";
        QTest::newRow("ascii untouched") << "YH0001 -1.5" << "YH0001 -1.5";
        QTest::newRow("empty") << "" << "";
    }
    void asciiForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ascii);
        QCOMPARE(toAsciiForms(typed), ascii);
    }

    void parseMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("plain") << "1234.5" << true << qint64(123450);
        QTest::newRow("currency") << "￥1,234.50" << true << qint64(123450);
        QTest::newRow("yen sign") << "¥12.00" << true << qint64(1200);
        QTest::newRow("negative currency") << "-￥1,234.50" << true << qint64(-123450);
        QTest::newRow("sign after symbol") << "￥-3" << true << qint64(-300);
        QTest::newRow("millions") << "￥12,345,678.09" << true << qint64(1234567809);
        QTest::newRow("point only decimals") << ".5" << true << qint64(50);
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("blanks around") << "  7.25 " << true << qint64(725);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("three decimals") << "1.234" << false << qint64(0);
        QTest::newRow("bad grouping") << "1,23.00" << false << qint64(0);
        QTest::newRow("two signs") << "-￥-1" << false << qint64(0);
        QTest::newRow("trailing text") << "12元" << false << qint64(0);
        QTest::newRow("overflow") << "99999999999999999999" << false << qint64(0);
    }
    void parseMoney()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, fen);
        const auto money = Money::parse(text);
        QCOMPARE(money.has_value(), valid);
        if (valid)
            QCOMPARE(money->fen(), fen);
    }

    void formatMoney_data()
    {
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("thousands") << qint64(123450) << "￥1,234.50" << "1234.50" << "1234.5";
        QTest::newRow("small") << qint64(5) << "￥0.05" << "0.05" << "0.05";
        QTest::newRow("zero") << qint64(0) << "￥0.00" << "0.00" << "0";
        QTest::newRow("exactly a thousand") << qint64(100000) << "￥1,000.00" << "1000.00" << "1000";
        QTest::newRow("hundreds") << qint64(99999) << "￥999.99" << "999.99" << "999.99";
        QTest::newRow("negative") << qint64(-123450) << "-￥1,234.50" << "-1234.50" << "-1234.5";
        QTest::newRow("negative cents") << qint64(-7) << "-￥0.07" << "-0.07" << "-0.07";
        QTest::newRow("millions") << qint64(123456789012) << "￥1,234,567,890.12" << "1234567890.12"
                                  << "1234567890.12";
    }
    void formatMoney()
    {
        QFETCH(qint64, fen);
        QFETCH(QString, currency);
        QFETCH(QString, plain);
        QFETCH(QString, shortest);
        const Money money = Money::fromFen(fen);
        QCOMPARE(money.toCurrencyText(), currency);
        QCOMPARE(money.toPlainText(), plain);
        QCOMPARE(money.toShortText(), shortest);
        // Both forms read back to the same amount, the sign included.
        QCOMPARE(Money::parse(currency), money);
        QCOMPARE(Money::parse(plain), money);
    }

    // What the two backends hand back for a money column, and old text.
    void moneyFromSqlValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("binary number") << QVariant(1.5) << qint64(150);
        QTest::newRow("whole number") << QVariant(qlonglong(-3)) << qint64(-300);
        QTest::newRow("decimal text") << QVariant(QStringLiteral("-123.45")) << qint64(-12345);
        QTest::newRow("one decimal") << QVariant(QStringLiteral("0.5")) << qint64(50);
        QTest::newRow("no decimals") << QVariant(QStringLiteral("12")) << qint64(1200);
        QTest::newRow("currency text") << QVariant(QStringLiteral("￥1,234.50")) << qint64(123450);
        QTest::newRow("three decimals") << QVariant(QStringLiteral("1.235")) << qint64(124);
        QTest::newRow("leading point") << QVariant(QStringLiteral(".5")) << qint64(50);
        QTest::newRow("null") << QVariant() << qint64(0);
    }
    void moneyFromSqlValues()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, fen);
        QCOMPARE(moneyFromSql(value).fen(), fen);
    }

    void storedTextReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("legacy currency with unit") << "￥1,234.50元" << true << qint64(123450);
        QTest::newRow("negative keeps its sign") << "-5" << true << qint64(-500);
        QTest::newRow("negative legacy text") << "-￥1,234.50元" << true << qint64(-123450);
        QTest::newRow("extra decimals round") << "2.345" << true << qint64(235);
        QTest::newRow("empty is zero") << "" << true << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("no digits") << "元" << false << qint64(0);
    }
    void storedTextReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, fen);
        const auto money = Money::fromStoredText(text);
        QCOMPARE(money.has_value(), valid);
        if (valid)
            QCOMPARE(money->fen(), fen);
    }

    void keepDigitsAndPointsDropsEverythingElse()
    {
        QCOMPARE(keepDigitsAndPoints(QStringLiteral("￥1,234.50元")), QStringLiteral("1234.50"));
        QCOMPARE(keepDigitsAndPoints(QStringLiteral("-5")), QStringLiteral("5"));
        QCOMPARE(keepDigitsAndPoints(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"));
    }

    void moneyArithmeticIsExact()
    {
        // 0.1 + 0.2 in double is not 0.3; in fen it is.
        QCOMPARE((*Money::parse("0.10") + *Money::parse("0.20")).toPlainText(), QStringLiteral("0.30"));
        QCOMPARE((*Money::parse("19.99") * 3).toPlainText(), QStringLiteral("59.97"));
        QCOMPARE((Money::fromYuan(5) - Money::fromYuan(8)).toCurrencyText(), QStringLiteral("-￥3.00"));
    }

    // Checked arithmetic: a result beyond ±Money::MaxFen, or beyond qint64
    // itself, is refused (nullopt, or MoneyOverflow from the operators)
    // instead of wrapping round to a negative amount.
    void moneyOverflowIsRefused_data()
    {
        QTest::addColumn<QChar>("op");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<qint64>("other");   // fen, or the quantity for '*'
        QTest::addColumn<bool>("inRange");
        QTest::addColumn<qint64>("result");
        constexpr qint64 max = Money::MaxFen;
        constexpr qint64 huge = std::numeric_limits<qint64>::max();
        QTest::newRow("add up to the limit") << QChar('+') << max - 1 << qint64(1) << true << max;
        QTest::newRow("add past the limit") << QChar('+') << max << qint64(1) << false << qint64(0);
        QTest::newRow("add past qint64") << QChar('+') << huge << huge << false << qint64(0);
        QTest::newRow("add negatives past the limit") << QChar('+') << -max << qint64(-1) << false << qint64(0);
        QTest::newRow("subtract to minus the limit") << QChar('-') << qint64(0) << max << true << -max;
        QTest::newRow("subtract past the limit") << QChar('-') << -max << qint64(1) << false << qint64(0);
        QTest::newRow("subtract past qint64") << QChar('-') << -huge << huge << false << qint64(0);
        QTest::newRow("line at the limits") << QChar('*') << qint64(999'999'999) << qint64(1'000'000) << true
                                            << qint64(999'999'999'000'000);
        // 100000000.00 x 999,999,999 once stored -84467440837095520.
        QTest::newRow("seen line") << QChar('*') << qint64(10'000'000'000) << qint64(999'999'999) << false << qint64(0);
        QTest::newRow("multiply past qint64") << QChar('*') << huge << qint64(2) << false << qint64(0);
        QTest::newRow("multiply negative past the limit") << QChar('*') << -max << qint64(2) << false << qint64(0);
        QTest::newRow("times zero") << QChar('*') << huge << qint64(0) << true << qint64(0);
        QTest::newRow("negative quantity") << QChar('*') << qint64(250) << qint64(-4) << true << qint64(-1000);
    }
    void moneyOverflowIsRefused()
    {
        QFETCH(QChar, op);
        QFETCH(qint64, fen);
        QFETCH(qint64, other);
        QFETCH(bool, inRange);
        QFETCH(qint64, result);
        const Money a = Money::fromFen(fen);
        const auto checked = [&]() -> std::optional<Money> {
            if (op == QLatin1Char('+'))
                return a.plus(Money::fromFen(other));
            if (op == QLatin1Char('-'))
                return a.minus(Money::fromFen(other));
            return a.times(other);
        };
        const auto thrown = [&] {
            if (op == QLatin1Char('+'))
                return a + Money::fromFen(other);
            if (op == QLatin1Char('-'))
                return a - Money::fromFen(other);
            return a * other;
        };
        QCOMPARE(checked().has_value(), inRange);
        if (inRange) {
            QCOMPARE(checked()->fen(), result);
            QCOMPARE(thrown().fen(), result);
        } else {
            QVERIFY_THROWS_EXCEPTION(MoneyOverflow, thrown());
            Money sum = a;
            if (op == QLatin1Char('+'))
                QVERIFY_THROWS_EXCEPTION(MoneyOverflow, sum += Money::fromFen(other));
            if (op == QLatin1Char('-'))
                QVERIFY_THROWS_EXCEPTION(MoneyOverflow, sum -= Money::fromFen(other));
            QCOMPARE(sum, a);   // a refused sum leaves the amount as it was
        }
    }

    // Text beyond the range still reads (a backup restores what was stored),
    // but says it is out of range.
    void moneyRangeOfReadAmounts()
    {
        QVERIFY(Money::parse(QStringLiteral("9,999,999,999,999.99"))->isInRange());
        QVERIFY(!Money::parse(QStringLiteral("10000000000000.00"))->isInRange());
        QVERIFY(!Money::parse(QStringLiteral("-84467440837095520"))->isInRange());
        QVERIFY(Money::parse(QStringLiteral("-9999999999999.99"))->isInRange());
        QCOMPARE(MoneyOverflow().message(), QStringLiteral("金额超出允许范围（最多￥9,999,999,999,999.99）"));
    }

    void shortCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("level 1") << "苹果" << "PG";
        QTest::newRow("mixed ascii") << "A4纸" << "A4Z";
        QTest::newRow("lower case ascii") << "abc笔" << "ABCB";
        QTest::newRow("level 2") << "琨" << "K";
        QTest::newRow("level 2 pair") << "饕餮" << "TT";
        QTest::newRow("gbk beyond gb2312") << "堃" << "K";
        QTest::newRow("extension A") << "㐀" << "Q";
        QTest::newRow("vowel initial") << "爱鹅欧" << "AEO";
        QTest::newRow("punctuation dropped") << "可口可乐（罐装）500ml" << "KKKLGZ500ML";
        QTest::newRow("blanks dropped") << "矿泉 水" << "KQS";
        QTest::newRow("empty") << "" << "";
    }
    void shortCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(shortCode(name), code);
    }

    void weekdayNames_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("sunday") << QDate(2024, 3, 3) << "星期天";
        QTest::newRow("monday") << QDate(2024, 3, 4) << "星期一";
        QTest::newRow("tuesday") << QDate(2024, 3, 5) << "星期二";
        QTest::newRow("wednesday") << QDate(2024, 3, 6) << "星期三";
        QTest::newRow("thursday") << QDate(2024, 3, 7) << "星期四";
        QTest::newRow("friday") << QDate(2024, 3, 8) << "星期五";
        QTest::newRow("saturday") << QDate(2024, 3, 9) << "星期六";
    }
    void weekdayNames()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(DateText::weekdayName(date), name);
    }

    void dateTexts()
    {
        const QDate d(2024, 3, 5);
        QCOMPARE(DateText::day(d), QStringLiteral("2024-03-05"));
        QCOMPARE(DateText::month(d), QStringLiteral("2024-03"));
        QCOMPARE(DateText::compactDay(d), QStringLiteral("20240305"));
        QCOMPARE(DateText::todayBanner(d), QStringLiteral(" 今天是:   2024 年 03 月 05 日    星期二"));
        QCOMPARE(DateText::parseDay(QStringLiteral("2024-03-05")), d);
        QVERIFY(!DateText::parseDay(QStringLiteral("2024/03/05")).isValid());
    }

    void clockFollowsTheServer()
    {
        const QDateTime server = QDateTime::currentDateTime().addDays(-400);
        AppClock::alignTo(server);
        QVERIFY(qAbs(AppClock::now().msecsTo(server)) < 5000);
        QCOMPARE(AppClock::today(), server.date());
        AppClock::reset();
        QCOMPARE(AppClock::offsetMs(), 0);
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
