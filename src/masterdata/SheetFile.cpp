/*
 * Reads the rows of an .xlsx workbook or a CSV file and hands them one at a time to a RowSink,
 * which stops the read by returning false. For .xlsx, Workbook opens the zip and unpacks parts
 * under size limits. chosenSheet picks the sheet to read, sharedStrings and numberStyles gather
 * what its cells refer to, and SheetReader parses the sheet XML as it is unpacked, turning each
 * cell into the text a person would see. For CSV, readCsv finds the encoding from a byte-order
 * mark or a UTF-8 census, then CsvReader splits the decoded text into records. Failures become a
 * UserError, running out of memory included.
 */
#include "masterdata/SheetFile.h"

#include "UserError.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

namespace {

using SheetFile::kLastColumn;
using SheetFile::kLastRow;

// The parts that describe the workbook are small; a larger one is damaged
// or hostile and is refused rather than unpacked.
constexpr zip_uint64_t kLargestSmallPart = 64ull * 1024 * 1024;
// The sheet itself is read as it is unpacked, but not without end: a sheet
// that unpacks to more than this is refused.
constexpr zip_uint64_t kLargestSheet = 1024ull * 1024 * 1024;
// The size of the pieces read from a zip part or a CSV file, and the most text CsvReader holds
// back before it picks a separator.
constexpr qsizetype kChunk = 1024 * 1024;
// Excel's limit on the text of one cell.
constexpr qsizetype kLongestCell = 32767;
// What the shared strings may take in memory (characters and per-string overhead).
constexpr qint64 kSharedStringBudget = 256ll * 1024 * 1024;
// Digits a spreadsheet number keeps exactly.
constexpr int kNumberDigits = 15;
// The last day a sheet can show, 9999-12-31.
constexpr double kLastDateSerial = 2958466.0;

const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    // The message names only the file's name, without its folder, followed by the reason.
    throw UserError(QStringLiteral("无法读取文件 %1：%2").arg(QFileInfo(path).fileName(), reason));
}

// A piece of text from the file, short enough for a message.
QString quoted(QStringView text)
{
    // Example: a 25-character reference shows its first 20 characters followed by an ellipsis.
    return text.size() > 20 ? text.left(20).toString() + QStringLiteral("…") : text.toString();
}

// A whole number written in decimal digits, refused when it does not fit.
std::optional<qint64> wholeNumber(QStringView text, qint64 largest)
{
    // More than 18 digits is refused before parsing, so value * 10 can never overflow a qint64. A
    // sign, a space or empty text also gives nullopt.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > largest)
        return std::nullopt;
    return value;
}

// Owns the open zip archive of one workbook. Parts are found by their path inside the archive and
// read only through stream(), which holds each to a size limit.
class Workbook
{
public:
    explicit Workbook(const QString &path)
        : m_path(path)
    {
        int error = 0;
        // The path is passed in the platform's file-name encoding; any failure to open reads as
        // not a valid .xlsx file.
        m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
        if (!m_zip)
            unreadable(path, QStringLiteral("不是有效的 .xlsx 文件"));
    }

    bool has(const QString &name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        return zip_stat(m_zip.get(), name.toUtf8().constData(), 0, &stat) == 0;
    }

    // The part unpacked piece by piece, each piece handed to `take`; a part
    // that unpacks beyond `largest` is refused, whatever its header says.
    template<typename Take>
    bool stream(const QString &name, zip_uint64_t largest, Take &&take) const
    {
        const QByteArray entry = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_zip.get(), entry.constData(), 0, &stat) != 0)
            return false;
        // The size in the header, when present, refuses a large part before any byte is unpacked;
        // the running total below still applies.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > largest)
            tooLarge(name);
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(m_zip.get(), entry.constData(), 0),
                                                                 &zip_fclose);
        if (!file)
            unreadable(m_path, QString::fromUtf8(zip_strerror(m_zip.get())));
        // One buffer is reused for every piece; take() sees only the bytes of the current read.
        QByteArray chunk(kChunk, Qt::Uninitialized);
        zip_uint64_t total = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (read < 0)
                unreadable(m_path, QStringLiteral("%1 已损坏").arg(name));
            if (read == 0)
                break;
            total += zip_uint64_t(read);
            // Checked before the piece is handed over, so take() never receives more than
            // `largest` bytes in total.
            if (total > largest)
                tooLarge(name);
            take(QByteArrayView(chunk.constData(), qsizetype(read)));
        }
        return true;
    }

    std::optional<QByteArray> part(const QString &name) const
    {
        QByteArray bytes;
        // A small part is collected whole in memory. It gives nullopt when the part is absent and
        // throws when the part is too large or damaged.
        if (!stream(name, kLargestSmallPart, [&](QByteArrayView piece) { bytes.append(piece); }))
            return std::nullopt;
        return bytes;
    }

    QByteArray requiredPart(const QString &name) const
    {
        std::optional<QByteArray> bytes = part(name);
        if (!bytes)
            unreadable(m_path, QStringLiteral("缺少 %1").arg(name));
        return *bytes;
    }

    const QString &path() const { return m_path; }

private:
    [[noreturn]] void tooLarge(const QString &name) const
    {
        unreadable(m_path, QStringLiteral("%1 太大，文件已损坏或不是普通的表格").arg(name));
    }

    struct Discard
    {
        // zip_discard closes the archive without writing anything back to the file.
        void operator()(zip_t *zip) const { zip_discard(zip); }
    };
    QString m_path;
    std::unique_ptr<zip_t, Discard> m_zip;
};

