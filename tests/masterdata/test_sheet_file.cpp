/*
 * Tests SheetFile, which turns CSV bytes and xlsx workbooks into rows of text cells. Each row
 * carries its source line number and, for workbooks, the columns of formulas that have no usable
 * result. CSV cases call parseCsv directly, and worksheet fragments go through parseSheetXml via
 * sheetXml. Whole workbooks are assembled by TestWorkbook, written by SpreadsheetExport or
 * produced by a python3 openpyxl script, then read back with read or readRows. Refusals arrive as
 * UserError and are checked by a phrase their message must contain.
 */
#include "support/TestFiles.h"
#include "support/TestWorkbook.h"

#include "UserError.h"
#include "grid/StringGridModel.h"
#include "masterdata/SheetFile.h"
#include "reports/SpreadsheetExport.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drops the line numbers so that a case compares cell text only.
QList<QStringList> cellsOf(const SheetFile::Rows &rows)
{
    QList<QStringList> cells;
    for (const SheetFile::Row &row : rows)
        cells << row.cells;
    return cells;
}

QList<int> linesOf(const SheetFile::Rows &rows)
{
    QList<int> lines;
    for (const SheetFile::Row &row : rows)
        lines << row.line;
    return lines;
}

// Wraps the fragment in a worksheet element and moves each delivered row into the list. The Sheet
// argument is ignored.
SheetFile::Rows sheetXml(const QByteArray &xml)
{
    SheetFile::Rows rows;
    SheetFile::parseSheetXml("<worksheet>" + xml + "</worksheet>", [&rows](const SheetFile::Sheet &, SheetFile::Row &&row) {
        rows << std::move(row);
        return true;
    });
    return rows;
}

