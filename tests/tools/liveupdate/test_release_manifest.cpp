#include "fuzz/ReaderChecks.h"
#include "support/FuzzMutations.h"
#include "support/TestRelease.h"
#include "tools/liveupdate/ReleaseManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Hash(64, 'a');

QByteArray manifestWith(const QByteArray &lines)
{
    return "STOCKDESK-RELEASE 1\nversion\t2026-12.txt\nrelease\t12\n" + lines;
}

QByteArray withReleaseLine(const QByteArray &release)
{
    return "STOCKDESK-RELEASE 1\nversion\t2026-12.txt\nrelease\t" + release + "\nfile\t" + Hash + "\t1\t-\ta\n";
}
}

class TestReleaseManifest : public QObject
{
    Q_OBJECT

private slots:
    void textReadsBackAsWritten()
    {
        const ReleaseManifest manifest{QStringLiteral("2026年12月版.txt"),
                                       {{QStringLiteral("stockdesk"), QByteArray(32, '\x01'), 123456, true},
                                        {QStringLiteral("说明 文件.txt"), QByteArray(32, '\xfe'), 0, false}},
                                       202612};
        const std::optional<ReleaseManifest> read = ReleaseManifest::parse(manifest.toText());
        QVERIFY(read);
        QCOMPARE(read->version, manifest.version);
        QCOMPARE(read->files, manifest.files);
        QCOMPARE(read->release, qint64(202612));
        QVERIFY(manifest.toText().contains("\nrelease\t202612\n"));

        // Manifests signed before releases were numbered still read, as number 0.
        const QByteArray unnumbered = "STOCKDESK-RELEASE 1\nversion\tv\nfile\t" + Hash + "\t1\t-\ta\n";
        QCOMPARE(ReleaseManifest::parse(unnumbered)->release, qint64(0));
    }