void failOnXmlError(const QXmlStreamReader &xml, const QString &path, const QString &part)
{
    if (xml.hasError())
        unreadable(path, QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

struct ChosenSheet
{
    QString name;
    QString part;
    bool date1904 = false;
    // The workbook asks for every formula to be worked out again on opening:
    // the results stored with them are not to be trusted.
    bool fullCalcOnLoad = false;
};

// The sheet the user sees on opening the workbook: the active one when it is
// visible, else the first visible sheet.
ChosenSheet chosenSheet(const Workbook &book)
{
    struct Entry
    {
        QString name;
        QString relationId;
        bool visible = true;
    };
    ChosenSheet chosen;
    QList<Entry> sheets;
    qint64 activeTab = 0;
    {
        // Scoped so the workbook XML is released before the relationships are read.
        QXmlStreamReader xml(book.requiredPart(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == u"workbookPr") {
                chosen.date1904 = isTrue(attributes.value(QStringLiteral("date1904")));
            } else if (xml.name() == u"calcPr") {
                chosen.fullCalcOnLoad = isTrue(attributes.value(QStringLiteral("fullCalcOnLoad")));
            } else if (xml.name() == u"workbookView") {
                // An activeTab that is missing or not plain digits counts as the first sheet.
                activeTab = wholeNumber(attributes.value(QStringLiteral("activeTab")), kLastRow).value_or(0);
            } else if (xml.name() == u"sheet") {
                const QStringView state = attributes.value(QStringLiteral("state"));
                sheets << Entry{attributes.value(QStringLiteral("name")).toString(),
                                attributes.value(kRelationships, QStringLiteral("id")).toString(),
                                state != u"hidden" && state != u"veryHidden"};
            }
        }
        failOnXmlError(xml, book.path(), QStringLiteral("workbook.xml"));
    }
    // Example: when activeTab points at a hidden sheet, the loop takes the first visible one
    // instead. A workbook with no visible sheet is refused below.
    qsizetype index = activeTab < sheets.size() && sheets.at(activeTab).visible ? activeTab : -1;
    for (qsizetype i = 0; i < sheets.size() && index < 0; ++i)
        if (sheets.at(i).visible)
            index = i;
    if (index < 0)
        unreadable(book.path(), QStringLiteral("工作簿中没有可见的工作表"));
    chosen.name = sheets.at(index).name;
    QXmlStreamReader xml(book.requiredPart(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
            && xml.attributes().value(QStringLiteral("Id")) == sheets.at(index).relationId) {
            const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
            // A target is relative to xl/ unless it starts with a slash, which makes it relative
            // to the archive root: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            // When several relationships share the id, the last one wins.
            chosen.part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    failOnXmlError(xml, book.path(), QStringLiteral("workbook.xml.rels"));
    if (chosen.part.isEmpty())
        unreadable(book.path(), QStringLiteral("找不到工作表“%1”").arg(chosen.name));
    return chosen;
}

// Feeds an XML reader piece by piece; `token` sees every token as it comes.
// The reader must never wait for the rest of an element (readElementText
// would lose what it read so far), so callers keep their own state.
template<typename Token>
void pumpXml(QXmlStreamReader &xml, const Token &token)
{
    while (true) {
        const QXmlStreamReader::TokenType type = xml.readNext();
        // Invalid means the reader has run out of data or hit an error; the caller tells which
        // from the reader's error.
        if (type == QXmlStreamReader::Invalid)
            return;
        token(type);
        if (type == QXmlStreamReader::EndDocument)
            return;
    }
}

void finishXml(QXmlStreamReader &xml, const QString &path, const QString &part)
{
    // Called once all data is in, so a document that still lacks its end is incomplete, not
    // waiting for more bytes.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        unreadable(path, QStringLiteral("%1 不完整").arg(part));
    failOnXmlError(xml, path, part);
}

void stopOnXmlError(const QXmlStreamReader &xml, const QString &path, const QString &part)
{
    // Between pieces, running out of data is expected; only a real parse error stops the read
    // here.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        failOnXmlError(xml, path, part);
}

// The text of every shared string; the phonetic guides of East Asian text
// (rPh) are not part of the cell's text.
QStringList sharedStrings(const Workbook &book)
{
    const QString part = QStringLiteral("sharedStrings.xml");
    QStringList strings;
    QXmlStreamReader xml;
    QString text;
    // The depth of rPh elements, so text inside a phonetic guide is skipped however deeply it
    // sits.
    int phonetic = 0;
    bool inText = false;
    qint64 cost = 0;
    const auto token = [&](QXmlStreamReader::TokenType type) {
        if (type == QXmlStreamReader::StartElement) {
            // An si starts a new string, and its end appends it even when empty, so every string
            // keeps the index cells refer to.
            if (xml.name() == u"si")
                text.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t")
                inText = phonetic == 0;
        } else if (type == QXmlStreamReader::EndElement) {
            if (xml.name() == u"si") {
                // Each string is charged two bytes a character plus 32 for its overhead. Example:
                // 1000 strings of 10 characters cost 52,000 of the budget.
                cost += 2 * text.size() + 32;
                if (cost > kSharedStringBudget)
                    unreadable(book.path(), QStringLiteral("共享字符串太多，文件已损坏或不是普通的表格"));
                strings << text;
                text.clear();
            } else if (xml.name() == u"rPh") {
                --phonetic;
            } else if (xml.name() == u"t") {
                inText = false;
            }
        } else if (type == QXmlStreamReader::Characters && inText) {
            text += xml.text();
            if (text.size() > kLongestCell)
                unreadable(book.path(), QStringLiteral("有单元格的文字超过 %1 个字符").arg(kLongestCell));
        }
    };
    // Streamed under the sheet's limit, not the small-part limit; a workbook without this part
    // simply has no shared strings.
    const bool present = book.stream(QStringLiteral("xl/sharedStrings.xml"), kLargestSheet, [&](QByteArrayView piece) {
        xml.addData(piece.toByteArray());
        pumpXml(xml, token);
        stopOnXmlError(xml, book.path(), part);
    });
    if (present)
        finishXml(xml, book.path(), part);
    return strings;
}

// How a cell's number format shows a number.
struct NumberStyle
{
    bool date = false;
    bool general = true;     // as the value is, in its shortest form
    int integerZeros = 0;    // "000000" pads a code to six digits
    int minDecimals = 0;     // "0.00" always shows two decimals
    int maxDecimals = 0;     // "0.0#" shows up to two
    bool percent = false;
};

// Walks the characters of a format's first section that are not quoted
// text, escapes or bracketed colours and conditions.
template<typename Visit>
void formatCodes(const QString &format, const Visit &visit)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A quote toggles literal text, so digits inside quotes count for nothing. A backslash,
        // underscore or asterisk takes the next character along with it.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char(']'))
            bracket = false;
        else if (bracket)
            continue;
        else if (c == QLatin1Char(';'))
            return;
        else
            visit(c);
    }
}

NumberStyle numberStyle(const QString &format)
{
    NumberStyle style;
    // General keeps the default style: general true, no date flag, no padding.
    if (format.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return style;
    bool point = false;
    bool placeholders = false;
    bool plain = true;
    formatCodes(format, [&](QChar c) {
        // Any of these letters outside quotes and brackets marks a date or time format, such as
        // "yyyy-mm-dd".
        if (QStringLiteral("yYmMdDhHsS").contains(c)) {
            style.date = true;
        } else if (c == QLatin1Char('E') || c == QLatin1Char('e') || c == QLatin1Char('/') || c == QLatin1Char('@')) {
            // Scientific, fractions and text: the number shown plainly.
            plain = false;
        } else if (c == QLatin1Char('%')) {
            style.percent = true;
        } else if (c == QLatin1Char('.')) {
            point = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            placeholders = true;
            // A placeholder after the point counts toward maxDecimals, and a zero there also
            // toward minDecimals; before the point only zeros count. Example: "0.0#" gives
            // integerZeros 1, minDecimals 1 and maxDecimals 2, and "000000" gives integerZeros 6.
            if (point) {
                ++style.maxDecimals;
                if (c == QLatin1Char('0'))
                    ++style.minDecimals;
            } else if (c == QLatin1Char('0')) {
                ++style.integerZeros;
            }
        }
    });
    // A date, scientific, fraction or text format, or one without any digit placeholder, yields a
    // general style that keeps only the date flag.
    if (style.date || !plain || !placeholders)
        return NumberStyle{style.date};
    style.general = false;
    return style;
}

// The built-in formats (those without a formatCode of their own) that
// matter for reading: dates and times, fixed decimals, percentages.
NumberStyle builtInStyle(qint64 id)
{
    static const QHash<qint64, QString> formats{
        {1, "0"},           {2, "0.00"},         {3, "#,##0"},     {4, "#,##0.00"},   {5, "#,##0"},
        {6, "#,##0"},       {7, "#,##0.00"},     {8, "#,##0.00"},  {9, "0%"},         {10, "0.00%"},
        {37, "#,##0"},      {38, "#,##0"},       {39, "#,##0.00"}, {40, "#,##0.00"},  {41, "#,##0"},
        {42, "#,##0"},      {43, "#,##0.00"},    {44, "#,##0.00"}};
    // Ids in these ranges are read as dates. Other ids take the format in the table, and an id not
    // listed reads as General.
    const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
                      || (id >= 50 && id <= 58);
    if (date)
        return NumberStyle{true};
    return numberStyle(formats.value(id, QStringLiteral("General")));
}

// Per cell style (the s attribute): how its number format shows numbers.
QList<NumberStyle> numberStyles(const Workbook &book)
{
    QList<NumberStyle> styles;
    const std::optional<QByteArray> bytes = book.part(QStringLiteral("xl/styles.xml"));
    if (!bytes)
        return styles;
    QHash<qint64, NumberStyle> custom;
    // Only xf elements inside cellXfs are cell styles; other xf lists are skipped, so a list index
    // matches a cell's s attribute.
    bool inCellFormats = false;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const std::optional<qint64> id = wholeNumber(attributes.value(QStringLiteral("numFmtId")), INT_MAX);
        if (xml.name() == u"numFmt") {
            // A numFmt must come before the xf that uses it, since styles are resolved as they are
            // read. A custom id takes precedence over the built-in format of the same number.
            if (id)
                custom.insert(*id, numberStyle(attributes.value(QStringLiteral("formatCode")).toString()));
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.name() == u"xf" && inCellFormats) {
            // An xf without numFmtId uses format 0, which is not in the built-in table and so
            // reads as General.
            const qint64 format = id.value_or(0);
            styles << (custom.contains(format) ? custom.value(format) : builtInStyle(format));
        }
    }
    failOnXmlError(xml, book.path(), QStringLiteral("styles.xml"));
    return styles;
}

QString dateText(double serial, bool date1904)
{
    const qint64 days = qint64(std::floor(serial));
    // Serial 60 is the leap day 1900 never had; earlier serials count from 1899-12-31.
    const QDate base = date1904 ? QDate(1904, 1, 1) : days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // Example: serial 59 counts 59 days from the earlier base and serial 60 counts 60 from the
    // later, so both give the same day, and serial 61 gives the day after it.
    QString text = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    // The fraction of a day rounds to whole seconds; 0.5 adds 12:00:00. A time is added only when
    // it falls strictly inside the day, so midnight, or a fraction that rounds to a full day, adds
    // none.
    const qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds > 0 && seconds < 86400)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
    return text;
}

// A number in plain decimal digits, split at its point.
struct Decimal
{
    bool negative = false;
    QString whole;      // at least one digit
    QString fraction;

    bool isZero() const
    {
        return std::all_of(whole.cbegin(), whole.cend(), [](QChar c) { return c == QLatin1Char('0'); })
               && std::all_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    }

    void stripZeros(int keep)
    {
        // Trailing zeros of the fraction are cut down to `keep` digits, and leading zeros of the
        // whole part down to one digit. Example: whole "007" and fraction "500" with keep 1 become
        // "7" and "5".
        while (fraction.size() > keep && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
            whole.remove(0, 1);
    }

    // Half away from zero, as a spreadsheet rounds what it shows.
    void round(int decimals)
    {
        if (fraction.size() <= decimals)
            return;
        // Only the first dropped digit decides. Example: "9.96" to one decimal keeps fraction "9",
        // and the carry through "99" gives "100", split back into whole "10" and fraction "0".
        const bool up = fraction.at(decimals) >= QLatin1Char('5');
        fraction.truncate(decimals);
        if (!up)
            return;
        QString digits = whole + fraction;
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        // Every digit was 9, so the carry adds a new leading 1.
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
        whole = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }

    void percent()
    {
        // Moves the point two places to the right. Example: 0.125 (whole "0", fraction "125")
        // becomes whole "012" and fraction "500", which stripZeros later turns into 12.5.
        fraction += QStringLiteral("00");
        whole += fraction.left(2);
        fraction.remove(0, 2);
    }

    QString text() const
    {
        // The minus sign is dropped when every digit is zero, so a negative value rounded to
        // nothing reads 0, not -0.
        return (negative && !isZero() ? QStringLiteral("-") : QString()) + whole
               + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    }
};

// The stored number in plain digits: a whole number exactly as written
// (a double would lose the digits of a long account number), anything else
// rounded to the digits a double keeps, so that 12.300000000000001 reads 12.3.
std::optional<Decimal> decimalOf(QStringView stored)
{
    Decimal number;
    QStringView digits = stored;
    if (digits.startsWith(u'-')) {
        number.negative = true;
        digits = digits.mid(1);
    }
    // Only ASCII digits take this exact path; "-0042" reads as negative with whole "42".
    if (!digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })) {
        number.whole = digits.toString();
        number.stripZeros(0);
        return number;
    }
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // d.dddddddddddddde±x: fifteen digits and where the point goes.
    const QString scientific = QString::number(std::fabs(value), 'e', kNumberDigits - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const QString mantissa = scientific.left(1) + scientific.mid(2, e - 2);
    const int exponent = scientific.mid(e + 1).toInt();
    number.negative = value < 0;
    if (exponent >= 0) {
        const QString padded = mantissa.leftJustified(exponent + 1, QLatin1Char('0'));
        number.whole = padded.left(exponent + 1);
        number.fraction = padded.mid(exponent + 1);
    } else {
        number.whole = QStringLiteral("0");
        // A negative exponent puts zeros after the point first. Example: 0.05 has exponent -2 and
        // gives fraction "05" once its trailing zeros are cut.
        number.fraction = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    number.stripZeros(0);
    return number;
}

// A number as its format shows it, without the format's decorations
// (currency signs, thousands separators): the digits a person reads.
QString numberText(const QString &stored, const NumberStyle &style)
{
    std::optional<Decimal> number = decimalOf(stored);
    if (!number)
        return stored;
    if (style.percent)
        number->percent();
    // A general style keeps every digit decimalOf produced; an explicit format rounds to its
    // longest fraction and then pads. Example: "3.14159" under "0.00" reads 3.14, and "42" under
    // "000000" reads 000042.
    if (!style.general)
        number->round(style.maxDecimals);
    number->stripZeros(style.minDecimals);
    number->fraction = number->fraction.leftJustified(style.minDecimals, QLatin1Char('0'));
    number->whole = number->whole.rightJustified(style.integerZeros, QLatin1Char('0'));
    return number->text() + (style.percent ? QStringLiteral("%") : QString());
}

// What the cells of a sheet need besides their own XML.
struct SheetContext
{
    QString path;
    QString sheetName;
    QStringList strings;
    QList<NumberStyle> styles;
    bool date1904 = false;
    bool fullCalcOnLoad = false;
};

enum class CellType { Number, Shared, Inline, Boolean, Text, Date };

CellType cellType(QStringView type)
{
    if (type == u"s")
        return CellType::Shared;
    if (type == u"inlineStr")
        return CellType::Inline;
    if (type == u"b")
        return CellType::Boolean;
    if (type == u"str" || type == u"e")
        return CellType::Text;
    if (type == u"d")
        return CellType::Date;
    // A missing or unknown t attribute reads as a number; an error value (e) is kept as its stored
    // text.
    return CellType::Number;
}

// A cell reference such as "C7": its column from 0 and its row from 1, or
// nothing when it is no reference. References beyond the sheet are refused.
std::optional<std::pair<int, int>> cellReference(const QString &path, QStringView reference)
{
    qsizetype letters = 0;
    // Only upper-case letters count as the column part, so lower case makes it no reference.
    while (letters < reference.size() && reference.at(letters) >= QLatin1Char('A') && reference.at(letters) <= QLatin1Char('Z'))
        ++letters;
    const QStringView digits = reference.mid(letters);
    if (letters == 0 || digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return std::nullopt;
    qint64 column = 0;
    // The loop stops once past kLastColumn, so a long run of letters cannot overflow before it is
    // refused. Example: "C7" gives column 3 and returns (2, 7); "AA1" gives 27 and returns column
    // 26.
    for (qsizetype i = 0; i < letters && column <= kLastColumn; ++i)
        column = column * 26 + (reference.at(i).unicode() - u'A' + 1);
    const std::optional<qint64> row = wholeNumber(digits, kLastRow);
    if (!row || *row < 1 || column > kLastColumn)
        unreadable(path, QStringLiteral("单元格 %1 超出工作表的范围（最多 %2 行、XFD 列）").arg(quoted(reference)).arg(kLastRow));
    return std::pair{int(column - 1), int(*row)};
}

// Reads the sheet XML as it is unpacked and hands over each row once it is
// whole. Only the cells the file holds are kept, and only until their row ends.
class SheetReader
{
public:
    SheetReader(const SheetContext &context, const SheetFile::RowSink &take)
        : m_context(context)
        , m_take(take)
    {
        // The reader keeps references to the context and the sink, so both must outlive it.
        m_sheet.name = context.sheetName;
    }

    void feed(QByteArrayView piece)
    {
        // Once the sink has returned false, later pieces are ignored and raise no errors.
        if (m_stopped)
            return;
        m_xml.addData(piece.toByteArray());
        // Each piece is added to the reader's buffer and parsed as far as it goes; an element cut
        // at the piece's end is completed by the next piece.
        pumpXml(m_xml, [this](QXmlStreamReader::TokenType type) { token(type); });
        if (!m_stopped)
            stopOnXmlError(m_xml, m_context.path, QStringLiteral("工作表"));
    }

    void finish()
    {
        if (!m_stopped)
            finishXml(m_xml, m_context.path, QStringLiteral("工作表"));
    }

    const SheetFile::Sheet &sheet() const { return m_sheet; }

private:
    struct Cell
    {
        int column;
        QString text;
        bool withoutResult;
    };

    void token(QXmlStreamReader::TokenType type)
    {
        if (m_stopped)
            return;
        if (type == QXmlStreamReader::StartElement)
            start();
        else if (type == QXmlStreamReader::EndElement)
            end();
        else if (type == QXmlStreamReader::Characters && m_inCell)
            characters();
    }

    void start()
    {
        const QStringView name = m_xml.name();
        if (name == u"row") {
            startRow();
        } else if (name == u"c" && m_inRow) {
            startCell();
        } else if (!m_inCell) {
            if (name == u"col")
                hideColumns();
        } else if (name == u"v") {
            m_inValue = true;
            m_hasValue = true;
        } else if (name == u"f") {
            m_formula = true;
        } else if (name == u"rPh") {
            ++m_phonetic;
        } else if (name == u"t") {
            // Inline text counts only outside phonetic guides, while text inside v counts wherever
            // it sits.
            m_inInlineText = m_phonetic == 0;
        }
    }

    void end()
    {
        const QStringView name = m_xml.name();
        if (name == u"row" && m_inRow) {
            endRow();
        } else if (name == u"c" && m_inCell) {
            endCell();
        } else if (name == u"v") {
            m_inValue = false;
        } else if (name == u"rPh") {
            --m_phonetic;
        } else if (name == u"t") {
            m_inInlineText = false;
        }
    }

    void characters()
    {
        // Characters of v go to the value and those of an inline t to the inline text; anything
        // else inside the cell is dropped.
        QString *target = m_inValue ? &m_value : m_inInlineText ? &m_inline : nullptr;
        if (!target)
            return;
        *target += m_xml.text();
        if (target->size() > kLongestCell)
            unreadable(m_context.path,
                       QStringLiteral("工作表第 %1 行有单元格的文字超过 %2 个字符").arg(m_line).arg(kLongestCell));
    }

    void hideColumns()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!isTrue(attributes.value(QStringLiteral("hidden"))))
            return;
        const std::optional<qint64> first = wholeNumber(attributes.value(QStringLiteral("min")), kLastColumn);
        const std::optional<qint64> last = wholeNumber(attributes.value(QStringLiteral("max")), kLastColumn);
        if (!first || !last || *first < 1 || *last < *first)
            return;
        // The list grows only to the last hidden column, and columns beyond it read as visible.
        // Example: min 2 and max 4 mark indexes 1 to 3.
        if (m_sheet.hiddenColumns.size() < *last)
            m_sheet.hiddenColumns.resize(*last);
        for (qint64 column = *first; column <= *last; ++column)
            m_sheet.hiddenColumns[column - 1] = true;
    }

    void startRow()
    {
        const QStringView number = m_xml.attributes().value(QStringLiteral("r"));
        // A row without r follows the previous one. A given number must be larger than the last,
        // so a repeated or earlier row is refused as damaged.
        int line = m_line + 1;
        if (!number.isEmpty()) {
            const std::optional<qint64> given = wholeNumber(number, kLastRow);
            if (!given || *given < 1)
                unreadable(m_context.path, QStringLiteral("第 %1 行超出工作表的范围（最多 %2 行）").arg(quoted(number)).arg(kLastRow));
            if (*given <= m_line)
                unreadable(m_context.path, QStringLiteral("工作表的第 %1 行出现在第 %2 行之后，文件已损坏").arg(*given).arg(m_line));
            line = int(*given);
        }
        if (line > kLastRow)
            unreadable(m_context.path, QStringLiteral("工作表超过 %1 行").arg(kLastRow));
        m_line = line;
        m_inRow = true;
        m_nextColumn = 0;
        m_cells.clear();
    }

    void startCell()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QStringView reference = attributes.value(QStringLiteral("r"));
        const std::optional<std::pair<int, int>> at = reference.isEmpty() ? std::nullopt
                                                                           : cellReference(m_context.path, reference);
        // A cell without r takes the column after the row's previous cell; with r it may jump
        // ahead or back.
        m_column = at ? at->first : m_nextColumn;
        if (m_column >= kLastColumn)
            unreadable(m_context.path, QStringLiteral("工作表第 %1 行超过 XFD 列").arg(m_line));
        m_nextColumn = m_column + 1;
        m_type = cellType(attributes.value(QStringLiteral("t")));
        // A missing or unreadable style index reads as 0.
        m_style = wholeNumber(attributes.value(QStringLiteral("s")), INT_MAX).value_or(0);
        m_inCell = true;
        m_inValue = m_inInlineText = m_formula = m_hasValue = false;
        m_phonetic = 0;
        m_value.clear();
        m_inline.clear();
    }

    void endCell()
    {
        m_inCell = m_inValue = m_inInlineText = false;
        // A formula's stored result is what the sheet showed when it was last
        // saved; without one, or when the workbook asks for every formula to
        // be worked out again, there is nothing to read.
        const bool result = m_hasValue && (!m_value.isEmpty() || m_type == CellType::Text);
        // Example: a numeric formula cell with an empty v, or any formula when fullCalcOnLoad is
        // set, is kept with no text and is marked in formulasWithoutResult. Inline-string cells
        // are never marked.
        if (m_formula && m_type != CellType::Inline && (!result || m_context.fullCalcOnLoad)) {
            m_cells.push_back(Cell{m_column, QString(), true});
            return;
        }
        QString text = cellText();
        // Empty cells are dropped, and a row that keeps none is never handed over, so the lines
        // handed on may skip numbers.
        if (!text.isEmpty())
            m_cells.push_back(Cell{m_column, std::move(text), false});
    }

    void endRow()
    {
        m_inRow = false;
        if (m_cells.empty())
            return;
        // A later cell of the same column wins, as it would on screen.
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) { return a.column < b.column; });
        SheetFile::Row row;
        row.line = m_line;
        // The row is as wide as its last cell, and columns in between stay empty strings.
        row.cells = QStringList(m_cells.back().column + 1);
        for (Cell &cell : m_cells) {
            row.cells[cell.column] = std::move(cell.text);
            // The last cell of a column also decides whether that column is marked.
            row.formulasWithoutResult.removeAll(cell.column);
            if (cell.withoutResult)
                row.formulasWithoutResult << cell.column;
        }
        m_cells.clear();
        // The sink gets the sheet as read so far, so the hidden columns from the cols element are
        // known when rows arrive.
        if (!m_take(m_sheet, std::move(row)))
            m_stopped = true;
    }

    QString cellText() const
    {
        switch (m_type) {
        case CellType::Shared: {
            // The value is an index into the shared strings; one outside the list refuses the
            // file.
            const std::optional<qint64> index = wholeNumber(m_value, INT_MAX);
            if (!index || *index >= m_context.strings.size())
                unreadable(m_context.path, QStringLiteral("单元格引用了不存在的字符串 %1").arg(quoted(m_value)));
            return m_context.strings.at(*index);
        }
        case CellType::Inline:
            return m_inline;
        case CellType::Boolean:
            // Any value but "1" reads FALSE.
            return m_value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case CellType::Text:
            return m_value;
        case CellType::Date: {
            // ISO 8601: the date, and the time when there is one.
            QString text = m_value;
            // The T between date and time becomes a space, and a time of exactly midnight is
            // dropped, leaving the date alone.
            text.replace(QLatin1Char('T'), QLatin1Char(' '));
            if (text.endsWith(QStringLiteral(" 00:00:00")))
                text.chop(9);
            return text;
        }
        case CellType::Number:
            break;
        }
        if (m_value.isEmpty())
            return m_value;
        // The style is looked up by the cell's s index; an index beyond the list gets the default
        // general style.
        const NumberStyle style = m_context.styles.value(m_style);
        if (style.date) {
            bool ok = false;
            const double serial = m_value.toDouble(&ok);
            // Only a serial from 0 up to the last day is shown as a date; a negative or larger
            // number falls through to plain digits.
            if (ok && serial >= 0 && serial < kLastDateSerial)
                return dateText(serial, m_context.date1904);
        }
        return numberText(m_value, style);
    }

    const SheetContext &m_context;
    const SheetFile::RowSink &m_take;
    SheetFile::Sheet m_sheet;
    QXmlStreamReader m_xml;
    bool m_stopped = false;

    int m_line = 0;
    bool m_inRow = false;
    int m_nextColumn = 0;
    // Holds the cells of the current row only; it is cleared when a row starts and when it ends.
    std::vector<Cell> m_cells;

    bool m_inCell = false;
    int m_column = 0;
    CellType m_type = CellType::Number;
    qint64 m_style = 0;
    bool m_inValue = false;
    bool m_inInlineText = false;
    bool m_formula = false;
    bool m_hasValue = false;
    int m_phonetic = 0;
    QString m_value;
    QString m_inline;
};