// Returns the UserError message, or "(read)" when nothing is thrown, so data rows can also expect
// success. Exceptions of any other type propagate and fail the test.
QString refusalOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const UserError &error) {
        return error.message();
    }
    return QStringLiteral("(read)");
}

}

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
        // With a tab in the first line, tabs separate the fields, so the comma in "1,5 kg" stays
        // inside its cell.
        QTest::newRow("tabs win over commas in the first line")
            << QByteArray("name\tprice\n1,5 kg\t2\n") << QList<QStringList>{{"name", "price"}, {"1,5 kg", "2"}};
        // A doubled quote inside quotes becomes one quote, and a quoted line break stays within
        // the cell instead of starting a new record.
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
        QCOMPARE(cellsOf(SheetFile::parseCsv(bytes)), rows);
    }

    void gbkAndUtf8WithMarkReadAlike()
    {
        // The same text is read three ways: GBK without a mark, UTF-8 with the EF BB BF mark, and
        // UTF-8 without one. All three must give the same cells. The ASCII comma inside quotes is
        // kept as text, and the full-width comma never separates fields.
        const QString text = QStringLiteral("商品名称,零售价\n岚舟进销存,\"￥1,234.50\"\n\"复印纸，A4\",12\n");
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        const QByteArray gbkBytes = gbk(text);
        QVERIFY(!gbk.hasError());
        const QByteArray utf8Bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        const QList<QStringList> expected{{"商品名称", "零售价"}, {"岚舟进销存", "￥1,234.50"}, {"复印纸，A4", "12"}};
        QCOMPARE(cellsOf(SheetFile::parseCsv(gbkBytes)), expected);
        QCOMPARE(cellsOf(SheetFile::parseCsv(utf8Bytes)), expected);
        QCOMPARE(cellsOf(SheetFile::parseCsv(text.toUtf8())), expected);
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
        // Needs python3 with openpyxl at /usr/bin. A nonzero exit fails the test and shows the
        // script's error output.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        const QList<QStringList> rows = cellsOf(SheetFile::read(path));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QStringList{"编号", "名称", "日期", "价格", "条码"}));
        // A date comes out as year-month-day with dashes, and the 13-digit barcode keeps every
        // digit with no exponent.
        QCOMPARE(rows.at(1), (QStringList{"SP0001", "复印纸", "2024-03-05", "12.3", "6901234567890"}));
        // A date-time gets seconds, and 0.1 + 0.2 reads as 0.3 rather than its binary expansion.
        // The unset cells B3 and D3 become empty strings.
        QCOMPARE(rows.at(2), (QStringList{"SP0002", "", "2024-02-29 08:30:00", "", "0.3"}));
        // The row ends at its last filled cell, with no padding to five columns. The second sheet
        // is not read, which is why there are only four rows.
        QCOMPARE(rows.at(3), (QStringList{"", "TRUE"}));
    }

    // A sheet larger than one piece of the unpacked part comes back whole
    // and in order; its empty rows are not made up, their lines are skipped.
    void largeSheetStreamed()
    {
        QList<QStringList> rows;
        // Rows 7, 1007, 2007 and so on are entirely empty, which gives 60 such rows. The text
        // holds <, & and " so that escaping must survive the round trip.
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
        // writeTo returns false and fills error on failure, so the message appears in the test
        // output.
        QVERIFY2(SpreadsheetExport::writeTo(path, grid, layout, &error), qPrintable(error));

        const SheetFile::Rows read = SheetFile::read(path);
        QCOMPARE(read.first().cells, grid.titles());
        QCOMPARE(read.first().line, 1);
        int next = 1;
        for (int n = 0; n < rows.size(); ++n) {
            // Only the empty rows have an empty first cell, since every other row starts with an
            // SP code. Those rows are expected to be absent.
            if (rows.at(n).first().isEmpty())
                continue;
            QCOMPARE(read.at(next).line, n + 2);
            QCOMPARE(read.at(next).cells, rows.at(n));
            ++next;
        }
        // Nothing is read beyond the rows checked above.
        QCOMPARE(read.size(), next);
    }

    // References and row numbers the file chooses never pick where a cell
    // goes beyond the sheet: they are refused, also when they overflow.
    void referencesBeyondTheSheet_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("refusal");
        // Builds row 1 with a single inline-string cell at the given reference.
        const auto cell = [](const QByteArray &reference) {
            return "<sheetData><row r=\"1\"><c r=\"" + reference + "\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
        };
        QTest::newRow("ZZZZZZZZ2") << cell("ZZZZZZZZ2") << "单元格 ZZZZZZZZ2 超出工作表的范围";
        QTest::newRow("AAAAAAAAA1") << cell("AAAAAAAAA1") << "单元格 AAAAAAAAA1 超出工作表的范围";
        // XFE is the first column past XFD, the sheet's 16384th and last column.
        QTest::newRow("column XFE") << cell("XFE1") << "单元格 XFE1 超出工作表的范围";
        QTest::newRow("row 1048577") << cell("A1048577") << "单元格 A1048577 超出工作表的范围";
        // The row digits overflow any integer, so only the phrase shared with the other refusals
        // is checked, not the reference itself.
        QTest::newRow("row digits overflow") << cell("A99999999999999999999999") << "超出工作表的范围";
        QTest::newRow("row 0") << cell("A0") << "单元格 A0 超出工作表的范围";
        QTest::newRow("row element 2000000000")
            << QByteArray("<sheetData><row r=\"2000000000\"><c><v>1</v></c></row></sheetData>") << "第 2000000000 行超出工作表的范围";
        QTest::newRow("row element negative")
            << QByteArray("<sheetData><row r=\"-5\"><c><v>1</v></c></row></sheetData>") << "第 -5 行超出工作表的范围";
        // Row elements must come in rising order. A row number lower than the previous one is
        // refused.
        QTest::newRow("rows going back")
            << QByteArray("<sheetData><row r=\"5\"><c><v>1</v></c></row><row r=\"3\"><c><v>1</v></c></row></sheetData>")
            << "工作表的第 3 行出现在第 5 行之后";
        // A cell without a reference takes the column after the previous cell, which here would
        // lie past XFD.
        QTest::newRow("cells without references past XFD")
            << QByteArray("<sheetData><row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row></sheetData>") << "第 1 行超过 XFD 列";
        // An overflowing shared-string index is refused, while the overflowing style index on the
        // next row falls back to the default style and reads.
        QTest::newRow("shared string index overflow")
            << QByteArray("<sheetData><row><c t=\"s\"><v>99999999999999999999</v></c></row></sheetData>") << "不存在的字符串";
        QTest::newRow("style number overflow is the default style")
            << QByteArray("<sheetData><row><c s=\"99999999999999999999\"><v>7</v></c></row></sheetData>") << "(read)";
        // XFD1048576 is the last cell of a sheet and is accepted.
        QTest::newRow("the last cell of the sheet") << cell("XFD1048576") << "(read)";
    }
    void referencesBeyondTheSheet()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, refusal);
        const QString message = refusalOf([&] { sheetXml(xml); });
        QVERIFY2(message.contains(refusal), qPrintable(message));
    }

    // Rows and cells the file leaves out are not made up: a lone cell at the
    // sheet's far corner is one row, and a workbook of 2 KB naming row
    // 2,000,000,000 is refused at once rather than filling the memory.
    void gapsAreNotMaterialised()
    {
        // A single cell at the far corner yields one row. That row is filled out to kLastColumn
        // cells from column A, so earlier columns within a row are padded, unlike earlier rows.
        const SheetFile::Rows rows = sheetXml("<sheetData><row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\">"
                                              "<is><t>x</t></is></c></row></sheetData>");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().line, SheetFile::kLastRow);
        QCOMPARE(rows.first().cells.size(), SheetFile::kLastColumn);
        QCOMPARE(rows.first().cells.last(), QStringLiteral("x"));

        QByteArray empty = "<sheetData>";
        // 200000 empty row elements yield no rows. The final row element has no number, and the
        // result is still the one filled row.
        for (int n = 1; n <= 200000; ++n)
            empty += "<row r=\"" + QByteArray::number(n) + "\" spans=\"1:1\"/>";
        QCOMPARE(sheetXml(empty + "<row><c><v>1</v></c></row></sheetData>").size(), 1);

        QTemporaryDir dir;
        TestWorkbook book;
        // The same far row inside a real workbook must be refused by read, not just by the
        // fragment parser.
        book.sheet = "<sheetData><row r=\"1\"><c><v>1</v></c></row><row r=\"2000000000\"><c><v>2</v></c></row></sheetData>";
        const QString message = refusalOf([&] { SheetFile::read(book.write(dir, QStringLiteral("far.xlsx"))); });
        QVERIFY2(message.contains(QStringLiteral("超出工作表的范围")), qPrintable(message));
    }

    // The sheet the user sees on opening the workbook: hidden sheets never,
    // the active one when it is visible; hidden columns are told apart.
    void activeVisibleSheetIsRead_data()
    {
        QTest::addColumn<QByteArray>("firstSheet");
        QTest::addColumn<QByteArray>("views");
        QTest::addColumn<QString>("name");
        // A hidden or very hidden first sheet is passed over for the next visible sheet.
        QTest::newRow("first hidden") << QByteArray("state=\"hidden\"") << QByteArray() << "第二页";
        QTest::newRow("first very hidden") << QByteArray("state=\"veryHidden\"") << QByteArray() << "第二页";
        // activeTab counts from zero, so 2 selects the third sheet.
        QTest::newRow("third active") << QByteArray() << QByteArray("<bookViews><workbookView activeTab=\"2\"/></bookViews>") << "第三页";
        // activeTab 3 is the hidden fourth sheet. Reading then falls back to the first visible
        // sheet rather than moving on to a later one.
        QTest::newRow("active hidden, first visible")
            << QByteArray() << QByteArray("<bookViews><workbookView activeTab=\"3\"/></bookViews>") << "Sheet1";
        QTest::newRow("active beyond the sheets")
            << QByteArray() << QByteArray("<bookViews><workbookView activeTab=\"99999999999999\"/></bookViews>") << "Sheet1";
    }
    void activeVisibleSheetIsRead()
    {
        QFETCH(QByteArray, firstSheet);
        QFETCH(QByteArray, views);
        QFETCH(QString, name);
        TestWorkbook book;
        book.firstSheetAttributes = firstSheet;
        book.workbookExtra = views;
        book.sheet = "<sheetData><row><c t=\"inlineStr\"><is><t>Sheet1</t></is></c></row></sheetData>";
        book.sheetsExtra = QStringLiteral("<sheet name=\"第二页\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"第三页\" sheetId=\"3\" r:id=\"rId3\"/>"
                                          "<sheet name=\"隐藏\" sheetId=\"4\" r:id=\"rId4\" state=\"hidden\"/>")
                               .toUtf8();
        const QStringList names{"第二页", "第三页", "隐藏"};
        for (int n = 0; n < names.size(); ++n)
            book.parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n + 2),
                              "<worksheet><cols><col min=\"2\" max=\"3\" hidden=\"1\"/></cols><sheetData><row><c t=\"inlineStr\"><is><t>"
                                  + names.at(n).toUtf8() + "</t></is></c></row></sheetData></worksheet>");
        QTemporaryDir dir;
        const QString path = book.write(dir, QStringLiteral("sheets.xlsx"));
        SheetFile::Sheet seen;
        QStringList cells;
        // Every sheet has one row, so seen and cells end up holding the single row that was read.
        SheetFile::readRows(path, [&](const SheetFile::Sheet &sheet, SheetFile::Row &&row) {
            seen = sheet;
            cells = row.cells;
            return true;
        });
        QCOMPARE(seen.name, name);
        QCOMPARE(cells, QStringList{name});
        if (name != QStringLiteral("Sheet1"))
            QCOMPARE(seen.hiddenColumns, (QList<bool>{false, true, true}));
    }

    // Numbers read as their cell format shows them: codes keep their
    // leading zeros, long account numbers every digit and no exponent,
    // money the decimals on screen.
    void numbersAsShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // 12 stored digits are padded to the format's 13 zeros.
        QTest::newRow("barcode padded") << "0000000000000" << "690123456789" << "0690123456789";
        // The literal SP in the format is not added to the cell text. Only the digit padding is
        // applied.
        QTest::newRow("code padded, text around") << "\"SP\"0000" << "12" << "0012";
        QTest::newRow("account as written") << "General" << "6222021001123456789" << "6222021001123456789";
        // The shown value keeps 15 significant digits (622202100112346) followed by zeros, so the
        // digits beyond a double's precision read as 0.
        QTest::newRow("account in a double") << "General" << "6.2220210011234601E+18" << "6222021001123460000";
        QTest::newRow("account in format 0") << "0" << "6.22202100112346E+18" << "6222021001123460000";
        QTest::newRow("phone") << "00000000000" << "13800138000" << "13800138000";
        QTest::newRow("money rounded") << "0.00" << "12.987" << "12.99";
        // Rounding follows the decimal text, so 2.675 gives 2.68 even though its binary double
        // lies just below 2.675. The grouping commas in the format are not applied.
        QTest::newRow("money half up as shown") << "#,##0.00" << "2.675" << "2.68";
        // Neither the currency sign nor the negative section shows up in the text. Only the two
        // decimals do.
        QTest::newRow("money padded") << "\"￥\"#,##0.00;[Red]\\-\"￥\"#,##0.00" << "1234.5" << "1234.50";
        // Halves round away from zero: -0.125 gives -0.13. On the next row, -0.001 rounds to 0.00
        // with no minus sign.
        QTest::newRow("negative money") << "0.00" << "-0.125" << "-0.13";
        QTest::newRow("rounds to nought") << "0.00" << "-0.001" << "0.00";
        QTest::newRow("optional decimals") << "0.0#" << "2.5" << "2.5";
        QTest::newRow("carry") << "0.00" << "9.999" << "10.00";
        // 0.125 is 12.5 percent, which rounds half up to 13 and keeps its percent sign.
        QTest::newRow("percent") << "0%" << "0.125" << "13%";
        QTest::newRow("general binary noise") << "General" << "12.300000000000001" << "12.3";
        // General writes small numbers out in plain decimals, with no exponent.
        QTest::newRow("tiny") << "General" << "1E-7" << "0.0000001";
        // The stored value is a number, so the text format does not bring back its leading zeros.
        QTest::newRow("text format") << "@" << "00123" << "123";
        QTest::newRow("not a number") << "0.00" << "abc" << "abc";
        // A serial day number under a date format reads as year-month-day with dashes.
        QTest::newRow("date") << "yyyy/m/d" << "45356" << "2024-03-05";
        // A serial too large to be a date is written out in full as a number.
        QTest::newRow("date out of range") << "yyyy/m/d" << "1e20" << "100000000000000000000";
    }
    void numbersAsShown()
    {
        QFETCH(QString, format);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestWorkbook book;
        // Style index 1 carries custom format 164, which the cell uses through s="1". The format
        // is HTML-escaped so that its quotes survive inside the attribute.
        book.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + format.toHtmlEscaped().toUtf8()
                      + "\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>";
        book.sheet = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>" + stored.toUtf8() + "</v></c></row></sheetData>";
        QTemporaryDir dir;
        const SheetFile::Rows rows = SheetFile::read(book.write(dir, QStringLiteral("numbers.xlsx")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().cells, QStringList{shown});
    }

    // A formula is read through its stored result as shown; without one, or
    // when the workbook asks for everything to be worked out again, the cell
    // is marked, never read as empty or as a stale 0.
    void formulaResults_data()
    {
        QTest::addColumn<QByteArray>("workbookExtra");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withoutResult");
        QTest::newRow("stored result") << QByteArray() << QByteArray("<c r=\"B1\"><f>A1*2</f><v>24.6</v></c>") << "24.6" << false;
        // Style 1 here uses built-in format 2, two decimals, so 12.987 reads as 12.99.
        QTest::newRow("money as shown") << QByteArray() << QByteArray("<c r=\"B1\" s=\"1\"><f>A1/3</f><v>12.987</v></c>") << "12.99" << false;
        QTest::newRow("text result") << QByteArray() << QByteArray("<c r=\"B1\" t=\"str\"><f>A1&amp;\"\"</f><v>SP01</v></c>") << "SP01" << false;
        QTest::newRow("empty text result") << QByteArray() << QByteArray("<c r=\"B1\" t=\"str\"><f>\"\"</f><v></v></c>") << "" << false;
        // When a formula has no usable result, its cell text is empty and its column appears in
        // formulasWithoutResult.
        QTest::newRow("no result") << QByteArray() << QByteArray("<c r=\"B1\"><f>A1*2</f></c>") << "" << true;
        QTest::newRow("empty result") << QByteArray() << QByteArray("<c r=\"B1\"><f>A1*2</f><v></v></c>") << "" << true;
        QTest::newRow("shared formula without result") << QByteArray() << QByteArray("<c r=\"B1\"><f t=\"shared\" si=\"0\"/></c>") << "" << true;
        // fullCalcOnLoad makes the stored 0 untrusted, so the cell is marked instead of read as 0.
        // The next row shows plain values are unaffected.
        QTest::newRow("full calculation on load")
            << QByteArray("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>") << QByteArray("<c r=\"B1\"><f>A1*2</f><v>0</v></c>") << ""
            << true;
        QTest::newRow("plain values under full calculation")
            << QByteArray("<calcPr fullCalcOnLoad=\"1\"/>") << QByteArray("<c r=\"B1\"><v>3</v></c>") << "3" << false;
    }
    void formulaResults()
    {
        QFETCH(QByteArray, workbookExtra);
        QFETCH(QByteArray, cell);
        QFETCH(QString, text);
        QFETCH(bool, withoutResult);
        TestWorkbook book;
        book.workbookExtra = workbookExtra;
        book.styles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs>";
        book.sheet = "<sheetData><row r=\"1\"><c r=\"A1\"><v>12.3</v></c>" + cell + "</row></sheetData>";
        QTemporaryDir dir;
        const SheetFile::Rows rows = SheetFile::read(book.write(dir, QStringLiteral("formulas.xlsx")));
        QCOMPARE(rows.size(), 1);
        // value returns an empty string if column B were missing, so the text comparison alone
        // cannot tell a missing cell from an empty one.
        QCOMPARE(rows.first().cells.value(1), text);
        // Columns are counted from zero, so B is 1.
        QCOMPARE(rows.first().formulasWithoutResult, withoutResult ? QList<int>{1} : QList<int>{});
    }

    // UTF-8 with one bad byte stays UTF-8 (the byte becomes a replacement
    // the import refuses), GBK stays GBK, and bad GBK bytes are marked too.
    void encodingDecidedByTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("rows");
        const QByteArray titles = QStringLiteral("商品编号,商品名称,零售价\n").toUtf8();
        QStringEncoder gbk("GBK");
        const QByteArray gbkTitles = gbk(QStringLiteral("商品编号,商品名称,零售价\n"));
        // The character that stands for each byte sequence that could not be decoded.
        const QString bad(QChar(SheetFile::kUndecodable));
        // One 0xFF in an otherwise UTF-8 file leaves the whole file UTF-8. Only that byte turns
        // into the marker, with no switch to GBK.
        QTest::newRow("UTF-8, one invalid byte")
            << titles + "SP01," + QStringLiteral("复印纸").toUtf8() + ",12\nSP02,\xff" + QStringLiteral("笔").toUtf8() + ",3\n"
            << QList<QStringList>{{"商品编号", "商品名称", "零售价"}, {"SP01", "复印纸", "12"}, {"SP02", bad + "笔", "3"}};
        // The file ends inside the last character, with no newline, and that cut-off character
        // becomes one marker.
        QTest::newRow("UTF-8, a character cut short at the end")
            << titles + "SP01," + QStringLiteral("复印纸").toUtf8().chopped(1)
            << QList<QStringList>{{"商品编号", "商品名称", "零售价"}, {"SP01", "复印" + bad}};
        // Parts of this GBK text also happen to be valid UTF-8, yet the file is read as GBK
        // throughout.
        QTest::newRow("GBK with words that are valid UTF-8")
            << gbkTitles + gbk(QStringLiteral("SP01,陆路通顺,12\n"))
            << QList<QStringList>{{"商品编号", "商品名称", "零售价"}, {"SP01", "陆路通顺", "12"}};
        // Here every byte is valid UTF-8, and the file is still expected to read as GBK, so
        // validity as UTF-8 alone does not decide the encoding.
        QTest::newRow("GBK that is valid UTF-8 throughout")
            << QByteArray(gbk(QStringLiteral("陆路通顺,12\n"))) << QList<QStringList>{{"陆路通顺", "12"}};
        QTest::newRow("UTF-8 Chinese and accents")
            << QStringLiteral("café,陆路通顺\n").toUtf8() << QList<QStringList>{{"café", "陆路通顺"}};
        // 0x81 starts a two-byte GBK character, but 0x20 cannot end one. The lead byte becomes the
        // marker and the space is kept.
        QTest::newRow("GBK, one invalid byte")
            << gbkTitles + "SP01," + gbk(QStringLiteral("复印纸")) + "\x81\x20,12\n"
            << QList<QStringList>{{"商品编号", "商品名称", "零售价"}, {"SP01", "复印纸" + bad + " ", "12"}};
        QTest::newRow("NUL passed on to be refused")
            << titles + "SP01," + QByteArray("\xe5\xa4\x8d\0\xe5\x8d\xb0", 7) + ",12\n"
            << QList<QStringList>{{"商品编号", "商品名称", "零售价"}, {"SP01", QStringLiteral("复") + QChar(0) + QStringLiteral("印"), "12"}};
    }
    void encodingDecidedByTheWholeFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(cellsOf(SheetFile::parseCsv(bytes)), rows);
    }

    // Bounds of a CSV file: a record wider than a sheet, or a cell longer
    // than a sheet allows (an unclosed quote), is refused.
    void csvBounds()
    {
        // kLastColumn + 1 commas make kLastColumn + 2 fields, which is wider than a sheet.
        QVERIFY(refusalOf([] { SheetFile::parseCsv(QByteArray(SheetFile::kLastColumn + 1, ',')); }).contains(QStringLiteral("超过 16384 列")));
        // The unclosed quote swallows the rest of the file, 40000 x's, which is more than a cell
        // may hold.
        QVERIFY(refusalOf([] { SheetFile::parseCsv("a,\"" + QByteArray(40000, 'x')); }).contains(QStringLiteral("超过 32767 个字符")));
        QCOMPARE(linesOf(SheetFile::parseCsv("a\n\"b\nc\"\nd")), (QList<int>{1, 2, 3}));
    }

    void unreadableFilesAreRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        // Both content that is not a workbook and a missing file surface as UserError, not as
        // another exception type.
        QVERIFY_THROWS_EXCEPTION(UserError, SheetFile::read(path));
        QVERIFY_THROWS_EXCEPTION(UserError, SheetFile::read(dir.filePath(QStringLiteral("missing.csv"))));
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "test_sheet_file.moc"
