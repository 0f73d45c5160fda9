/*
 * Exercises PartnerService against a scratch account set that is created in init and dropped in
 * cleanup, so each test starts with no partners. The tests cover required-field checks, add and
 * change round trips, removal, code proposal and what happens when two connections save the same
 * code, the search modes over rows inserted raw, the definition-list choices, and the failure when
 * no numbering rule exists. The helper partner() fills the four fields that the required-field
 * test treats as mandatory. A record it builds is therefore accepted unless a test blanks one of
 * them.
 */
#include "support/TestBackend.h"

#include "masterdata/PartnerService.h"
#include "numbering/Numbering.h"

#include <QTest>

namespace {

// The message a UserError must carry when a required field is blank. It is compared verbatim, so
// it must match the service's text exactly.
const QString kIncomplete = QStringLiteral("打\"*\"号为必填项,不能为空,请核对");

// Code, Name, Contact and Phone are the four fields requiredFields expects to be refused when
// blank, so each gets a nonblank default here.
PartnerRecord partner(const QString &code, const QString &name, const QString &contact = QStringLiteral("王五"),
                      const QString &phone = QStringLiteral("13800000000"))
{
    PartnerRecord p;
    p[PartnerField::Code] = code;
    p[PartnerField::Name] = name;
    p[PartnerField::Contact] = contact;
    p[PartnerField::Phone] = phone;
    return p;
}

}

class TestPartnerService : public QObject
{
    Q_OBJECT

private:
    // A fresh set for each test function, so no rows or numbering state carry over from one test
    // to the next.
    std::unique_ptr<ScratchAccountSet> m_set;
    Database &db() { return m_set->db(); }

    // Rows written by older programs may hold NULL where ours write ''.
    void insertRaw(const QString &code, const QVariant &contact, const QString &shortCode = {})
    {
        // Bypasses PartnerService checks, so '' and NULL contacts can sit side by side. The phone
        // is always '1', which is why an exact phone search for "1" finds every row. KH_JM is an
        // empty string unless a short code is given.
        db().exec(QStringLiteral("INSERT INTO KH_XXB (KH_ID, KH_NM, KH_LXR, KH_TEL, KH_JM) VALUES (:id, :nm, :lxr, '1', :jm)"),
                  {{":id", code}, {":nm", QStringLiteral("客户") + code}, {":lxr", contact}, {":jm", shortCode}});
    }