// Resource exhaustion while reading is the file's doing: a refusal like any other.
template<typename Work>
void refusingExhaustion(const QString &path, Work &&work)
{
    try {
        // Covers every allocation inside work(), so a file that exhausts memory while being read
        // is refused with a message like any other file.
        work();
    } catch (const std::bad_alloc &) {
        unreadable(path, QStringLiteral("内存不足，文件太大或已损坏"));
    } catch (const std::length_error &) {
        unreadable(path, QStringLiteral("内存不足，文件太大或已损坏"));
    }
}

QChar separatorOf(QStringView text)
{
    // Only the first line is looked at, separators inside quotes don't count, and a tie goes to
    // the comma. Example: a first line a<TAB>b,c<TAB>d has two tabs and one comma, so tabs win.
    qsizetype commas = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n'))
            break;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char('\t'))
            ++tabs;
    }
    return tabs > commas ? QLatin1Char('\t') : QLatin1Char(',');
}

// Counts the byte sequences of a text that are valid UTF-8 beyond ASCII and
// those that are not, piece by piece.
class Utf8Census
{
public:
    void add(QByteArrayView piece)
    {
        m_pending.append(piece);
        scan(false);
    }
    void finish() { scan(true); }

    // UTF-8 when its three- and four-byte sequences (CJK text takes three
    // bytes a character) outnumber the invalid bytes: one bad byte does not
    // turn a UTF-8 file into GBK. GBK text makes such a sequence only now and
    // then; the GBK words that are valid UTF-8 throughout (陆, 路通, 顺) form
    // two-byte sequences and stay GBK. Plain ASCII reads alike either way.
    bool isUtf8() const { return m_long > m_invalid || (m_invalid == 0 && m_short == 0); }

private:
    void scan(bool last)
    {
        // Scans what is pending; the bytes of a sequence cut at the end of the piece stay in
        // m_pending for the next piece.
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_pending.constData());
        const qsizetype size = m_pending.size();
        qsizetype i = 0;
        while (i < size) {
            const unsigned char lead = bytes[i];
            if (lead < 0x80) {
                ++i;
                continue;
            }
            // The lead byte gives the sequence length as UTF-8 defines it; a byte that cannot lead
            // a sequence counts as invalid and is skipped alone.
            const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                    ? 4
                                                                                                  : 0;
            if (length == 0) {
                ++m_invalid;
                ++i;
                continue;
            }
            // On the final scan a cut-short sequence is judged as it stands and counts as invalid.
            if (i + length > size && !last)
                break;   // the rest comes with the next piece
            int good = 1;
            while (good < length && i + good < size && (bytes[i + good] & 0xC0) == 0x80)
                ++good;
            const unsigned char second = i + 1 < size ? bytes[i + 1] : 0;
            // Overlong forms, surrogates and code points beyond the Unicode range are rejected, as
            // UTF-8 forbids them.
            const bool shortest = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xF0 && second < 0x90)
                                  && !(lead == 0xED && second >= 0xA0) && !(lead == 0xF4 && second >= 0x90);
            if (good == length && shortest) {
                ++(length == 2 ? m_short : m_long);
                i += length;
            } else {
                // A bad sequence costs one invalid count and the scan resumes at the next byte, so
                // its continuation bytes count as invalid too.
                ++m_invalid;
                ++i;
            }
        }
        m_pending.remove(0, i);
    }

    QByteArray m_pending;
    qint64 m_short = 0;
    qint64 m_long = 0;
    qint64 m_invalid = 0;
};

