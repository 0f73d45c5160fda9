#pragma once

#include <QDir>
#include <QUrl>
#include <QUuid>

// The loopback FTP server that the test command starts (STOCKDESK_TEST_FTP,
// STOCKDESK_TEST_FTP_ROOT). Each test works in a fresh folder of its own, so
// test executables running side by side never meet.
struct TestFtp
{
    QUrl folder;       // with the test account; empty when no server runs
    QString localDir;  // the same folder on disk

    static TestFtp fresh()
    {
        const QString url = qEnvironmentVariable("STOCKDESK_TEST_FTP");
        const QString root = qEnvironmentVariable("STOCKDESK_TEST_FTP_ROOT");
        if (url.isEmpty() || root.isEmpty())
            return {};
        const QString sub = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return {QUrl(url + sub + QLatin1Char('/')), QDir(root).filePath(sub)};
    }
    bool available() const { return !folder.isEmpty(); }
};

#define REQUIRE_TEST_FTP(ftp)                                                         \
    const TestFtp ftp = TestFtp::fresh();                                             \
    if (!ftp.available())                                                             \
        QSKIP("STOCKDESK_TEST_FTP is not set: run through scripts/test.sh")
