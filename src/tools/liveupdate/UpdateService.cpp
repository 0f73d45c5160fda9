#include "tools/liveupdate/UpdateService.h"

#include "ProgramFolder.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "net/FileTransfer.h"
#include "tools/liveupdate/ReleaseKey.h"
#include "tools/liveupdate/ReleaseManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <memory>

namespace {

constexpr qint64 MaxManifestBytes = 1 << 20;
constexpr qint64 MaxSignatureBytes = 1 << 10;
// The read time-out of a transfer: a download that brings no data for this
// long has failed.
constexpr FileTransfer::Timeouts UpdateTimeouts{30, 0, 7};

const QString JournalName = QStringLiteral("swap.journal");
const QString DefaultFolder = QStringLiteral("wwwroot/didevaza/updata");

// Inside the staging folder: the checked new files, the files they replace,
// and the journal that exists exactly while a swap is under way.
QString newFolder() { return UpdateService::stagingFolder() + QStringLiteral("new/"); }
QString oldFolder() { return UpdateService::stagingFolder() + QStringLiteral("old/"); }
QString newFile(const QString &name) { return newFolder() + name; }
QString oldFile(const QString &name) { return oldFolder() + name; }
QString journalFile() { return UpdateService::stagingFolder() + JournalName; }
QString installedFile(const QString &name) { return ProgramFolder::file(name); }

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool removeStaging()
{
    QDir staging(UpdateService::stagingFolder());
    return !staging.exists() || staging.removeRecursively();
}

// Moves one checked file into the program folder, keeping the file it
// replaces. Safe to repeat: a file already moved in is left alone.
bool swapIn(const QString &name)
{
    const QString target = installedFile(name);
    if (!exists(newFile(name)))
        return exists(target);
    if (exists(target)) {
        if (exists(oldFile(name)) || !QDir().mkpath(oldFolder()) || !QFile::rename(target, oldFile(name)))
            return false;
    }
    return QFile::rename(newFile(name), target);
}

// Puts the new file back into the staging folder and the file it replaced
// back into the program folder, so that an undone swap is exactly a swap
// not yet begun.
bool swapOut(const QString &name)
{
    const QString target = installedFile(name);
    if (!exists(newFile(name)) && exists(target)
        && (!QDir().mkpath(newFolder()) || !QFile::rename(target, newFile(name))))
        return false;
    if (exists(oldFile(name)))
        return !exists(target) && QFile::rename(oldFile(name), target);
    return true;
}

// The release's files and its manifest, which names the release the program
// folder holds, in the order they are moved in.
QStringList swappedNames(const ReleaseManifest &release)
{
    QStringList names;
    for (const ReleaseFile &file : release.files)
        names << file.name;
    return names << ReleaseManifest::FileName;
}

bool rollBack(const ReleaseManifest &release)
{
    bool whole = true;
    for (const QString &name : swappedNames(release))
        whole = swapOut(name) && whole;
    return whole;
}

// Moves every file in and records the release; false at the first step that
// fails, for the caller to undo. The journal (the manifest itself) tells a
// later start which files belong to the swap.
bool swapAll(const ReleaseManifest &release)
{
    for (const QString &name : swappedNames(release)) {
        if (!swapIn(name))
            return false;
    }
    return DataConfig::setUpdateMarker(release.version);
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The updater and a starting main program both work on the staging folder;
// the lock lets one of them at a time. A lock left by a process that died
// is taken over.
std::unique_ptr<QLockFile> claimStaging()
{
    auto lock = std::make_unique<QLockFile>(UpdateService::lockFile());
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// Finishes or undoes a swap the journal records, then clears the staging folder.
bool settleStaging()
{
    const QByteArray journal = readSmallFile(journalFile());
    if (!journal.isEmpty()) {
        const std::optional<ReleaseManifest> release = ReleaseManifest::parse(journal);
        if (!release)
            return false;
        // A swap journalled before the manifest was staged with the files
        // stages it now: the journal holds its very text.
        const QString manifest = ReleaseManifest::FileName;
        if (!exists(newFile(manifest)) && !exists(oldFile(manifest)) && readSmallFile(installedFile(manifest)) != journal
            && (!QDir().mkpath(newFolder()) || !writeWhole(newFile(manifest), journal)))
            return false;
        if (!swapAll(*release) && !rollBack(*release))
            return false;
    }
    return removeStaging();
}

UpdateService::Result failed(const QString &detail, const QString &version = {})
{
    return {UpdateService::Outcome::Failed, version, detail};
}

}

UpdateSource UpdateSource::fromSettings()
{
    const IniFile ini = AppConfig::file();
    const QString section = QStringLiteral("GXSZ");
    const QString address = ini.readString(section, QStringLiteral("GXDZ")).trimmed();
    if (address.isEmpty())
        return {{}, MakerReleasePublicKey};
    QString folder = ini.readString(section, QStringLiteral("GXML")).trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    if (folder.isEmpty())
        folder = DefaultFolder;
    QUrl url(address, QUrl::StrictMode);
    url.setUserInfo(QString());
    url.setPath(QLatin1Char('/') + folder + QLatin1Char('/'));
    return {url, MakerReleasePublicKey};
}

UpdateService::UpdateService(UpdateSource source)
    : m_source(std::move(source))
{
}

QString UpdateService::stagingFolder()
{
    return ProgramFolder::file(ReleaseManifest::StagingFolderName) + QLatin1Char('/');
}

qint64 UpdateService::installedRelease()
{
    const std::optional<ReleaseManifest> installed = ReleaseManifest::parse(readSmallFile(installedFile(ReleaseManifest::FileName)));
    return installed ? installed->release : 0;
}

QString UpdateService::lockFile()
{
    return ProgramFolder::file(ReleaseManifest::StagingFolderName + QStringLiteral(".lock"));
}

bool UpdateService::recoverInterruptedSwap()
{
    const std::unique_ptr<QLockFile> lock = claimStaging();
    return lock && settleStaging();
}

UpdateService::Result UpdateService::run(const Progress &progress) const
{
    const std::unique_ptr<QLockFile> lock = claimStaging();
    if (!lock)
        return failed(QStringLiteral("another update is under way"));
    if (!settleStaging())
        return failed(QStringLiteral("an earlier update could not be finished or undone"));
    if (m_source.folder.isEmpty())
        return failed(QStringLiteral("no update server is set"));
    const Result result = fetchAndInstall(progress);
    // A swap that could not be undone keeps its journal for the next start.
    if (!exists(journalFile()))
        removeStaging();
    return result;
}

UpdateService::Result UpdateService::fetchAndInstall(const Progress &progress) const
{
    if (!QDir().mkpath(newFolder()))
        return failed(QStringLiteral("cannot create ") + newFolder());
    const FileTransfer server(m_source.folder, UpdateTimeouts);
    const QString manifestFile = stagingFolder() + ReleaseManifest::FileName;
    const QString signatureFile = stagingFolder() + ReleaseManifest::SignatureName;
    if (const FileTransfer::Result fetched = server.download(ReleaseManifest::FileName, manifestFile, MaxManifestBytes); !fetched)
        return failed(fetched.error);
    if (const FileTransfer::Result fetched = server.download(ReleaseManifest::SignatureName, signatureFile, MaxSignatureBytes); !fetched)
        return failed(fetched.error);
    const QByteArray text = readSmallFile(manifestFile);
    if (!ReleaseSignature::verify(text, readSmallFile(signatureFile), m_source.publicKey))
        return failed(QStringLiteral("the manifest's signature does not hold"));
    QString why;
    const std::optional<ReleaseManifest> release = ReleaseManifest::parse(text, &why);
    if (!release)
        return failed(why);
    const qint64 installed = installedRelease();
    const auto outcome = [&](Outcome kind, const QString &detail = {}) {
        return Result{kind, release->version, detail, release->release, installed};
    };
    // A manifest without a number was signed before releases were numbered,
    // so before the updater that reads this one: never newer than what runs.
    if (release->release == 0)
        return outcome(Outcome::Older, QStringLiteral("the manifest has no release number: it is older than this installation"));
    if (release->release < installed)
        return outcome(Outcome::Older, QStringLiteral("release %1 is older than the installed release %2").arg(release->release).arg(installed));
    if (release->release == installed)
        return outcome(Outcome::UpToDate);

    why = stage(server, *release, progress);
    if (why.isEmpty())
        why = install(*release, text);
    if (!why.isEmpty())
        return outcome(Outcome::Failed, why);
    return outcome(Outcome::Updated);
}

QString UpdateService::stage(const FileTransfer &server, const ReleaseManifest &release, const Progress &progress)
{
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions runnable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const int count = int(release.files.size());
    for (int i = 0; i < count; ++i) {
        const ReleaseFile &file = release.files.at(i);
        if (progress)
            progress(i, count, file.name);
        const QString local = newFile(file.name);
        if (const FileTransfer::Result fetched = server.download(file.name, local, file.size); !fetched)
            return fetched.error;
        if (QFileInfo(local).size() != file.size || sha256OfFile(local) != file.sha256)
            return QStringLiteral("does not match the manifest: ") + file.name;
        if (!QFile::setPermissions(local, file.executable ? readable | runnable : readable))
            return QStringLiteral("cannot write ") + local;
        if (QFileInfo(installedFile(file.name)).isDir())
            return QStringLiteral("a folder has the name of ") + file.name;
    }
    return {};
}

QString UpdateService::install(const ReleaseManifest &release, const QByteArray &manifestText)
{
    if (!writeWhole(newFile(ReleaseManifest::FileName), manifestText))
        return QStringLiteral("cannot write ") + newFile(ReleaseManifest::FileName);
    if (!writeWhole(journalFile(), manifestText))
        return QStringLiteral("cannot write ") + journalFile();
    // Should the journal outlive either outcome, the next start finishes the
    // swap, which is safe: every staged file has been checked.
    if (swapAll(release)) {
        QFile::remove(journalFile());
        return {};
    }
    if (!rollBack(release))
        return QStringLiteral("the swap failed and could not be undone; the next start tries again");
    QFile::remove(journalFile());
    return QStringLiteral("the release could not be put in place in ") + ProgramFolder::path();
}
