/*
 * Tests the live update dialog: its controls before any click, and one click on the start label
 * running a whole update against a signed release on a test FTP server. Each data row changes the
 * server release or the local program folder in one way before the window is built. The test then
 * checks the single message box the click produced by icon, caption and text, and checks that the
 * dialog has closed as Accepted. Only the first-update row expects files and the update marker to
 * change; every other row expects the program folder to be byte-for-byte as before. init gives
 * each test function a fresh folder holding an old stockdesk file.
 */
#include "ProgramFolder.h"
#include "config/DataConfig.h"
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/TestRelease.h"
#include "support/WindowControls.h"
#include "tools/liveupdate/windows/LiveUpdateWindow.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

// Shared expected text for every row where the release cannot be fetched or verified, so those
// rows differ only in how they break the release.
const QString FailureText = QStringLiteral("连接服务器失败，您可以尝试去官网下载最新版本,谢谢您的使用");
// Name of the notes file put on the server; the up-to-date row stores it as the update marker
// beforehand, and the first-update row expects the marker to equal it afterwards.
const QString Version = QStringLiteral("2026-12.txt");

// One value per row of clickRunsTheUpdateAndEnds_data, picking how the switch in
// clickRunsTheUpdateAndEnds prepares the release.
enum class Case { UpToDate, FirstUpdate, OlderRelease, Unnumbered, Unreachable, TamperedFile, BadSignature, NameLeavingFolder };

// The checks that follow each call run right after it returns, so the update and its message box
// are expected to finish inside this click.
void clickStart(LiveUpdateWindow &window)
{
    QTest::mouseClick(control<QLabel>(window, "Label2"), Qt::LeftButton);
}
}

class TestLiveUpdateWindow : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;

