/*
 * Tests a grid of string rows under fixed titles that never has fewer than one row: an empty grid
 * shows one blank row, which appendRow fills first and deleting the last row clears instead of
 * removing. lines() turns "a|b|c" strings into rows and compactRows() turns the grid back into
 * such strings, so each expectation reads as one string per row. QAbstractItemModelTester follows
 * one run of the operations and checks each against Qt's model rules, while the other slots check
 * results one behaviour at a time, with deleteRow driven by a data table.
 */
#include "grid/StringGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// Three columns; the test that changes titles keeps the first two.
const QStringList Titles = {QStringLiteral("序号"), QStringLiteral("商品编号"),
                            QStringLiteral("商品名称")};

// split keeps empty fields, so "||" becomes three empty cells and "1|A01" a row one cell short.
QList<QStringList> lines(const QStringList &compact)
{
    QList<QStringList> rows;
    for (const QString &line : compact)
        rows << line.split(QLatin1Char('|'));
    return rows;
}

// Reads every cell through text(), so a short row shows empty trailing cells: {"1", "A01"} under
// three titles reads "1|A01|".
QStringList compactRows(const StringGridModel &grid)
{
    QStringList result;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << grid.text(r, c);
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}
}

class TestStringGridModel : public QObject
{
    Q_OBJECT

private slots:
    void newGridShowsTitlesAndOneEmptyRow()
    {
        StringGridModel grid(Titles);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.columnCount(), 3);
        QVERIFY(grid.isBlank());
        QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("商品编号"));
        QCOMPARE(grid.data(grid.index(0, 2)).toString(), QString());
    }

    void everyOperationKeepsTheModelConsistent()
    {
        StringGridModel grid(Titles);
        // In QtTest mode the tester fails this test on the first signal or state that breaks the
        // model rules during any call below.
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setRows(lines({"1|A01|苹果", "2|A02|梨", "3|A03|桃"}));
        grid.appendRow({"4", "A04", "李"});
        grid.setText(1, 2, QStringLiteral("雪梨"));
        // Clears the name and code of row 1 and moves row 2's cells up, keeping the line number
        // column.
        grid.deleteRow(1, 1, 2);
        grid.deleteRow(0);
        grid.setTitles(Titles.mid(0, 2));
        grid.reset();
        grid.appendRow({"1", "B01"});
        // Deleting the only row left keeps one blank row, as the final count shows.
        grid.deleteRow(0);
        QCOMPARE(grid.rowCount(), 1);
    }

    void setRowsReplacesEverythingInOneReset()
    {
        StringGridModel grid(Titles);
        // Replacing the rows must announce itself as one model reset, not as removals and
        // insertions.
        QSignalSpy resets(&grid, &QAbstractItemModel::modelReset);
        grid.setRows(lines({"1|A01", "2|A02|梨"}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.text(0, 2), QString()); // a short row reads as empty cells
        QCOMPARE(grid.text(1, 2), QStringLiteral("梨"));
        // A row past the end also reads as empty rather than failing.
        QCOMPARE(grid.text(5, 0), QString());

        // Setting no rows falls back to the single blank row.
        grid.setRows({});
        QCOMPARE(grid.rowCount(), 1);
        QVERIFY(grid.isBlank());
    }

    // Cell (r, c) holds r * 12 + c, so the last cell (99999, 11) holds 1199999 and "1199989" =
    // 99999 * 12 + 1 sits only in column 1 of the last row.
    void fillsOneHundredThousandRows()
    {
        QList<QStringList> rows;
        rows.reserve(100000);
        for (int r = 0; r < 100000; ++r) {
            QStringList cells;
            for (int c = 0; c < 12; ++c)
                cells << QString::number(r * 12 + c);
            rows << cells;
        }
        StringGridModel grid(QStringList(12, QStringLiteral("列")));
        // The rows are moved in; the list is not used afterwards.
        grid.setRows(std::move(rows));
        QCOMPARE(grid.rowCount(), 100000);
        QCOMPARE(grid.text(99999, 11), QString::number(99999 * 12 + 11));
        QCOMPARE(grid.find(QStringLiteral("1199989"), 1), 99999);
    }

    void resetLeavesOneEmptyRow()
    {
        StringGridModel grid(Titles);
        grid.setRows(lines({"1|A01|苹果", "2|A02|梨"}));
        grid.reset();
        QCOMPARE(compactRows(grid), QStringList{"||"});
        // After reset no earlier code remains, e.g. "1" is no longer found.
        QVERIFY(!grid.containsCode(QStringLiteral("1")));
    }

    void appendFillsTheEmptyRowFirst()
    {
        StringGridModel grid(Titles);
        // appendRow returns the row it wrote: the first call fills blank row 0 instead of adding
        // row 1, the second adds row 1.
        QCOMPARE(grid.appendRow({"1", "A01", "苹果"}), 0);
        QCOMPARE(grid.appendRow({"2", "A02", "梨"}), 1);
        QCOMPARE(compactRows(grid), (QStringList{"1|A01|苹果", "2|A02|梨"}));
        QVERIFY(!grid.isBlank());
    }

    // deleteRow(row, first, last) takes out the cells of columns first to last at row and moves
    // the cells below up; columns outside the range, such as line numbers, stay; last -1 covers
    // every column. Deleting the only row clears it instead, and row -1 means no current row.
    void deleteRow_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("only row is cleared and kept")
            << QStringList{"1|A01|苹果"} << 0 << 0 << -1 << QStringList{"||"};
        QTest::newRow("only row keeps columns outside the range")
            << QStringList{"1|A01|苹果"} << 0 << 1 << 2 << QStringList{"1||"};
        QTest::newRow("rows below move up")
            << QStringList{"1|A01|苹果", "2|A02|梨", "3|A03|桃"} << 0 << 0 << -1
            << QStringList{"2|A02|梨", "3|A03|桃"};
        QTest::newRow("line numbers outside the range stay")
            << QStringList{"1|A01|苹果", "2|A02|梨", "3|A03|桃"} << 1 << 1 << 2
            << QStringList{"1|A01|苹果", "2|A03|桃"};
        QTest::newRow("last row")
            << QStringList{"1|A01|苹果", "2|A02|梨"} << 1 << 0 << -1 << QStringList{"1|A01|苹果"};
        QTest::newRow("no current row changes nothing")
            << QStringList{"1|A01|苹果", "2|A02|梨"} << -1 << 0 << -1
            << QStringList{"1|A01|苹果", "2|A02|梨"};
    }

    void deleteRow()
    {
        QFETCH(QStringList, before);
        QFETCH(int, row);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, after);

        StringGridModel grid(Titles);
        grid.setRows(lines(before));
        grid.deleteRow(row, first, last);
        QCOMPARE(compactRows(grid), after);
    }

    void findAndUniqueness()
    {
        StringGridModel grid(Titles);
        QVERIFY(!grid.containsCode(QStringLiteral("A01")));
        QVERIFY(!grid.containsCode(QString())); // the empty row holds no code
        // On a blank grid even an empty name counts as unique in column 2.
        QVERIFY(grid.isUniqueInColumn(QString(), 2));

        grid.setRows(lines({"1|A01|苹果", "2|A02|梨", "3|A02|桃"}));
        QVERIFY(grid.containsCode(QStringLiteral("A02")));
        // find returns the first match, row 1 rather than row 2; duplicate codes are accepted by
        // setRows.
        QCOMPARE(grid.find(QStringLiteral("A02"), StringGridModel::CodeColumn), 1);
        // containsCode looks only in the code column, so a name is never found as a code.
        QVERIFY(!grid.containsCode(QStringLiteral("苹果")));
        QVERIFY(!grid.isUniqueInColumn(QStringLiteral("苹果"), 2));
        // Uniqueness is judged per column: the name exists in column 2 but not in column 1.
        QVERIFY(grid.isUniqueInColumn(QStringLiteral("苹果"), 1));
    }

    void onlyEditableColumnsAcceptEdits()
    {
        StringGridModel grid(Titles);
        // Columns are read-only until made editable; flags and setData both follow the setting.
        grid.setColumnEditable(2);
        QVERIFY(!(grid.flags(grid.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(grid.flags(grid.index(0, 2)) & Qt::ItemIsEditable);

        QVERIFY(!grid.setData(grid.index(0, 1), QStringLiteral("A01")));
        // Editing the blank row writes into it; the grid still has one row.
        QVERIFY(grid.setData(grid.index(0, 2), QStringLiteral("苹果")));
        QCOMPARE(compactRows(grid), QStringList{"||苹果"});

        grid.setColumnEditable(2, false);
        QVERIFY(!grid.setData(grid.index(0, 2), QStringLiteral("梨")));
    }
};

QTEST_GUILESS_MAIN(TestStringGridModel)
#include "test_string_grid_model.moc"
