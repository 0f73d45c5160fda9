/*
 * Builds ConnectionSettings from datacfg.ini or from a "key=value;" text, and writes them back as
 * connection-string text. parse reads either the host/port form or the Driver/Data Source form.
 * fromDataConfig starts from the parsed main connection, then lets the separate kind and address
 * keys override it. host and port split the stored "host[:port]" address.
 */
#include "db/ConnectionSettings.h"

#include "config/DataConfig.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Keys are trimmed and lowercased, and values are trimmed. Parts with no "=" or starting with "="
// are dropped, and a repeated key keeps its last value. For example, "Driver=sqlite; Data Source =
// data" gives driver→"sqlite" and "data source"→"data".
QHash<QString, QString> parsePairs(const QString &text)
{
    QHash<QString, QString> pairs;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            pairs.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return pairs;
}

// Only the two backend names (and nothing, which a new installation writes
// as SQLite) choose a backend: a typo must not quietly turn a server address
// into a private data folder.
ConnectionSettings::Backend backendFromName(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty() || lower == DataConfig::SqliteKind)
        return ConnectionSettings::Backend::Sqlite;
    if (lower == DataConfig::PostgresKind || lower == QLatin1String("postgres"))
        return ConnectionSettings::Backend::Postgres;
    return ConnectionSettings::Backend::Unknown;
}
}

ConnectionSettings ConnectionSettings::parse(const QString &text)
{
    const QHash<QString, QString> pairs = parsePairs(text);
    ConnectionSettings s;
    // A host key alone forces PostgreSQL, and any Driver key in the same text is ignored.
    if (pairs.contains(QStringLiteral("host"))) {
        s.backend = Backend::Postgres;
        s.address = pairs.value(QStringLiteral("host"));
        if (pairs.contains(QStringLiteral("port")))
            s.address += QLatin1Char(':') + pairs.value(QStringLiteral("port"));
        s.user = pairs.value(QStringLiteral("user"));
        s.service = pairs.value(QStringLiteral("service"));
        return s;
    }
    // A missing driver reads as empty and so as SQLite. A misspelled one reads as Unknown.
    s.backend = backendFromName(pairs.value(QStringLiteral("driver")));
    // Without a data source, the address keeps its default of "data".
    if (pairs.contains(QStringLiteral("data source")))
        s.address = pairs.value(QStringLiteral("data source"));
    s.user = pairs.value(QStringLiteral("user id"));
    s.service = pairs.value(QStringLiteral("service"));
    return s;
}

ConnectionSettings ConnectionSettings::fromDataConfig()
{
    ConnectionSettings s = parse(DataConfig::mainConnection());
    // The backend always comes from the lx key and overrides any Driver in the stored connection
    // text. usdz replaces the address only when it is non-empty.
    s.backend = backendFromName(DataConfig::kind());
    const QString address = DataConfig::address();
    if (!address.isEmpty())
        s.address = address;
    return s;
}

QString ConnectionSettings::toConnectionString(const QString &database) const
{
    QStringList parts;
    parts << QStringLiteral("Driver=")
                 + (backend == Backend::Postgres ? DataConfig::PostgresKind : DataConfig::SqliteKind);
    if (!user.isEmpty())
        parts << QStringLiteral("User ID=") + user;
    if (!service.isEmpty())
        parts << QStringLiteral("Service=") + service;
    // The password is never added, and the catalog and data source are always present, even when
    // empty.
    parts << QStringLiteral("Initial Catalog=") + database << QStringLiteral("Data Source=") + address;
    return parts.join(QLatin1Char(';'));
}

QString ConnectionSettings::host() const
{
    // Splitting at the last colon makes "db:5433" give "db". An address that starts with a colon
    // is returned whole.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? address.left(colon) : address;
}

int ConnectionSettings::port() const
{
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int value = colon > 0 ? address.mid(colon + 1).toInt(&ok) : 0;
    // A missing or non-numeric port gives 5432. For example, both "db" and "db:abc" give 5432.
    return ok ? value : 5432;
}

bool isValidAccountSetCode(const QString &code)
{
    // One letter followed by at most 39 more characters makes at most 40 characters in total.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,39}$"));
    return pattern.match(code).hasMatch();
}
