#pragma once

#include <QString>
#include <QUrl>

// Sends files to and fetches files from one remote folder over FTP, FTPS or
// HTTPS (libcurl). The folder's address may carry the account; otherwise the
// account comes from the user's netrc file, so no password needs to sit in a
// settings file. Errors never contain the account or the password.
//
// Each call blocks until the transfer has ended or timed out.
class FileTransfer
{
public:
    struct Result
    {
        bool ok = false;
        QString error;   // empty when ok; safe to show or keep

        explicit operator bool() const { return ok; }
    };

    struct Timeouts
    {
        int connectSeconds;
        int totalSeconds;       // 0: no limit on the whole transfer
        int stallSeconds;       // give up when no data came for so long; 0: never
    };
    static constexpr Timeouts DefaultTimeouts{10, 120, 0};

    explicit FileTransfer(QUrl folder, Timeouts timeouts = DefaultTimeouts);

    // Stores the local file as folder + remoteName (created or replaced).
    Result upload(const QString &localFile, const QString &remoteName) const;
    // Fetches folder + remoteName into localFile; on failure localFile is left
    // as it was. A file longer than maxBytes (when not negative) is a failure,
    // noticed as soon as the bytes arrive, so a server cannot fill the disk.
    Result download(const QString &remoteName, const QString &localFile, qint64 maxBytes = -1) const;

    // A plain file name that cannot leave the folder: no separators, no "..",
    // no control characters.
    static bool isSafeRemoteName(const QString &name);
    static bool isSupportedScheme(const QString &scheme);   // ftp, ftps, https

private:
    Result check(const QString &remoteName) const;
    QByteArray urlOf(const QString &remoteName) const;

    QUrl m_folder;
    Timeouts m_timeouts;
};
