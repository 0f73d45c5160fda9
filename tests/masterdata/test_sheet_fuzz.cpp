/*
 * Feeds the import's sheet XML reader and its CSV reader with byte strings that a seeded Mutator
 * derives from a few sample documents and a list of splice tokens. Each test slot hands its
 * samples, tokens and a fixed seed to replay, which draws kInputs inputs, passes each to the
 * reader as raw bytes and a length, and checks the Outcome it reports.
 */
#include "fuzz/Mutator.h"
#include "fuzz/SheetFuzz.h"

#include <QStringEncoder>
#include <QTest>

// The readers of the import fed a few thousand mutated inputs: each ends in
// rows within the sheet or a refusal, never in a crash, a hang or another
// exception. Replays the same inputs on every run.
class TestSheetFuzz : public QObject
{
    Q_OBJECT

private:
    static constexpr int kInputs = 3000;

    static void replay(Mutator mutator, SheetFuzz::Outcome (*read)(const uint8_t *, size_t))
    {
        // withRows counts inputs the reader turned into at least one row; with kInputs at 3000 the
        // closing check needs more than 300 of them.
        int withRows = 0;
        for (int n = 0; n < kInputs; ++n) {
            const QByteArray input = mutator.next();
            const SheetFuzz::Outcome outcome = read(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            // The message carries the input index and the input as Base64, since mutated inputs
            // hold NUL and other unprintable bytes, so a failing case can be rebuilt byte for
            // byte.
            QVERIFY2(outcome.sound, qPrintable(QStringLiteral("input %1: %2").arg(n).arg(QString::fromLatin1(input.toBase64()))));
            withRows += outcome.rows > 0;
        }
        // The loop is no row of refusals: many inputs still give rows.
        QVERIFY2(withRows > kInputs / 10, qPrintable(QString::number(withRows)));
    }

private slots:
    void sheetXml()
    {
        const QList<QByteArray> samples{
            "<worksheet><cols><col min=\"2\" max=\"3\" hidden=\"1\"/></cols><sheetData>"
            "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"inlineStr\"><is><t>商品编号</t><rPh><t>x</t></rPh></is></c>"
            "<c r=\"B1\" t=\"str\"><f>A1</f><v>y</v></c><c r=\"C1\" t=\"b\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>12.987</v></c><c><v>6222021001123456789</v></c>"
            "<c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"E2\"><f>A2*2</f></c></row>"
            "<row r=\"9\"><c r=\"XFD9\" t=\"d\"><v>2024-03-05T00:00:00</v></c></row></sheetData></worksheet>",
            "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<x:sheetData><x:row><x:c><x:v>1e300</x:v></x:c><x:c t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>",
        };
        // Spliced into the samples: broken row and cell tags, long column letters, large and
        // negative numbers, an entity declaration and its use, CDATA brackets, a byte 0xFF and a
        // NUL.
        const QList<QByteArray> tokens{"<row r=\"", "<row>", "</row>", "<c r=\"", "<c>", "</c>", "<v>", "</v>",
                                       "<f>", "<is><t>", "</t></is>", "t=\"s\"", "t=\"inlineStr\"", "s=\"", "\"",
                                       "ZZZZZZZZ", "AAAAAAAAA", "XFD", "1048577", "2000000000", "-1", "&amp;",
                                       "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>", "&a;", "<![CDATA[", "]]>", "\xff", QByteArray(1, '\0')};
        replay(Mutator(samples, tokens, 20261213u), SheetFuzz::sheetXml);
    }

    void csv()
    {
        QStringEncoder gbk("GBK");
        const QString text = QStringLiteral("商品编号,商品名称,零售价\nSP0001,\"复印纸，A4\",\"￥1,234.50\"\n\"say \"\"hi\"\"\",陆路通顺,2\n");
        // The same text goes in as UTF-8, UTF-8 after a byte-order mark, GBK, and as the QString's
        // two-byte code units behind FF FE, hence the length size() * 2.
        const QList<QByteArray> samples{text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), gbk(text),
                                        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
                                        "a\tb\tc\r\n1\t2\t3\r\n"};
        const QList<QByteArray> tokens{"\"", "\"\"", ",", "\t", "\n", "\r", "\r\n", "\xff", "\xe5\xa4", "\x81",
                                       QByteArray(1, '\0'), "\xEF\xBB\xBF", QByteArray(300, ',')};
        replay(Mutator(samples, tokens, 20261214u), SheetFuzz::csv);
    }
};

QTEST_GUILESS_MAIN(TestSheetFuzz)
#include "test_sheet_fuzz.moc"