// The text of a file without a byte-order mark: UTF-8 when it is, else GB18030.
QStringDecoder decoderFor(const Utf8Census &census)
{
    if (census.isUtf8())
        return QStringDecoder(QStringConverter::Utf8);
    // GB18030 also decodes GBK text, being a superset of it.
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        throw UserError(QStringLiteral("本机不支持 GBK 编码，请将文件另存为 UTF-8 编码后再导入"));
    return gb18030;
}

// Splits decoded text into records as it comes: fields separated by commas
// or tabs (whichever the first line holds more of), quotes around fields
// that hold separators, quotes or line breaks.
class CsvReader
{
public:
    explicit CsvReader(const SheetFile::RowSink &take)
        : m_take(take)
    {
    }

    bool add(QStringView text)
    {
        // Text is held until the first line break or kChunk characters, so the separator is chosen
        // from a whole first line.
        if (m_separator.isNull()) {
            m_head += text;
            if (!m_head.contains(QLatin1Char('\n')) && m_head.size() < kChunk)
                return true;
            m_separator = separatorOf(m_head);
            const QString head = std::move(m_head);
            return split(head);
        }
        return split(text);
    }

    void finish()
    {
        if (m_separator.isNull()) {
            m_separator = separatorOf(m_head);
            if (!split(m_head))
                return;
        }
        // A last record without a line break is still handed over; a file ending in a line break
        // adds no empty record.
        if (m_rowStarted || !m_field.isEmpty())
            endRecord();
    }

private:
    bool split(QStringView text)
    {
        for (qsizetype i = 0; i < text.size() && !m_stopped; ++i) {
            const QChar c = text.at(i);
            // A \r\n pair counts as one break: the \n right after a \r is skipped.
            if (m_afterCarriageReturn) {
                m_afterCarriageReturn = false;
                if (c == QLatin1Char('\n'))
                    continue;
            }
            if (m_closingQuote) {
                m_closingQuote = false;
                // Two quotes in a row inside a quoted field are one literal quote, so "a""b" reads
                // a"b.
                if (c == QLatin1Char('"')) {
                    append(c);
                    m_quoted = true;
                    continue;
                }
            }
            if (m_quoted) {
                if (c == QLatin1Char('"')) {
                    m_quoted = false;
                    m_closingQuote = true;
                } else {
                    append(c);
                }
            } else if (c == QLatin1Char('"')) {
                // A quote opens quoted text anywhere in a field, and characters after a closing
                // quote go on into the same field.
                m_quoted = true;
                m_rowStarted = true;
            } else if (c == m_separator) {
                endField();
                m_rowStarted = true;
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                m_afterCarriageReturn = c == QLatin1Char('\r');
                // A line break ends the record even when the line is empty, so a blank line gives
                // a row of one empty cell.
                endRecord();
            } else {
                append(c);
                m_rowStarted = true;
            }
        }
        return !m_stopped;
    }

