/*
 * Writes the 软件设置 choices. Each key goes through writeSetting, which turns a failed
 * AppConfig::write into a UserError naming the config file, so save stops at the first key that
 * cannot be written. save then creates or removes the autostart desktop entry. Only when keepLogin
 * is on does it also store the kept account set, login string and operator under BCDL.
 * Autostart::enable writes through QSaveFile, so a failed write leaves any earlier entry file
 * unchanged.
 */
#include "app/SoftwareSettings.h"

#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kRjsz = QStringLiteral("RJSZ");
const QString kBcdl = QStringLiteral("BCDL");

void writeSetting(const QString &section, const QString &key, const QString &text, bool flag,
                  AppConfig::WriteMode mode)
{
    if (!AppConfig::write(section, key, text, flag, mode))
        throw UserError(QStringLiteral("无法写入设置文件 %1").arg(QDir::toNativeSeparators(AppConfig::fileName())));
}

void writeFlag(const QString &section, const QString &key, bool flag)
{
    writeSetting(section, key, QString(), flag, AppConfig::WriteBool);
}

void writeText(const QString &section, const QString &key, const QString &text)
{
    writeSetting(section, key, text, false, AppConfig::WriteString);
}

// A switched-off option stores "0" whatever minutes were entered; for example, autoLock false with
// "15" saves SDSJ as 0.
QString minutesOf(bool on, const QString &minutes)
{
    return on ? minutes : QStringLiteral("0");
}

// The Exec value of a desktop entry: the program as one quoted argument, with
// the characters the quoting reserves escaped, then the backslashes doubled
// for the entry's string escaping.
QString execValue(const QString &executable)
{
    QString quoted;
    // For example, /opt/a$b becomes /opt/a\$b here, "/opt/a\$b" once quoted, and "/opt/a\\$b"
    // after the doubling below.
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // The doubling covers the whole quoted text, so a backslash already escaped in the loop ends
    // up as four backslashes.
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

}

void SoftwareSettings::save(const StartupSettings &chosen, const Session &operatorSession, const QString &executable)
{
    writeFlag(kRjsz, QStringLiteral("ZDSD"), chosen.autoLock);
    writeText(kRjsz, QStringLiteral("SDSJ"), minutesOf(chosen.autoLock, chosen.lockMinutes));
    writeFlag(kRjsz, QStringLiteral("ZDBF"), chosen.autoBackup);
    writeText(kRjsz, QStringLiteral("BFSJ"), minutesOf(chosen.autoBackup, chosen.backupMinutes));
    writeFlag(kRjsz, QStringLiteral("TCBF"), chosen.backupOnExit);
    writeFlag(kRjsz, QStringLiteral("KJYX"), chosen.autostart);
    // This flag lives under RJSZ; the kept values themselves go into the BCDL section further
    // down.
    writeFlag(kRjsz, QStringLiteral("BCDL"), chosen.keepLogin);
    writeFlag(kRjsz, QStringLiteral("RQSZ"), chosen.dateWindow);

    // Runs only after every RJSZ key has been written, so a failing autostart change leaves those
    // keys saved.
    if (chosen.autostart)
        Autostart::enable(executable);
    else
        Autostart::disable();

    // When keepLogin is off, any BCDL values already stored are left in place, not cleared.
    if (chosen.keepLogin) {
        writeText(kBcdl, QStringLiteral("DLZT"), chosen.keptAccountSet);
        writeText(kBcdl, QStringLiteral("DLZFC"), chosen.keptLoginString);
        writeText(kBcdl, QStringLiteral("DLYH"), operatorSession.userId);
        writeText(kBcdl, QStringLiteral("DLQX"), operatorSession.role);
    }
}

QString Autostart::entryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/stockdesk.desktop");
}

void Autostart::enable(const QString &executable)
{
    const QString fileName = entryFile();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=岚舟进销存管理软件\n"
                                         "Exec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(executable));
    QSaveFile file(fileName);
    // mkpath creates the autostart folder on first use. The chain stops at the first failing step,
    // and without commit() the target file is not replaced.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(entry.toUtf8()) < 0 || !file.commit())
        throw UserError(QStringLiteral("无法写入开机自动运行项 %1：%2").arg(fileName, file.errorString()));
}

void Autostart::disable()
{
    QFile file(entryFile());
    // Only an existing file that cannot be removed counts as an error.
    if (file.exists() && !file.remove())
        throw UserError(QStringLiteral("无法删除开机自动运行项 %1：%2").arg(file.fileName(), file.errorString()));
}
