/*
 * Tests FileTransfer, which uploads and downloads single files in an FTP folder given as a URL.
 * Remote names pass through isSafeRemoteName, and bad names, schemes other than ftp and an empty
 * folder are refused before any connection is tried. Tests that need a server declare one with
 * REQUIRE_TEST_FTP and read its localDir to see on disk what arrived. Local files live in a
 * temporary directory owned by the test object, so every slot shares it.
 */
#include "net/FileTransfer.h"
#include "support/TestFtp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileTransfer : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots; a name written twice is overwritten thanks to Truncate.
    QTemporaryDir m_dir;

    // Returns the path even when the file could not be opened, so the failure shows in the step
    // that uses it.
    QString writeLocal(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // Gives an empty array for a file that can't be read, so the comparison fails instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Accepted: plain, Chinese and inner-blank names. Refused: empty, any "..", even inside a
    // name, any slash or backslash, line breaks and NUL.
    void remoteNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("card.txt") << true;
        QTest::newRow("chinese") << QStringLiteral("山东省济南市张三.txt") << true;
        QTest::newRow("blank inside") << QStringLiteral("a b.txt") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("up and over") << QStringLiteral("../x") << false;
        QTest::newRow("dots in a name") << QStringLiteral("a..省市.txt") << false;
        QTest::newRow("slash") << QStringLiteral("a/b.txt") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b.txt") << false;
        QTest::newRow("line break") << QStringLiteral("a\r\nDELE b") << false;
        QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("a") << false;
    }
    void remoteNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(FileTransfer::isSafeRemoteName(name), safe);
    }

    void refusesWithoutContactingAServer_data()
    {
        QTest::addColumn<QUrl>("folder");
        QTest::addColumn<QString>("name");
        // Port 9 of the loopback: nothing listens, so a refusal that still
        // tried to connect would fail with a different message.
        QTest::newRow("unsafe name") << QUrl(QStringLiteral("ftp://127.0.0.1:9/in/")) << QStringLiteral("../x");
        QTest::newRow("plain http") << QUrl(QStringLiteral("http://127.0.0.1:9/in/")) << QStringLiteral("x");
        // Local files and an empty folder URL are refused as well.
        QTest::newRow("file scheme") << QUrl(QStringLiteral("file:///tmp/")) << QStringLiteral("x");
        QTest::newRow("no folder") << QUrl() << QStringLiteral("x");
    }
    void refusesWithoutContactingAServer()
    {
        QFETCH(QUrl, folder);
        QFETCH(QString, name);
        const QString local = writeLocal(QStringLiteral("refused.txt"), "data");
        const FileTransfer::Result result = FileTransfer(folder).upload(local, name);
        QVERIFY(!result.ok);
        // An error naming a connection would mean the refusal came only after a connection was
        // tried.
        QVERIFY(!result.error.contains(QLatin1String("connect"), Qt::CaseInsensitive));
        // Download must be refused for the same folder and name, too.
        QVERIFY(!FileTransfer(folder).download(name, m_dir.filePath(QStringLiteral("x"))).ok);
    }

    void uploadThenDownloadKeepsTheBytes()
    {
        REQUIRE_TEST_FTP(ftp);
        // CRLF, 70,000 filler bytes, a NUL and 0xff together show any text-mode conversion,
        // truncation at a NUL or cut-off of a longer file.
        const QByteArray bytes = QByteArray("line\r\n") + QByteArray(70000, 'x') + QByteArray("\x00\xff", 2);
        const QString local = writeLocal(QStringLiteral("up.bin"), bytes);
        const QString remote = QStringLiteral("山东省济南市张三.txt");
        const FileTransfer transfer(ftp.folder);

        const FileTransfer::Result up = transfer.upload(local, remote);
        QVERIFY2(up.ok, qPrintable(up.error));
        // The server's own copy is checked as well as the round trip.
        QCOMPARE(readAll(QDir(ftp.localDir).filePath(remote)), bytes);

        const QString back = m_dir.filePath(QStringLiteral("back.bin"));
        const FileTransfer::Result down = transfer.download(remote, back);
        QVERIFY2(down.ok, qPrintable(down.error));
        QCOMPARE(readAll(back), bytes);
    }

    void uploadReplacesAnEarlierFile()
    {
        REQUIRE_TEST_FTP(ftp);
        const FileTransfer transfer(ftp.folder);
        // The second text is shorter, so leftover bytes of the first would show if the file were
        // appended to or partly overwritten.
        QVERIFY(transfer.upload(writeLocal(QStringLiteral("a.txt"), "first, longer text"), QStringLiteral("card.txt")));
        QVERIFY(transfer.upload(writeLocal(QStringLiteral("b.txt"), "second"), QStringLiteral("card.txt")));
        QCOMPARE(readAll(QDir(ftp.localDir).filePath(QStringLiteral("card.txt"))), QByteArray("second"));
    }

    void failedDownloadLeavesTheLocalFile()
    {
        REQUIRE_TEST_FTP(ftp);
        const QString local = writeLocal(QStringLiteral("keep.txt"), "kept");
        // A missing remote name fails the download and the existing local file keeps its content.
        QVERIFY(!FileTransfer(ftp.folder).download(QStringLiteral("missing.txt"), local).ok);
        QCOMPARE(readAll(local), QByteArray("kept"));
    }

    void wrongPasswordFailsWithoutTellingIt()
    {
        REQUIRE_TEST_FTP(ftp);
        QUrl folder = ftp.folder;
        folder.setPassword(QStringLiteral("Wrong-Secret-42"));
        const FileTransfer::Result result =
            FileTransfer(folder).upload(writeLocal(QStringLiteral("w.txt"), "w"), QStringLiteral("w.txt"));
        // The error must say something, but must not repeat the password, and no file may arrive.
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!result.error.contains(QLatin1String("Wrong-Secret-42")));
        QVERIFY(!QFile::exists(QDir(ftp.localDir).filePath(QStringLiteral("w.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "test_file_transfer.moc"
