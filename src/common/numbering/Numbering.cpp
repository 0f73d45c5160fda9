/*
 * Proposes and claims record and document numbers for the series a window describes. next reads
 * the type's prefix from BH_ZDY and the largest stored number, then following derives the next
 * number in the master-data or document format. claim reserves a number in BH_SYB inside the
 * caller's transaction and walks forward with following until the reservation succeeds and the
 * number is not already stored in the series' table. Table and column names are spliced into SQL
 * text, so next and claim check them against Schema before any query runs.
 */
#include "numbering/Numbering.h"

#include "db/Database.h"
#include "schema/Schema.h"
#include "values/DateText.h"

#include <QRegularExpression>

namespace {

// Document numbers keep the first two characters of the stored number as their prefix, whatever
// the rules now say.
constexpr int kDocumentPrefixLength = 2;
constexpr int kSequenceDigits = 4;
constexpr int kMaxDailySequence = 9999;
// Bounds the walk in claim; after this many numbers in use it gives up rather than looping.
constexpr int kClaimAttempts = 500;
const QString kDocumentForm = QStringLiteral("两位前缀、八位日期加四位数字");

// Requires at least one digit, so an empty sequence counts as malformed.
bool allDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// Zero-pads to at least width digits and never cuts a longer value: padded(10000, 4) is "10000".
QString padded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Identifiers come from the windows' fixed arguments; refusing anything the
// schema does not know keeps them from ever carrying typed text into SQL.
void checkIdentifiers(const NumberSeries &series)
{
    // A table unknown to Schema gives null, and known then refuses every column, so a bad table
    // also throws.
    const TableDef *table = Schema::table(series.table);
    const auto known = [table](const QString &column) {
        return table && table->columnNames().contains(column, Qt::CaseInsensitive);
    };
    if (!known(series.keyColumn) || (!series.filterColumn.isEmpty() && !known(series.filterColumn)))
        throw std::invalid_argument("numbering asked for a table or column outside the schema");
}

QString malformed(const QString &number, const QString &form)
{
    return QStringLiteral("已保存的编号“%1”不符合编号格式（%2），无法生成下一个编号。请先更正该编号。")
        .arg(number, form);
}

}

NumberSeries NumberSeries::masterData(const QString &keyColumn, const QString &table, const QString &numberType)
{
    return {Form::MasterData, keyColumn, table, numberType, {}, {}};
}

NumberSeries NumberSeries::document(const QString &keyColumn, const QString &table, const QString &numberType)
{
    return {Form::Document, keyColumn, table, numberType, {}, {}};
}

NumberSeries NumberSeries::documentPer(const QString &keyColumn, const QString &table, const QString &numberType,
                                       const QString &filterColumn, const QString &filterValue)
{
    return {Form::Document, keyColumn, table, numberType, filterColumn, filterValue};
}

Numbering::Numbering(Database &db)
    : m_db(db)
{
}

// Trimmed because a stored prefix with padding spaces would otherwise become part of every number.
QString Numbering::prefixOf(const QString &numberType)
{
    return m_db.scalar(QStringLiteral("SELECT 编码名称 FROM BH_ZDY WHERE 编码类型 = :A"),
                       {{QStringLiteral(":A"), numberType}})
        .toString()
        .trimmed();
}

// For master data, the substr, length and trim conditions keep only the prefix followed by one or
// more digits; with prefix "YH", "YH0042" counts while "YHA01" and a bare "YH" do not.
QString Numbering::largestStored(const NumberSeries &series, const QString &prefix)
{
    QString sql;
    SqlParams params;
    if (series.form == NumberSeries::Form::MasterData) {
        // Only numbers of this type's prefix followed by digits count (after
        // GYS became GY, GYS0002 is not a GY number), and longer sequences
        // sort after shorter ones: YH10000 follows YH9999.
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE substr(%1, 1, :n) = :p AND length(%1) > :n "
                             "AND trim(substr(%1, :n + 1), '0123456789') = '' "
                             "ORDER BY length(%1) DESC, %1 DESC LIMIT 1")
                  .arg(series.keyColumn, series.table);
        params = {{QStringLiteral(":n"), prefix.size()}, {QStringLiteral(":p"), prefix}};
    } else {
        // Document numbers share one fixed length, so the plain text maximum is the newest day's
        // largest sequence.
        sql = QStringLiteral("SELECT max(%1) FROM %2").arg(series.keyColumn, series.table);
        if (!series.filterColumn.isEmpty()) {
            sql += QStringLiteral(" WHERE %1 = :a").arg(series.filterColumn);
            params = {{QStringLiteral(":a"), series.filterValue}};
        }
    }
    return m_db.scalar(sql, params).toString().trimmed();
}

