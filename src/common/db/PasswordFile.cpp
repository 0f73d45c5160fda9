/*
 * Writes one login line to libpq's password file. store() builds the new line first, then copies
 * every other non-blank line of the existing file after it, leaving out those for the same host,
 * port and user. The result is written whole through QSaveFile, with owner-only permissions.
 */
#include "db/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The fields of one line, unescaped.
QStringList fieldsOf(const QString &line)
{
    // Starting with one empty field means an empty line gives one field and a trailing ':' gives
    // an empty last field; "h\:x:5432" gives {"h:x", "5432"}.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (c == QLatin1Char('\\') && i + 1 < line.size())
            fields.last() += line.at(++i);
        else if (c == QLatin1Char(':'))
            fields << QString();
        else
            fields.last() += c;
    }
    return fields;
}

}

QString PasswordFile::path()
{
    const QString fromEnvironment = qEnvironmentVariable("PGPASSFILE");
    return fromEnvironment.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : fromEnvironment;
}

QString PasswordFile::escaped(const QString &field)
{
    QString text = field;
    // Backslashes are doubled before colons are escaped, so the backslash added for a colon is not
    // doubled as well; "a:b" becomes "a\:b".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

bool PasswordFile::store(const QString &host, int port, const QString &user, const QString &password)
{
    const QString hostField = host.isEmpty() ? QStringLiteral("localhost") : host;
    const QString portField = QString::number(port);
    const QString userField = user.isEmpty() ? QStringLiteral("*") : user;

    QList<QByteArray> lines{QStringList{escaped(hostField), portField, QStringLiteral("*"), escaped(userField),
                                        escaped(password)}
                                .join(QLatin1Char(':'))
                                .toUtf8()};
    const QString fileName = path();
    QFile existing(fileName);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : existing.readAll().split('\n')) {
            const QStringList fields = fieldsOf(QString::fromUtf8(line));
            // Fields are unescaped before comparing, so they match the unescaped hostField and
            // userField; lines with fewer than four fields are kept.
            const bool sameLogin = fields.size() >= 4 && fields.at(0) == hostField && fields.at(1) == portField
                                   && fields.at(3) == userField;
            if (!sameLogin && !line.isEmpty())
                lines << line;
        }
    }

    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // QSaveFile replaces the file only on commit(), so a failed write leaves the old file as it
    // was.
    QSaveFile file(fileName);
    // Owner-only before the first byte, so the password is never readable by others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        return false;
    for (const QByteArray &line : std::as_const(lines))
        file.write(line + '\n');
    return file.commit();
}
