#include "masterdata/SheetFile.h"

#include "UserError.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QThread>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Larger parts are refused rather than unpacked: a damaged or hostile file
// cannot make the program claim the machine's memory.
constexpr zip_uint64_t kLargestPart = 1024ull * 1024 * 1024;
// Digits a spreadsheet number keeps exactly.
constexpr int kNumberDigits = 15;

const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    throw UserError(QStringLiteral("无法读取文件 %1：%2").arg(QFileInfo(path).fileName(), reason));
}

class Workbook
{
public:
    explicit Workbook(const QString &path)
        : m_path(path)
    {
        int error = 0;
        m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
        if (!m_zip)
            unreadable(path, QStringLiteral("不是有效的 .xlsx 文件"));
    }

    std::optional<QByteArray> part(const QString &name) const
    {
        const QByteArray entry = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_zip.get(), entry.constData(), 0, &stat) != 0)
            return std::nullopt;
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kLargestPart)
            unreadable(m_path, QStringLiteral("%1 太大").arg(name));
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(m_zip.get(), entry.constData(), 0),
                                                                 &zip_fclose);
        if (!file)
            unreadable(m_path, QString::fromUtf8(zip_strerror(m_zip.get())));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        if (zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
            unreadable(m_path, QStringLiteral("%1 已损坏").arg(name));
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
    struct Discard
    {
        void operator()(zip_t *zip) const { zip_discard(zip); }
    };
    QString m_path;
    std::unique_ptr<zip_t, Discard> m_zip;
};

void failOnXmlError(const QXmlStreamReader &xml, const Workbook &book, const QString &part)
{
    if (xml.hasError())
        unreadable(book.path(), QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

struct FirstSheet
{
    QString part;
    bool date1904 = false;
};

// The part of the workbook's first sheet, through the workbook's relationships.
FirstSheet firstSheet(const Workbook &book)
{
    FirstSheet sheet;
    QString relationId;
    {
        QXmlStreamReader xml(book.requiredPart(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView value = xml.attributes().value(QStringLiteral("date1904"));
                sheet.date1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"sheet" && relationId.isEmpty()) {
                relationId = xml.attributes().value(kRelationships, QStringLiteral("id")).toString();
            }
        }
        failOnXmlError(xml, book, QStringLiteral("workbook.xml"));
    }
    if (relationId.isEmpty())
        unreadable(book.path(), QStringLiteral("工作簿中没有工作表"));
    QXmlStreamReader xml(book.requiredPart(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
            && xml.attributes().value(QStringLiteral("Id")) == relationId) {
            const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
            sheet.part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    failOnXmlError(xml, book, QStringLiteral("workbook.xml.rels"));
    if (sheet.part.isEmpty())
        unreadable(book.path(), QStringLiteral("找不到第一个工作表"));
    return sheet;
}

// The text of every shared string; the phonetic guides of East Asian text
// (rPh) are not part of the cell's text.
QStringList sharedStrings(const Workbook &book)
{
    const std::optional<QByteArray> bytes = book.part(QStringLiteral("xl/sharedStrings.xml"));
    QStringList strings;
    if (!bytes)
        return strings;
    QXmlStreamReader xml(*bytes);
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"si")
                text.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"si")
                strings << text;
            else if (xml.name() == u"rPh")
                --phonetic;
            break;
        default:
            break;
        }
    }
    failOnXmlError(xml, book, QStringLiteral("sharedStrings.xml"));
    return strings;
}

// Whether a number format shows a date: it has a date or time code outside
// quoted text, escapes and bracketed colours.
bool isDateFormat(const QString &format)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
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
        else if (!bracket && QStringLiteral("yYmMdDhHsS").contains(c))
            return true;
    }
    return false;
}

