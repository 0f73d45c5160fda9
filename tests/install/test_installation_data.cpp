/*
 * Checks the installed data files the way the programs read them, from the folder that
 * initTestCase points ProgramFolder at. Pictures are loaded as QImage and compared by size.
 * Pictures with a transparent edge are also checked by the alpha of a corner pixel and a centre
 * pixel. Each .ico file is walked image by image, and the click sound's header fields are read by
 * hand. The skin is applied to a shown window while a message handler collects style sheet
 * warnings.
 */
#include "ProgramFolder.h"
#include "common/windows/AppStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QtEndian>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// The pictures, sound and skin that an installation ships, read the way the
// programs read them.
class TestInstallationData : public QObject
{
    Q_OBJECT

private:
    // Filled only while skinParsesAndFindsItsPictures has recordWarning installed. It is static
    // because a Qt message handler is a plain function with no object to write to.
    static QStringList s_warnings;
    static void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Qt reports a broken style sheet only through warnings
        if (type >= QtWarningMsg
            && (message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive)
                || message.startsWith(QLatin1String("Unknown property"))))
            s_warnings << message;
    }

private slots:
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(STOCK_INSTALL_DIR)); }

    void pictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparentCorner");
        QTest::newRow("splash") << QStringLiteral("image/zelk.jpg") << QSize(787, 492) << false;
        QTest::newRow("background") << QStringLiteral("image/WCM.JPG") << QSize(1600, 1000) << false;
        // The file path is also the row name, so a failing row names the file to look at.
        for (int n = 1; n <= 27; ++n) {
            const QString file = QStringLiteral("bmp/%1.png").arg(n);
            QTest::newRow(qPrintable(file)) << file << QSize(48, 48) << true;
        }
        for (int k = 1; k <= 9; ++k) {
            const QString file = QStringLiteral("tb/BitBtn%1.png").arg(k);
            QTest::newRow(qPrintable(file)) << file << QSize(48, 48) << true;
        }
    }
    void pictures()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(bool, transparentCorner);
        const QImage image(ProgramFolder::file(file));
        QVERIFY2(!image.isNull(), qPrintable(file));
        QCOMPARE(image.size(), size);
        if (transparentCorner) {
            QVERIFY(image.hasAlphaChannel());
            // The corner pixel is fully transparent and the centre of the 48 by 48 picture is
            // fully opaque, so the picture is neither blank nor a filled square.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(24, 24)), 255);
        }
    }

    void iconsHoldSeveralSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("application") << QStringLiteral("ico/admin.ico");
        QTest::newRow("login") << QStringLiteral("ico/dl.ico");
    }
    void iconsHoldSeveralSizes()
    {
        QFETCH(QString, file);
        QImageReader reader(ProgramFolder::file(file));
        QList<int> widths;
        // The do-while reads the first image before asking for another, so a file holding a single
        // image still yields one width. A failed read stops the test with the reader's own error
        // text.
        do {
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            widths << image.width();
        } while (reader.jumpToNextImage());
        for (int needed : {16, 32, 48, 256})
            QVERIFY2(widths.contains(needed), qPrintable(QString::number(needed)));
    }

    void clickSoundIsShortPcmWave()
    {
        QFile sound(ProgramFolder::file(QStringLiteral("sound/snd.wav")));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray bytes = sound.readAll();
        QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ");
        // Offset 20 is the audio format field of the fmt chunk that starts at 12, and 1 there is
        // uncompressed PCM. Offset 28 is the byte rate.
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 20), quint16(1));   // PCM
        const quint32 bytesPerSecond = qFromLittleEndian<quint32>(bytes.constData() + 28);
        // The whole file, header included, is compared with a quarter second of audio. For
        // example, 44100 Hz 16-bit mono gives 88200 bytes per second, so the file must stay under
        // 22050 bytes.
        QVERIFY(bytes.size() < int(bytesPerSecond / 4));   // well under a quarter second
    }

    void skinParsesAndFindsItsPictures()
    {
        s_warnings.clear();
        // The previous handler is restored before any QVERIFY runs. A failing QVERIFY returns at
        // once, so restoring after the checks could leave recordWarning installed for later tests.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        applyAppStyle(*qApp);
        // a style sheet is parsed when the first widget is polished
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QComboBox);
        layout->addWidget(new QPushButton(QStringLiteral("提交")));
        window.show();
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);

        QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join(QLatin1Char('\n'))));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(window.font().family(), QStringLiteral("Noto Sans CJK SC"));
        QVERIFY(QFile::exists(QStringLiteral("skin:arrow-down.png")));
        QVERIFY(QFile::exists(QStringLiteral("skin:arrow-down-disabled.png")));
    }
};

// Defines the static list declared in the class; without it recordWarning would not link.
QStringList TestInstallationData::s_warnings;

QTEST_MAIN(TestInstallationData)
#include "test_installation_data.moc"
