/*
 * Tests PasswordFile, which writes a workstation's PostgreSQL login into libpq's password file.
 * Each case points PGPASSFILE at a file inside a fresh temporary folder, so path() and store()
 * never touch the real file in the home folder. Helpers read the file back, read its permission
 * bits, and seed it with earlier contents. The cases cover the escaped line format, owner-only
 * permissions, replacing earlier lines of the same login, and failure when the folder cannot be
 * made.
 */
#include "db/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The PostgreSQL password of a workstation lives in libpq's password file
// only; libpq reads the first matching line and ignores a file that others
// may read.
class TestPasswordFile : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before every case, which deletes the previous folder and its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies in a subfolder that does not yet exist, so store() must create it.
    QString m_file;

    QByteArray contents() const
    {
        QFile file(m_file);
        // A missing or unreadable file reads as empty, which then fails any comparison with an
        // expected line.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Owner, group and others; not what the running user may do.
    QFile::Permissions mode() const { return QFile::permissions(m_file) & QFile::Permissions(0x7077); }
    // Permissions are set after writing, so a case can start from a file that group or others may
    // read.
    void write(const QByteArray &text, QFile::Permissions permissions) const
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_file).path()));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath(QStringLiteral("secrets/pgpass"));
        qputenv("PGPASSFILE", m_file.toLocal8Bit());
    }
    // init sets the variable again for the next case; this keeps it from outliving the last one.
    void cleanup() { qunsetenv("PGPASSFILE"); }

    void pathFollowsPgpassfileElseHome()
    {
        QCOMPARE(PasswordFile::path(), m_file);
        qunsetenv("PGPASSFILE");
        // Without the variable the path falls back to .pgpass; only the file name is checked, not
        // the home folder.
        QVERIFY(PasswordFile::path().endsWith(QLatin1String("/.pgpass")));
    }

    void newFileIsOwnerOnlyWithOneEscapedLine_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << "db.shop" << "clerk" << "secret" << QByteArray("db.shop:5433:*:clerk:secret\n");
        // Colons and backslashes inside fields are escaped with a backslash so libpq does not read
        // them as separators.
        QTest::newRow("colon and backslash")
            << "db.shop" << "a\\b" << "p:w\\d" << QByteArray("db.shop:5433:*:a\\\\b:p\\:w\\\\d\n");
        // An empty host is written as localhost and an empty user as the * wildcard.
        QTest::newRow("local socket, any user") << "" << "" << "x" << QByteArray("localhost:5433:*:*:x\n");
        // Non-ASCII passwords are stored as UTF-8 bytes.
        QTest::newRow("chinese password") << "db.shop" << "clerk" << "岚舟" << QStringLiteral("db.shop:5433:*:clerk:岚舟\n").toUtf8();
    }
    void newFileIsOwnerOnlyWithOneEscapedLine()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, line);
        QVERIFY(PasswordFile::store(host, 5433, user, password));
        QCOMPARE(contents(), line);
        QCOMPARE(mode(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // The new line comes first and replaces the old ones of the same login;
    // everything else stays, and a file others could read is closed to them.
    void storingAgainReplacesTheSameLoginOnly()
    {
        write("# kept comment\n"
              "db.shop:5433:maindata:clerk:old\n"
              "db.shop:5432:*:clerk:other-port\n"
              "db.shop:5433:*:boss:other-user\n"
              "*:*:*:clerk:wildcard\n"
              "db.shop:5433:*:clerk:older\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(PasswordFile::store(QStringLiteral("db.shop"), 5433, QStringLiteral("clerk"), QStringLiteral("new")));
        // The maindata line is dropped along with the older duplicate, since it is for the same
        // host, port and user; lines differing in port or user, the wildcard line and the comment
        // are kept.
        QCOMPARE(contents(), QByteArray("db.shop:5433:*:clerk:new\n"
                                        "# kept comment\n"
                                        "db.shop:5432:*:clerk:other-port\n"
                                        "db.shop:5433:*:boss:other-user\n"
                                        "*:*:*:clerk:wildcard\n"));
        QCOMPARE(mode(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void unwritableFolderFails()
    {
        // A plain file named file makes the folder file/ impossible to create, so store() must
        // report failure.
        QVERIFY(QFile(m_dir->filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
        qputenv("PGPASSFILE", m_dir->filePath(QStringLiteral("file/pgpass")).toLocal8Bit());
        QVERIFY(!PasswordFile::store(QStringLiteral("h"), 5432, QStringLiteral("u"), QStringLiteral("p")));
    }
};

QTEST_GUILESS_MAIN(TestPasswordFile)
#include "test_password_file.moc"