// Per cell style (the s attribute): whether its number format is a date.
QList<bool> dateStyles(const Workbook &book)
{
    QList<bool> styles;
    const std::optional<QByteArray> bytes = book.part(QStringLiteral("xl/styles.xml"));
    if (!bytes)
        return styles;
    QHash<int, bool> customDate;
    bool inCellFormats = false;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"numFmt") {
            customDate.insert(attributes.value(QStringLiteral("numFmtId")).toInt(),
                              isDateFormat(attributes.value(QStringLiteral("formatCode")).toString()));
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.name() == u"xf" && inCellFormats) {
            const int id = attributes.value(QStringLiteral("numFmtId")).toInt();
            // The built-in date and time formats.
            const bool builtInDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
            styles << customDate.value(id, builtInDate);
        }
    }
    failOnXmlError(xml, book, QStringLiteral("styles.xml"));
    return styles;
}

// The column of a cell reference: "C7" -> 2.
int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

QString dateText(double serial, bool date1904)
{
    const qint64 days = qint64(std::floor(serial));
    // Serial 60 is the leap day 1900 never had; earlier serials count from 1899-12-31.
    const QDate base = date1904 ? QDate(1904, 1, 1) : days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    QString text = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds > 0 && seconds < 86400)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
    return text;
}

// A stored number as a person reads it: as written when it has no more
// digits than a double keeps, otherwise rounded to those digits (so that
// 12.300000000000001 reads 12.3).
QString numberText(const QString &stored)
{
    int digits = 0;
    bool exponent = false;
    for (const QChar c : stored) {
        if (c.isDigit())
            ++digits;
        else if (c == QLatin1Char('E') || c == QLatin1Char('e'))
            exponent = true;
    }
    if (!exponent && digits <= kNumberDigits)
        return stored;
    bool ok = false;
    const double value = stored.toDouble(&ok);
    return ok ? QString::number(value, 'g', kNumberDigits) : stored;
}

// What the cells of a sheet need besides their own XML.
struct SheetContext
{
    QString path;
    QStringList strings;
    QList<bool> dates;
    bool date1904 = false;
};

struct NumberedRow
{
    int number = 0;   // the row's r attribute; 0 when the file leaves it out
    QStringList cells;
};

enum class CellType { Number, Shared, Inline, Boolean, Text };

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
    return CellType::Number;
}

QString cellText(const SheetContext &sheet, CellType type, int style, const QString &value, const QString &inlineText)
{
    switch (type) {
    case CellType::Shared: {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= sheet.strings.size())
            unreadable(sheet.path, QStringLiteral("单元格引用了不存在的字符串 %1").arg(value));
        return sheet.strings.at(index);
    }
    case CellType::Inline:
        return inlineText;
    case CellType::Boolean:
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::Text:
        return value;
    case CellType::Number:
        break;
    }
    if (value.isEmpty())
        return value;
    if (sheet.dates.value(style)) {
        bool ok = false;
        const double serial = value.toDouble(&ok);
        return ok ? dateText(serial, sheet.date1904) : value;
    }
    return numberText(value);
}

// The rows of one piece of the sheet's XML. A piece that stops after a
// whole row, before the document's end, is expected to end early.
QList<NumberedRow> parseRows(const SheetContext &sheet, const QByteArray &piece, bool wholeDocument)
{
    QList<NumberedRow> rows;
    QXmlStreamReader xml(piece);
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            rows << NumberedRow{xml.attributes().value(QStringLiteral("r")).toInt(), {}};
            nextColumn = 0;
        } else if (xml.name() == u"c" && !rows.isEmpty()) {
            // The reader reuses its buffers as it moves on: take the attributes now.
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value(QStringLiteral("r"));
            const int column = reference.isEmpty() ? nextColumn : columnOf(reference);
            const CellType type = cellType(attributes.value(QStringLiteral("t")));
            const int style = attributes.value(QStringLiteral("s")).toInt();
            QString value;
            QString inlineText;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.name() == u"is")
                    inlineText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
            QStringList &cells = rows.last().cells;
            if (column >= 0) {
                while (cells.size() < column)
                    cells.append(QString());
                const QString text = cellText(sheet, type, style, value, inlineText);
                if (cells.size() == column)
                    cells.append(text);
                else
                    cells[column] = text;
            }
            nextColumn = column + 1;
        }
    }
    if (xml.hasError() && (wholeDocument || xml.error() != QXmlStreamReader::PrematureEndOfDocumentError))
        unreadable(sheet.path, QStringLiteral("工作表第 %1 行：%2").arg(xml.lineNumber()).arg(xml.errorString()));
    return rows;
}