    void malformedManifestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("other header") << QByteArray("STOCKDESK-RELEASE 2\nversion\tv\nfile\t" + Hash + "\t1\t-\ta\n");
        QTest::newRow("no version") << QByteArray("STOCKDESK-RELEASE 1\nfile\t" + Hash + "\t1\t-\ta\n");
        QTest::newRow("two versions") << manifestWith("version\tv2\nfile\t" + Hash + "\t1\t-\ta\n");
        QTest::newRow("no files") << manifestWith("");
        QTest::newRow("cut off") << manifestWith("file\t" + Hash + "\t1\t-\ta");
        QTest::newRow("short hash") << manifestWith("file\t" + Hash.left(62) + "\t1\t-\ta\n");
        QTest::newRow("hash not hex") << manifestWith("file\t" + QByteArray(64, 'g') + "\t1\t-\ta\n");
        QTest::newRow("negative size") << manifestWith("file\t" + Hash + "\t-1\t-\ta\n");
        QTest::newRow("size not a number") << manifestWith("file\t" + Hash + "\t1k\t-\ta\n");
        QTest::newRow("unknown mode") << manifestWith("file\t" + Hash + "\t1\tw\ta\n");
        QTest::newRow("unknown line") << manifestWith("file\t" + Hash + "\t1\t-\ta\nrun\trm\n");
        QTest::newRow("name with parent") << manifestWith("file\t" + Hash + "\t1\t-\t../x\n");
        QTest::newRow("name with path") << manifestWith("file\t" + Hash + "\t1\t-\tbin/x\n");
        QTest::newRow("absolute name") << manifestWith("file\t" + Hash + "\t1\t-\t/usr/bin/x\n");
        QTest::newRow("backslash") << manifestWith("file\t" + Hash + "\t1\t-\t..\\x\n");
        QTest::newRow("empty name") << manifestWith("file\t" + Hash + "\t1\t-\t\n");
        QTest::newRow("dot") << manifestWith("file\t" + Hash + "\t1\t-\t.\n");
        QTest::newRow("connection settings") << manifestWith("file\t" + Hash + "\t1\t-\tdatacfg.ini\n");
        QTest::newRow("settings in capitals") << manifestWith("file\t" + Hash + "\t1\t-\tCONFIG.INI\n");
        QTest::newRow("staging folder") << manifestWith("file\t" + Hash + "\t1\t-\tupdate-staging\n");
        QTest::newRow("staging lock") << manifestWith("file\t" + Hash + "\t1\t-\tupdate-staging.lock\n");
        QTest::newRow("the manifest itself") << manifestWith("file\t" + Hash + "\t1\t-\trelease.manifest\n");
        QTest::newRow("listed twice") << manifestWith("file\t" + Hash + "\t1\t-\ta\nfile\t" + Hash + "\t1\t-\tA\n");
        QTest::newRow("release 0") << withReleaseLine("0");
        QTest::newRow("negative release") << withReleaseLine("-3");
        QTest::newRow("release with a sign") << withReleaseLine("+3");
        QTest::newRow("release with a leading zero") << withReleaseLine("03");
        QTest::newRow("release not a number") << withReleaseLine("2026-12");
        QTest::newRow("release with a blank") << withReleaseLine("3 ");
        QTest::newRow("release past 15 digits") << withReleaseLine("1000000000000000");
        QTest::newRow("empty release") << withReleaseLine("");
        QTest::newRow("two releases") << manifestWith("release\t13\nfile\t" + Hash + "\t1\t-\ta\n");
    }
    void malformedManifestsAreRefused()
    {
        QFETCH(QByteArray, text);
        QString error;
        QVERIFY(!ReleaseManifest::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }

    // The manifest reader under mutated input, as a bounded loop: no crash,
    // and whatever it accepts is a manifest of installable files that
    // writes back to the same manifest.
    void mutatedManifestsAreReadSafely()
    {
        const QByteArray seed = ReleaseManifest{QStringLiteral("2026-12.txt"),
                                                {{QStringLiteral("stockdesk"), QByteArray(32, '\x01'), 8, true},
                                                 {QStringLiteral("说明.txt"), QByteArray(32, '\x7f'), 0, false},
                                                 {QStringLiteral("libstock.so"), QByteArray(32, '\xee'), 123, false}},
                                                7}
                                    .toText();
        const QList<QByteArray> tokens = {"\t", "\n", "\r\n", "version\t", "release\t", "file\t", "\trelease\t9\n",
                                          "../", "/", "\\", ".", "datacfg.ini", "update-staging", QByteArray(1, '\0'),
                                          "\xff\xfe", "\xe9\x97\xa8", "-", "x", "0", "99999999999999999999",
                                          QByteArray(64, 'a'), "STOCKDESK-RELEASE 1\n"};
        QRandomGenerator random(FuzzMutations::seed());
        const int runs = FuzzMutations::runs(5000);
        int accepted = 0;
        for (int run = 0; run < runs; ++run) {
            const QByteArray text = FuzzMutations::mutated(random, seed, tokens);
            const QString fault = ReaderChecks::manifestFault(text);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("input %1: %2").arg(run).arg(fault)));
            accepted += ReleaseManifest::parse(text) ? 1 : 0;
        }
        QVERIFY2(accepted > 0 && accepted < runs, qPrintable(QString::number(accepted)));
    }

    void signatureHoldsOnlyForTheSignedTextAndKey()
    {
        const ReleaseSignature::KeyPair keys = ReleaseSignature::generate();
        const QByteArray text = manifestWith("file\t" + Hash + "\t1\t-\ta\n");
        const QByteArray signature = ReleaseSignature::sign(text, keys.secretKey);
        QVERIFY(ReleaseSignature::verify(text, signature, keys.publicKey));
        QVERIFY(ReleaseSignature::verify(text, signature + "\n", keys.publicKey));
        QVERIFY(!ReleaseSignature::verify(text + "file\t" + Hash + "\t1\t-\tb\n", signature, keys.publicKey));
        QVERIFY(!ReleaseSignature::verify(text, signature, ReleaseSignature::generate().publicKey));
        QVERIFY(!ReleaseSignature::verify(text, QByteArray(), keys.publicKey));
        QVERIFY(!ReleaseSignature::verify(text, "not base64!", keys.publicKey));
        QVERIFY(!ReleaseSignature::verify(text, signature, QByteArray()));
        QCOMPARE(ReleaseSignature::publicKeyOf(keys.secretKey), keys.publicKey);
        QVERIFY(ReleaseSignature::sign(text, keys.publicKey).isEmpty());
    }

    void keyFileIsNewAndPrivate()
    {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("release.key"));
        QString error;
        const QByteArray publicKey = ReleaseSignature::createKeyFile(keyFile, &error);
        QVERIFY2(!publicKey.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(keyFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ReleaseSignature::publicKeyOf(file.readAll()), publicKey);
        file.close();

        // An existing key is never overwritten.
        QVERIFY(ReleaseSignature::createKeyFile(keyFile, &error).isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ReleaseSignature::publicKeyOf(file.readAll()), publicKey);
    }

    void signedFolderDescribesEveryFile()
    {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("release.key"));
        QString error;
        const QByteArray publicKey = ReleaseSignature::createKeyFile(keyFile, &error);
        const QDir release(dir.filePath(QStringLiteral("release")));
        QVERIFY(QDir().mkpath(release.path()));
        QVERIFY(writeFile(release.filePath(QStringLiteral("stockdesk")), "desk"));
        QVERIFY(QFile::setPermissions(release.filePath(QStringLiteral("stockdesk")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(writeFile(release.filePath(QStringLiteral("2026-12.txt")), "notes"));
        QVERIFY(writeFile(release.filePath(QStringLiteral("2027-01.txt")), "later notes"));

        const std::optional<ReleaseManifest> described =
            ReleaseSignature::signFolder(release.path(), keyFile, 41, QString(), &error);
        QVERIFY2(described, qPrintable(error));
        QCOMPARE(described->release, qint64(41));
        // Without a name given, the first text file names the release.
        QCOMPARE(described->version, QStringLiteral("2026-12.txt"));
        QCOMPARE(described->files.size(), 3);
        QCOMPARE(described->files.at(2).name, QStringLiteral("stockdesk"));
        QVERIFY(described->files.at(2).executable);
        QVERIFY(!described->files.at(0).executable);
        QCOMPARE(described->files.at(2).size, 4);

        QFile manifest(release.filePath(ReleaseManifest::FileName));
        QFile signature(release.filePath(ReleaseManifest::SignatureName));
        QVERIFY(manifest.open(QIODevice::ReadOnly) && signature.open(QIODevice::ReadOnly));
        const QByteArray text = manifest.readAll();
        QVERIFY(ReleaseSignature::verify(text, signature.readAll(), publicKey));
        QCOMPARE(ReleaseManifest::parse(text)->files, described->files);

        // Signing again (a new release in the same folder) leaves the old
        // manifest out of the new one; a given name wins.
        const std::optional<ReleaseManifest> again =
            ReleaseSignature::signFolder(release.path(), keyFile, 42, QStringLiteral("2026-12b"), &error);
        QVERIFY(again);
        QCOMPARE(again->version, QStringLiteral("2026-12b"));
        QCOMPARE(again->release, qint64(42));
        QCOMPARE(again->files, described->files);
    }

    void unpublishableFoldersAreRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("why");
        QTest::newRow("subfolder") << QStringLiteral("report/") << QStringLiteral("not a plain file");
        QTest::newRow("settings") << QStringLiteral("config.ini") << QStringLiteral("cannot be published");
        QTest::newRow("no version") << QString() << QStringLiteral("no version");
        QTest::newRow("no release number") << QStringLiteral("#0") << QStringLiteral("no release number");
    }
    void unpublishableFoldersAreRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QString error;
        const QString keyFile = dir.filePath(QStringLiteral("release.key"));
        QVERIFY(!ReleaseSignature::createKeyFile(keyFile, &error).isEmpty());
        const QDir release(dir.filePath(QStringLiteral("release")));
        QVERIFY(QDir().mkpath(release.path()));
        QVERIFY(writeFile(release.filePath(QStringLiteral("stockdesk")), "desk"));
        const qint64 number = entry == QLatin1String("#0") ? 0 : 1;
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(release.mkpath(entry));
        else if (!entry.isEmpty() && number != 0)
            QVERIFY(writeFile(release.filePath(entry), "x"));
        if (!why.contains(QLatin1String("version")))
            QVERIFY(writeFile(release.filePath(QStringLiteral("2026-12.txt")), "notes"));

        QVERIFY(!ReleaseSignature::signFolder(release.path(), keyFile, number, QString(), &error));
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY(!QFileInfo::exists(release.filePath(ReleaseManifest::FileName)));
    }
};

QTEST_GUILESS_MAIN(TestReleaseManifest)
#include "test_release_manifest.moc"
