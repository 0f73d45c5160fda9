#pragma once

#include "support/TestFtp.h"
#include "tools/liveupdate/ReleaseManifest.h"
#include "tools/liveupdate/UpdateService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QTemporaryDir>

// A file with exactly these bytes, its folders made as needed.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A release folder on the test FTP server, signed with a key pair of the
// test's own (the maker's secret key never comes near a test).
class TestRelease
{
public:
    explicit TestRelease(TestFtp ftp)
        : m_ftp(std::move(ftp))
    {
        QDir().mkpath(m_ftp.localDir);
    }

    UpdateSource source() const { return {m_ftp.folder, m_keys.publicKey}; }
    const ReleaseSignature::KeyPair &keys() const { return m_keys; }

    // A file of the release, as it lies on the server.
    bool put(const QString &name, const QByteArray &bytes, bool executable = false) const
    {
        const QString path = QDir(m_ftp.localDir).filePath(name);
        return writeFile(path, bytes)
               && (!executable || QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    }
    bool remove(const QString &name) const { return QFile::remove(QDir(m_ftp.localDir).filePath(name)); }
    QByteArray read(const QString &name) const { return readFile(QDir(m_ftp.localDir).filePath(name)); }

    // Signs the folder as the publishing tool does, as release number `number`.
    bool sign(const QString &version = {}, qint64 number = 1) const
    {
        QTemporaryDir keyDir;
        const QString keyFile = keyDir.filePath(QStringLiteral("release.key"));
        if (!writeFile(keyFile, m_keys.secretKey))
            return false;
        QString error;
        return ReleaseSignature::signFolder(m_ftp.localDir, keyFile, number, version, &error).has_value();
    }
    // Publishes a manifest written by hand, signed with the test key.
    bool signText(const QByteArray &manifest) const
    {
        return put(ReleaseManifest::FileName, manifest)
               && put(ReleaseManifest::SignatureName, ReleaseSignature::sign(manifest, m_keys.secretKey));
    }

private:
    TestFtp m_ftp;
    ReleaseSignature::KeyPair m_keys = ReleaseSignature::generate();
};

// Every file and folder under `folder` with its bytes, folders marked by a
// trailing "/": two equal snapshots mean a byte-for-byte equal tree.
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = root.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            tree.insert(name + QLatin1Char('/'), {});
            continue;
        }
        QFile file(path);
        tree.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return tree;
}
