#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One file of a release: installed into the program folder under its name.
struct ReleaseFile
{
    QString name;
    QByteArray sha256;   // 32 raw bytes
    qint64 size = 0;
    bool executable = false;

    bool operator==(const ReleaseFile &) const = default;
};

// The list of files a release consists of, with their sizes and SHA-256 sums,
// signed by the maker with Ed25519. The updater installs nothing that is not
// in a manifest whose signature holds.
//
// Text form, UTF-8, one entry per line, fields separated by tabs:
//     STOCKDESK-RELEASE 1
//     version <TAB> name of the release
//     release <TAB> release number: a whole number, larger for every later release
//     file <TAB> sha256 in hex <TAB> size <TAB> "x" or "-" <TAB> file name
// The signature is a separate file: the detached signature in Base64.
// Manifests signed before releases were numbered have no release line.
struct ReleaseManifest
{
    static inline const QString FileName = QStringLiteral("release.manifest");
    static inline const QString SignatureName = QStringLiteral("release.sig");
    // The folder in the program folder where an update is downloaded and
    // checked before anything is replaced; names that begin with it are the
    // updater's own.
    static inline const QString StagingFolderName = QStringLiteral("update-staging");

    QString version;
    QList<ReleaseFile> files;
    // Orders releases, so an older manifest replayed from a server is never
    // taken for an update; 0 for a manifest without a number.
    qint64 release = 0;

    QByteArray toText() const;
    // Empty when the text is not a well-formed manifest of installable files;
    // `error` then says why.
    static std::optional<ReleaseManifest> parse(const QByteArray &text, QString *error = nullptr);

    // A name the updater may place into the program folder: a plain file name
    // that stays in the folder, and none of the files that belong to the
    // workstation (its settings) or to the updater's own bookkeeping.
    static bool isInstallableName(const QString &name);

    // Describes every file directly inside `folder` (except the manifest and
    // its signature) as release number `release` (1 or more). The version is
    // the given name, or else the name of the first text file of the folder
    // by name. Empty with `error` set when the folder holds something that
    // cannot be published.
    static std::optional<ReleaseManifest> describeFolder(const QString &folder, qint64 release, const QString &version,
                                                         QString *error);
    // A release number as the text form and the command line write it;
    // 0 when the text is not one.
    static qint64 releaseNumber(const QByteArray &text);
};

// Ed25519 keys and signatures (libsodium), kept as Base64 text.
namespace ReleaseSignature {

struct KeyPair
{
    QByteArray publicKey;   // Base64 of 32 bytes
    QByteArray secretKey;   // Base64 of 64 bytes
};

KeyPair generate();
// Base64 of the detached signature; empty when the secret key is malformed.
QByteArray sign(const QByteArray &message, const QByteArray &secretKey);
bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);
// The public half of a secret key.
QByteArray publicKeyOf(const QByteArray &secretKey);

// Makes a new key pair and writes the secret key into a new file readable by
// its owner only. Returns the public key; empty with `error` set when the file
// exists already or cannot be written.
QByteArray createKeyFile(const QString &secretKeyFile, QString *error);

// Describes the release folder as release number `release` and writes the
// manifest and its signature into it, signed with the secret key kept in
// `secretKeyFile`. Empty with `error` set when the folder cannot be published
// or the key cannot be read.
std::optional<ReleaseManifest> signFolder(const QString &folder, const QString &secretKeyFile, qint64 release,
                                          const QString &version, QString *error);

}

// SHA-256 of a file; empty when it cannot be read.
QByteArray sha256OfFile(const QString &path);
