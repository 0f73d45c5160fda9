#include "ProgramFolder.h"
#include "config/AppConfig.h"
#include "config/DataConfig.h"
#include "config/IniFile.h"
#include "db/DbError.h"
#include "db/SqlDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString configPath() const { return m_dir.filePath(QStringLiteral("config.ini")); }
    void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readRaw(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        ProgramFolder::setPath(m_dir.path());
        QFile::remove(configPath());
        QFile::remove(m_dir.filePath(QStringLiteral("datacfg.ini")));
    }

    void missingFileGivesDefaults()
    {
        const StartupSettings s = AppConfig::readStartup();
        QVERIFY(!s.autoLock && !s.autoBackup && !s.backupOnExit && !s.autostart && !s.keepLogin
                && !s.dateWindow);
        QCOMPARE(s.lockMinutes, QString());
        QCOMPARE(s.warningFloor, QStringLiteral("0"));
        QVERIFY(!s.feedbackSent());
        QVERIFY(!AppConfig::warningPopupEnabled());
        QCOMPARE(DataConfig::kind(), QStringLiteral("sqlite"));
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
    }

    void emptyWarningFloorReadsAsZero()
    {
        writeRaw(configPath(), "[XTSZ]\r\nYJSL=\r\nYJTS=1\r\n");
        QCOMPARE(AppConfig::warningFloor(), QStringLiteral("0"));
        QCOMPARE(AppConfig::readStartup().warningFloor, QStringLiteral("0"));
        QVERIFY(AppConfig::warningPopupEnabled());
    }

    void booleansReadAsNonZeroIntegers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("other integer") << QByteArray("-1") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("not a number") << QByteArray("yes") << false;
    }
    void booleansReadAsNonZeroIntegers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, expected);
        writeRaw(configPath(), "[RJSZ]\nZDSD=" + stored + "\n");
        QCOMPARE(AppConfig::readStartup().autoLock, expected);
    }

    void feedbackAddressNeverCarriesTheAccount()
    {
        writeRaw(configPath(), "[USERINFO]\r\nSCDZ=ftp://maker:s3cret@files.example.com:2121/cards/\r\n");
        const QUrl folder = AppConfig::feedbackUploadFolder();
        QCOMPARE(folder.toString(), QStringLiteral("ftp://files.example.com:2121/cards/"));
        QVERIFY(folder.password().isEmpty());
        writeRaw(configPath(), "[USERINFO]\r\nSCDZ=\r\n");
        QVERIFY(AppConfig::feedbackUploadFolder().isEmpty());
    }

    void lockInterval_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("five minutes") << QByteArray("ZDSD=1\nSDSJ=5") << 300000;
        QTest::newRow("lock off") << QByteArray("ZDSD=0\nSDSJ=5") << 0;
        QTest::newRow("zero minutes") << QByteArray("ZDSD=1\nSDSJ=0") << 0;
        QTest::newRow("no minutes") << QByteArray("ZDSD=1\nSDSJ=") << 0;
        QTest::newRow("not a number") << QByteArray("ZDSD=1\nSDSJ=abc") << 0;
        QTest::newRow("beyond the timer's range") << QByteArray("ZDSD=1\nSDSJ=99999999") << INT_MAX;
    }
    void lockInterval()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expectedMs);
        writeRaw(configPath(), "[RJSZ]\n" + stored + "\n");
        QCOMPARE(AppConfig::readStartup().lockIntervalMs(), expectedMs);
    }

    void toolsAndWebSite_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("expected"); // editor, calculator, keyboard, site
        QTest::newRow("defaults") << QByteArray()
            << QStringList{"gnome-text-editor", "gnome-calculator", "onboard", "https://www.stockdesk.cn"};
        QTest::newRow("configured")
            << QByteArray("JSB=mousepad --new\nJSQ=galculator\nRJP=florence\nWZ=http://shop.example/")
            << QStringList{"mousepad --new", "galculator", "florence", "http://shop.example/"};
        QTest::newRow("a local file is no web site")
            << QByteArray("WZ=file:///etc/passwd")
            << QStringList{"gnome-text-editor", "gnome-calculator", "onboard", "https://www.stockdesk.cn"};
    }
    void toolsAndWebSite()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expected);
        writeRaw(configPath(), "[GJSZ]\n" + stored + "\n");
        using Tool = AppConfig::DesktopTool;
        QCOMPARE((QStringList{AppConfig::toolCommand(Tool::TextEditor),
                              AppConfig::toolCommand(Tool::Calculator),
                              AppConfig::toolCommand(Tool::ScreenKeyboard), AppConfig::webSite()}),
                 expected);
    }

    void writeHelperModes()
    {
        QVERIFY(AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("ZDSD"), QStringLiteral("ignored"),
                                 true, AppConfig::WriteBool));
        QVERIFY(AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("SDSJ"), QStringLiteral("15"),
                                 false, AppConfig::WriteString));
        QVERIFY(AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("TCBF"), QString(), false,
                                 AppConfig::WriteBool));
        const QByteArray raw = readRaw(configPath());
        QVERIFY(raw.contains("ZDSD=1"));
        QVERIFY(raw.contains("SDSJ=15"));
        QVERIFY(raw.contains("TCBF=0"));
        const StartupSettings s = AppConfig::readStartup();
        QVERIFY(s.autoLock);
        QCOMPARE(s.lockMinutes, QStringLiteral("15"));
    }

    void writeKeepsOtherSectionsAndKeys()
    {
        writeRaw(configPath(), "; comment\r\n[RJSZ]\r\nZDSD=1\r\nSDSJ=5\r\n\r\n[XTSZ]\r\nYJSL=3\r\n");
        IniFile ini(configPath());
        QVERIFY(ini.writeString(QStringLiteral("RJSZ"), QStringLiteral("SDSJ"), QStringLiteral("9")));
        QVERIFY(ini.writeString(QStringLiteral("RJSZ"), QStringLiteral("RQSZ"), QStringLiteral("1")));
        QVERIFY(ini.writeString(QStringLiteral("USERINFO"), QStringLiteral("TJZT"), QStringLiteral("ok")));
        QCOMPARE(ini.readString(QStringLiteral("RJSZ"), QStringLiteral("ZDSD")), QStringLiteral("1"));
        QCOMPARE(ini.readString(QStringLiteral("RJSZ"), QStringLiteral("SDSJ")), QStringLiteral("9"));
        QCOMPARE(ini.readString(QStringLiteral("RJSZ"), QStringLiteral("RQSZ")), QStringLiteral("1"));
        QCOMPARE(ini.readString(QStringLiteral("xtsz"), QStringLiteral("yjsl")), QStringLiteral("3"));
        QVERIFY(AppConfig::readStartup().feedbackSent());
        const QByteArray raw = readRaw(configPath());
        QVERIFY(raw.startsWith("; comment\r\n"));
        // The new key belongs to its own section, not to the one after it.
        QVERIFY(raw.indexOf("RQSZ=1") < raw.indexOf("[XTSZ]"));
    }

    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("two lines") << QStringLiteral("第一行\n第二行") << IniFile::encodeGbk(QStringLiteral("第一行\\n第二行"));
        QTest::newRow("windows line break") << QStringLiteral("a\r\nb") << QByteArray("a\\r\\nb");
        QTest::newRow("line that looks like a section") << QStringLiteral("x\n[RJSZ]\nZDSD=1")
                                                        << QByteArray("x\\n[RJSZ]\\nZDSD=1");
        QTest::newRow("backslash and n typed") << QStringLiteral("C:\\new") << QByteArray("C:\\\\new");
        QTest::newRow("backslash at the end") << QStringLiteral("a\\") << QByteArray("a\\\\");
        QTest::newRow("equals sign") << QStringLiteral("host=a;port=5") << QByteArray("host=a;port=5");
    }
    void valuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        IniFile ini(configPath());
        QVERIFY(ini.writeString(QStringLiteral("USERINFO"), QStringLiteral("YJ"), value));
        QCOMPARE(ini.readString(QStringLiteral("USERINFO"), QStringLiteral("YJ")), value);
        QCOMPARE(readRaw(configPath()), "[USERINFO]\r\nYJ=" + stored + "\r\n");
        QVERIFY(!AppConfig::readStartup().autoLock);
    }

    // Values of files written before escaping existed read as they stand.
    void olderBackslashesReadAsThemselves()
    {
        writeRaw(configPath(), "[USCFG]\r\nUSDZ=d:\\zelk\\data\r\n");
        QCOMPARE(IniFile(configPath()).readString(QStringLiteral("USCFG"), QStringLiteral("USDZ")),
                 QStringLiteral("d:\\zelk\\data"));
    }

    void namesThatBreakTheFileAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("line break in the key") << QStringLiteral("RJSZ") << QStringLiteral("A\n[X]");
        QTest::newRow("carriage return in the key") << QStringLiteral("RJSZ") << QStringLiteral("A\rB");
        QTest::newRow("equals sign in the key") << QStringLiteral("RJSZ") << QStringLiteral("ZDSD=1");
        QTest::newRow("bracket in the key") << QStringLiteral("RJSZ") << QStringLiteral("[XTSZ]");
        QTest::newRow("bracket in the section") << QStringLiteral("RJSZ]\r\n[XTSZ") << QStringLiteral("YJSL");
        QTest::newRow("line break in the section") << QStringLiteral("A\nB") << QStringLiteral("SDSJ");
        QTest::newRow("equals sign in the section") << QStringLiteral("A=B") << QStringLiteral("SDSJ");
        QTest::newRow("empty key") << QStringLiteral("RJSZ") << QString();
    }
    void namesThatBreakTheFileAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QByteArray before = "[RJSZ]\r\nZDSD=0\r\n";
        writeRaw(configPath(), before);
        QVERIFY(!IniFile(configPath()).writeString(section, key, QStringLiteral("1")));
        QCOMPARE(readRaw(configPath()), before);
    }

    void chineseTextIsStoredAsGbk()
    {
        QVERIFY(DataConfig::setAccountSet(QStringLiteral("岚舟进销存")));
        QVERIFY(readRaw(DataConfig::fileName()).contains(QByteArray::fromHex("e1b0d6dbbdf8cffab4e6")));
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("岚舟进销存"));
    }

    void charactersBeyondGbkSurvive()
    {
        const QString text = QStringLiteral("价格€ 𠀀 😀 琨");
        QVERIFY(DataConfig::setAccountSet(text));
        QCOMPARE(DataConfig::accountSet(), text);
    }

    // GBK words whose bytes are valid UTF-8 too (陆 is c2 bd, "½" in UTF-8).
    void gbkThatLooksLikeUtf8ReadsBack_data()
    {
        QTest::addColumn<QString>("value");
        for (const char *word : {"陆", "路通", "鲁迅", "顺", "/srv/data/路通", "门店数据", "/srv/门店/路通"})
            QTest::newRow(word) << QString::fromUtf8(word);
    }
    void gbkThatLooksLikeUtf8ReadsBack()
    {
        QFETCH(QString, value);
        QVERIFY(DataConfig::setAddress(value));
        QCOMPARE(DataConfig::address(), value);
        // A second write keeps it, instead of storing the misread text.
        QVERIFY(DataConfig::setAccountSet(QStringLiteral("maindata")));
        QCOMPARE(DataConfig::address(), value);
        QVERIFY(readRaw(DataConfig::fileName()).contains(IniFile::encodeGbk(value)));
    }

    // A datacfg.ini without a byte order mark, as a program of this
    // installation (GBK) or an editor on Linux (UTF-8) saved it. Many of
    // these byte strings are valid in both encodings: 门店数据 in UTF-8 is
    // GB18030 for "闂ㄥ簵鏁版嵁", 陆 in GBK is UTF-8 for "½".
    void fileWithoutMarkIsReadByItsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        for (const char *word : {"陆", "路通", "鲁迅", "顺", "/srv/data/路通", "门店数据", "/srv/门店/路通",
                                 "/home/店长/门店数据", "岚舟进销存"}) {
            const QString value = QString::fromUtf8(word);
            QTest::addRow("GBK %s", word) << IniFile::encodeGbk(value) << value;
            QTest::addRow("UTF-8 %s", word) << value.toUtf8() << value;
        }
    }
    void fileWithoutMarkIsReadByItsBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        writeRaw(DataConfig::fileName(), "[uscfg]\r\nusnm=maindata\r\nusdz=" + bytes + "\r\n");
        QCOMPARE(DataConfig::address(), value);
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
    }

    void utf8FileIsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray text = QStringLiteral("[BCDL]\nDLZT=测试帐套\nDLQX=管理员\n").toUtf8();
        QTest::newRow("no GB18030 reading") << text;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + text;
    }
    void utf8FileIsRead()
    {
        QFETCH(QByteArray, bytes);
        writeRaw(configPath(), bytes);
        const StartupSettings s = AppConfig::readStartup();
        QCOMPARE(s.keptAccountSet, QStringLiteral("测试帐套"));
        QCOMPARE(s.keptRole, QStringLiteral("管理员"));
    }

    // Only the two backend names choose a backend; a missing key means SQLite.
    void backendKindIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("backend");
        const auto sqlite = int(ConnectionSettings::Backend::Sqlite);
        const auto postgres = int(ConnectionSettings::Backend::Postgres);
        const auto unknown = int(ConnectionSettings::Backend::Unknown);
        QTest::newRow("no file") << QByteArray() << sqlite;
        QTest::newRow("no key") << QByteArray("[uscfg]\r\nusdz=data\r\n") << sqlite;
        QTest::newRow("sqlite") << QByteArray("[dataps]\r\nlx=SQLite\r\n") << sqlite;
        QTest::newRow("postgresql") << QByteArray("[dataps]\r\nlx=postgresql\r\n") << postgres;
        QTest::newRow("typo") << QByteArray("[dataps]\r\nlx=postgres-15\r\n[uscfg]\r\nusdz=dbserver:5432\r\n") << unknown;
        QTest::newRow("original kind") << QByteArray("[dataps]\r\nlx=mssql\r\n") << unknown;
    }
    void backendKindIsReadStrictly()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, backend);
        if (!file.isEmpty())
            writeRaw(DataConfig::fileName(), file);
        const ConnectionSettings settings = ConnectionSettings::fromDataConfig();
        QCOMPARE(int(settings.backend), backend);
        if (settings.backend == ConnectionSettings::Backend::Unknown) {
            try {
                SqlDriver::create(settings);
                QFAIL("a driver was made");
            } catch (const DbError &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("请先配置数据连接")), qPrintable(e.message()));
            }
        }
    }

    void shippedFilesPointAtSqlite()
    {
        ProgramFolder::setPath(QStringLiteral(STOCK_INSTALL_DIR));
        QCOMPARE(DataConfig::kind(), QStringLiteral("sqlite"));
        QCOMPARE(DataConfig::accountSet(), QStringLiteral("maindata"));
        QVERIFY(!DataConfig::mainConnection().isEmpty());
        const StartupSettings s = AppConfig::readStartup();
        QVERIFY(!s.autoLock && !s.dateWindow && !s.feedbackSent());
        QCOMPARE(s.warningFloor, QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
