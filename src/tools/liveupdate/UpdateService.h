#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class FileTransfer;
struct ReleaseManifest;

// Where releases come from and whose signature they must carry.
struct UpdateSource
{
    QUrl folder;            // the release folder; an account comes from netrc when not in the address
    QByteArray publicKey;   // Base64 Ed25519 public key

    // config.ini GXSZ/GXDZ (server address, ftp://, ftps:// or https://) and
    // GXSZ/GXML (folder on the server), trusting the maker's release key.
    // An account written into the address is dropped, as for the feedback upload.
    static UpdateSource fromSettings();
};

// Installs the newest release into the program folder. The release folder
// holds a signed manifest; a release whose number is not larger than the
// installed one's is refused before anything is fetched, so an old manifest
// replayed from a server cannot take the program back. Every listed file is
// downloaded into a staging folder inside the program folder and checked
// against its size and SHA-256 sum. Only when all are good are they moved
// in, each by a rename, with a journal so that a swap cut short is finished
// or undone at the next start. The manifest of the installed release moves
// into the program folder with its files (release.manifest), and
// datacfg.ini updata/gxwjm names it.
class UpdateService
{
public:
    // Older: the server offers a release older than the installed one, or
    // one from before releases were numbered; nothing is installed.
    enum class Outcome { UpToDate, Updated, Older, Failed };
    struct Result
    {
        Outcome outcome;
        QString version;   // the release named by the manifest, when it could be read
        QString detail;    // why it failed; holds no password
        qint64 release = 0;            // the manifest's release number, 0 for none
        qint64 installedRelease = 0;   // as installedRelease() said before the run
    };
    // Called before each file is fetched: its position (0-based), the number of files, its name.
    using Progress = std::function<void(int index, int count, const QString &name)>;

    explicit UpdateService(UpdateSource source);

    // A failed run leaves the program folder and gxwjm as they were.
    Result run(const Progress &progress = {}) const;

    // Finishes a swap that an earlier run could not end (the program was
    // killed, the power went), or undoes it when it cannot be finished, and
    // removes what an interrupted download left. False when the folder could
    // not be brought back to one release (the journal is then kept for the
    // next try) or another update is under way (nothing is touched).
    static bool recoverInterruptedSwap();

    // The number of the release in the program folder: that of its
    // release.manifest, 0 when it has none.
    static qint64 installedRelease();

    static QString stagingFolder();   // program folder + "update-staging/"
    static QString lockFile();        // held while an update or a recovery runs

private:
    Result fetchAndInstall(const Progress &progress) const;
    // These steps return why they failed, or nothing.
    static QString stage(const FileTransfer &server, const ReleaseManifest &release, const Progress &progress);
    static QString install(const ReleaseManifest &release, const QByteArray &manifestText);

    UpdateSource m_source;
};
