/*
 * Checks RegisterService's listing, search, single-line read and delete against a scratch account
 * set, for all four register kinds where the behaviour is shared. Lines are written directly with
 * addRegisterLine, then read either from the service's pager or through a PagedGridModel holding
 * that pager, which gives the cells as the grid shows them. Data-driven tests take the kind from
 * addKinds or from their own tables, and month scopes are built from March 2024. Each test gets a
 * fresh set in init and drops it in cleanup.
 */
#include "registers/RegisterLines.h"
#include "support/TestBackend.h"

#include "finance/MonthEndClosing.h"
#include "grid/PagedGridModel.h"
#include "registers/RegisterService.h"

#include <QTest>

// Lets the enums go into QTest data columns and come back out with QFETCH.
Q_DECLARE_METATYPE(RegisterKind)
Q_DECLARE_METATYPE(RegisterField)

namespace {

// Any day stands for its month: month() of the 15th covers March 1 to 31 in the tests below.
const QDate kMarch(2024, 3, 15);

// Every row of a listing, as the grid holds them.
QList<QStringList> listed(Database &db, RegisterKind kind, const RegisterScope &scope)
{
    // The grid takes the kind's titles, so each row holds one cell per title, as the cells test
    // checks.
    PagedGridModel grid(RegisterService::gridTitles(kind));
    grid.setPager(RegisterService(db).list(kind, scope));
    return grid.allRows();
}

QStringList numbers(const QList<QStringList> &rows)
{
    QStringList result;
    for (const QStringList &row : rows)
        result << row.first();
    return result;
}

void addKinds()
{
    QTest::addColumn<RegisterKind>("kind");
    QTest::newRow("purchases") << RegisterKind::Purchases;
    QTest::newRow("sales") << RegisterKind::Sales;
    QTest::newRow("purchase returns") << RegisterKind::PurchaseReturns;
    QTest::newRow("sales returns") << RegisterKind::SalesReturns;
}

}

class TestRegisterService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

