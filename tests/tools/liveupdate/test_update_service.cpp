#include "ProgramFolder.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "tools/liveupdate/ReleaseKey.h"
#include "support/FuzzMutations.h"
#include "support/TempProgramFolder.h"
#include "support/TestRelease.h"
#include "tools/liveupdate/UpdateService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString InstalledVersion = QStringLiteral("2026-11.txt");
const QString NewVersion = QStringLiteral("2026-12.txt");

// What a release's manifest may be broken by, on the way or at the source.
enum class Breakage {
    Unreachable,
    NothingPublished,
    ManifestAltered,
    OtherKey,
    FileAltered,
    FileLonger,
    FileMissing,
    NameLeavesFolder,
    NameOfSettings,
    FolderInTheWay,
    MarkerNotWritable,
    AnotherUpdateRunning,
};

ReleaseFile describe(const QString &name, const QByteArray &bytes)
{
    return {name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256), bytes.size(), false};
}
}

class TestUpdateService : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;

    QString installed(const QString &name) const { return ProgramFolder::file(name); }

    // The installation before every test: last updated to 2026-11, with a
    // subfolder and a file that no release carries.
    bool install()
    {
        return m_folder.renew() && writeFile(installed(QStringLiteral("stockdesk")), "old desk")
               && writeFile(installed(QStringLiteral("notes.txt")), "kept")
               && writeFile(installed(QStringLiteral("report/goods.json")), "{}")
               && DataConfig::setUpdateMarker(InstalledVersion);
    }

    // The 2026-12 release: a new main program, a new library and its marker.
    static bool publish(const TestRelease &release, qint64 number = 1)
    {
        return release.put(NewVersion, "release notes") && release.put(QStringLiteral("stockdesk"), "new desk", true)
               && release.put(QStringLiteral("libstock.so"), "new lib") && release.sign({}, number);
    }