private slots:
    // QTest runs this before every test function, so each data row starts from a renewed folder
    // whose stockdesk still says "old desk".
    void init()
    {
        QVERIFY(m_folder.renew());
        QVERIFY(writeFile(ProgramFolder::file(QStringLiteral("stockdesk")), "old desk"));
    }

    void opensWaitingForTheClick()
    {
        // A default source is enough because this function never clicks, so nothing contacts a
        // server.
        LiveUpdateWindow window(UpdateSource{});
        QCOMPARE(window.size(), QSize(611, 255));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(control<QLabel>(window, "Label1")->text(), QStringLiteral("请点击<点击更新>进行文件更新"));
        QCOMPARE(control<QLabel>(window, "dqgx")->text(), QStringLiteral("正在更新的文件名"));
        QCOMPARE(control<QLabel>(window, "tjs")->text(), QStringLiteral("0/0"));
        QCOMPARE(control<QLabel>(window, "Label2")->text(), QStringLiteral("点击更新"));
        QVERIFY(control<QLabel>(window, "Label2")->font().underline());
        QVERIFY(control<QProgressBar>(window, "jdt"));
    }

    void clickRunsTheUpdateAndEnds_data()
    {
        QTest::addColumn<Case>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("already up to date") << Case::UpToDate << int(QMessageBox::Information) << QStringLiteral("提示")
                                            << QStringLiteral("当前已是最新版本");
        QTest::newRow("older release") << Case::OlderRelease << int(QMessageBox::Warning) << QStringLiteral("更新失败")
                                       << QStringLiteral("服务器上的版本（发布号 1）比本机已安装的版本（发布号 2）旧，已拒绝安装");
        QTest::newRow("release without a number")
            << Case::Unnumbered << int(QMessageBox::Warning) << QStringLiteral("更新失败")
            << QStringLiteral("服务器上的版本没有发布号，比本机已安装的版本旧，已拒绝安装");
        // The empty caption makes the test skip the caption check for this row and compare only
        // the icon and text.
        QTest::newRow("first update") << Case::FirstUpdate << int(QMessageBox::NoIcon) << QString()
                                      << QStringLiteral("更新已完成");
        QTest::newRow("unreachable server") << Case::Unreachable << int(QMessageBox::Question)
                                            << QStringLiteral("更新失败") << FailureText;
        QTest::newRow("tampered file") << Case::TamperedFile << int(QMessageBox::Question) << QStringLiteral("更新失败")
                                       << FailureText;
        QTest::newRow("bad signature") << Case::BadSignature << int(QMessageBox::Question)
                                       << QStringLiteral("更新失败") << FailureText;
        QTest::newRow("name ../x") << Case::NameLeavingFolder << int(QMessageBox::Question)
                                   << QStringLiteral("更新失败") << FailureText;
    }
    void clickRunsTheUpdateAndEnds()
    {
        QFETCH(Case, kind);
        QFETCH(int, icon);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        REQUIRE_TEST_FTP(ftp);
        const TestRelease release(ftp);
        // The release holds two files, notes and stockdesk, which is why a finished update shows
        // 2/2.
        QVERIFY(release.put(Version, "notes") && release.put(QStringLiteral("stockdesk"), "new desk", true));
        QVERIFY(release.sign());
        UpdateSource source = release.source();
        switch (kind) {
        case Case::UpToDate:
            // The installed release's manifest is the one on the server.
            QVERIFY(writeFile(ProgramFolder::file(ReleaseManifest::FileName), release.read(ReleaseManifest::FileName)));
            QVERIFY(DataConfig::setUpdateMarker(Version));
            break;
        case Case::OlderRelease:
            QVERIFY(writeFile(ProgramFolder::file(ReleaseManifest::FileName),
                              release.read(ReleaseManifest::FileName).replace("release\t1\n", "release\t2\n")));
            break;
        case Case::Unnumbered:
            QVERIFY(release.signText(release.read(ReleaseManifest::FileName).replace("release\t1\n", "")));
            break;
        case Case::FirstUpdate:
            break;
        case Case::Unreachable:
            source.folder = QUrl(QStringLiteral("ftp://127.0.0.1:9/updata/"));
            break;
        // The manifest was signed over the first stockdesk content, so replacing the file
        // afterwards leaves a valid signature over a description the file no longer matches.
        case Case::TamperedFile:
            QVERIFY(release.put(QStringLiteral("stockdesk"), "bad desk", true));
            break;
        case Case::BadSignature:
            // Signed with the release's own secret key but over different text, so the key matches
            // while the content does not.
            QVERIFY(release.put(ReleaseManifest::SignatureName, ReleaseSignature::sign("other text", release.keys().secretKey)));
            break;
        case Case::NameLeavingFolder: {
            // Renames the stockdesk entry and re-signs, so the signature stays valid and only the
            // file name itself can cause the refusal.
            const QByteArray manifest = release.read(ReleaseManifest::FileName).replace("\tstockdesk\n", "\t../x\n");
            QVERIFY(release.signText(manifest));
            break;
        }
        }
        // Taken before the window exists, so any file written by a failed or refused update shows
        // up as a difference.
        const auto before = snapshot(ProgramFolder::path());
        MessageRecorder boxes;
        LiveUpdateWindow window(source);
        window.show();

        clickStart(window);

        // Every row, success or failure, must end with exactly one box.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(int(boxes.last().icon), icon);
        if (!caption.isEmpty())
            QCOMPARE(boxes.last().caption, caption);
        QCOMPARE(boxes.last().text, text);
        QVERIFY(!window.isVisible());
        // Failures also close the dialog with Accepted, so the result code cannot tell success
        // from failure; only the box can.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        if (kind == Case::FirstUpdate) {
            QCOMPARE(readFile(ProgramFolder::file(QStringLiteral("stockdesk"))), QByteArray("new desk"));
            QCOMPARE(DataConfig::updateMarker(), Version);
            QCOMPARE(control<QLabel>(window, "Label1")->text(), QStringLiteral("文件更新中，请稍候...."));
            // Two files were put on the server, so the counter ends at 2/2 and the progress bar at
            // its maximum.
            QCOMPARE(control<QLabel>(window, "tjs")->text(), QStringLiteral("2/2"));
            QCOMPARE(control<QLabel>(window, "dqgx")->text(), QStringLiteral("当前正在更新：stockdesk"));
            QCOMPARE(control<QProgressBar>(window, "jdt")->value(), control<QProgressBar>(window, "jdt")->maximum());
        } else {
            QCOMPARE(snapshot(ProgramFolder::path()), before);
        }
    }
};

QTEST_MAIN(TestLiveUpdateWindow)
#include "test_live_update_window.moc"