private slots:
    void init()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        // Skips before the set is created, so nothing is built when the backend is missing.
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("registers"));
    }
    void cleanup() { m_set.reset(); }

    // The month is the entry date's, both ends included, in entry-date order;
    // the listing's count is known before its rows are read.
    void monthListsTheLinesEnteredInIt_data() { addKinds(); }
    void monthListsTheLinesEnteredInIt()
    {
        QFETCH(RegisterKind, kind);
        // Inserted out of order: N2, N4 and N5 are entered in March, while N1 on Feb 29 and N3 on
        // Apr 1 sit just outside it and show that both month ends are kept and nothing beyond.
        for (const auto &[number, entered] : {std::pair{"N5", "2024-03-31"}, std::pair{"N1", "2024-02-29"},
                                               std::pair{"N2", "2024-03-01"}, std::pair{"N3", "2024-04-01"},
                                               std::pair{"N4", "2024-03-10"}})
            // The document date lies in March for all: only the entry date counts.
            addRegisterLine(db(), kind, {number, QStringLiteral("复印纸"), QStringLiteral("2024-03-05"), entered});

        auto pager = RegisterService(db()).list(kind, RegisterScope::month(kMarch));
        QCOMPARE(pager->count(), 3);
        // rows(0, -1) reads every row; the March lines come back by entry date, N2, N4, N5.
        QCOMPARE(numbers(pager->rows(0, -1)), (QStringList{"N2", "N4", "N5"}));
        QCOMPARE(numbers(listed(db(), kind, RegisterScope::month(QDate(2024, 2, 1)))), QStringList{"N1"});
        QCOMPARE(RegisterService(db()).list(kind, RegisterScope::month(QDate(2023, 3, 1)))->count(), 0);
        // The unscoped listing comes back in insertion order, N5 first, not sorted by entry date.
        QCOMPARE(numbers(listed(db(), kind, RegisterScope::all())), (QStringList{"N5", "N1", "N2", "N3", "N4"}));
    }

    // Cells in the grid's column order, prices and amounts in the currency
    // format (a negative amount keeps its sign), the row key hidden last.
    void cellsFollowTheRegistersColumns_data()
    {
        QTest::addColumn<RegisterKind>("kind");
        QTest::addColumn<QStringList>("cells");
        // Price 1234.50 shows as ￥1,234.50 and amount -4938.00 as -￥4,938.00, the sign before the
        // symbol; the return layouts put the source number second and show two dates and the
        // remark.
        QTest::newRow("purchases") << RegisterKind::Purchases
                                   << QStringList{"CG202403050001", "复印纸", "纸品", "￥1,234.50", "4", "A4", "包",
                                                  "华东纸业", "-￥4,938.00", "李四", "2024-03-05", "YH0001", ""};
        QTest::newRow("sales") << RegisterKind::Sales
                               << QStringList{"CG202403050001", "复印纸", "纸品", "￥1,234.50", "4", "A4", "包",
                                              "东方商场", "-￥4,938.00", "李四", "2024-03-05", "YH0001", ""};
        QTest::newRow("purchase returns") << RegisterKind::PurchaseReturns
                                          << QStringList{"CG202403050001", "CG202402010001", "复印纸", "纸品", "华东纸业",
                                                         "￥1,234.50", "4", "A4", "包", "-￥4,938.00", "李四",
                                                         "2024-03-05", "2024-03-06", "备注", "", ""};
        QTest::newRow("sales returns") << RegisterKind::SalesReturns
                                       << QStringList{"CG202403050001", "CG202402010001", "复印纸", "纸品", "东方商场",
                                                      "￥1,234.50", "4", "A4", "包", "-￥4,938.00", "李四",
                                                      "2024-02-20", "2024-03-06", "备注", "", ""};
    }
    void cellsFollowTheRegistersColumns()
    {
        QFETCH(RegisterKind, kind);
        QFETCH(QStringList, cells);
        // Document date 03-05 and entry date 03-06, so the March scope lists the line.
        RegisterLineRow row{"CG202403050001", QStringLiteral("复印纸"), "2024-03-05", "2024-03-06"};
        row.price = QStringLiteral("1234.50");
        row.amount = QStringLiteral("-4938.00");
        // Read by addRegisterLine only for the return kinds.
        row.source = QStringLiteral("CG202402010001");
        const qint64 id = addRegisterLine(db(), kind, row);

        const QList<QStringList> rows = listed(db(), kind, RegisterScope::month(kMarch));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().size(), RegisterService::gridTitles(kind).size());
        // Compares the cells before the key column, then the key column against the inserted ID.
        QCOMPARE(rows.first().mid(0, RegisterService::rowKeyColumn(kind)), cells);
        QCOMPARE(rows.first().at(RegisterService::rowKeyColumn(kind)), QString::number(id));
    }

    // A number's placeholder row of an unaudited receipt is no line.
    void placeholderRowsAreNoLines()
    {
        addRegisterLine(db(), RegisterKind::Purchases, {"CG1", QStringLiteral("复印纸"), "2024-03-05", "2024-03-06"});
        // A row holding only RK_BH, as a saved but unaudited receipt leaves it.
        db().exec(QStringLiteral("INSERT INTO SP_CGB (RK_BH) VALUES ('CG2')"));
        QCOMPARE(numbers(listed(db(), RegisterKind::Purchases, RegisterScope::all())), QStringList{"CG1"});
    }

    // The keyword is a bound value found anywhere in the chosen field, its
    // quote and wildcards matching themselves; the date range (document date,
    // entry date in the return registers) includes both ends.
    void searchFindsTheKeywordInTheField_data()
    {
        QTest::addColumn<RegisterKind>("kind");
        QTest::addColumn<RegisterField>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("found");
        const auto P = RegisterKind::Purchases;
        const auto R = RegisterKind::SalesReturns;
        // Document dates are CG01 03-01, CG02 03-15, CG03 03-31, CG04 03-20; entry dates 04-01,
        // 04-15, 04-30, 05-01. Starting the range at 03-02 drops CG01; the quote finds only A'B;
        // quotes with OR match no name; % finds only the name containing it; full-width ＣＧ０３
        // matches CG03.
        QTest::newRow("name, both ends") << P << RegisterField::Name << "纸" << "2024-03-01" << "2024-03-31"
                                         << QStringList{"CG01", "CG03"};
        QTest::newRow("name, range cuts") << P << RegisterField::Name << "纸" << "2024-03-02" << "2024-03-31"
                                          << QStringList{"CG03"};
        QTest::newRow("quote") << P << RegisterField::Name << "'" << "2024-01-01" << "2024-12-31"
                               << QStringList{"CG02"};
        QTest::newRow("quote and more") << P << RegisterField::Name << "A'B' OR '1'='1" << "2024-01-01"
                                        << "2024-12-31" << QStringList{};
        QTest::newRow("percent is no wildcard") << P << RegisterField::Name << "%" << "2024-01-01" << "2024-12-31"
                                                << QStringList{"CG04"};
        QTest::newRow("number, full-width") << P << RegisterField::Number << "ＣＧ０３" << "2024-01-01"
                                            << "2024-12-31" << QStringList{"CG03"};
        QTest::newRow("category") << P << RegisterField::Category << "文具" << "2024-01-01" << "2024-12-31"
                                  << QStringList{"CG02"};
        QTest::newRow("handler") << P << RegisterField::Handler << "王" << "2024-01-01" << "2024-12-31"
                                 << QStringList{"CG04"};
        // Returns are dated by their entry: the document dates lie outside.
        QTest::newRow("returns by entry date") << R << RegisterField::Name << "纸" << "2024-04-01" << "2024-04-30"
                                               << QStringList{"CG01", "CG03"};
        // "02" matches anywhere in the number, finding CG02 only.
        QTest::newRow("returns number") << R << RegisterField::Number << "02" << "2024-04-01" << "2024-04-30"
                                        << QStringList{"CG02"};
    }
    void searchFindsTheKeywordInTheField()
    {
        QFETCH(RegisterKind, kind);
        QFETCH(RegisterField, field);
        QFETCH(QString, keyword);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, found);
        RegisterLineRow lines[] = {
            {"CG01", QStringLiteral("复印纸"), "2024-03-01", "2024-04-01"},
            {"CG02", QStringLiteral("A'B"), "2024-03-15", "2024-04-15"},
            {"CG03", QStringLiteral("打印纸"), "2024-03-31", "2024-04-30"},
            {"CG04", QStringLiteral("50%折扣"), "2024-03-20", "2024-05-01"},
        };
        // One line each differs in category and handler, so those searches pick out exactly one.
        lines[1].category = QStringLiteral("文具");
        lines[3].handler = QStringLiteral("王五");
        for (const RegisterLineRow &line : lines)
            addRegisterLine(db(), kind, line);

        const RegisterScope scope = RegisterScope::search(field, keyword, from, to);
        auto pager = RegisterService(db()).list(kind, scope);
        QCOMPARE(pager->count(), found.size());
        QCOMPARE(numbers(pager->rows(0, -1)), found);
    }

    // The panel reads one line by its row key, not by number and name.
    void lineIsReadByItsRowKey()
    {
        RegisterLineRow row{"XS1", QStringLiteral("复印纸"), "2024-03-05", "2024-03-06"};
        // Stored with one decimal, read back as ￥1,234.50.
        row.amount = QStringLiteral("1234.5");
        addRegisterLine(db(), RegisterKind::Sales, row);
        // The second line matches the first in number and name and differs only in quantity, so
        // quantity 7 proves the row key chose it.
        row.quantity = 7;
        const qint64 second = addRegisterLine(db(), RegisterKind::Sales, row);

        const auto line = RegisterService(db()).line(RegisterKind::Sales, second);
        QVERIFY(line);
        QCOMPARE(line->id, second);
        QCOMPARE(line->number, QStringLiteral("XS1"));
        QCOMPARE(line->quantity, QStringLiteral("7"));
        QCOMPARE(line->price, QStringLiteral("￥2.35"));
        QCOMPARE(line->amount, QStringLiteral("￥1,234.50"));
        QCOMPARE(line->partner, QStringLiteral("东方商场"));
        QCOMPARE((QStringList{line->shortCode, line->category, line->size, line->unit, line->entryDate,
                              line->documentDate, line->handler, line->operatorId, line->remark}),
                 (QStringList{"FYZ", "纸品", "A4", "包", "2024-03-06", "2024-03-05", "李四", "YH0001", "备注"}));
        // A key with no row gives an empty result.
        QVERIFY(!RegisterService(db()).line(RegisterKind::Sales, second + 100));
    }

    // A document with the same goods on two lines loses only the chosen one;
    // a line deleted meanwhile is reported as gone.
    void deleteRemovesExactlyOneLine_data()
    {
        QTest::addColumn<RegisterKind>("kind");
        QTest::newRow("purchases") << RegisterKind::Purchases;
        QTest::newRow("sales") << RegisterKind::Sales;
    }
    void deleteRemovesExactlyOneLine()
    {
        QFETCH(RegisterKind, kind);
        const RegisterLineRow row{"N1", QStringLiteral("复印纸"), "2024-03-05", "2024-03-06"};
        const qint64 first = addRegisterLine(db(), kind, row);
        // Identical rows, told apart only by their keys.
        const qint64 second = addRegisterLine(db(), kind, row);

        RegisterService service(db());
        QVERIFY(service.remove(kind, first, QStringLiteral("YH0001")));
        const QList<QStringList> left = listed(db(), kind, RegisterScope::all());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().at(RegisterService::rowKeyColumn(kind)), QString::number(second));
        // Removing the same key again returns false, as for a line deleted meanwhile.
        QVERIFY(!service.remove(kind, first, QStringLiteral("YH0001")));
    }

    // A line of a closed month stays, with the closing's message.
    void closedMonthLineIsNotDeleted()
    {
        RegisterLineRow row{"CG1", QStringLiteral("复印纸"), "2024-03-05", "2024-03-06"};
        row.closed = QStringLiteral("1");
        const qint64 id = addRegisterLine(db(), RegisterKind::Purchases, row);
        // remove must throw ClosedRecordError; QFAIL is reached only if it returns.
        try {
            RegisterService(db()).remove(RegisterKind::Purchases, id, QStringLiteral("YH0001"));
            QFAIL("a closed line was deleted");
        } catch (const ClosedRecordError &e) {
            QCOMPARE(e.message(), QStringLiteral("该记录已月末结账，只能查询，不能修改或删除"));
        }
        // The closed line is still readable after the refused delete.
        QVERIFY(RegisterService(db()).line(RegisterKind::Purchases, id));
    }
};

QTEST_GUILESS_MAIN(TestRegisterService)
#include "test_register_service.moc"