    void append(QChar c)
    {
        // The limit holds per field, and the message's line is the record being built.
        if (m_field.size() >= kLongestCell)
            throw UserError(QStringLiteral("文件第 %1 行有单元格的文字超过 %2 个字符").arg(m_line + 1).arg(kLongestCell));
        m_field += c;
    }

    void endField()
    {
        // Checked before the field is added, so a record never holds more than kLastColumn fields.
        if (m_row.size() >= kLastColumn)
            throw UserError(QStringLiteral("文件第 %1 行超过 %2 列").arg(m_line + 1).arg(kLastColumn));
        m_row << m_field;
        m_field.clear();
    }

    void endRecord()
    {
        endField();
        SheetFile::Row row;
        // Lines count records from 1, not physical lines: a record with quoted line breaks spans
        // several lines but counts once.
        row.line = ++m_line;
        row.cells = std::move(m_row);
        m_row.clear();
        m_rowStarted = false;
        if (!m_take(m_sheet, std::move(row)))
            m_stopped = true;
    }

    const SheetFile::RowSink &m_take;
    SheetFile::Sheet m_sheet;
    QChar m_separator;
    QString m_head;
    QStringList m_row;
    QString m_field;
    int m_line = 0;
    bool m_quoted = false;
    bool m_closingQuote = false;
    bool m_afterCarriageReturn = false;
    bool m_rowStarted = false;
    bool m_stopped = false;
};

