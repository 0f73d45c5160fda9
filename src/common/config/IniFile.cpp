#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>

namespace {

bool isSectionLine(const QString &trimmed, QString *name = nullptr)
{
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

// Splits "key=value"; returns false for lines that hold no key.
bool splitKeyLine(const QString &line, QString *key, QString *value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = trimmed.left(eq).trimmed();
    *value = trimmed.mid(eq + 1).trimmed();
    return true;
}

// A value keeps to its own line: a line break inside it is stored as a
// backslash and "n" (or "r"), a backslash as two, so a typed text cannot start
// a line of its own (a section or key of its choice) and reads back whole.
// Any other backslash reads as itself, as older files hold it.
QString escapedValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QString unescapedValue(const QString &stored)
{
    QString value;
    value.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c != QLatin1Char('\\') || i + 1 == stored.size()) {
            value += c;
            continue;
        }
        const QChar next = stored.at(i + 1);
        if (next == QLatin1Char('\\')) {
            value += QLatin1Char('\\');
        } else if (next == QLatin1Char('n')) {
            value += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            value += QLatin1Char('\r');
        } else {
            value += c;
            continue;
        }
        ++i;
    }
    return value;
}

// A section or key name that would break the line it stands on, or be read
// as another section or key, is never written.
bool isPlainName(const QString &name)
{
    static const QString kBreaking = QStringLiteral("\r\n=[]");
    for (const QChar c : name)
        if (kBreaking.contains(c))
            return false;
    return !name.trimmed().isEmpty();
}

// In valid UTF-8 a byte from c2 to df only ever starts a two-byte sequence.
bool hasTwoByteUtf8Sequence(const QByteArray &utf8)
{
    return std::any_of(utf8.cbegin(), utf8.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xC2 && byte <= 0xDF;
    });
}

QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = IniFile::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString IniFile::decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Every file this program writes is GB18030, and a file edited on Linux
    // is UTF-8 without a mark; many byte strings are valid in both. Chinese
    // text in UTF-8 takes three bytes a character, so valid UTF-8 whose
    // every multi-byte sequence is three bytes or longer (门店数据) reads as
    // UTF-8. The GBK words that happen to be valid UTF-8 (陆 is c2 bd, "½"
    // in UTF-8; 路通, 鲁迅, 顺) form two-byte sequences: with one of those,
    // GBK wins whenever it fits.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(bytes);
    const bool validUtf8 = !utf8.hasError();
    if (validUtf8 && !hasTwoByteUtf8Sequence(bytes))
        return asUtf8;
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    const QString asGb18030 = gb18030(bytes);
    if (!gb18030.hasError() && !asGb18030.contains(QChar::ReplacementCharacter))
        return asGb18030;
    return validUtf8 ? asUtf8 : asGb18030;
}

QByteArray IniFile::encodeGbk(const QString &text)
{
    // GB18030 writes every GBK character with the same bytes and keeps the
    // few characters GBK lacks (€, rare hanzi, emoji) instead of turning
    // them into "?".
    QStringEncoder gb18030("GB18030");
    return gb18030(text);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    bool inSection = false;
    for (const QString &line : readLines(m_fileName)) {
        QString name;
        if (isSectionLine(line.trimmed(), &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && splitKeyLine(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return unescapedValue(v);
    }
    return defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok);
    return ok ? value != 0 : defaultValue;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    if (!isPlainName(section) || !isPlainName(key))
        return false;
    QStringList lines = readLines(m_fileName);
    const QString keyLine = key + QLatin1Char('=') + escapedValue(value);

    qsizetype sectionStart = -1;   // index of the section line
    qsizetype insertAt = -1;       // after the last non-empty line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines[i].trimmed(), &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k, v;
        if (splitKeyLine(lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = keyLine;
            insertAt = -2;
            break;
        }
        if (!lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    if (sectionStart < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << keyLine;
    } else if (insertAt >= 0) {
        lines.insert(insertAt, keyLine);
    }

    // Written through a temporary file so a crash never leaves half a file.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encodeGbk(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    return file.commit();
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
