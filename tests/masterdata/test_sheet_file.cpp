#include "UserError.h"
#include "grid/StringGridModel.h"
#include "masterdata/SheetFile.h"
#include "reports/SpreadsheetExport.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestSheetFile : public QObject
{
    Q_OBJECT

private slots:
    void csvFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("commas, CRLF, no newline at the end")
            << QByteArray("a,b\r\n1,2") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
        QTest::newRow("tabs win over commas in the first line")
            << QByteArray("name\tprice\n1,5 kg\t2\n") << QList<QStringList>{{"name", "price"}, {"1,5 kg", "2"}};
        QTest::newRow("quoted separator, quote and line break")
            << QByteArray("a,b\n\"x, y\",\"say \"\"hi\"\"\nthere\"\n")
            << QList<QStringList>{{"a", "b"}, {"x, y", "say \"hi\"\nthere"}};
        QTest::newRow("empty fields kept")
            << QByteArray("a,,c\n,,\n") << QList<QStringList>{{"a", "", "c"}, {"", "", ""}};
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE" "a\0,\0b\0\n\0", 10) << QList<QStringList>{{"a", "b"}};
    }
    void csvFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(SheetFile::parseCsv(bytes), rows);
    }

    void gbkAndUtf8WithMarkReadAlike()
    {
        const QString text = QStringLiteral("商品名称,零售价\n岚舟进销存,\"￥1,234.50\"\n\"复印纸，A4\",12\n");
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        const QByteArray gbkBytes = gbk(text);
        QVERIFY(!gbk.hasError());
        const QByteArray utf8Bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        const SheetFile::Rows expected{{"商品名称", "零售价"}, {"岚舟进销存", "￥1,234.50"}, {"复印纸，A4", "12"}};
        QCOMPARE(SheetFile::parseCsv(gbkBytes), expected);
        QCOMPARE(SheetFile::parseCsv(utf8Bytes), expected);
        QCOMPARE(SheetFile::parseCsv(text.toUtf8()), expected);
    }

    // A workbook written by another program: shared strings, dates, a long
    // number, a sum that is not exact in binary, gaps, a truth value and a second sheet.
    void workbookFromAnotherProgram()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.xlsx"));
        static const char *script = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "资料"
ws.append(["编号", "名称", "日期", "价格", "条码"])
ws.append(["SP0001", "复印纸", datetime.date(2024, 3, 5), 12.3, 6901234567890])
ws["A3"] = "SP0002"
ws["C3"] = datetime.datetime(2024, 2, 29, 8, 30)
ws["E3"] = 0.1 + 0.2
ws["B4"] = True
wb.create_sheet("第二页")["A1"] = "不读"
wb.save(sys.argv[1])
)";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        const SheetFile::Rows rows = SheetFile::read(path);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QStringList{"编号", "名称", "日期", "价格", "条码"}));
        QCOMPARE(rows.at(1), (QStringList{"SP0001", "复印纸", "2024-03-05", "12.3", "6901234567890"}));
        QCOMPARE(rows.at(2), (QStringList{"SP0002", "", "2024-02-29 08:30:00", "", "0.3"}));
        QCOMPARE(rows.at(3), (QStringList{"", "TRUE"}));
    }

    // A sheet large enough to be read in several pieces at once comes back
    // whole and in order, the gaps between rows included.
    void largeSheetReadInPieces()
    {
        QList<QStringList> rows;
        for (int n = 0; n < 60000; ++n)
            rows << (n % 1000 == 7 ? QStringList(4, QString())
                                   : QStringList{QStringLiteral("SP%1").arg(n, 6, 10, QLatin1Char('0')),
                                                 QStringLiteral("商品 <%1> & \"名\"").arg(n), QString::number(n % 97),
                                                 QStringLiteral("备注")});
        StringGridModel grid(QStringList{"编号", "名称", "数量", "备注"});
        grid.setRows(rows);
        SpreadsheetLayout layout;
        layout.titles = grid.titles();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.xlsx"));
        QString error;
        QVERIFY2(SpreadsheetExport::writeTo(path, grid, layout, &error), qPrintable(error));

        const SheetFile::Rows read = SheetFile::read(path);
        QCOMPARE(read.size(), rows.size() + 1);
        QCOMPARE(read.first(), grid.titles());
        for (int n = 0; n < rows.size(); ++n) {
            const QStringList expected = rows.at(n).first().isEmpty() ? QStringList() : rows.at(n);
            QCOMPARE(read.at(n + 1), expected);
        }
    }

    void unreadableFilesAreRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        QVERIFY_THROWS_EXCEPTION(UserError, SheetFile::read(path));
        QVERIFY_THROWS_EXCEPTION(UserError, SheetFile::read(dir.filePath(QStringLiteral("missing.csv"))));
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "test_sheet_file.moc"