// The CSV text of a device, read twice: once to tell its encoding, once to split it.
void readCsv(QIODevice &device, const SheetFile::RowSink &take)
{
    // The first bytes are peeked, not consumed, so the census and the second pass both start at
    // the beginning of the file.
    QByteArray start = device.peek(4);
    std::optional<QStringConverter::Encoding> marked;
    qsizetype skip = 0;
    if (start.startsWith("\xEF\xBB\xBF")) {
        marked = QStringConverter::Utf8;
        skip = 3;
    } else if (start.startsWith("\xFF\xFE")) {
        marked = QStringConverter::Utf16LE;
        skip = 2;
    } else if (start.startsWith("\xFE\xFF")) {
        marked = QStringConverter::Utf16BE;
        skip = 2;
    }

    QStringDecoder decoder;
    if (marked) {
        decoder = QStringDecoder(*marked);
    } else {
        Utf8Census census;
        // Without a mark the whole file is read once to count its sequences and then rewound; a
        // device that cannot seek back is refused.
        while (!device.atEnd())
            census.add(device.read(kChunk));
        census.finish();
        if (!device.seek(0))
            throw UserError(QStringLiteral("无法再次读取文件"));
        decoder = decoderFor(census);
    }
    // Skips the byte-order mark; skip is 0 when there is none.
    device.read(skip);
    CsvReader reader(take);
    while (!device.atEnd()) {
        // The decoder holds back a character split between pieces and completes it with the next
        // piece.
        const QString text = decoder(device.read(kChunk));
        if (!reader.add(text))
            return;
    }
    // A character cut short at the end of the file is held back by the
    // decoder; a line break after it brings it out as a replacement.
    if (!marked || *marked == QStringConverter::Utf8) {
        QString rest = decoder(QByteArrayView("\n"));
        // The added line break is removed again, leaving only what the decoder had held back.
        if (rest.endsWith(QLatin1Char('\n')))
            rest.chop(1);
        if (!reader.add(rest))
            return;
    }
    reader.finish();
}

