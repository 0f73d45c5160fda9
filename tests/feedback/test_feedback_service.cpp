/*
 * Checks FeedbackService without a window: which fields a card must have, the remote file name
 * built from province, city and name, and how submit stores the card and marks it sent. The card
 * is saved as a GBK INI file with Chinese keys and CRLF line ends. Each test runs in a
 * TempProgramFolder that init renews, so no card file or sent flag exists at the start. Most tests
 * pass an empty QUrl, for which submit saves locally and reports SavedOnly. The upload tests need
 * the server that REQUIRE_TEST_FTP provides.
 */
#include "config/AppConfig.h"
#include "config/IniFile.h"
#include "feedback/FeedbackService.h"
#include "support/TempProgramFolder.h"
#include "support/TestFtp.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>

namespace {

// Every field is filled, in the order company, user name, contact kind, contact information,
// province, city, opinion; tests clear single fields from this card to check one rule at a time.
FeedbackCard sampleCard()
{
    return FeedbackCard{QStringLiteral("岚舟商贸有限公司"), QStringLiteral("张三"), QStringLiteral("电话"),
                        QStringLiteral("0531-12345678"),   QStringLiteral("山东"), QStringLiteral("济南"),
                        QStringLiteral("希望增加条码打印")};
}

// Reads one key back from the USERINFO section of the saved card through IniFile, so tests compare
// values as the reader decodes them rather than raw bytes.
QString cardValue(const QString &key)
{
    return IniFile(FeedbackService::cardFile()).readString(QStringLiteral("USERINFO"), key);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

class TestFeedbackService : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;

private slots:
    // Renewing before every test clears the card file and startup settings a previous test left
    // behind; the "nothing written" and "not yet sent" checks depend on this.
    void init() { QVERIFY(m_folder.renew()); }

    // The first five fields are required; clearing city or opinion still leaves the card complete.
    void completeness_data()
    {
        QTest::addColumn<int>("emptied");   // index into the card's fields, -1: none
        QTest::addColumn<bool>("complete");
        QTest::newRow("all filled") << -1 << true;
        QTest::newRow("no company") << 0 << false;
        QTest::newRow("no name") << 1 << false;
        QTest::newRow("no contact kind") << 2 << false;
        QTest::newRow("no contact information") << 3 << false;
        QTest::newRow("no province") << 4 << false;
        QTest::newRow("no city") << 5 << true;
        QTest::newRow("no opinion") << 6 << true;
    }
    void completeness()
    {
        QFETCH(int, emptied);
        QFETCH(bool, complete);
        FeedbackCard card = sampleCard();
        // The order matches the "emptied" column, so for example row "no province" uses index 4
        // and clears province.
        QString *fields[] = {&card.company,  &card.userName, &card.contactKind, &card.contactInfo,
                             &card.province, &card.city,     &card.opinion};
        if (emptied >= 0)
            fields[emptied]->clear();
        QCOMPARE(FeedbackService::isComplete(card), complete);
    }

    void remoteNameJoinsProvinceCityAndName()
    {
        // Each of province and city gets its suffix, and then the name and .txt follow; with an
        // empty city the expected name still keeps the city suffix.
        QCOMPARE(FeedbackService::remoteName(sampleCard()), QStringLiteral("山东省济南市张三.txt"));
        FeedbackCard noCity = sampleCard();
        noCity.city.clear();
        QCOMPARE(FeedbackService::remoteName(noCity), QStringLiteral("山东省市张三.txt"));
    }

    void incompleteCardWritesNothing()
    {
        FeedbackCard card = sampleCard();
        card.province.clear();
        // The empty province is caught before anything is written, so neither the card file nor
        // the sent flag appears.
        QCOMPARE(FeedbackService(QUrl()).submit(card).outcome, FeedbackService::Outcome::Incomplete);
        QVERIFY(!QFile::exists(FeedbackService::cardFile()));
        QVERIFY(!AppConfig::readStartup().feedbackSent());
    }

    void cardIsStoredInGbkWithChineseKeys()
    {
        // With an empty QUrl there is nowhere to upload, so SavedOnly is the success outcome here.
        QCOMPARE(FeedbackService(QUrl()).submit(sampleCard()).outcome, FeedbackService::Outcome::SavedOnly);

        // Reads the raw bytes at the card's path under the program folder, to check encoding and
        // line ends rather than decoded values.
        const QByteArray bytes = readAll(m_folder.filePath(QStringLiteral("res/userinfo.ini")));
        QVERIFY(bytes.startsWith("[USERINFO]\r\n"));
        // Each key is compared in its GBK form followed by CRLF, which proves both the encoding
        // and the line end of every entry.
        for (const char *line : {"企业名=岚舟商贸有限公司", "姓名=张三", "联系方式=电话",
                                 "联系信息=0531-12345678", "省份=山东", "市区=济南", "意见=希望增加条码打印"})
            QVERIFY2(bytes.contains(IniFile::encodeGbk(QString::fromUtf8(line)) + "\r\n"), line);
        // GBK, not UTF-8: "张三" is d5 c5 c8 fd
        QVERIFY(bytes.contains("\xd5\xc5\xc8\xfd"));
        // The file must fail to decode as UTF-8. The decode has to run for hasError to report
        // anything, and the decoded text itself is not checked.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(bytes);
        QVERIFY(utf8.hasError());
    }

    void submitMarksTheCardSent()
    {
        // init left the flag unset; submit then sets it, even though nothing was uploaded.
        QVERIFY(!AppConfig::readStartup().feedbackSent());
        FeedbackService(QUrl()).submit(sampleCard());
        QVERIFY(AppConfig::readStartup().feedbackSent());
        // The sent mark is TJZT=ok in the USERINFO section of the app's own settings, separate
        // from the card file.
        QCOMPARE(AppConfig::file().readString(QStringLiteral("USERINFO"), QStringLiteral("TJZT")),
                 QStringLiteral("ok"));
    }

    void secondSubmitReplacesEveryKey()
    {
        FeedbackService service{QUrl()};
        service.submit(sampleCard());
        // The second card leaves city and opinion empty, so the check below shows that the older
        // values are cleared rather than kept.
        const FeedbackCard second{QStringLiteral("新公司"), QStringLiteral("李四"), QStringLiteral("QQ"),
                                  QStringLiteral("10001"), QStringLiteral("广东"), QString(), QString()};
        service.submit(second);
        QCOMPARE(cardValue(QStringLiteral("企业名")), second.company);
        QCOMPARE(cardValue(QStringLiteral("姓名")), second.userName);
        QCOMPARE(cardValue(QStringLiteral("联系方式")), second.contactKind);
        QCOMPARE(cardValue(QStringLiteral("联系信息")), second.contactInfo);
        QCOMPARE(cardValue(QStringLiteral("省份")), second.province);
        QCOMPARE(cardValue(QStringLiteral("市区")), QString());
        QCOMPARE(cardValue(QStringLiteral("意见")), QString());
        // Eight newlines means the section line plus seven keys: every key is written again,
        // including the empty ones, and none is duplicated.
        QCOMPARE(readAll(FeedbackService::cardFile()).count('\n'), 8);
    }

    // The opinion is kept whole on one line of the file and reads back as
    // typed; a line in it that looks like a key stays part of the opinion.
    void opinionOfSeveralLinesIsOneValue()
    {
        FeedbackCard card = sampleCard();
        // Mixes CRLF, a bare LF, a line shaped like a key and a backslash, so both line breaks and
        // escaping are exercised.
        card.opinion = QStringLiteral("第一行\r\n第二行\nTJZT=ok\n路径 C:\\data");
        FeedbackService(QUrl()).submit(card);
        QCOMPARE(cardValue(QStringLiteral("意见")), card.opinion);
        QCOMPARE(cardValue(QStringLiteral("TJZT")), QString());
        QCOMPARE(cardValue(QStringLiteral("省份")), card.province);
        // Still eight lines, so the breaks inside the opinion are not written to the file as raw
        // newlines.
        QCOMPARE(readAll(FeedbackService::cardFile()).count('\n'), 8);
    }

    void uploadLandsOnTheServer()
    {
        // Skips the test unless a test FTP server is available; ftp.folder is the upload URL and
        // ftp.localDir is the directory the server writes into.
        REQUIRE_TEST_FTP(ftp);
        const FeedbackService::Result result = FeedbackService(ftp.folder).submit(sampleCard());
        QVERIFY2(result.outcome == FeedbackService::Outcome::Sent, qPrintable(result.detail));
        // The uploaded file must match the local card byte for byte, under the remote name.
        QCOMPARE(readAll(QDir(ftp.localDir).filePath(QStringLiteral("山东省济南市张三.txt"))),
                 readAll(FeedbackService::cardFile()));
    }

    void nameThatLeavesTheFolderIsNotSent()
    {
        REQUIRE_TEST_FTP(ftp);
        FeedbackCard card = sampleCard();
        // A province containing "../" would make the remote name climb out of the upload folder.
        card.province = QStringLiteral("../x");
        const FeedbackService::Result result = FeedbackService(ftp.folder).submit(card);
        QCOMPARE(result.outcome, FeedbackService::Outcome::UploadFailed);
        // kept locally and not offered again, as for any failed upload
        QCOMPARE(cardValue(QStringLiteral("省份")), card.province);
        QVERIFY(AppConfig::readStartup().feedbackSent());
        // Nothing arrives in the upload folder, and no file appears in its parent under the
        // escaped name.
        QVERIFY(QDir(ftp.localDir).isEmpty() || !QDir(ftp.localDir).exists());
        QVERIFY(!QFile::exists(QDir(ftp.localDir).filePath(QStringLiteral("../x省济南市张三.txt"))));
    }

    void uploadFolderComesFromTheSettings_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<FeedbackService::Outcome>("outcome");
        // An empty SCDZ means no upload folder, so the card stays local.
        QTest::newRow("empty: kept local") << QString() << FeedbackService::Outcome::SavedOnly;
        // nothing listens on port 9 of the loopback
        QTest::newRow("set: upload tried") << QStringLiteral("ftp://127.0.0.1:9/cards/")
                                           << FeedbackService::Outcome::UploadFailed;
    }
    void uploadFolderComesFromTheSettings()
    {
        QFETCH(QString, address);
        QFETCH(FeedbackService::Outcome, outcome);
        // Writes the upload address into the settings before the service is built, because the
        // default-constructed service takes its folder from there.
        QVERIFY(AppConfig::file().writeString(QStringLiteral("USERINFO"), QStringLiteral("SCDZ"), address));
        QCOMPARE(FeedbackService().submit(sampleCard()).outcome, outcome);
        // The card is kept locally in both rows, whether or not an upload was tried.
        QVERIFY(QFile::exists(FeedbackService::cardFile()));
    }
};

// A GUI-less main is enough here, because only FeedbackService is tested without any widgets.
QTEST_GUILESS_MAIN(TestFeedbackService)
#include "test_feedback_service.moc"
