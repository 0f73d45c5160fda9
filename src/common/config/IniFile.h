#pragma once

#include <QString>

// A Windows profile INI file as the installation keeps it: GBK text, section
// lines in brackets, key=value lines, no quoting. Every call opens the file,
// reads or writes, and closes it, so several programs can share the file and
// changes made by hand are seen at the next read. Files saved in UTF-8 (edited
// on Linux) are read too; writes always store GBK.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    // Missing file, section or key reads as the default.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // True when the stored integer is not 0; default when absent or not a number.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    // Creates file, section and key as needed; other lines stay untouched.
    // Line breaks and backslashes in the value are stored escaped and read
    // back as written. A section or key name holding a line break, "=" or a
    // bracket is refused (false) and nothing is written.
    bool writeString(const QString &section, const QString &key, const QString &value) const;
    bool writeBool(const QString &section, const QString &key, bool value) const;

    static QString decode(const QByteArray &bytes);
    static QByteArray encodeGbk(const QString &text);

private:
    QString m_fileName;
};
