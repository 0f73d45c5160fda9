/*
 * Builds, writes, reads and signs release manifests. To publish, describeFolder lists a folder's
 * files with sizes and SHA-256 sums, and toText lays them out in a fixed line form. signFolder
 * then signs exactly that text with an Ed25519 secret key and writes manifest and signature beside
 * the files. To install, parse turns the text back into a manifest, refusing anything malformed or
 * not installable, and ReleaseSignature::verify checks the signature over the same bytes. Every
 * libsodium call goes through ensureSodium first.
 */
#include "tools/liveupdate/ReleaseManifest.h"

#include "net/FileTransfer.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <sodium.h>

#include <stdexcept>

namespace {

// parse refuses any text whose first line differs from this.
const QByteArray Header = "STOCKDESK-RELEASE 1";
constexpr int Sha256Bytes = 32;

void ensureSodium()
{
    // Initialised once, on the first call; a failed result is kept, so every later call throws
    // too.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::optional<ReleaseManifest> refused(QString *error, const QString &why)
{
    // The error pointer may be null; the result is always empty, so callers return it directly.
    if (error)
        *error = why;
    return std::nullopt;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        // Control characters such as tab or newline would break the tab-and-line layout of the
        // text form.
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Base64 text that must decode to exactly `bytes` bytes; empty otherwise.
QByteArray decodeKey(const QByteArray &text, qsizetype bytes)
{
    // Trimmed so the line break ending a key file does not count. Any non-Base64 character fails,
    // and so does a wrong length, such as a public key given where a secret key is expected; both
    // give empty.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != bytes)
        return {};
    return decoded.decoded;
}

}

QByteArray ReleaseManifest::toText() const
{
    QByteArray text = Header + '\n';
    text += "version\t" + version.toUtf8() + '\n';
    // Without a number no release line is written, matching manifests made before releases were
    // numbered.
    if (release > 0)
        text += "release\t" + QByteArray::number(release) + '\n';
    for (const ReleaseFile &file : files) {
        // toHex writes lowercase, so a line reads as file, 64 hex digits, 1024, x, app.exe,
        // separated by tabs.
        text += "file\t" + file.sha256.toHex() + '\t' + QByteArray::number(file.size) + '\t'
                + (file.executable ? "x" : "-") + '\t' + file.name.toUtf8() + '\n';
    }
    return text;
}

bool ReleaseManifest::isInstallableName(const QString &name)
{
    // "." is refused here on top of the remote name check, since it names the folder itself.
    if (!FileTransfer::isSafeRemoteName(name) || name == QLatin1String("."))
        return false;
    // Settings belong to the workstation; compared without case so that a
    // release made on a case-blind file system cannot slip one in either.
    for (const QString &kept : {QStringLiteral("config.ini"), QStringLiteral("datacfg.ini"), FileName, SignatureName}) {
        if (name.compare(kept, Qt::CaseInsensitive) == 0)
            return false;
    }
    // The staging folder and its lock.
    return !name.startsWith(StagingFolderName, Qt::CaseInsensitive);
}

std::optional<ReleaseManifest> ReleaseManifest::parse(const QByteArray &text, QString *error)
{
    // The final break is required, so chopped(1) removes exactly it: "A\nB\n" becomes the lines A
    // and B.
    if (!text.endsWith('\n'))
        return refused(error, QStringLiteral("manifest does not end with a line break"));
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.first() != Header)
        return refused(error, QStringLiteral("not a release manifest"));
    ReleaseManifest manifest;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        const QByteArray &kind = fields.first();
        // Each of version and release is accepted once; a second such line fails these tests and
        // is refused below as a bad line.
        if (kind == "version" && fields.size() == 2 && manifest.version.isEmpty()) {
            manifest.version = QString::fromUtf8(fields.at(1));
            if (manifest.version.isEmpty() || hasControlCharacter(manifest.version))
                return refused(error, QStringLiteral("bad version name"));
            continue;
        }
        if (kind == "release" && fields.size() == 2 && manifest.release == 0) {
            // releaseNumber gives 0 for bad text, so 0 is taken as an error.
            manifest.release = releaseNumber(fields.at(1));
            if (manifest.release == 0)
                return refused(error, QStringLiteral("bad release number"));
            continue;
        }
        if (kind != "file" || fields.size() != 5)
            return refused(error, QStringLiteral("bad line %1").arg(i + 1));
        ReleaseFile file;
        file.sha256 = QByteArray::fromHex(fields.at(1));
        bool sized = false;
        file.size = fields.at(2).toLongLong(&sized);
        file.executable = fields.at(3) == "x";
        file.name = QString::fromUtf8(fields.at(4));
        // fromHex skips characters it cannot read, so the hex is written back and compared: only
        // 64 hex digits, in upper or lower case, pass. The executable flag must be exactly x or -.
        if (file.sha256.size() != Sha256Bytes || file.sha256.toHex() != fields.at(1).toLower() || !sized
            || file.size < 0 || (fields.at(3) != "x" && fields.at(3) != "-"))
            return refused(error, QStringLiteral("bad line %1").arg(i + 1));
        if (!isInstallableName(file.name))
            return refused(error, QStringLiteral("file name refused: ") + file.name);
        // Folded case, so App.exe and app.exe count as the same file, as they would on a
        // case-blind file system.
        if (seen.contains(file.name.toCaseFolded()))
            return refused(error, QStringLiteral("file listed twice: ") + file.name);
        seen.insert(file.name.toCaseFolded());
        manifest.files << file;
    }
    // A release line is optional; a version and at least one file are not.
    if (manifest.version.isEmpty())
        return refused(error, QStringLiteral("no version"));
    if (manifest.files.isEmpty())
        return refused(error, QStringLiteral("no files"));
    return manifest;
}