SheetFile::Rows collect(const std::function<void(const SheetFile::RowSink &)> &read)
{
    SheetFile::Rows rows;
    // Every row is kept and the sheet details are dropped, so the read never stops early.
    read([&rows](const SheetFile::Sheet &, SheetFile::Row &&row) {
        rows << std::move(row);
        return true;
    });
    return rows;
}

SheetFile::Sheet readXlsx(const QString &path, const SheetFile::RowSink &take)
{
    const Workbook book(path);
    const ChosenSheet chosen = chosenSheet(book);
    // The shared strings and styles are read in full before the sheet, since any cell may refer to
    // them.
    const SheetContext context{path, chosen.name, sharedStrings(book), numberStyles(book), chosen.date1904,
                               chosen.fullCalcOnLoad};
    SheetReader reader(context, take);
    if (!book.stream(chosen.part, kLargestSheet, [&](QByteArrayView piece) { reader.feed(piece); }))
        unreadable(path, QStringLiteral("缺少 %1").arg(chosen.part));
    reader.finish();
    // The sheet carries the name and the hidden columns gathered while reading.
    return reader.sheet();
}

}

QString SheetFile::columnName(int column)
{
    QString name;
    // Letters in base 26 without a zero digit. Example: column 0 gives "A" and 25 gives "Z"; 26
    // starts with rest 27, giving "A", then rest 1 prepends another "A" for "AA".
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        name.prepend(QChar(u'A' + (rest - 1) % 26));
    return name;
}