QString Numbering::next(const NumberSeries &series, const QDate &today)
{
    checkIdentifiers(series);
    const QString prefix = prefixOf(series.numberType);
    const QString stored = largestStored(series, prefix);
    // A document series with a stored number can go on without a rule, because following takes the
    // prefix from that number; master data always needs the prefix to find its numbers.
    if (prefix.isEmpty() && (series.form == NumberSeries::Form::MasterData || stored.isEmpty()))
        throw NumberingError(QStringLiteral("您还没有进行编码初始化，请先进行设置"));
    // The first number of a series has sequence 0001, after the prefix for master data and after
    // prefix and today's compact day for documents.
    if (stored.isEmpty()) {
        return series.form == NumberSeries::Form::MasterData
                   ? prefix + padded(1, kSequenceDigits)
                   : prefix + DateText::compactDay(today) + padded(1, kSequenceDigits);
    }
    return following(series, prefix, stored, today);
}

QString Numbering::following(const NumberSeries &series, const QString &prefix, const QString &number,
                             const QDate &today)
{
    // Master data keeps the sequence width of the stored number: "YH0042" gives "YH0043", and
    // "YH9999" gives "YH10000".
    if (series.form == NumberSeries::Form::MasterData) {
        const QString sequence = number.mid(prefix.size());
        if (!number.startsWith(prefix) || sequence.size() < kSequenceDigits || !allDigits(sequence))
            throw NumberingError(malformed(number, QStringLiteral("前缀加四位数字")));
        return prefix + padded(sequence.toLongLong() + 1, int(sequence.size()));
    }

    // Documents keep the prefix of the stored number, so a prefix changed in
    // the rules only applies where no number exists yet.
    const QString storedPrefix = number.left(kDocumentPrefixLength);
    // The eight characters after the prefix are the day; the digit check here is the only check of
    // that day.
    const QString day = number.mid(kDocumentPrefixLength, 8);
    const QString sequence = number.mid(kDocumentPrefixLength + 8);
    // Exactly two prefix characters, eight day digits and four sequence digits; anything else is
    // refused rather than guessed at.
    if (number.size() != kDocumentPrefixLength + 8 + kSequenceDigits || !allDigits(day) || !allDigits(sequence))
        throw NumberingError(malformed(number, kDocumentForm));
    const QString todayText = DateText::compactDay(today);
    // A stored number from another day restarts at 0001 on today.
    if (day != todayText)
        return storedPrefix + todayText + padded(1, kSequenceDigits);
    const int value = sequence.toInt();
    // 9999 is the last four-digit sequence, so the day is full instead of producing a fifth digit.
    if (value >= kMaxDailySequence)
        throw NumberingError(QStringLiteral("今天的%1已经用到 %2，每天最多 %3 个，请明天再录入")
                                                .arg(series.numberType, number)
                                                .arg(kMaxDailySequence));
    return storedPrefix + day + padded(value + 1, kSequenceDigits);
}

// Rows already saved under the number, within the filter's kind or category when there is one.
bool Numbering::storedInTable(const NumberSeries &series, const QString &number)
{
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :n").arg(series.table, series.keyColumn);
    SqlParams params{{QStringLiteral(":n"), number}};
    if (!series.filterColumn.isEmpty()) {
        sql += QStringLiteral(" AND %1 = :a").arg(series.filterColumn);
        params.insert(QStringLiteral(":a"), series.filterValue);
    }
    return m_db.scalar(sql, params).toInt() > 0;
}

QString Numbering::claim(const NumberSeries &series, const QString &proposed)
{
    checkIdentifiers(series);
    // Only master data needs the rule's prefix; following takes document prefixes from the number
    // itself.
    const QString prefix = series.form == NumberSeries::Form::MasterData ? prefixOf(series.numberType) : QString();
    // A clash moves on within the proposed number's own day.
    const QDate day = QDate::fromString(proposed.mid(kDocumentPrefixLength, 8), QStringLiteral("yyyyMMdd"));
    // A document number without a valid day is refused before anything is inserted.
    if (series.form == NumberSeries::Form::Document && !day.isValid())
        throw NumberingError(malformed(proposed, kDocumentForm));
    QString number = proposed;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        // On PostgreSQL this waits for a workstation that holds the same
        // number in an open save, and inserts nothing once that save commits.
        const int inserted = m_db.execAffected(
            QStringLiteral("INSERT INTO BH_SYB (编码类型, 编号) VALUES (:t, :n) ON CONFLICT DO NOTHING"),
            {{QStringLiteral(":t"), series.numberType}, {QStringLiteral(":n"), number}});
        // The BH_SYB row must be new and no saved row may already use the number; when the
        // reservation succeeded but a saved row exists, the reservation stays and the loop moves
        // on to the next number.
        if (inserted == 1 && !storedInTable(series, number))
            return number;
        // following can also throw, for instance when the day's sequence reaches 9999.
        number = following(series, prefix, number, day);
    }
    throw NumberingError(QStringLiteral("无法取得可用的编号，请稍后重试"));
}