// Where the sheet's XML may be cut into pieces that hold whole rows: at the
// start of a row element. Cell text never holds a raw "<", so every "<row"
// is a tag.
qsizetype rowStart(const QByteArray &xml, qsizetype from)
{
    for (qsizetype at = xml.indexOf("<row", from); at >= 0; at = xml.indexOf("<row", at + 4)) {
        const char after = at + 4 < xml.size() ? xml.at(at + 4) : '\0';
        if (after == ' ' || after == '>' || after == '\t' || after == '\n' || after == '\r')
            return at;
    }
    return -1;
}

// A large sheet is read by several readers at once, one per processor:
// each piece repeats the document's head (declarations, root and sheetData
// start tags) before its rows.
SheetFile::Rows sheetRows(const SheetContext &sheet, const QByteArray &xml)
{
    constexpr qsizetype kSmallestPiece = 4 * 1024 * 1024;
    const qsizetype firstRow = rowStart(xml, 0);
    const int readers = firstRow < 0 ? 1 : int(std::clamp<qsizetype>(xml.size() / kSmallestPiece, 1,
                                                                      std::max(1, QThread::idealThreadCount())));
    QList<qsizetype> cuts{0};
    for (int piece = 1; piece < readers; ++piece) {
        const qsizetype cut = rowStart(xml, std::max(cuts.last() + 1, xml.size() / readers * piece));
        if (cut < 0)
            break;
        cuts << cut;
    }
    cuts << xml.size();

    const QByteArray head = firstRow < 0 ? QByteArray() : xml.left(firstRow);
    QList<QList<NumberedRow>> parsed(cuts.size() - 1);
    QList<QString> failures(parsed.size());
    const auto read = [&](int piece) {
        try {
            const bool last = piece == parsed.size() - 1;
            const QByteArray text = piece == 0 && last ? xml
                                    : piece == 0       ? xml.left(cuts.at(1))
                                                       : head + xml.mid(cuts.at(piece), cuts.at(piece + 1) - cuts.at(piece));
            parsed[piece] = parseRows(sheet, text, last);
        } catch (const UserError &error) {
            failures[piece] = error.message();
        }
    };
    std::vector<std::thread> threads;
    for (int piece = 1; piece < parsed.size(); ++piece)
        threads.emplace_back(read, piece);
    read(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &failure : failures)
        if (!failure.isEmpty())
            throw UserError(failure);

    // Rows left out of the file are empty rows; a row without a number follows the one before.
    SheetFile::Rows rows;
    for (QList<NumberedRow> &piece : parsed) {
        for (NumberedRow &row : piece) {
            while (row.number > 0 && rows.size() < row.number - 1)
                rows << QStringList();
            rows << std::move(row.cells);
        }
    }
    return rows;
}

QChar separatorOf(QStringView text)
{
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

}

QString SheetFile::decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.at(0) == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        throw UserError(QStringLiteral("本机不支持 GBK 编码，请将文件另存为 UTF-8 编码后再导入"));
    return gb18030(bytes);
}

SheetFile::Rows SheetFile::parseCsv(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    const QChar separator = separatorOf(text);
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool rowStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            rowStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            rowStarted = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            rowStarted = false;
        } else {
            field += c;
            rowStarted = true;
        }
    }
    if (rowStarted || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

SheetFile::Rows SheetFile::readXlsx(const QString &path)
{
    const Workbook book(path);
    const FirstSheet sheet = firstSheet(book);
    const SheetContext context{path, sharedStrings(book), dateStyles(book), sheet.date1904};
    return sheetRows(context, book.requiredPart(sheet.part));
}

SheetFile::Rows SheetFile::read(const QString &path)
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return readXlsx(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, file.errorString());
    return parseCsv(file.readAll());
}
