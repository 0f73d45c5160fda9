/*
 * Tests the services behind the master data windows against a scratch account set, which init
 * makes and cleanup drops for every test function and data row. DefinitionListService is checked
 * for every fixed list: values are added, ordered, removed and stored exactly as typed.
 * DefinitionListModel runs under QAbstractItemModelTester and is checked to write a row only when
 * the row is submitted, and to drop rows left empty. NumberingRuleService is checked for the
 * system number of each type, and for the exact refusal text and unchanged rules when an add or
 * change breaks a rule.
 */
#include "support/TestBackend.h"

#include "masterdata/DefinitionListModel.h"
#include "masterdata/DefinitionListService.h"
#include "masterdata/NumberingRuleService.h"

#include <QAbstractItemModelTester>
#include <QTest>

// Registers DefinitionTable as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(DefinitionTable)

namespace {

// Returns the first rule whose numberType matches. When none matches it returns a default
// NumberingRule, which callers recognise by its empty numberType.
NumberingRule ruleOf(NumberingRuleService &service, const QString &type)
{
    for (const NumberingRule &rule : service.rules())
        if (rule.numberType == type)
            return rule;
    return {};
}

}

class TestDefinitionServices : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for each test function and each data row, so rows added in one case never
    // reach the next.
    std::unique_ptr<ScratchAccountSet> m_set;

    Database &db() { return m_set->db(); }

    // The refusal `call` throws, or an empty text when it throws none.
    template<typename Call>
    static QString refusalOf(Call call)
    {
        // Only NumberingRuleError is caught. Any other exception escapes and fails the test
        // instead of passing for a refusal.
        try {
            call();
        } catch (const NumberingRuleError &refusal) {
            return refusal.message();
        }
        return {};
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("defs")); }
    void cleanup() { m_set.reset(); }

    // Every list of the fixed table exists with its value column: a drop-down
    // of any window can be filled, and an added value comes back.
    void everyListReadsItsValueColumn_data()
    {
        QTest::addColumn<DefinitionTable>("table");
        // One row per list that lists() returns, named by its table, so a list added to the
        // service is covered here without editing the test.
        for (const DefinitionList &list : DefinitionListService::lists())
            QTest::newRow(qPrintable(list.table)) << list.which;
    }
    void everyListReadsItsValueColumn()
    {
        QFETCH(DefinitionTable, table);
        DefinitionListService service(db());
        // insert below passes the value as the first text. The first column must therefore be the
        // value column for the value to come back through values().
        QCOMPARE(DefinitionListService::columns(table).first(), DefinitionListService::list(table).valueColumn);
        service.insert(table, {QStringLiteral("新值"), QStringLiteral("说明")});
        QVERIFY(service.values(table).contains(QStringLiteral("新值")));
    }

    void listTitlesAreTheCaptionsOfTheMenu()
    {
        QCOMPARE(DefinitionListService::list(DefinitionTable::CustomerKinds).title, QStringLiteral("客户定义"));
        QCOMPARE(DefinitionListService::list(DefinitionTable::PartnerKinds).table, QStringLiteral("DY_WLDW"));
        QCOMPARE(DefinitionListService::list(DefinitionTable::PartnerKinds).title, QStringLiteral("单位类型"));
    }

    void valuesAreDistinctNonEmptyAndInDictionaryOrder()
    {
        DefinitionListService service(db());
        // The table is cleared first, so the expected list holds only what this test adds.
        const auto table = DefinitionTable::PaymentMethods;
        for (const DefinitionRow &row : service.rows(table))
            service.remove(table, row.id);
        // The inserted texts include a duplicate and an empty one, and expected holds neither.
        // values() must therefore end with each non-empty value exactly once.
        for (const QString &value : {QStringLiteral("支票"), QStringLiteral("现金"), QStringLiteral("支票"), QString(),
                                     QStringLiteral("汇款")})
            service.insert(table, {value});
        // 汇 (huì) before 现 (xiàn) before 支 (zhī).
        const QStringList expected{QStringLiteral("汇款"), QStringLiteral("现金"), QStringLiteral("支票")};
        QCOMPARE(service.values(table), expected);
    }

    void textsAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // A single quote must come back unchanged, as must every row below. Neither quoting nor
        // trimming may alter the stored text.
        QTest::newRow("single quote") << QStringLiteral("O'Brien 银行");
        QTest::newRow("double quote") << QStringLiteral("\"特价\"");
        QTest::newRow("percent") << QStringLiteral("100%纯棉");
        // These characters are wildcards or escapes in SQL LIKE patterns, and they too must be
        // stored literally.
        QTest::newRow("underscore and backslash") << QStringLiteral("a_b\\c");
        // A statement fragment must be stored as an ordinary value, leaving DY_SPGG untouched.
        QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE DY_SPGG; --");
        // Leading and trailing blanks are kept; the value is not trimmed.
        QTest::newRow("blanks kept") << QStringLiteral("  大号 ");
    }
    void textsAreStoredAsTyped()
    {
        QFETCH(QString, text);
        DefinitionListService service(db());
        const auto table = DefinitionTable::Sizes;
        // A placeholder row is inserted first so that the text goes in through update. The later
        // check that the placeholder value has gone shows the row was changed in place.
        const qint64 id = service.insert(table, {QStringLiteral("临时"), QStringLiteral("备")});
        service.update(table, id, {text, text});
        const QList<DefinitionRow> rows = service.rows(table);
        const auto stored =
            std::find_if(rows.cbegin(), rows.cend(), [id](const DefinitionRow &r) { return r.id == id; });
        QVERIFY(stored != rows.cend());
        QCOMPARE(stored->texts, (QStringList{text, text}));
        QVERIFY(service.values(table).contains(text));
        QVERIFY(!service.values(table).contains(QStringLiteral("临时")));
    }

    void removingARowRemovesOnlyThatRow()
    {
        DefinitionListService service(db());
        const auto table = DefinitionTable::Units;
        const qint64 first = service.insert(table, {QStringLiteral("双")});
        // Two rows hold the same value, and only one remains after removing the first by id. So
        // removal goes by id, not by value.
        service.insert(table, {QStringLiteral("双")});
        service.remove(table, first);
        QVERIFY(service.values(table).contains(QStringLiteral("双")));
        const auto rows = service.rows(table);
        const auto pairs = std::count_if(rows.cbegin(), rows.cend(),
                                         [](const DefinitionRow &r) { return r.texts.first() == QStringLiteral("双"); });
        QCOMPARE(pairs, 1);
    }

    // ---- The in-place editing model ----

    void modelWritesARowWhenTheCursorLeavesIt()
    {
        DefinitionListModel model(db(), DefinitionTable::Banks);
        // From here on the tester checks the model's signals and indexes on every change and
        // reports any inconsistency as a QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reload();
        DefinitionListService service(db());
        const int stored = model.rowCount();

        model.insertEmptyRow(0);
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("招商银行")));
        // setData alone edits only the model; the database has the row only after submitRow.
        QVERIFY(!service.values(DefinitionTable::Banks).contains(QStringLiteral("招商银行")));
        model.submitRow(0);
        QVERIFY(service.values(DefinitionTable::Banks).contains(QStringLiteral("招商银行")));

        // Changing the row again updates it instead of adding another.
        model.setData(model.index(0, 0), QStringLiteral("招商银行深圳分行"));
        model.submitRow(0);
        // The count is stored + 1, so the second submit updated the row the first submit inserted
        // instead of adding another.
        QCOMPARE(service.rows(DefinitionTable::Banks).size(), stored + 1);
        QVERIFY(service.values(DefinitionTable::Banks).contains(QStringLiteral("招商银行深圳分行")));
        QVERIFY(!service.values(DefinitionTable::Banks).contains(QStringLiteral("招商银行")));
    }

    void modelDropsANewRowLeftEmpty()
    {
        DefinitionListModel model(db(), DefinitionTable::Units);
        model.reload();
        const int stored = model.rowCount();
        // The empty row is appended at index stored. Submitting it with nothing typed removes it
        // from the model and writes nothing.
        model.insertEmptyRow(stored);
        QCOMPARE(model.rowCount(), stored + 1);
        model.submitRow(stored);
        QCOMPARE(model.rowCount(), stored);
        QCOMPARE(DefinitionListService(db()).rows(DefinitionTable::Units).size(), stored);
    }

    void modelDeletesStoredAndUnstoredRows()
    {
        DefinitionListModel model(db(), DefinitionTable::Categories);
        model.reload();
        const int stored = model.rowCount();
        // The first stored value is read before it is deleted. This relies on the Categories list
        // of the template not being empty.
        const QString first = model.data(model.index(0, 0)).toString();
        model.deleteRow(0);
        model.insertEmptyRow(0);
        model.setData(model.index(0, 0), QStringLiteral("未保存"));
        // A row never submitted is deleted as well. Together the two deletes leave the model one
        // row below its stored count.
        model.deleteRow(0);
        QCOMPARE(model.rowCount(), stored - 1);
        const QStringList values = DefinitionListService(db()).values(DefinitionTable::Categories);
        QVERIFY(!values.contains(first));
        QVERIFY(!values.contains(QStringLiteral("未保存")));
    }

    void submitAllStoresEveryTypedRow()
    {
        DefinitionListModel model(db(), DefinitionTable::Units);
        model.reload();
        // This new top row gets only a remark; the next insert pushes it down to index 1.
        model.insertEmptyRow(0);
        model.setData(model.index(0, 1), QStringLiteral("只有备注"));
        model.insertEmptyRow(0);   // left empty: dropped
        // After the two inserts at the top, index 2 is the row that was first before them. So this
        // edits a stored row, which needs the Units list to start non-empty.
        model.setData(model.index(2, 0), QStringLiteral("打"));
        model.submitAll();
        DefinitionListModel reread(db(), DefinitionTable::Units);
        reread.reload();
        // A fresh model rereads the database. Equal row counts mean submitAll left the model and
        // the database with the same rows, the empty row included.
        QCOMPARE(reread.rowCount(), model.rowCount());
        QVERIFY(DefinitionListService(db()).values(DefinitionTable::Units).contains(QStringLiteral("打")));
    }

    // ---- Numbering rules ----

    void systemNumbersFollowTheTypeList_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        // Each system number is the type's place in the list, padded to three digits: the first is
        // 001 and the tenth 010.
        QTest::newRow("first") << QStringLiteral("用户编号") << QStringLiteral("001");
        QTest::newRow("ninth") << QStringLiteral("供应商编号") << QStringLiteral("009");
        QTest::newRow("tenth") << QStringLiteral("销售收入编号") << QStringLiteral("010");
        QTest::newRow("last") << QStringLiteral("销售订单编号") << QStringLiteral("016");
        // A type not in the list gets an empty number.
        QTest::newRow("unknown") << QStringLiteral("编号") << QString();
    }
    void systemNumbersFollowTheTypeList()
    {
        QFETCH(QString, type);
        QFETCH(QString, number);
        QCOMPARE(NumberingRuleService::systemNumber(type), number);
    }

    void addingChecksTheRuleBeforeWriting_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("refusal");   // empty: added
        // A missing prefix, a one-character prefix and a missing type all share this one message.
        const QString incomplete = QStringLiteral("信息输入不完全或编码长度不足2位,请重输入");
        QTest::newRow("no prefix") << QStringLiteral("配送编号") << QString() << incomplete;
        QTest::newRow("one character") << QStringLiteral("配送编号") << QStringLiteral("P") << incomplete;
        QTest::newRow("no type") << QString() << QStringLiteral("PX") << incomplete;
        QTest::newRow("three for another type")
            << QStringLiteral("配送编号") << QStringLiteral("PSX") << QStringLiteral("配送编号的编码长度不能超过2位,请重输入");
        // Suppliers may take a three-character prefix, where the row above refuses three for other
        // types.
        QTest::newRow("three for suppliers") << QStringLiteral("供应商编号") << QStringLiteral("GYX") << QString();
        QTest::newRow("two") << QStringLiteral("配送编号") << QStringLiteral("PX") << QString();
        // CG is already the prefix of the purchase rule, as changingAPrefix shows, so a prefix may
        // belong to only one rule across all types.
        QTest::newRow("prefix of another type") << QStringLiteral("配送编号") << QStringLiteral("CG")
                                                << QStringLiteral("该编码已经存在，请更换");
    }
    void addingChecksTheRuleBeforeWriting()
    {
        QFETCH(QString, type);
        QFETCH(QString, prefix);
        QFETCH(QString, refusal);
        NumberingRuleService service(db());
        // The template holds a rule for every type; free this one first.
        service.remove(ruleOf(service, type));
        // The count is taken after the removal, so both branches compare against the rules as they
        // stood when add was called.
        const auto before = service.rules().size();

        QCOMPARE(refusalOf([&] { service.add(type, prefix); }), refusal);
        const NumberingRule stored = ruleOf(service, type);
        if (refusal.isEmpty()) {
            QCOMPARE(stored.prefix, prefix);
            // The new rule's system number comes from its type, not from the caller.
            QCOMPARE(stored.systemNumber, NumberingRuleService::systemNumber(type));
            QCOMPARE(service.rules().size(), before + 1);
        } else {
            QCOMPARE(service.rules().size(), before);
        }
    }

    void aSecondRuleForOneTypeIsRefused()
    {
        NumberingRuleService service(db());
        // The template already holds a rule for this type, so add must refuse a second one.
        const auto before = service.rules();
        try {
            service.add(QStringLiteral("采购编号"), QStringLiteral("ZZ"));
            QFAIL("a second rule was added");
        } catch (const NumberingRuleError &refusal) {
            QCOMPARE(refusal.message(), QStringLiteral("记录已经存在，不允许重复添加"));
            QCOMPARE(refusal.caption(), QStringLiteral("出错"));
            QCOMPARE(refusal.reason(), NumberingRuleError::Reason::RuleExists);
        }
        QCOMPARE(service.rules().size(), before.size());
        // The refused prefix must not be recorded as in use.
        QVERIFY(!service.prefixInUse(QStringLiteral("ZZ")));
    }

    void changingAPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("refusal");
        // CX is held by no rule, so the change is accepted.
        QTest::newRow("new prefix") << QStringLiteral("CX") << QString();
        // The rule's own prefix counts as taken.
        QTest::newRow("unchanged") << QStringLiteral("CG") << QStringLiteral("该编码已经存在，请更换");
        QTest::newRow("another rule's") << QStringLiteral("XS") << QStringLiteral("该编码已经存在，请更换");
        QTest::newRow("too short") << QStringLiteral("C") << QStringLiteral("信息输入不完全或编码长度不足2位,请重输入");
    }
    void changingAPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, refusal);
        NumberingRuleService service(db());
        NumberingRule rule = ruleOf(service, QStringLiteral("采购编号"));
        QCOMPARE(rule.prefix, QStringLiteral("CG"));
        rule.prefix = prefix;
        QCOMPARE(refusalOf([&] { service.change(rule); }), refusal);
        // On a refusal the stored prefix is still CG, so change checks the rule before it writes.
        QCOMPARE(ruleOf(service, QStringLiteral("采购编号")).prefix, refusal.isEmpty() ? prefix : QStringLiteral("CG"));
    }

    void removingARule()
    {
        NumberingRuleService service(db());
        const NumberingRule rule = ruleOf(service, QStringLiteral("配送编号"));
        // remove reports whether a rule was removed: true the first time, false for a rule already
        // gone.
        QVERIFY(service.remove(rule));
        QVERIFY(!service.remove(rule));
        QVERIFY(ruleOf(service, QStringLiteral("配送编号")).numberType.isEmpty());
        // Once the rule is removed, its prefix is no longer reported as in use.
        QVERIFY(!service.prefixInUse(rule.prefix));
    }
};

QTEST_GUILESS_MAIN(TestDefinitionServices)
#include "test_definition_services.moc"
