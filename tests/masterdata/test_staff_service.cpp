/*
 * Exercises StaffService against a scratch account set that init creates afresh for every test and
 * cleanup drops, so each test starts with no staff; initTestCase skips the whole class when the
 * backend cannot be reached. The tests cover saving as an upsert keyed on the staff code, adding
 * under the next free code when the shown one was taken meanwhile, refusal of an empty code,
 * searching only in the listed columns, and removal by code.
 */
#include "support/TestBackend.h"

#include "masterdata/StaffService.h"

#include <QTest>

namespace {

// The default department lets the department search find every record saved through this helper.
StaffRecord member(const QString &code, const QString &name, const QString &department = QStringLiteral("销售部"))
{
    StaffRecord m;
    m[StaffField::Code] = code;
    m[StaffField::Name] = name;
    m[StaffField::Department] = department;
    return m;
}

// Keeps the order the service returns, which the comparisons below depend on.
QStringList names(const QList<StaffRecord> &staff)
{
    QStringList list;
    for (const StaffRecord &m : staff)
        list << m[StaffField::Name];
    return list;
}

}

class TestStaffService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("staff")); }
    void cleanup() { m_set.reset(); }

    void saveIsAnUpsertByCode()
    {
        StaffService staff(db());
        QCOMPARE(staff.proposeCode(), QStringLiteral("ZY0001"));
        QCOMPARE(staff.add(member(QStringLiteral("ZY0001"), QStringLiteral("张三"))), QStringLiteral("ZY0001"));
        StaffRecord changed = member(QStringLiteral("ZY0001"), QStringLiteral("张三丰"), QStringLiteral("采购部"));
        changed[StaffField::Email] = QStringLiteral("z@example.com");
        staff.save(changed);
        QCOMPARE(staff.all().size(), 1);
        // Comparing texts shows the save replaced every field, including the department and the
        // newly set email.
        QCOMPARE(staff.all().first().texts, changed.texts);
        // A code without a row yet is added.
        staff.save(member(QStringLiteral("ZY0007"), QStringLiteral("李四")));
        QCOMPARE(names(staff.all()), (QStringList{QStringLiteral("张三丰"), QStringLiteral("李四")}));
        // The proposal follows the highest code in use, not the first gap: with ZY0001 and ZY0007
        // stored, ZY0008 comes next although ZY0002 is free.
        QCOMPARE(staff.proposeCode(), QStringLiteral("ZY0008"));
    }

    // Adding never overwrites: a code saved meanwhile elsewhere moves the new one on.
    void addTakesTheNextFreeCode()
    {
        // A second connection to the same account set, so both services see the same rows and each
        // proposes ZY0001 before either adds.
        auto other = m_set->connectAgain();
        StaffService here(db());
        StaffService there(*other);
        const QString shown = here.proposeCode();
        QCOMPARE(there.proposeCode(), shown);
        QCOMPARE(there.add(member(shown, QStringLiteral("李四"))), QStringLiteral("ZY0001"));
        // ZY0001 is already taken through the other connection, so add stores this record under
        // ZY0002 and returns that code.
        QCOMPARE(here.add(member(shown, QStringLiteral("张三"))), QStringLiteral("ZY0002"));
        QCOMPARE(names(here.all()), (QStringList{QStringLiteral("李四"), QStringLiteral("张三")}));
    }

    void emptyCodeIsRefused()
    {
        StaffService staff(db());
        QVERIFY_THROWS_EXCEPTION(UserError, staff.save(member(QString(), QStringLiteral("张三"))));
        QVERIFY_THROWS_EXCEPTION(UserError, staff.add(member(QString(), QStringLiteral("张三"))));
        // Neither refused call stored a row.
        QVERIFY(staff.all().isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name part") << "姓名" << "三" << QStringList{"张三"};
        // The apostrophe in the keyword is matched as a plain character.
        QTest::newRow("quote") << "姓名" << "O'B" << QStringList{"O'Brien"};
        QTest::newRow("department") << "部门" << "销售" << QStringList{"张三", "O'Brien"};
        QTest::newRow("code") << "职员编号" << "0002" << QStringList{"O'Brien"};
        QTest::newRow("short code either case") << "简码" << "zs" << QStringList{"张三"};
        QTest::newRow("nothing") << "职位" << "经理" << QStringList{};
        // Full-width digits and letters are matched as their ASCII forms in the code and
        // short-code columns, and short codes match in either case; the last row shows names are
        // not folded this way.
        QTest::newRow("full-width code") << "职员编号" << "００２" << QStringList{"O'Brien"};
        QTest::newRow("full-width short code") << "简码" << "ＺＳ" << QStringList{"张三"};
        QTest::newRow("full-width name stays") << "姓名" << "Ｏ" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, column);
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        StaffService staff(db());
        StaffRecord zhang = member(QStringLiteral("ZY0001"), QStringLiteral("张三"));
        zhang[StaffField::ShortCode] = QStringLiteral("ZS");
        staff.save(zhang);
        staff.save(member(QStringLiteral("ZY0002"), QStringLiteral("O'Brien")));
        QCOMPARE(names(staff.search(column, keyword)), found);
    }

    void searchColumnOutsideTheListIsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("other column") << "备注";
        // Any column text that is not one of the five listed names is refused, whatever it
        // contains.
        QTest::newRow("statement") << "姓名 = '' OR 1=1 --";
        QTest::newRow("empty") << "";
    }
    void searchColumnOutsideTheListIsRefused()
    {
        QFETCH(QString, column);
        try {
            StaffService(db()).search(column, QStringLiteral("x"));
            QFAIL("searched an unlisted column");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), QStringLiteral("查询类别只能选择：职员编号、姓名、简码、部门、职位"));
        }
    }

    void removeByCode()
    {
        StaffService staff(db());
        staff.save(member(QStringLiteral("ZY0001"), QStringLiteral("张三")));
        staff.save(member(QStringLiteral("ZY0002"), QStringLiteral("李四")));
        staff.remove(QStringLiteral("ZY0001"));
        QCOMPARE(names(staff.all()), QStringList{QStringLiteral("李四")});
    }
};

QTEST_GUILESS_MAIN(TestStaffService)
#include "test_staff_service.moc"