    // Keeps the order of the search result, so comparing against the expected list also checks the
    // order the service returns rows in.
    static QStringList codes(const QList<PartnerRecord> &partners)
    {
        QStringList list;
        for (const PartnerRecord &p : partners)
            list << p[PartnerField::Code];
        return list;
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }
    void init() { m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("partners")); }
    void cleanup() { m_set.reset(); }

    void requiredFields_data()
    {
        // emptied is a PartnerField index that gets overwritten with two spaces. accepted says
        // whether add must still succeed with that field blank.
        QTest::addColumn<int>("emptied");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("code") << int(PartnerField::Code) << false;
        QTest::newRow("name") << int(PartnerField::Name) << false;
        QTest::newRow("contact") << int(PartnerField::Contact) << false;
        QTest::newRow("phone blank") << int(PartnerField::Phone) << false;
        QTest::newRow("kind") << int(PartnerField::Kind) << true;
        QTest::newRow("fax") << int(PartnerField::Fax) << true;
        QTest::newRow("bank") << int(PartnerField::Bank) << true;
    }
    void requiredFields()
    {
        QFETCH(int, emptied);
        QFETCH(bool, accepted);
        PartnerService customers(db(), PartnerKind::Customer);
        PartnerRecord p = partner(customers.proposeCode(), QStringLiteral("华东纸业"));
        p[PartnerField::Kind] = QStringLiteral("批发客户");
        p[PartnerField::Fax] = QStringLiteral("021555");
        // Two spaces rather than an empty string, so text that is blank only after trimming must
        // count as missing for the four required fields.
        p.texts[size_t(emptied)] = QStringLiteral("  ");
        if (accepted) {
            // On an empty customer list the proposed code is KH0001, and add returns the code it
            // actually stored.
            QCOMPARE(customers.add(p), QStringLiteral("KH0001"));
            QCOMPARE(customers.all().size(), 1);
            return;
        }
        try {
            customers.add(p);
            QFAIL("an incomplete partner was saved");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), kIncomplete);
            QCOMPARE(e.caption(), QStringLiteral("错误"));
        }
        // The refusal must come before anything is written.
        QVERIFY(customers.all().isEmpty());
    }

    void addedAndChangedFieldsReadBack()
    {
        PartnerService suppliers(db(), PartnerKind::Supplier);
        PartnerRecord p;
        // Every field gets a distinct value, including the optional ones, so any field that is
        // dropped or swapped with another shows up when the whole texts array is compared.
        for (int field = 0; field < PartnerFieldCount; ++field)
            p.texts[size_t(field)] = QStringLiteral("值%1").arg(field);
        p[PartnerField::Code] = suppliers.proposeCode();
        QCOMPARE(p[PartnerField::Code], QStringLiteral("GYS0001"));
        QCOMPARE(suppliers.add(p), QStringLiteral("GYS0001"));
        QCOMPARE(suppliers.record(QStringLiteral("GYS0001")).texts, p.texts);

        // Starts at 1 so field 0, the code, stays GYS0001. The record must still be found under
        // that code after the change.
        for (int field = 1; field < PartnerFieldCount; ++field)
            p.texts[size_t(field)] = QStringLiteral("新%1").arg(field);
        // An optional field that is cleared must read back empty, not keep its old value.
        p[PartnerField::Remark].clear();
        suppliers.change(p);
        QCOMPARE(suppliers.record(QStringLiteral("GYS0001")).texts, p.texts);
        QCOMPARE(suppliers.all().size(), 1);
        // Customers are a list of their own.
        QVERIFY(PartnerService(db(), PartnerKind::Customer).all().isEmpty());
        // With GYS0001 taken, the next proposal is GYS0002.
        QCOMPARE(suppliers.proposeCode(), QStringLiteral("GYS0002"));
    }

    void goneRecordIsReported()
    {
        PartnerService customers(db(), PartnerKind::Customer);
        customers.add(partner(QStringLiteral("KH0001"), QStringLiteral("甲")));
        customers.remove(QStringLiteral("KH0001"));
        QVERIFY(customers.all().isEmpty());
        // Once the row is removed, both record and change throw UserError. The check on the next
        // line shows that change did not recreate the row either.
        QVERIFY_THROWS_EXCEPTION(UserError, customers.record(QStringLiteral("KH0001")));
        QVERIFY_THROWS_EXCEPTION(UserError, customers.change(partner(QStringLiteral("KH0001"), QStringLiteral("甲"))));
        QVERIFY(customers.all().isEmpty());
    }

    // Two workstations shown the same new code: the second save takes the next one.
    void concurrentAddsGetTheirOwnCodes()
    {
        // A second connection to the same scratch database, standing for the other workstation.
        auto other = m_set->connectAgain();
        PartnerService here(db(), PartnerKind::Customer);
        PartnerService there(*other, PartnerKind::Customer);
        const QString shownHere = here.proposeCode();
        const QString shownThere = there.proposeCode();
        // Both proposals are made before either save, so both show the same next code.
        QCOMPARE(shownHere, shownThere);
        QCOMPARE(here.add(partner(shownHere, QStringLiteral("甲"))), QStringLiteral("KH0001"));
        // KH0001 is already taken here, so the second save is stored and returned as KH0002.
        // Callers must use the returned code, not the one they passed in.
        QCOMPARE(there.add(partner(shownThere, QStringLiteral("乙"))), QStringLiteral("KH0002"));
        QCOMPARE(here.record(QStringLiteral("KH0001"))[PartnerField::Name], QStringLiteral("甲"));
        QCOMPARE(here.record(QStringLiteral("KH0002"))[PartnerField::Name], QStringLiteral("乙"));
    }

    void search_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QStringList>("found");
        using S = PartnerService::SearchBy;
        // KH0001 contact 张三, KH0002 '', KH0003 NULL, KH0004 O'Neil 50%
        QTest::newRow("fuzzy empty: rows with a value") << int(S::Contact) << "" << true
                                                         << QStringList{"KH0001", "KH0004"};
        // An exact search for empty text matches both '' and NULL contacts, while a fuzzy search
        // for empty text matches only rows that hold a value.
        QTest::newRow("exact empty: '' and NULL") << int(S::Contact) << "" << false
                                                  << QStringList{"KH0002", "KH0003"};
        QTest::newRow("fuzzy part") << int(S::Contact) << "三" << true << QStringList{"KH0001"};
        // Exact matching compares the whole contact, so a single character of 张三 finds nothing.
        QTest::newRow("exact needs the whole text") << int(S::Contact) << "三" << false << QStringList{};
        QTest::newRow("exact whole") << int(S::Contact) << "张三" << false << QStringList{"KH0001"};
        QTest::newRow("quote") << int(S::Contact) << "O'N" << true << QStringList{"KH0004"};
        // % and _ are taken literally, not as wildcards. No contact contains an underscore, so "_"
        // finds nothing.
        QTest::newRow("percent matches itself") << int(S::Contact) << "%" << true << QStringList{"KH0004"};
        QTest::newRow("underscore matches itself") << int(S::Contact) << "_" << true << QStringList{};
        // Only KH0001 has a short code, stored as ZS. Lower-case zs still finds it.
        QTest::newRow("short code either case") << int(S::ShortCode) << "zs" << true << QStringList{"KH0001"};
        QTest::newRow("code") << int(S::Code) << "KH0003" << false << QStringList{"KH0003"};
        // insertRaw names each row 客户 followed by its code, so the fuzzy text KH000 matches all
        // four rows.
        QTest::newRow("name") << int(S::Name) << "KH000" << true
                              << QStringList{"KH0001", "KH0002", "KH0003", "KH0004"};
        QTest::newRow("phone") << int(S::Phone) << "1" << false
                               << QStringList{"KH0001", "KH0002", "KH0003", "KH0004"};
        // Typed in full-width mode: codes and phones are read as ASCII, names as typed.
        QTest::newRow("full-width code") << int(S::Code) << "ＫＨ０００３" << false << QStringList{"KH0003"};
        QTest::newRow("full-width short code") << int(S::ShortCode) << "ｚｓ" << true << QStringList{"KH0001"};
        QTest::newRow("full-width phone") << int(S::Phone) << "１" << false
                                          << QStringList{"KH0001", "KH0002", "KH0003", "KH0004"};
        // Name text is not converted from full width, and the stored names hold ASCII codes, so
        // nothing matches.
        QTest::newRow("full-width name stays") << int(S::Name) << "ＫＨ０００" << true << QStringList{};
    }
    void search()
    {
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(bool, fuzzy);
        QFETCH(QStringList, found);
        // Rows are inserted fresh for each data row, because init gives every run an empty set.
        insertRaw(QStringLiteral("KH0001"), QStringLiteral("张三"), QStringLiteral("ZS"));
        insertRaw(QStringLiteral("KH0002"), QStringLiteral(""));
        insertRaw(QStringLiteral("KH0003"), QVariant());
        insertRaw(QStringLiteral("KH0004"), QStringLiteral("O'Neil 50%"));
        PartnerService customers(db(), PartnerKind::Customer);
        QCOMPARE(codes(customers.search(PartnerService::SearchBy(by), text, fuzzy)), found);
    }

    void choicesComeFromTheDefinitionLists()
    {
        // The scratch set's customer kind list holds exactly three entries.
        QCOMPARE(PartnerService(db(), PartnerKind::Customer).kinds().size(), 3);
        QVERIFY(PartnerService(db(), PartnerKind::Customer).kinds().contains(QStringLiteral("批发客户")));
        QVERIFY(PartnerService(db(), PartnerKind::Supplier).kinds().contains(QStringLiteral("生产厂家")));
        QVERIFY(PartnerService(db(), PartnerKind::Supplier).banks().contains(QStringLiteral("中国银行")));
    }

    void noNumberingRuleNoCode()
    {
        // Removes the customer numbering rule. proposeCode must then throw NumberingError instead
        // of making up a code.
        db().exec(QStringLiteral("DELETE FROM BH_ZDY WHERE 编码类型 = '客户编号'"));
        QVERIFY_THROWS_EXCEPTION(NumberingError, PartnerService(db(), PartnerKind::Customer).proposeCode());
    }
};

QTEST_GUILESS_MAIN(TestPartnerService)
#include "test_partner_service.moc"