void SheetFile::parseCsv(const QByteArray &bytes, const RowSink &take)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // CSV text from memory; messages show "CSV" where a file name would stand.
    refusingExhaustion(QStringLiteral("CSV"), [&] { readCsv(buffer, take); });
}

SheetFile::Rows SheetFile::parseCsv(const QByteArray &bytes)
{
    return collect([&](const RowSink &take) { parseCsv(bytes, take); });
}

void SheetFile::parseSheetXml(const QByteArray &xml, const RowSink &take)
{
    // There are no shared strings or styles, so a shared-string cell refuses the XML and numbers
    // read in general style; fullCalcOnLoad is off.
    const SheetContext context{QStringLiteral("sheet.xml"), QString(), {}, {}, false, false};
    refusingExhaustion(context.path, [&] {
        SheetReader reader(context, take);
        reader.feed(xml);
        reader.finish();
    });
}

SheetFile::Sheet SheetFile::readRows(const QString &path, const RowSink &take)
{
    Sheet sheet;
    refusingExhaustion(path, [&] {
        // Only a name ending in .xlsx, in any case, is read as a workbook; every other file is
        // read as CSV text.
        if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
            sheet = readXlsx(path, take);
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            unreadable(path, file.errorString());
        readCsv(file, take);
    });
    // For a CSV file the Sheet stays default, with no name and no hidden columns.
    return sheet;
}

SheetFile::Rows SheetFile::read(const QString &path)
{
    return collect([&](const RowSink &take) { readRows(path, take); });
}
