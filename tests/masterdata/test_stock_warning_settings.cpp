/*
 * Checks that StockWarningSettings written to the program folder are what it and AppConfig's
 * startup readers get back, and that only an all-digit threshold is accepted. init renews the
 * temporary program folder before each test, so every test starts with nothing stored.
 */
#include "support/TempProgramFolder.h"

#include "UserError.h"
#include "config/AppConfig.h"
#include "masterdata/StockWarningSettings.h"

#include <QTest>

class TestStockWarningSettings : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;

private slots:
    void init() { QVERIFY(m_folder.renew()); }

    void defaultsWhenNothingIsStored()
    {
        const StockWarningSettings settings = StockWarningSettings::read();
        QVERIFY(!settings.popUpAfterLogin);
        QVERIFY(settings.floor.isEmpty());
        // With nothing stored the settings hold an empty floor, while the startup reader reports
        // it as "0".
        QCOMPARE(AppConfig::readStartup().warningFloor, QStringLiteral("0"));
    }

    // What the window saves is what the main window reads at its next start.
    void savedSettingsAreReadAtTheNextStart_data()
    {
        QTest::addColumn<bool>("popUp");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("startupFloor");
        QTest::newRow("threshold and pop-up") << true << QStringLiteral("25") << QStringLiteral("25");
        // The empty floor reads back as empty through StockWarningSettings but as "0" through
        // AppConfig.
        QTest::newRow("empty threshold reads as 0") << false << QString() << QStringLiteral("0");
        // The floor is kept as text, so "007" is not reduced to "7".
        QTest::newRow("leading zeros kept") << true << QStringLiteral("007") << QStringLiteral("007");
    }
    void savedSettingsAreReadAtTheNextStart()
    {
        QFETCH(bool, popUp);
        QFETCH(QString, floor);
        QFETCH(QString, startupFloor);
        // Writing the opposite values first proves the second write replaces what is stored rather
        // than happening to match defaults.
        StockWarningSettings{!popUp, QStringLiteral("99")}.write();
        StockWarningSettings{popUp, floor}.write();

        QCOMPARE(AppConfig::readStartup().warningFloor, startupFloor);
        QCOMPARE(AppConfig::warningFloor(), startupFloor);
        QCOMPARE(AppConfig::warningPopupEnabled(), popUp);
        const StockWarningSettings reread = StockWarningSettings::read();
        QCOMPARE(reread.popUpAfterLogin, popUp);
        QCOMPARE(reread.floor, floor);
    }

    void onlyDigitsAreAThreshold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // An empty threshold counts as valid.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("digits") << QStringLiteral("120") << true;
        QTest::newRow("negative") << QStringLiteral("-1") << false;
        QTest::newRow("decimal") << QStringLiteral("1.5") << false;
        QTest::newRow("blank") << QStringLiteral("1 0") << false;
        QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    }
    void onlyDigitsAreAThreshold()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(StockWarningSettings::isValidFloor(text), valid);
    }

    void aThresholdThatIsNotDigitsIsNotWritten()
    {
        StockWarningSettings{true, QStringLiteral("5")}.write();
        // The refused write changes nothing: the floor stays "5" and the pop-up stays on although
        // the refused settings had it off.
        QVERIFY_THROWS_EXCEPTION(UserError, (StockWarningSettings{false, QStringLiteral("5a")}.write()));
        QCOMPARE(StockWarningSettings::read().floor, QStringLiteral("5"));
        QVERIFY(StockWarningSettings::read().popUpAfterLogin);
    }
};

QTEST_GUILESS_MAIN(TestStockWarningSettings)
#include "test_stock_warning_settings.moc"
