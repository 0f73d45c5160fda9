/*
 * Tests SpreadsheetExport: how cell texts are classified, how file names are built, and .xlsx
 * files written from a TextGrid or a model under a SpreadsheetLayout. Each written file is read
 * back and compared, and python3 with openpyxl is run to check borders and a file too large for a
 * single sheet. initTestCase points HOME at a temporary folder first, so every export lands under
 * that folder, which SpreadsheetExport::folder() returns. The tests that write files depend on
 * that redirection.
 */
#include "reports/SpreadsheetExport.h"
#include "support/TextGrid.h"
#include "support/WorkbookReader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The documents folder is not redirected by the test mode: give the
        // test a home of its own.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        // With XDG_CONFIG_HOME unset, any configuration lookup falls back beneath the new home
        // rather than the user's own configuration.
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(SpreadsheetExport::folder().startsWith(m_home.path()));
    }

    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        using C = SpreadsheetExport::Cell;
        QTest::newRow("whole") << "12" << int(C::Number) << 12.0;
        QTest::newRow("decimal") << "1234.50" << int(C::Number) << 1234.5;
        QTest::newRow("negative") << "-3" << int(C::Number) << -3.0;
        QTest::newRow("zero") << "0" << int(C::Number) << 0.0;
        // A 13-digit barcode still becomes a number, while 16 digits (and 17 in the export test
        // below) stay text, as do codes with a leading zero.
        QTest::newRow("barcode, 13 digits") << "6901234567892" << int(C::Number) << 6901234567892.0;
        // A currency sign makes the text an Amount, with the thousands separators dropped, so
        // "￥1,234.50" gives 1234.5; without the sign, "1,234" stays text.
        QTest::newRow("currency") << "￥1,234.50" << int(C::Amount) << 1234.5;
        QTest::newRow("negative currency") << "-￥0.07" << int(C::Amount) << -0.07;
        QTest::newRow("leading zero code") << "00123" << int(C::Text) << 0.0;
        QTest::newRow("16 digits") << "1234567890123456" << int(C::Text) << 0.0;
        QTest::newRow("code with letters") << "SP0001" << int(C::Text) << 0.0;
        QTest::newRow("date") << "2024-03-05" << int(C::Text) << 0.0;
        QTest::newRow("thousands without symbol") << "1,234" << int(C::Text) << 0.0;
        QTest::newRow("chinese") << "复印纸" << int(C::Text) << 0.0;
        // Text cells report a value of 0, including the empty string.
        QTest::newRow("empty") << "" << int(C::Text) << 0.0;
        QTest::newRow("exponent") << "1e5" << int(C::Text) << 0.0;
    }
    void classify()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        const auto cell = SpreadsheetExport::classify(text);
        QCOMPARE(int(cell.kind), kind);
        QCOMPARE(cell.value, value);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese") << "商品基础信息表" << "商品基础信息表_20240305_143009.xlsx";
        // Each of "/", ":" and "?" becomes "_", and the trailing "?" plus the separator before the
        // timestamp explains the double underscore.
        QTest::newRow("separators") << "采购/销售:表?" << "采购_销售_表__20240305_143009.xlsx";
        // The slash is replaced and the name gets the "导出" prefix, so the result cannot point
        // outside the export folder.
        QTest::newRow("climbing out") << "../x" << "导出.._x_20240305_143009.xlsx";
        QTest::newRow("no name") << "" << "导出_20240305_143009.xlsx";
    }
    void fileName()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        // A fixed time makes the name predictable; it is appended as _yyyyMMdd_HHmmss.
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 9));
        QCOMPARE(SpreadsheetExport::fileName(sheet, when), expected);
    }

    void exportWithFixedTitles()
    {
        const TextGrid grid({"编号", "条码", "名称", "单价", "数量"},
                            {{"SP0001", "0012345", "复印纸", "￥25.50", "3"},
                             {"SP0002", "6901234567892", "订书机（大）", "￥1,015.00", "12"},
                             {"SP0003", "12345678901234567", "签字笔", "￥2.00", "-1"}});
        SpreadsheetLayout layout;
        layout.sheetName = "商品基础信息表";
        layout.caption = "商品基础信息表";
        layout.titles = QStringList{"商品编号", "商品条码", "商品名称", "采购单价", "数量"};
        QString error;
        const QString path = SpreadsheetExport::write(grid, layout, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(path).absolutePath(), SpreadsheetExport::folder());
        QVERIFY(QFileInfo(path).fileName().startsWith("商品基础信息表_"));

        const QJsonObject book = readBack(path);
        QCOMPARE(book["sheets"].toArray(), QJsonArray{"商品基础信息表"});
        QCOMPARE(book["title"].toString(), "商品基础信息表");
        // The first column is expected to be about 15 units wide, with a tolerance of one either
        // way.
        QVERIFY(qAbs(book["widthA"].toDouble() - 15) < 1);
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(texts(rows[0].toArray()), layout.titles);
        // Amounts are written as numbers, so "￥25.50" reads back as 25.5 and "￥1,015.00" as 1015;
        // "0012345" keeps its leading zeros as text.
        QCOMPARE(texts(rows[1].toArray()), (QStringList{"SP0001", "0012345", "复印纸", "25.5", "3"}));
        QCOMPARE(texts(rows[2].toArray()), (QStringList{"SP0002", "6901234567892", "订书机（大）", "1015", "12"}));
        QCOMPARE(texts(rows[3].toArray()), (QStringList{"SP0003", "12345678901234567", "签字笔", "2", "-1"}));
        QStringList types;
        for (const QJsonValue &cell : rows[2].toArray())
            types << cell.toObject()["t"].toString();
        // In row 2 only the 13-digit barcode, the amount and the quantity are stored as numbers
        // ("n"); the rest are strings ("s").
        QCOMPARE(types, (QStringList{"s", "n", "s", "n", "n"}));
        QCOMPARE(rows[1].toArray()[1].toObject()["t"].toString(), "s");
    }

    void exportCopyingGridTitlesAndFixedTexts()
    {
        // Like the order export: header values before the grid's columns and
        // the grid's own titles over row 1.
        const TextGrid grid({"商品名称", "数量"}, {{"胶水", "2"}});
        SpreadsheetLayout layout;
        // With copyGridTitles, each empty fixed title takes the title of the grid column placed
        // under it, while the non-empty ones stay as given.
        layout.titles = QStringList{"订单号", "", "", "状态"};
        layout.copyGridTitles = true;
        layout.columns = {CellSource::text("CG202403050001"), CellSource::column(0), CellSource::column(1),
                          CellSource::text("未审核")};
        QString error;
        const QString path = SpreadsheetExport::write(grid, layout, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        // With no sheet name set, the file name falls back to the "导出" prefix.
        QVERIFY(QFileInfo(path).fileName().startsWith("导出_"));
        const QJsonArray rows = readBack(path)["rows"].toArray();
        QCOMPARE(texts(rows[0].toArray()), (QStringList{"订单号", "商品名称", "数量", "状态"}));
        QCOMPARE(texts(rows[1].toArray()), (QStringList{"CG202403050001", "胶水", "2", "未审核"}));
    }

    // The grids centre their titles with blanks ("     采购编号"); the sheet's
    // titles carry none, whether copied from the grid or given by the window.
    void titlesAreTrimmed()
    {
        // Leading and trailing blanks go from both the grid's titles and the layout's fixed
        // titles.
        const TextGrid grid({"     采购编号", "     商品名称 ", "数量"}, {{"RK1", "胶水", "2"}});
        SpreadsheetLayout layout;
        layout.titles = QStringList{"", "", "", "  说明"};
        layout.copyGridTitles = true;
        layout.columns = {CellSource::column(0), CellSource::column(1), CellSource::column(2), CellSource::text("x")};
        QString error;
        const QString path = SpreadsheetExport::write(grid, layout, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QJsonArray rows = readBack(path)["rows"].toArray();
        QCOMPARE(texts(rows[0].toArray()), (QStringList{"采购编号", "商品名称", "数量", "说明"}));
        QCOMPARE(texts(rows[1].toArray()), (QStringList{"RK1", "胶水", "2", "x"}));
    }

    // Ruled columns carry thin right and bottom borders on every written
    // cell, titles and empty cells included; the others carry none.
    void ruledColumnsGetThinRules()
    {
        const TextGrid grid({"a", "b", "c"}, {{"6901", "", "x"}, {"￥2.50", "备注", "y"}});
        SpreadsheetLayout layout;
        layout.titles = QStringList{"编号", "说明", "其他"};
        // ruledColumns = 2 rules columns a and b only, so each of the three rows reads "thin/thin
        // thin/thin None/None", including the empty cell in column b.
        layout.ruledColumns = 2;
        QString error;
        const QString path = SpreadsheetExport::write(grid, layout, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        static const char *script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(min_row=1, max_row=3, max_col=3):
    print(" ".join("%s/%s" % (c.border.right.style, c.border.bottom.style) for c in row))
)";
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script, path});
        QVERIFY(python.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n');
        QCOMPARE(lines, QStringList(3, "thin/thin thin/thin None/None"));
        const QJsonArray rows = readBack(path)["rows"].toArray();
        QCOMPARE(texts(rows[2].toArray()), (QStringList{"2.5", "备注", "y"}));
    }

    void exportsInOneSecondKeepBothFiles()
    {
        const TextGrid grid({"a"}, {{"1"}});
        SpreadsheetLayout layout;
        layout.sheetName = "信息表";
        QString error;
        const QString first = SpreadsheetExport::write(grid, layout, &error);
        // Two writes in the same second must give different paths, and both files must remain on
        // disk.
        const QString second = SpreadsheetExport::write(grid, layout, &error);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
    }

    void unwritableFolderIsReported()
    {
        QString error;
        // writeTo into a folder that does not exist fails, and the error names the file it tried
        // to write.
        QVERIFY(!SpreadsheetExport::writeTo(m_home.filePath("no/such/folder/x.xlsx"), TextGrid({"a"}, {{"1"}}), {},
                                            &error));
        QVERIFY(error.contains("x.xlsx"));
    }

    // A cell longer than the format allows is cut with a mark; its row stays.
    void overlongCellIsCutAndMarked()
    {
        // 40000 characters exceed the per-cell limit, so the cell is cut to 32767 characters:
        // 32766 copies of 字 followed by the mark "…".
        const QString longText = QString(40000, QChar(0x5B57));   // 字
        const TextGrid grid({"名称", "备注"}, {{"甲", longText}, {"乙", "短"}});
        QString error;
        const QString path = SpreadsheetExport::write(grid, SpreadsheetLayout{}, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QJsonArray rows = readBack(path)["rows"].toArray();
        QCOMPARE(rows.size(), 2);
        const QStringList first = texts(rows[0].toArray());
        QCOMPARE(first[0], QStringLiteral("甲"));
        QCOMPARE(first[1].size(), 32767);
        QVERIFY(first[1].endsWith(QStringLiteral("字…")));
        QCOMPARE(texts(rows[1].toArray()), (QStringList{"乙", "短"}));
    }

    // More rows than a sheet holds go on in a second sheet under the same titles.
    void gridLongerThanASheetContinues()
    {
        // The model has rows 0 to 1048579. The first sheet holds the title plus rows 0 to 1048574,
        // which makes 1048576 rows. The second sheet repeats the title and then holds rows 1048575
        // to 1048579, giving 6 rows.
        const RowNumbers grid(1048580);
        SpreadsheetLayout layout;
        layout.sheetName = "商品资料";
        layout.titles = QStringList{"序号"};
        QString error;
        const QString path = SpreadsheetExport::write(grid, layout, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        static const char *script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
first, second = wb.worksheets
print(json.dumps({"sheets": wb.sheetnames, "firstRows": first.max_row,
                  "second": [[c.value for c in row] for row in second.iter_rows()]}))
)";
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script, path});
        // Loading a sheet this large is slow, so the wait is allowed up to five minutes.
        QVERIFY(python.waitForFinished(300000));
        const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        // The continuation sheet takes the first sheet's name followed by "(2)".
        QCOMPARE(book["sheets"].toArray(), (QJsonArray{"商品资料", "商品资料(2)"}));
        QCOMPARE(book["firstRows"].toInt(), 1048576);
        const QJsonArray second = book["second"].toArray();
        QCOMPARE(second.size(), 6);
        QCOMPARE(second[0].toArray()[0].toString(), "序号");
        QCOMPARE(second[1].toArray()[0].toDouble(), 1048575.0);
        QCOMPARE(second[5].toArray()[0].toDouble(), 1048579.0);
    }

private:
    // Row r of a long grid holds the number r.
    class RowNumbers : public QAbstractTableModel
    {
    public:
        explicit RowNumbers(int rows) : m_rows(rows) {}
        // The model is flat: only the invalid root parent has rows and a column.
        int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
        int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
        QVariant data(const QModelIndex &index, int role) const override
        {
            // The displayed text is the zero-based row index, so row r shows r.
            return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
        }

    private:
        int m_rows;
    };

    // This temporary home keeps every written workbook out of the real user's documents.
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestSpreadsheetExport)
#include "test_spreadsheetexport.moc"