qint64 ReleaseManifest::releaseNumber(const QByteArray &text)
{
    // Digits only, no sign, no leading zero, far below the largest qint64.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,14}$"));
    return digits.match(QString::fromLatin1(text)).hasMatch() ? text.toLongLong() : 0;
}

std::optional<ReleaseManifest> ReleaseManifest::describeFolder(const QString &folder, qint64 release,
                                                               const QString &version, QString *error)
{
    if (release <= 0)
        return refused(error, QStringLiteral("no release number: give each release a number larger than the last one's"));
    const QDir dir(folder);
    if (!dir.exists())
        return refused(error, QStringLiteral("no such folder: ") + folder);
    // Hidden and system entries are listed too, so nothing in the folder escapes the checks below.
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The outputs of an earlier signing are left out, so a folder can be signed again.
    names.removeAll(FileName);
    names.removeAll(SignatureName);
    QCollator byName;
    // Numeric mode puts file2 before file10. This order decides the file order of the text and
    // which text file names the version.
    byName.setNumericMode(true);
    std::sort(names.begin(), names.end(), byName);

    ReleaseManifest manifest;
    manifest.version = version;
    manifest.release = release;
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        // Subfolders and links are refused rather than skipped, so a release never leaves out
        // something in its folder.
        if (!info.isFile() || info.isSymLink())
            return refused(error, QStringLiteral("not a plain file: ") + name);
        if (!isInstallableName(name))
            return refused(error, QStringLiteral("cannot be published: ") + name);
        const QByteArray sum = sha256OfFile(info.filePath());
        if (sum.isEmpty())
            return refused(error, QStringLiteral("cannot read ") + name);
        manifest.files << ReleaseFile{name, sum, info.size(), info.isExecutable()};
        // Only the first .txt in sorted order names the version, and only when none was given.
        if (manifest.version.isEmpty() && name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            manifest.version = name;
    }
    if (manifest.files.isEmpty())
        return refused(error, QStringLiteral("the folder holds no files"));
    if (manifest.version.isEmpty() || hasControlCharacter(manifest.version))
        return refused(error, QStringLiteral("no version: name one, or put a text file naming the release into the folder"));
    return manifest;
}

QByteArray sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

namespace ReleaseSignature {

KeyPair generate()
{
    ensureSodium();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    KeyPair pair{QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64(),
                 QByteArray(reinterpret_cast<const char *>(secretKey), sizeof secretKey).toBase64()};
    // Wipes the raw secret key; the Base64 copy in the pair is left to the caller.
    sodium_memzero(secretKey, sizeof secretKey);
    return pair;
}

QByteArray sign(const QByteArray &message, const QByteArray &secretKey)
{
    ensureSodium();
    // Must decode to exactly 64 bytes; otherwise the result is empty.
    QByteArray key = decodeKey(secretKey, crypto_sign_SECRETKEYBYTES);
    if (key.isEmpty())
        return {};
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()), reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64();
}

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    ensureSodium();
    const QByteArray key = decodeKey(publicKey, crypto_sign_PUBLICKEYBYTES);
    const QByteArray raw = decodeKey(signature, crypto_sign_BYTES);
    if (key.isEmpty() || raw.isEmpty())
        return false;
    // libsodium returns 0 only when the signature matches this message under this key.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(raw.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
           == 0;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    ensureSodium();
    const QByteArray key = decodeKey(secretKey, crypto_sign_SECRETKEYBYTES);
    if (key.isEmpty())
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // A libsodium Ed25519 secret key holds its public half, which is copied out here.
    crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char *>(key.constData()));
    return QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64();
}

QByteArray createKeyFile(const QString &secretKeyFile, QString *error)
{
    QFile file(secretKeyFile);
    // NewOnly fails when the file exists, so an existing key is never overwritten, and only the
    // owner may read or write the file. error must not be null.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        *error = QStringLiteral("cannot create a new file ") + secretKeyFile + QStringLiteral(": ") + file.errorString();
        return {};
    }
    KeyPair pair = generate();
    // The write must take every byte plus the line break and be flushed; a short write removes the
    // file again.
    const bool written = file.write(pair.secretKey + '\n') == pair.secretKey.size() + 1 && file.flush();
    sodium_memzero(pair.secretKey.data(), size_t(pair.secretKey.size()));
    if (!written) {
        *error = QStringLiteral("cannot write ") + secretKeyFile;
        file.remove();
        return {};
    }
    return pair.publicKey;
}

std::optional<ReleaseManifest> signFolder(const QString &folder, const QString &secretKeyFile, qint64 number,
                                          const QString &version, QString *error)
{
    QFile keyFile(secretKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        return refused(error, QStringLiteral("cannot read the key file ") + secretKeyFile);
    // Read before the folder is described, and wiped whether or not describing and signing
    // succeed.
    QByteArray secretKey = keyFile.readAll();
    std::optional<ReleaseManifest> release = ReleaseManifest::describeFolder(folder, number, version, error);
    QByteArray signature;
    if (release)
        signature = sign(release->toText(), secretKey);
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    // A folder problem is reported ahead of a bad key, since describeFolder has already set error.
    if (!release)
        return std::nullopt;
    if (signature.isEmpty())
        return refused(error, QStringLiteral("not a secret key: ") + secretKeyFile);
    const QDir dir(folder);
    // Manifest first, then signature. Each goes through QSaveFile, so a failed write leaves that
    // file as it was.
    for (const auto &[name, bytes] : {std::pair{ReleaseManifest::FileName, release->toText()},
                                      std::pair{ReleaseManifest::SignatureName, signature + '\n'}}) {
        QSaveFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return refused(error, QStringLiteral("cannot write ") + dir.filePath(name));
    }
    return release;
}

}
