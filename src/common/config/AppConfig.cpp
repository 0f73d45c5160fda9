/*
 * Reads and writes config.ini in the program folder. Every accessor builds a fresh IniFile, so
 * each read sees the file as it is on disk right now. readStartup gathers the start-up values into
 * one StartupSettings. The other methods each read one key live, and some of them substitute a
 * fallback when the stored text is empty or unusable.
 */
#include "config/AppConfig.h"

#include "ProgramFolder.h"

#include <QFileInfo>
#include <QUrl>

#include <limits>

int StartupSettings::lockIntervalMs() const
{
    if (!autoLock)
        return 0;
    bool ok = false;
    const qint64 minutes = lockMinutes.trimmed().toLongLong(&ok);
    // A non-number, zero or negative count disables the lock, the same as when it is switched off.
    if (!ok || minutes <= 0)
        return 0;
    // For example, "5" minutes becomes 300000 ms. A huge count is capped at INT_MAX instead of
    // overflowing the int.
    return int(qMin<qint64>(minutes * 60 * 1000, std::numeric_limits<int>::max()));
}

QString AppConfig::fileName()
{
    return ProgramFolder::file(QStringLiteral("config.ini"));
}

bool AppConfig::exists()
{
    return QFileInfo(fileName()).isFile();
}

IniFile AppConfig::file()
{
    return IniFile(fileName());
}

StartupSettings AppConfig::readStartup()
{
    // One IniFile object is used for all the reads, but each read still opens and parses the file
    // again.
    const IniFile ini = file();
    const QString rjsz = QStringLiteral("RJSZ");
    const QString bcdl = QStringLiteral("BCDL");
    StartupSettings s;
    s.autoLock = ini.readBool(rjsz, QStringLiteral("ZDSD"));
    s.lockMinutes = ini.readString(rjsz, QStringLiteral("SDSJ"));
    s.autoBackup = ini.readBool(rjsz, QStringLiteral("ZDBF"));
    s.backupMinutes = ini.readString(rjsz, QStringLiteral("BFSJ"));
    s.backupOnExit = ini.readBool(rjsz, QStringLiteral("TCBF"));
    s.autostart = ini.readBool(rjsz, QStringLiteral("KJYX"));
    s.keepLogin = ini.readBool(rjsz, QStringLiteral("BCDL"));
    s.dateWindow = ini.readBool(rjsz, QStringLiteral("RQSZ"));
    // warningFloor reads the XTSZ section on its own, so an empty value becomes "0" here as well.
    s.warningFloor = warningFloor();
    s.keptAccountSet = ini.readString(bcdl, QStringLiteral("DLZT"));
    s.keptUser = ini.readString(bcdl, QStringLiteral("DLYH"));
    s.keptRole = ini.readString(bcdl, QStringLiteral("DLQX"));
    s.keptLoginString = ini.readString(bcdl, QStringLiteral("DLZFC"));
    s.feedbackState = ini.readString(QStringLiteral("USERINFO"), QStringLiteral("TJZT"));
    return s;
}

bool AppConfig::warningPopupEnabled()
{
    return file().readBool(QStringLiteral("XTSZ"), QStringLiteral("YJTS"));
}

QString AppConfig::warningFloor()
{
    const QString value = file().readString(QStringLiteral("XTSZ"), QStringLiteral("YJSL"));
    return value.isEmpty() ? QStringLiteral("0") : value;
}

QString AppConfig::defaultPassword()
{
    // When the key is absent the password is "1". A key that is present but empty returns an empty
    // string.
    return file().readString(QStringLiteral("XTSZ"), QStringLiteral("CSMM"), QStringLiteral("1"));
}

bool AppConfig::write(const QString &section, const QString &key, const QString &text,
                      bool flag, WriteMode mode)
{
    const IniFile ini = file();
    // In WriteBool mode only flag is used and text is ignored. In the other mode it is the
    // reverse.
    return mode == WriteBool ? ini.writeBool(section, key, flag)
                             : ini.writeString(section, key, text);
}

QUrl AppConfig::feedbackUploadFolder()
{
    const QString address = file().readString(QStringLiteral("USERINFO"), QStringLiteral("SCDZ"));
    if (address.isEmpty())
        return {};
    // Any user name or password in the address is cleared, so the returned URL never carries
    // credentials.
    QUrl url(address, QUrl::StrictMode);
    url.setUserInfo(QString());
    return url;
}

bool AppConfig::markFeedbackSent()
{
    return file().writeString(QStringLiteral("USERINFO"), QStringLiteral("TJZT"), QStringLiteral("ok"));
}

QString AppConfig::toolCommand(DesktopTool tool)
{
    struct Entry { const char *key; const char *fallback; };
    static constexpr Entry entries[] = {
        {"JSB", "gnome-text-editor"},
        {"JSQ", "gnome-calculator"},
        {"RJP", "onboard"},
    };
    // The array is indexed by the enum's value, so its rows must stay in DesktopTool order.
    const Entry &e = entries[int(tool)];
    const QString command = file().readString(QStringLiteral("GJSZ"), QLatin1String(e.key)).trimmed();
    // A missing or whitespace-only entry falls back to the built-in command.
    return command.isEmpty() ? QLatin1String(e.fallback) : command;
}

QString AppConfig::webSite()
{
    static const QString fallback = QStringLiteral("https://www.stockdesk.cn");
    const QString site = file().readString(QStringLiteral("GJSZ"), QStringLiteral("WZ")).trimmed();
    const QUrl url(site, QUrl::StrictMode);
    // Only an address with an http or https scheme and a non-empty host is accepted. Anything
    // else, including an empty entry, yields the fallback.
    const bool web = url.isValid() && !url.host().isEmpty()
                     && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return web ? site : fallback;
}
