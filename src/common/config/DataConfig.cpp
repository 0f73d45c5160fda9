/*
 * Gives typed access to the keys of datacfg.ini in the program folder. Every getter and setter
 * opens the file anew through IniFile. Some getters substitute a default for an empty value, and
 * the setters store their argument unchanged and report whether the write succeeded.
 */
#include "config/DataConfig.h"

#include "ProgramFolder.h"

QString DataConfig::fileName()
{
    return ProgramFolder::file(QStringLiteral("datacfg.ini"));
}

IniFile DataConfig::file()
{
    return IniFile(fileName());
}

QString DataConfig::kind()
{
    // The value is lowercased, so "SQLite" reads as "sqlite". An empty or missing value means
    // SQLite.
    const QString value = file().readString(QStringLiteral("dataps"), QStringLiteral("lx")).toLower();
    return value.isEmpty() ? SqliteKind : value;
}

QString DataConfig::address()
{
    return file().readString(QStringLiteral("uscfg"), QStringLiteral("usdz"));
}

QString DataConfig::mainConnection()
{
    return file().readString(QStringLiteral("main"), QStringLiteral("mincon"));
}

QString DataConfig::accountSet()
{
    const QString value = file().readString(QStringLiteral("uscfg"), QStringLiteral("usnm"));
    // An empty or missing code means the system account set.
    return value.isEmpty() ? SystemAccountSet : value;
}

QString DataConfig::updateMarker()
{
    return file().readString(QStringLiteral("updata"), QStringLiteral("gxwjm"));
}

bool DataConfig::setKind(const QString &kind)
{
    // The kind is written exactly as given, and kind() lowercases it when reading it back.
    return file().writeString(QStringLiteral("dataps"), QStringLiteral("lx"), kind);
}

bool DataConfig::setAddress(const QString &address)
{
    return file().writeString(QStringLiteral("uscfg"), QStringLiteral("usdz"), address);
}

bool DataConfig::setMainConnection(const QString &connection)
{
    return file().writeString(QStringLiteral("main"), QStringLiteral("mincon"), connection);
}

bool DataConfig::setAccountSet(const QString &code)
{
    return file().writeString(QStringLiteral("uscfg"), QStringLiteral("usnm"), code);
}

bool DataConfig::setUpdateMarker(const QString &marker)
{
    return file().writeString(QStringLiteral("updata"), QStringLiteral("gxwjm"), marker);
}