private slots:
    void init() { QVERIFY(install()); }

    void sourceComesFromTheSettings_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("folder as shipped") << QStringLiteral("ftp://update.example.cn") << QStringLiteral("wwwroot/didevaza/updata/")
                                           << QUrl(QStringLiteral("ftp://update.example.cn/wwwroot/didevaza/updata/"));
        QTest::newRow("default folder") << QStringLiteral("ftps://update.example.cn:990/") << QString()
                                        << QUrl(QStringLiteral("ftps://update.example.cn:990/wwwroot/didevaza/updata/"));
        QTest::newRow("slashes tidied") << QStringLiteral("https://update.example.cn") << QStringLiteral("/rel//2026")
                                        << QUrl(QStringLiteral("https://update.example.cn/rel/2026/"));
        // A password in the settings would lie in clear on every workstation.
        QTest::newRow("account dropped") << QStringLiteral("ftp://maker:s3cret@update.example.cn") << QStringLiteral("u/")
                                         << QUrl(QStringLiteral("ftp://update.example.cn/u/"));
        QTest::newRow("no server") << QString() << QStringLiteral("u/") << QUrl();
    }
    void sourceComesFromTheSettings()
    {
        QFETCH(QString, address);
        QFETCH(QString, folder);
        QFETCH(QUrl, expected);
        QVERIFY(AppConfig::file().writeString(QStringLiteral("GXSZ"), QStringLiteral("GXDZ"), address));
        if (!folder.isEmpty())
            QVERIFY(AppConfig::file().writeString(QStringLiteral("GXSZ"), QStringLiteral("GXML"), folder));
        const UpdateSource source = UpdateSource::fromSettings();
        QCOMPARE(source.folder, expected);
        QCOMPARE(source.publicKey, QByteArray(MakerReleasePublicKey));
    }

    void firstUpdateInstallsEveryFileOfTheRelease()
    {
        REQUIRE_TEST_FTP(ftp);
        const TestRelease release(ftp);
        QVERIFY(publish(release));
        QVERIFY(DataConfig::setUpdateMarker(QString()));

        QStringList fetched;
        const UpdateService::Result result = UpdateService(release.source()).run(
            [&fetched](int index, int count, const QString &name) {
                fetched << QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(name);
            });

        QCOMPARE(result.outcome, UpdateService::Outcome::Updated);
        QCOMPARE(result.version, NewVersion);
        QCOMPARE(fetched, QStringList({QStringLiteral("0/3 2026-12.txt"), QStringLiteral("1/3 libstock.so"),
                                       QStringLiteral("2/3 stockdesk")}));
        QCOMPARE(readFile(installed(QStringLiteral("stockdesk"))), QByteArray("new desk"));
        QCOMPARE(readFile(installed(QStringLiteral("libstock.so"))), QByteArray("new lib"));
        QCOMPARE(readFile(installed(NewVersion)), QByteArray("release notes"));
        QVERIFY(QFileInfo(installed(QStringLiteral("stockdesk"))).isExecutable());
        QVERIFY(!QFileInfo(installed(QStringLiteral("libstock.so"))).isExecutable());
        QCOMPARE(readFile(installed(QStringLiteral("notes.txt"))), QByteArray("kept"));
        QCOMPARE(DataConfig::updateMarker(), NewVersion);
        QVERIFY(!QFileInfo::exists(UpdateService::stagingFolder()));
    }

    // The publishing path a maker takes: a key pair and a signed folder from
    // stockctl, installed by a workstation that trusts that key.
    void releaseSignedWithStockctlIsInstalled()
    {
        REQUIRE_TEST_FTP(ftp);
        QTemporaryDir keys;
        const QString keyFile = keys.filePath(QStringLiteral("release.key"));
        QProcess keygen;
        keygen.start(QStringLiteral(STOCKCTL_PATH), {QStringLiteral("release-key"), keyFile});
        QVERIFY(keygen.waitForFinished(60000));
        QCOMPARE(keygen.exitCode(), 0);
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("公钥: (\\S+)")).match(QString::fromUtf8(keygen.readAllStandardOutput()));
        QVERIFY(printed.hasMatch());

        const TestRelease release(ftp);
        QVERIFY(release.put(NewVersion, "release notes") && release.put(QStringLiteral("stockdesk"), "new desk", true));
        QProcess sign;
        sign.start(QStringLiteral(STOCKCTL_PATH), {QStringLiteral("sign-release"), ftp.localDir, keyFile, QStringLiteral("3")});
        QVERIFY(sign.waitForFinished(60000));
        QCOMPARE(sign.exitCode(), 0);
        // A key of its own is not the one installations trust: the tool says so.
        QVERIFY(QString::fromUtf8(sign.readAllStandardError()).contains(QStringLiteral("不配对")));

        const UpdateService::Result result = UpdateService({ftp.folder, printed.captured(1).toLatin1()}).run();

        QCOMPARE(result.outcome, UpdateService::Outcome::Updated);
        QCOMPARE(readFile(installed(QStringLiteral("stockdesk"))), QByteArray("new desk"));
        QCOMPARE(DataConfig::updateMarker(), NewVersion);
        QCOMPARE(UpdateService::installedRelease(), qint64(3));

        // Without a release number the tool signs nothing.
        QProcess unnumbered;
        unnumbered.start(QStringLiteral(STOCKCTL_PATH), {QStringLiteral("sign-release"), ftp.localDir, keyFile});
        QVERIFY(unnumbered.waitForFinished(60000));
        QCOMPARE(unnumbered.exitCode(), 2);
        QVERIFY(QString::fromUtf8(unnumbered.readAllStandardError()).contains(QStringLiteral("发布号")));
    }

    // The installation holds release 7 of 2026-12. Only a larger number is
    // installed: the same one is up to date, and a smaller one, or one from
    // before releases were numbered (an old manifest replayed from a plain
    // FTP address, say), is refused with nothing fetched or changed.
    void onlyANewerReleaseIsInstalled_data()
    {
        QTest::addColumn<qint64>("offered");
        QTest::addColumn<UpdateService::Outcome>("outcome");
        QTest::newRow("older, replayed") << qint64(6) << UpdateService::Outcome::Older;
        QTest::newRow("far older") << qint64(1) << UpdateService::Outcome::Older;
        QTest::newRow("unnumbered") << qint64(0) << UpdateService::Outcome::Older;
        QTest::newRow("the same") << qint64(7) << UpdateService::Outcome::UpToDate;
        QTest::newRow("newer") << qint64(8) << UpdateService::Outcome::Updated;
    }
    void onlyANewerReleaseIsInstalled()
    {
        QFETCH(qint64, offered);
        QFETCH(UpdateService::Outcome, outcome);
        REQUIRE_TEST_FTP(ftp);
        const TestRelease current(ftp);
        QVERIFY(publish(current, 7));
        QCOMPARE(UpdateService(current.source()).run().outcome, UpdateService::Outcome::Updated);
        QCOMPARE(UpdateService::installedRelease(), qint64(7));
        // The number lies in the program folder, in the installed release's manifest.
        QCOMPARE(ReleaseManifest::parse(readFile(installed(ReleaseManifest::FileName)))->release, qint64(7));

        // The server now offers other files under the same key.
        QVERIFY(current.put(QStringLiteral("stockdesk"), "offered desk", true));
        if (offered > 0) {
            QVERIFY(current.sign(QStringLiteral("offered.txt"), offered));
        } else {
            QVERIFY(current.sign(QStringLiteral("offered.txt"), 1));
            QByteArray manifest = current.read(ReleaseManifest::FileName);
            manifest.replace("release\t1\n", "");
            QVERIFY(current.signText(manifest));
        }
        const auto before = snapshot(ProgramFolder::path());
        bool fetched = false;

        const UpdateService::Result result =
            UpdateService(current.source()).run([&fetched](int, int, const QString &) { fetched = true; });

        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.release, offered);
        QCOMPARE(result.installedRelease, qint64(7));
        if (outcome == UpdateService::Outcome::Updated) {
            QCOMPARE(readFile(installed(QStringLiteral("stockdesk"))), QByteArray("offered desk"));
            QCOMPARE(UpdateService::installedRelease(), offered);
            QCOMPARE(DataConfig::updateMarker(), QStringLiteral("offered.txt"));
        } else {
            QVERIFY(!fetched);
            QCOMPARE(snapshot(ProgramFolder::path()), before);
            QCOMPARE(UpdateService::installedRelease(), qint64(7));
        }
        if (outcome == UpdateService::Outcome::Older)
            QVERIFY2(result.detail.contains(QLatin1String("older")), qPrintable(result.detail));
    }

    void installedReleaseIsNotFetchedAgain()
    {
        REQUIRE_TEST_FTP(ftp);
        const TestRelease release(ftp);
        QVERIFY(publish(release));
        QVERIFY(UpdateService(release.source()).run().outcome == UpdateService::Outcome::Updated);
        const auto before = snapshot(ProgramFolder::path());

        bool fetched = false;
        const UpdateService::Result result =
            UpdateService(release.source()).run([&fetched](int, int, const QString &) { fetched = true; });

        QCOMPARE(result.outcome, UpdateService::Outcome::UpToDate);
        QVERIFY(!fetched);
        QCOMPARE(snapshot(ProgramFolder::path()), before);
    }

    void brokenReleaseChangesNothing_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<QString>("why");
        QTest::newRow("server unreachable") << Breakage::Unreachable << QStringLiteral("connect");
        QTest::newRow("nothing published") << Breakage::NothingPublished << QStringLiteral("not found");
        QTest::newRow("manifest altered after signing") << Breakage::ManifestAltered << QStringLiteral("signature");
        QTest::newRow("signed with another key") << Breakage::OtherKey << QStringLiteral("signature");
        QTest::newRow("file altered on the server") << Breakage::FileAltered << QStringLiteral("does not match");
        QTest::newRow("file longer than listed") << Breakage::FileLonger << QStringLiteral("longer than expected");
        QTest::newRow("file missing on the server") << Breakage::FileMissing << QStringLiteral("not found");
        QTest::newRow("name leaving the folder") << Breakage::NameLeavesFolder << QStringLiteral("refused: ../x");
        QTest::newRow("workstation settings") << Breakage::NameOfSettings << QStringLiteral("refused: datacfg.ini");
        QTest::newRow("folder where a file goes") << Breakage::FolderInTheWay << QStringLiteral("folder");
        QTest::newRow("marker cannot be written") << Breakage::MarkerNotWritable << QStringLiteral("could not be put in place");
        QTest::newRow("another update under way") << Breakage::AnotherUpdateRunning << QStringLiteral("another update");
    }
    void brokenReleaseChangesNothing()
    {
        QFETCH(Breakage, breakage);
        QFETCH(QString, why);
        REQUIRE_TEST_FTP(ftp);
        const TestRelease release(ftp);
        UpdateSource source = release.source();
        QVERIFY(publish(release));
        switch (breakage) {
        case Breakage::Unreachable:
            // Nothing listens on port 9 of the loopback.
            source.folder = QUrl(QStringLiteral("ftp://127.0.0.1:9/updata/"));
            break;
        case Breakage::NothingPublished:
            QVERIFY(release.remove(ReleaseManifest::FileName));
            break;
        case Breakage::ManifestAltered:
            QVERIFY(release.put(ReleaseManifest::FileName,
                                release.read(ReleaseManifest::FileName).replace("\t-\t", "\tx\t")));
            break;
        case Breakage::OtherKey:
            source.publicKey = ReleaseSignature::generate().publicKey;
            break;
        case Breakage::FileAltered:
            QVERIFY(release.put(QStringLiteral("stockdesk"), "bad desk", true));
            break;
        case Breakage::FileLonger:
            QVERIFY(release.put(QStringLiteral("stockdesk"), "new desk and more", true));
            break;
        case Breakage::FileMissing:
            QVERIFY(release.remove(QStringLiteral("libstock.so")));
            break;
        case Breakage::NameLeavesFolder:
            QVERIFY(release.put(QStringLiteral("x"), "escaped"));
            QVERIFY(release.signText(ReleaseManifest{NewVersion, {describe(QStringLiteral("stockdesk"), "new desk"),
                                                                  describe(QStringLiteral("../x"), "escaped")}}
                                         .toText()));
            break;
        case Breakage::NameOfSettings:
            QVERIFY(release.put(QStringLiteral("datacfg.ini"), "[updata]\ngxwjm=\n"));
            QVERIFY(release.signText(
                ReleaseManifest{NewVersion, {describe(QStringLiteral("datacfg.ini"), "[updata]\ngxwjm=\n")}}.toText()));
            break;
        case Breakage::FolderInTheWay:
            QVERIFY(release.put(QStringLiteral("report"), "a file now"));
            QVERIFY(release.sign());
            break;
        case Breakage::MarkerNotWritable:
            QVERIFY(QFile::remove(DataConfig::fileName()));
            QVERIFY(QDir().mkpath(DataConfig::fileName()));
            break;
        case Breakage::AnotherUpdateRunning:
            break;
        }
        QLockFile otherUpdate(UpdateService::lockFile());
        if (breakage == Breakage::AnotherUpdateRunning) {
            QVERIFY(otherUpdate.tryLock(0));
            // Its download is half done; a start meanwhile must not clear it.
            QVERIFY(writeFile(UpdateService::stagingFolder() + QStringLiteral("new/stockdesk"), "new d"));
            QVERIFY(!UpdateService::recoverInterruptedSwap());
        }
        const auto before = snapshot(ProgramFolder::path());

        const UpdateService::Result result = UpdateService(source).run();

        QCOMPARE(result.outcome, UpdateService::Outcome::Failed);
        QVERIFY2(result.detail.contains(why, Qt::CaseInsensitive), qPrintable(result.detail));
        QVERIFY(!result.detail.contains(QLatin1String("pass")));
        QCOMPARE(snapshot(ProgramFolder::path()), before);
    }

    // Signed manifests mutated in every way, as a bounded loop (signed, so
    // that the checks after the signature's are reached): each run installs
    // the listed files whole, exactly as listed, or changes nothing at all.
    void mutatedSignedManifestsInstallWholeOrNothing()
    {
        REQUIRE_TEST_FTP(ftp);
        const TestRelease release(ftp);
        QVERIFY(publish(release, 5));
        QVERIFY(release.put(QStringLiteral("report"), "a file where a folder is"));
        const QByteArray seed = release.read(ReleaseManifest::FileName);
        const QList<QByteArray> tokens = {"\t", "\n", "release\t", "\t4\n", "\t6\n", "file\t", "stockdesk", "report",
                                          "notes.txt", "../", "datacfg.ini", "release.manifest", "x", "-", "0"};
        QRandomGenerator random(FuzzMutations::seed());
        const int runs = FuzzMutations::runs(150);
        int updated = 0;
        for (int run = 0; run < runs; ++run) {
            QVERIFY(install());
            const QByteArray text = FuzzMutations::mutated(random, seed, tokens);
            QVERIFY(release.signText(text));
            const auto before = snapshot(ProgramFolder::path());

            const UpdateService::Result result = UpdateService(release.source()).run();

            const QString where = QStringLiteral("input %1").arg(run);
            if (result.outcome != UpdateService::Outcome::Updated) {
                QVERIFY2(snapshot(ProgramFolder::path()) == before, qPrintable(where));
                continue;
            }
            ++updated;
            const std::optional<ReleaseManifest> installedRelease = ReleaseManifest::parse(text);
            QVERIFY2(installedRelease && installedRelease->release > 0, qPrintable(where));
            for (const ReleaseFile &file : installedRelease->files)
                QVERIFY2(sha256OfFile(installed(file.name)) == file.sha256, qPrintable(where + file.name));
            QCOMPARE(readFile(installed(ReleaseManifest::FileName)), text);
            QVERIFY(!QFileInfo::exists(UpdateService::stagingFolder()));
        }
        QVERIFY2(updated > 0 && updated < runs, qPrintable(QString::number(updated)));
    }

    // The swap was cut short after the main program had been replaced and
    // before the library was moved in.
    void interruptedSwapIsFinishedAtTheNextStart()
    {
        const ReleaseManifest release{NewVersion,
                                      {describe(QStringLiteral("stockdesk"), "new desk"),
                                       describe(QStringLiteral("libstock.so"), "new lib")},
                                      5};
        const QString staging = UpdateService::stagingFolder();
        QVERIFY(writeFile(staging + QStringLiteral("swap.journal"), release.toText()));
        QVERIFY(writeFile(staging + QStringLiteral("old/stockdesk"), "old desk"));
        QVERIFY(writeFile(installed(QStringLiteral("stockdesk")), "new desk"));
        QVERIFY(writeFile(staging + QStringLiteral("new/libstock.so"), "new lib"));

        QVERIFY(UpdateService::recoverInterruptedSwap());

        QCOMPARE(readFile(installed(QStringLiteral("stockdesk"))), QByteArray("new desk"));
        QCOMPARE(readFile(installed(QStringLiteral("libstock.so"))), QByteArray("new lib"));
        QCOMPARE(DataConfig::updateMarker(), NewVersion);
        QCOMPARE(readFile(installed(ReleaseManifest::FileName)), release.toText());
        QCOMPARE(UpdateService::installedRelease(), qint64(5));
        QVERIFY(!QFileInfo::exists(staging));
    }

    // As above, but the library waiting in the staging folder was lost.
    void swapThatCannotBeFinishedIsUndone()
    {
        const ReleaseManifest release{NewVersion, {describe(QStringLiteral("stockdesk"), "new desk"),
                                                   describe(QStringLiteral("libstock.so"), "new lib")}};
        const auto before = snapshot(ProgramFolder::path());
        const QString staging = UpdateService::stagingFolder();
        QVERIFY(writeFile(staging + QStringLiteral("swap.journal"), release.toText()));
        QVERIFY(writeFile(staging + QStringLiteral("old/stockdesk"), "old desk"));
        QVERIFY(writeFile(installed(QStringLiteral("stockdesk")), "new desk"));

        QVERIFY(UpdateService::recoverInterruptedSwap());

        QCOMPARE(snapshot(ProgramFolder::path()), before);
        QCOMPARE(DataConfig::updateMarker(), InstalledVersion);
    }

    void downloadCutShortIsCleared()
    {
        const auto before = snapshot(ProgramFolder::path());
        QVERIFY(writeFile(UpdateService::stagingFolder() + QStringLiteral("new/stockdesk"), "half a des"));

        QVERIFY(UpdateService::recoverInterruptedSwap());

        QCOMPARE(snapshot(ProgramFolder::path()), before);
    }
};

QTEST_GUILESS_MAIN(TestUpdateService)
#include "test_update_service.moc"
