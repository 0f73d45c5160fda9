/*
 * Exercises the settings window and the date window against a temporary program folder and config
 * home. The settings window is built from the StartupSettings the program began with and writes
 * back through AppConfig under the RJSZ and BCDL sections. The date window either shifts AppClock
 * by an offset or leaves it alone, and in both cases emits todayBannerReady once. Each test renews
 * the folder and resets AppClock before and after, so saved settings and clock offsets do not
 * carry over between tests.
 */
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"

#include "app/SoftwareSettings.h"
#include "app/windows/DateWindow.h"
#include "app/windows/SettingsWindow.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const Session kOperator{QStringLiteral("YH0002"), QStringLiteral("普通用户"), QStringLiteral("李四"),
                        QStringLiteral("系统帐套"), QStringLiteral("maindata")};

// Reads a key from the RJSZ section, yielding "<absent>" when the key is missing so an unwritten
// value cannot pass for an empty one.
QString rjsz(const QString &key)
{
    return AppConfig::file().readString(QStringLiteral("RJSZ"), key, QStringLiteral("<absent>"));
}
}

class TestSettingsWindows : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    QTemporaryDir m_configHome;

private slots:
    // Points XDG_CONFIG_HOME at a temporary directory, so on platforms that read it, files placed
    // under the user's config home land there rather than in the real one.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_configHome.path().toLocal8Bit()); }
    void init()
    {
        QVERIFY(m_folder.renew());
        AppClock::reset();
    }
    void cleanup() { AppClock::reset(); }

    // The window shows what the program started with, whatever the file says now.
    void showsStartupCopiesAndSaves()
    {
        // Writes false to the file before the window opens; the lock box below still shows the
        // startup value, which proves the window reads the startup copy rather than the file.
        QVERIFY(AppConfig::write(QStringLiteral("RJSZ"), QStringLiteral("ZDSD"), {}, false, AppConfig::WriteBool));
        StartupSettings startup;
        startup.autoLock = true;
        startup.lockMinutes = QStringLiteral("10");
        startup.autoBackup = true;
        startup.backupMinutes = QStringLiteral("60");
        startup.keepLogin = true;
        startup.dateWindow = true;
        MessageRecorder boxes;
        SettingsWindow w(startup, kOperator);
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TForm26"));
        auto *lock = w.findChild<QCheckBox *>(QStringLiteral("sd"));
        auto *minutes = w.findChild<QLineEdit *>(QStringLiteral("SDSJ"));
        QVERIFY(lock->isChecked());
        QCOMPARE(minutes->text(), QStringLiteral("10"));
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("rqts"))->isChecked());
        // The backup controls only display the startup choice: they are disabled, though BFSJ
        // still shows its minutes.
        for (const char *name : {"bf", "BFSJ", "bcxx"}) {
            QWidget *shownOnly = w.findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(!shownOnly->isEnabled(), name);
        }
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("BFSJ"))->text(), QStringLiteral("60"));

        // Unticking the lock clears its minutes to "0" at once, and that is what gets saved below.
        lock->setChecked(false);
        QCOMPARE(minutes->text(), QStringLiteral("0"));
        w.findChild<QCheckBox *>(QStringLiteral("tcbf"))->setChecked(true);
        // Saving keeps the window open and still writes BFSJ from the startup copy (60) although
        // its control is disabled. With keepLogin set, the operator's ID is stored under BCDL, and
        // no autostart entry file appears.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("保存成功，设置将在下次启动时生效")});
        QCOMPARE(boxes.last().caption, QStringLiteral("系统提示"));
        QVERIFY(w.isVisible());
        QCOMPARE(rjsz(QStringLiteral("ZDSD")), QStringLiteral("0"));
        QCOMPARE(rjsz(QStringLiteral("SDSJ")), QStringLiteral("0"));
        QCOMPARE(rjsz(QStringLiteral("TCBF")), QStringLiteral("1"));
        QCOMPARE(rjsz(QStringLiteral("BFSJ")), QStringLiteral("60"));
        QCOMPARE(AppConfig::file().readString(QStringLiteral("BCDL"), QStringLiteral("DLYH")), QStringLiteral("YH0002"));
        QVERIFY(!QFile::exists(Autostart::entryFile()));
    }

    void adjustingTheDateMovesOnlyTheProgramClock()
    {
        MessageRecorder boxes;
        DateWindow w;
        QCOMPARE(w.objectName(), QStringLiteral("TForm25"));
        QSignalSpy banner(&w, &DateWindow::todayBannerReady);
        // Pressing tz applies the chosen date as an AppClock offset: AppClock::today() becomes 9
        // February 2031 while the system date stays put, and the banner is emitted once with that
        // date.
        const QDateTime chosen(QDate(2031, 2, 9), QTime(8, 30));
        w.findChild<QDateTimeEdit *>(QStringLiteral("nd"))->setDateTime(chosen);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("tz")), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("设置完成")});
        QCOMPARE(AppClock::today(), chosen.date());
        QVERIFY(QDateTime::currentDateTime().date() != chosen.date());
        QCOMPARE(banner.size(), 1);
        QCOMPARE(banner.first().first().toString(), QStringLiteral(" 今天是:   2031 年 02 月 09 日    星期天"));
    }

    void enteringDirectlyKeepsTheClock()
    {
        MessageRecorder boxes;
        DateWindow w;
        // xtd starts at today's system date; leaving by BitBtn1 discards the chosen date, so the
        // offset stays 0, no box appears and the banner carries the real date.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("xtd"))->text(), DateText::day(QDate::currentDate()));
        QSignalSpy banner(&w, &DateWindow::todayBannerReady);
        w.findChild<QDateTimeEdit *>(QStringLiteral("nd"))->setDateTime(QDateTime(QDate(2031, 2, 9), QTime(8, 30)));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(AppClock::offsetMs(), 0);
        QCOMPARE(banner.size(), 1);
        QCOMPARE(banner.first().first().toString(), DateText::todayBanner(QDate::currentDate()));
    }
};

QTEST_MAIN(TestSettingsWindows)
#include "test_settings_windows.moc"
