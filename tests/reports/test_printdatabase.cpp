/*
 * Tests report definitions and the print database. Shipped report files must load from the program
 * folder, and malformed ones must fail with an error that names the cause. ReportPrintout::prepare
 * copies a grid's rows into the print table a report names, replacing or appending according to
 * FillMode. Each test gets a new temporary folder holding pttemp/pttmp.db, with ProgramFolder at
 * the install directory unless a test writes its own report files. The fill checks cover a failed
 * insert leaving the table as it was, rejected field and table names, fixed texts, short grids and
 * the column totals.
 */
#include "ProgramFolder.h"
#include "reports/PrintDatabase.h"
#include "reports/ReportPrintout.h"
#include "support/TextGrid.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Thirteen titles in the grid order that stockRow follows.
const QStringList StockTitles{"商品编号", "商品条码", "商品名称", "分类", "规格", "单位", "购进单价",
                              "数量", "金额", "零售价", "供应商", "经办人", "进货日期"};

QStringList stockRow(const QString &code, const QString &name, const QString &quantity, const QString &amount)
{
    // The barcode is "690" plus the code, so "0001" gives 6900001.
    return {code, "690" + code, name, "文具", "A4", "包", "￥10.00", quantity, amount, "￥12.00",
            "华东纸业", "王五", "2024-03-05"};
}

PrintRequest stockPrint()
{
    // Report kcxxb with parameter czy, replacing whatever the table held.
    return PrintRequest{"kcxxb", {{"czy", "张三"}}, {}, PrintDatabase::FillMode::Replace};
}
}

class TestPrintDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new folder per test, so no scratch file carries over.
        m_folder.emplace();
        ProgramFolder::setPath(STOCK_INSTALL_DIR);
        m_db.emplace(m_folder->filePath("pttemp/pttmp.db"));
        // The failure text is shown if the file cannot be opened.
        QVERIFY2(m_db->open(), qPrintable(m_db->lastError()));
    }
    void cleanup()
    {
        // The database is closed before its folder is removed.
        m_db.reset();
        m_folder.reset();
        ProgramFolder::setPath({});
    }

    void shippedReportsLoad_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("table");
        // Each shipped stem paired with the print table it must name. Some tables serve more than
        // one report, such as CWB and CGDD.
        for (const auto &[stem, table] : QList<std::pair<const char *, const char *>>{
                 {"kcxxb", "KC"}, {"jcxxb", "JCXXB"}, {"CWB", "CWB"}, {"cwhzb2", "CWB"},
                 {"SPPSB", "SPPSB"}, {"CGDD1", "CGDD"}, {"cgrk", "CGDD"}, {"cgb", "CGXXB"},
                 {"xsb", "XSXXB"}, {"cgth", "CGTHB"}, {"xsthb", "XSTHB"}, {"gysxxb", "GYS"},
                 {"khxxb", "KH"}, {"TJXX", "TJXX"}, {"cbhs", "CBHS"}})
            QTest::newRow(stem) << stem << table;
    }
    void shippedReportsLoad()
    {
        QFETCH(QString, stem);
        QFETCH(QString, table);
        QString error;
        const auto report = ReportDefinition::load(stem, &error);
        QVERIFY2(report, qPrintable(error));
        QCOMPARE(report->table, table);
        QVERIFY(!report->title.isEmpty());
        QVERIFY(!report->gridSources().isEmpty());
    }

    void badReportFiles_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("says");
        // An empty json means no file is written. For a missing report, the error names the file
        // stem.json.
        QTest::newRow("missing") << "nosuch" << QByteArray() << "nosuch.json";
        // A stem with a path in it is refused, and the error quotes it.
        QTest::newRow("path in the name") << "../kcxxb" << QByteArray() << "../kcxxb";
        QTest::newRow("not json") << "broken" << QByteArray("{\"table\": ") << "broken";
        QTest::newRow("unknown table") << "t1" << QByteArray(R"({"table":"KCX","columns":[{"field":"ID"}]})") << "KCX";
        QTest::newRow("field of another table")
            << "t2" << QByteArray(R"({"table":"KC","columns":[{"field":"MC"}]})") << "MC";
        QTest::newRow("unknown kind")
            << "t3" << QByteArray(R"({"table":"KC","columns":[{"field":"ID","kind":"money"}]})") << "ID";
        // With no columns, the error names the stem.
        QTest::newRow("no columns") << "t4" << QByteArray(R"({"table":"KC","columns":[]})") << "t4";
    }
    void badReportFiles()
    {
        QFETCH(QString, stem);
        QFETCH(QByteArray, json);
        QFETCH(QString, says);
        // Only this test points the folder at the temporary directory; cleanup clears it.
        ProgramFolder::setPath(m_folder->path());
        QDir(m_folder->path()).mkpath("report");
        if (!json.isEmpty()) {
            QFile file(m_folder->filePath("report/" + stem + ".json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(json);
        }
        QString error;
        QVERIFY(!ReportDefinition::load(stem, &error));
        QVERIFY2(error.contains(says), qPrintable(error));
    }

    void printHoldsTheGridRowsInOrder()
    {
        const TextGrid grid(StockTitles, {stockRow("0001", "复印纸", "3", "￥30.00"),
                                          stockRow("0002", "订书机", "1", "￥15.50"),
                                          stockRow("0003", "签字笔", "12", "￥24.00")});
        QString error;
        const auto printout = ReportPrintout::prepare(*m_db, grid, stockPrint(), &error);
        QVERIFY2(printout, qPrintable(error));
        QCOMPARE(printout->rows.size(), 3);
        QCOMPARE(printout->rows[0].mid(0, 3), (QStringList{"0001", "6900001", "复印纸"}));
        QCOMPARE(printout->rows[2][2], "签字笔");
        // The czy parameter prints at the end as its caption plus the value.
        QCOMPARE(printout->parameterTexts(ReportDefinition::Place::End), QStringList{"操作员：张三"});
    }

    void secondPrintHoldsOnlySecondGrid()
    {
        QString error;
        const TextGrid first(StockTitles, {stockRow("0001", "复印纸", "3", "￥30.00"),
                                           stockRow("0002", "订书机", "1", "￥15.50")});
        // The first fill of two rows is replaced by the second, leaving one row.
        QVERIFY(ReportPrintout::prepare(*m_db, first, stockPrint(), &error));
        const TextGrid second(StockTitles, {stockRow("0009", "胶水", "2", "￥4.00")});
        const auto printout = ReportPrintout::prepare(*m_db, second, stockPrint(), &error);
        QVERIFY(printout);
        QCOMPARE(printout->rows.size(), 1);
        QCOMPARE(printout->rows[0][2], "胶水");
    }

    void appendingPrintKeepsEarlierRows()
    {
        const TextGrid grid({"编号", "名称"}, {{"KH0001", "东方商行"}});
        // Append keeps earlier rows, so two fills of a one-row grid give two rows.
        PrintRequest request{"khxxb", {}, {}, PrintDatabase::FillMode::Append};
        QString error;
        QVERIFY(ReportPrintout::prepare(*m_db, grid, request, &error));
        const auto printout = ReportPrintout::prepare(*m_db, grid, request, &error);
        QCOMPARE(printout->rows.size(), 2);
        // clear empties the table that khxxb fills.
        QVERIFY(m_db->clear("KH"));
        QCOMPARE(m_db->rows("KH", {"ID"})->size(), 0);
    }

    void emptyGridEmptiesTheTable()
    {
        QString error;
        QVERIFY(ReportPrintout::prepare(*m_db, TextGrid(StockTitles, {stockRow("1", "纸", "1", "1")}),
                                        stockPrint(), &error));
        // An empty grid with Replace leaves the table empty.
        const auto printout = ReportPrintout::prepare(*m_db, TextGrid(StockTitles, {}), stockPrint(), &error);
        QVERIFY(printout);
        QVERIFY(printout->rows.isEmpty());
        // Columns 7 and 8 are quantity and amount; with no rows they total 0 and ￥0.00.
        QCOMPARE(printout->totals().mid(7, 2), (QStringList{"0", "￥0.00"}));
    }

    void failedFillKeepsEarlierRows()
    {
        QString error;
        QVERIFY(ReportPrintout::prepare(*m_db, TextGrid(StockTitles, {stockRow("1", "纸", "1", "1")}),
                                        stockPrint(), &error));
        // Reaches the print database through the connection name "pttmp" to add a trigger that
        // aborts any insert named "坏".
        QSqlQuery trigger(QSqlDatabase::database("pttmp"));
        QVERIFY(trigger.exec("CREATE TRIGGER refuse BEFORE INSERT ON KC WHEN NEW.NM = '坏' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const TextGrid grid(StockTitles, {stockRow("2", "好", "1", "1"), stockRow("3", "坏", "1", "1")});
        // The second row aborts the fill. The error carries the trigger's message, and the table
        // still holds only the earlier "纸", neither replaced nor joined by "好".
        QVERIFY(!ReportPrintout::prepare(*m_db, grid, stockPrint(), &error));
        QVERIFY2(error.contains("refused"), qPrintable(error));
        const auto rows = m_db->rows("KC", {"NM"});
        QCOMPARE(*rows, QList<QStringList>{{"纸"}});
    }

    void fieldNamesComeOnlyFromThePrintTables()
    {
        const TextGrid grid({"a"}, {{"x"}});
        // A field name holding statement text and a table name holding one are both refused, and
        // KC can still be read.
        QVERIFY(!m_db->fill("KC", grid, {{"ID\") VALUES ('x'); DROP TABLE KC; --", CellSource::column(0)}}));
        QVERIFY(!m_db->fill("KC; DROP TABLE KC", grid, {{"ID", CellSource::column(0)}}));
        QVERIFY(m_db->rows("KC", {"ID"}).has_value());
    }

    void fixedTextsAndMissingColumns()
    {
        // A window may fill a field with a header value, and a grid narrower
        // than the mapping reads as empty cells.
        const TextGrid grid({"编号"}, {{"XT0001"}});
        // CellSource::text writes a fixed value. Column 5 is past the one-column grid and fills as
        // an empty cell.
        QVERIFY(m_db->fill("XSTHB", grid, {{"ID", CellSource::column(0)}, {"JBR", CellSource::text("李四")},
                                           {"MC", CellSource::column(5)}}));
        QCOMPARE(*m_db->rows("XSTHB", {"ID", "JBR", "MC"}), (QList<QStringList>{{"XT0001", "李四", ""}}));
    }

    void scratchFileIsCreatedAndKept()
    {
        // The file sits in a folder that does not exist yet, opened under its own connection name,
        // "second".
        const QString file = m_folder->filePath("elsewhere/pttemp/pttmp.db");
        {
            PrintDatabase db(file, "second");
            QVERIFY(db.open());
            QVERIFY(db.fill("CWB", TextGrid({"编号"}, {{"CW0001"}}), {{"编号", CellSource::column(0)}}));
        }
        // The file outlives the object, and a new object reads the row back.
        QVERIFY(QFile::exists(file));
        PrintDatabase again(file, "second");
        QVERIFY(again.open());
        QCOMPARE(*again.rows("CWB", {"编号"}), QList<QStringList>{{"CW0001"}});
    }

    void totals_data()
    {
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("expected");
        // Currency texts with separators are summed: 1,234.50 + 0.55 = 1,235.05, and 3 + 12 = 15.
        QTest::newRow("currency texts") << QStringList{"3", "12"} << QStringList{"￥1,234.50", "￥0.55"}
                                        << QStringList{"15", "￥1,235.05"};
        // Summed in cents, so 0.10 + 0.20 + 0.70 comes to exactly ￥1.00.
        QTest::newRow("exact cents") << QStringList{"1", "1", "1"} << QStringList{"0.10", "0.20", "0.70"}
                                     << QStringList{"3", "￥1.00"};
        // Empty cells are skipped, and negative values keep their sign.
        QTest::newRow("negative and empty") << QStringList{"-2", ""} << QStringList{"-￥5.00", ""}
                                            << QStringList{"-2", "-￥5.00"};
        // One unreadable cell blanks its column's total, even beside a readable ￥1.00.
        QTest::newRow("unreadable cell gives no sum") << QStringList{"2", "两"} << QStringList{"￥1.00", "abc"}
                                                      << QStringList{"", ""};
    }
    void totals()
    {
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, expected);
        QString error;
        // Only the quantity and amount columns are totalled: the first column shows "合计" and the
        // number column stays blank.
        auto report = ReportDefinition::fromJson("t", R"({"table":"CGDD","columns":[
            {"field":"NM"},{"field":"DJ","kind":"number"},{"field":"SL","kind":"quantity"},
            {"field":"JE","kind":"amount"}]})", &error);
        QVERIFY2(report, qPrintable(error));
        // No parameters or extras; rows are added straight to the printout.
        ReportPrintout printout{*report, {}, {}};
        for (int i = 0; i < quantities.size(); ++i)
            printout.rows << QStringList{"纸", "1.00", quantities[i], amounts[i]};
        QCOMPARE(printout.totals(), (QStringList{"合计", "", expected[0], expected[1]}));
    }

private:
    // Optional so each test makes them and cleanup drops the database before the folder.
    std::optional<QTemporaryDir> m_folder;
    std::optional<PrintDatabase> m_db;
};

// No widgets are needed, so no widget application is created.
QTEST_GUILESS_MAIN(TestPrintDatabase)
#include "test_printdatabase.moc"
