#pragma once

#include <QString>
#include <QStringList>

// A short list of strings kept in one block of memory, each behind its
// length: a row of a large import costs one allocation instead of one per
// field, which is what lets a million rows fit in a few hundred megabytes.
// Read-only once made; reads and copies like a QStringList.
class PackedStrings
{
public:
    PackedStrings() = default;
    PackedStrings(const QStringList &strings)   // NOLINT: stands in for a QStringList
    {
        qsizetype length = 0;
        for (const QString &text : strings)
            length += text.size() + (text.size() < kLong ? 1 : 3);
        m_data.reserve(length);
        for (const QString &text : strings) {
            if (text.size() < kLong) {
                m_data += QChar(char16_t(text.size()));
            } else {
                m_data += QChar(char16_t(kLong));
                m_data += QChar(char16_t(quint32(text.size()) >> 16));
                m_data += QChar(char16_t(text.size() & 0xFFFF));
            }
            m_data += text;
        }
        m_size = strings.size();
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    QString at(qsizetype index) const
    {
        Q_ASSERT(index >= 0 && index < m_size);
        return value(index);
    }

    // Empty beyond the end, as QStringList::value.
    QString value(qsizetype index) const
    {
        QString text;
        forEach([&](qsizetype i, QStringView string) {
            if (i != index)
                return true;
            text = string.toString();
            return false;
        });
        return text;
    }

    QStringList toList() const
    {
        QStringList list;
        list.reserve(m_size);
        forEach([&list](qsizetype, QStringView string) {
            list << string.toString();
            return true;
        });
        return list;
    }
    operator QStringList() const { return toList(); }   // NOLINT

    QStringList mid(qsizetype position, qsizetype length = -1) const { return toList().mid(position, length); }

    bool operator==(const PackedStrings &other) const { return m_size == other.m_size && m_data == other.m_data; }

private:
    static constexpr qsizetype kLong = 0xFFFF;

    template<typename Visit>
    void forEach(const Visit &visit) const
    {
        qsizetype at = 0;
        for (qsizetype i = 0; i < m_size; ++i) {
            qsizetype length = m_data.at(at++).unicode();
            if (length == kLong) {
                length = (qsizetype(m_data.at(at).unicode()) << 16) | m_data.at(at + 1).unicode();
                at += 2;
            }
            if (!visit(i, QStringView(m_data).mid(at, length)))
                return;
            at += length;
        }
    }

    QString m_data;
    qsizetype m_size = 0;
};
