/*
 * Checks ReturnService, which turns audited receipt or delivery lines into saved, unaudited return
 * rows, together with ReturnDraft's grid, DocumentAuditService's audit of those returns,
 * RecordCorrectionService and Schema::upgrade. Helpers in the anonymous namespace seed a scratch
 * account set with audited source lines and earlier returns. Each test then picks a line through
 * sourceLine, sets a quantity and calls save, checking the rows written, the numbers given and the
 * refusals thrown. Most tests run once per ReturnKind through kinds_data, because purchase and
 * sales returns use different tables and columns. Started with --return-three, the same executable
 * acts as one workstation process for the race test.
 */
#include "support/TestBackend.h"
#include "support/Workstations.h"

#include "db/Database.h"
#include "documents/DocumentAuditService.h"
#include "documents/ReturnDraft.h"
#include "documents/ReturnService.h"
#include "schema/Schema.h"
#include "stock/RecordCorrectionService.h"
#include "stock/StockCheckService.h"

#include <QTest>

#include <tuple>

namespace {

// Fixed date for proposed numbers and entry dates, so expected numbers such as CT202403050001
// carry 20240305 whatever day the tests run.
const QDate kToday(2024, 3, 5);

// Where each kind's audited source lines live.
struct SourceTable
{
    // Each field holds a column or table name, not a value; sourceTable fills them per kind and
    // the helpers splice them into SQL with arg.
    const char *table;
    // Column with the receipt or delivery number that a document's lines share; lineKey and the
    // helpers filter on it.
    const char *number;
    // Column with the line's own quantity, from which the amount still returnable is worked out.
    const char *quantity;
    // Column whose value sourceLine reports as the line's partner.
    const char *partner;
};

SourceTable sourceTable(ReturnKind kind)
{
    // Purchase selects the receipt line table and columns, and any other kind selects the delivery
    // ones; the names go into SQL unchecked, so they must match the schema.
    return kind == ReturnKind::Purchase ? SourceTable{"SP_CGB", "RK_BH", "SP_GJSL", "SP_GYS"}
                                        : SourceTable{"SP_XSB", "SP_XSBH", "SP_XSSL", "SP_KH"};
}

// An audited receipt or delivery line as the audit writes it: cost 2.35,
// retail 3.10.
void addAuditedLine(Database &db, ReturnKind kind, const QString &number, const QString &barcode, int quantity)
{
    const SourceTable t = sourceTable(kind);
    // Names are spliced with arg because placeholders bind only values. The fixed 2.35 and 3.10
    // are why the tests expect 235 fen for purchases and 310 for sales.
    db.exec(QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, %3, %4, ZT) "
                           "VALUES (:n, :tm, :bh, :nm, 'FYZ', '纸品', 'A4', '包', 2.35, 3.10, :sl, '华东纸业', '0')")
                .arg(QLatin1String(t.table), QLatin1String(t.number), QLatin1String(t.quantity), QLatin1String(t.partner)),
            {{":n", number}, {":tm", barcode}, {":bh", "SP" + barcode}, {":nm", "商品" + barcode}, {":sl", quantity}});
}

// An audited line of goods named 水杯 with its own barcode, price and quantity.
qint64 addCup(Database &db, ReturnKind kind, const QString &number, const QString &barcode, qint64 quantity,
              const QString &price)
{
    const SourceTable t = sourceTable(kind);
    // Both price columns get the same value, so the unit price is the same whichever column a kind
    // reads.
    db.exec(QStringLiteral("INSERT INTO %1 (%2, SP_TM, SP_BH, SP_NM, SP_GJDJ, SP_LSJ, %3, %4, ZT) "
                           "VALUES (:n, :tm, :bh, '水杯', :price, :price2, :sl, '华东纸业', '0')")
                .arg(QLatin1String(t.table), QLatin1String(t.number), QLatin1String(t.quantity), QLatin1String(t.partner)),
            {{":n", number}, {":tm", barcode}, {":bh", "SP" + barcode}, {":price", price}, {":price2", price},
             {":sl", quantity}});
    // MAX(ID) right after the insert is taken as the new row's key; this relies on the newest row
    // having the largest ID and on no other insert in between.
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(QLatin1String(t.table))).toLongLong();
}

// The receipt or delivery line a correction of that kind's source names.
CorrectionKey sourceKey(ReturnKind kind, qint64 line)
{
    // Maps the return kind onto the matching correction table so that the key addCup returned
    // names the same row for RecordCorrectionService.
    return CorrectionKey::line(kind == ReturnKind::Purchase ? CorrectionTable::Purchases : CorrectionTable::Sales, line);
}

// An earlier return of `quantity` against that line, in the given state.
void addEarlierReturn(Database &db, ReturnKind kind, const QString &returnNumber, const QString &source,
                      const QString &barcode, int quantity, const QString &state)
{
    const ReturnKindInfo &info = returnKind(kind);
    // Uses the service's own ReturnKindInfo names, so the earlier return lands in the table that
    // save writes and sourceLine counts; the state string goes into DJZT.
    db.exec(QStringLiteral("INSERT INTO %1 (TH_BH, %2, SP_NM, SP_TM, %3, DJZT) VALUES (:th, :src, :nm, :tm, :sl, :zt)")
                .arg(info.table, info.sourceColumn, info.quantityColumn),
            {{":th", returnNumber}, {":src", source}, {":nm", "商品" + barcode}, {":tm", barcode}, {":sl", quantity},
             {":zt", state}});
}

// Fixed header that saveStoresUnauditedLinesWithConsecutiveNumbers reads back; the return date is
// the day before kToday so the RQ and RDRQ checks can tell them apart.
ReturnHeader header(const QString &firstNumber)
{
    ReturnHeader h;
    h.firstNumber = firstNumber;
    h.person = QStringLiteral("李四");
    h.returnDate = QDate(2024, 3, 4);
    h.entryDate = kToday;
    h.remark = QStringLiteral("破损");
    h.operatorId = QStringLiteral("YH0001");
    return h;
}

// The row key of the line with that number and barcode (none: a number placeholder).
qint64 lineKey(Database &db, ReturnKind kind, const QString &number, const QString &barcode)
{
    const SourceTable t = sourceTable(kind);
    // COALESCE lets an empty barcode find a placeholder row whose SP_TM is null. When no row
    // matches, the scalar is null and converts to 0, which sourceLine answers with no line.
    return db.scalar(QStringLiteral("SELECT ID FROM %1 WHERE %2 = :n AND COALESCE(SP_TM, '') = :tm")
                         .arg(QLatin1String(t.table), QLatin1String(t.number)),
                     {{":n", number}, {":tm", barcode}})
        .toLongLong();
}

// A saved, unaudited return of 8 against the line; gives its number.
QString returnEightOfTen(Database &db, ReturnKind kind, qint64 line)
{
    ReturnService service(db);
    // Dereferenced unchecked: callers pass a line addCup has just made with quantity 10, so
    // returnable is 10 and 8 fits.
    std::optional<ReturnLine> picked = service.sourceLine(kind, line);
    picked->quantity = 8;
    // value(0) yields the first saved number, or an empty string if save returned none.
    return service.save(kind, header(service.proposeNumber(kind, kToday)), {*picked}).value(0);
}

ReturnLine picked(Database &db, ReturnService &service, ReturnKind kind, const QString &source, const QString &barcode,
                  qint64 quantity)
{
    // Looks the line up by number and barcode, so tests can name lines without tracking row keys.
    std::optional<ReturnLine> line = service.sourceLine(kind, lineKey(db, kind, source, barcode));
    if (!line)
        qFatal("no audited line %s", qPrintable(barcode));
    line->quantity = quantity;
    return *line;
}

int count(Database &db, const QString &sql)
{
    // Reads the first column of the first row as an int; used both for counts and for plain
    // integer columns such as SP_GJSL.
    return db.scalar(sql).toInt();
}

}

class TestReturnService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void kinds_data()
    {
        // The kind travels as int and is cast back in each test, which spares registering
        // ReturnKind as a QTest column type.
        QTest::addColumn<int>("kind");
        QTest::newRow("purchase") << int(ReturnKind::Purchase);
        QTest::newRow("sales") << int(ReturnKind::Sales);
    }

    // What is left to return of a line: its quantity less the earlier returns
    // that were not cancelled. A placeholder row is no line.
    void returnableIsWhatEarlierReturnsLeft_data() { kinds_data(); }
    void returnableIsWhatEarlierReturnsLeft()
    {
        QFETCH(int, kind);
        const ReturnKind k = ReturnKind(kind);
        ScratchAccountSet set;
        Database &db = set.db();
        addAuditedLine(db, k, "CG202403010001", "6901", 5);
        addAuditedLine(db, k, "CG202403010001", "6902", 7);
        // A row with only a number and no goods; sourceLine must give nothing for it.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('CG202403010002')")
                    .arg(QLatin1String(sourceTable(k).table), QLatin1String(sourceTable(k).number)));
        // Of the 5 received, 1 unaudited and 1 audited count and the 3 in state 已撤销 do not: 5 − 1
        // − 1 = 3 returnable.
        addEarlierReturn(db, k, "TH202403020001", "CG202403010001", "6901", 1, "未审核");
        addEarlierReturn(db, k, "TH202403020002", "CG202403010001", "6901", 1, "已审核");
        addEarlierReturn(db, k, "TH202403020003", "CG202403010001", "6901", 3, "已撤销");
        ReturnService service(db);

        const std::optional<ReturnLine> line = service.sourceLine(k, lineKey(db, k, "CG202403010001", "6901"));
        QVERIFY(line);
        QCOMPARE(line->returnable, qint64(3));
        QCOMPARE(line->barcode, QStringLiteral("6901"));
        QCOMPARE(line->partner, QStringLiteral("华东纸业"));
        // The unit price is the cost column for purchases and the retail column for sales.
        QCOMPARE(line->unitPrice, Money::fromFen(k == ReturnKind::Purchase ? 235 : 310));
        // 6902 has no earlier returns, so its whole 7 is returnable.
        QCOMPARE(service.sourceLine(k, lineKey(db, k, "CG202403010001", "6902"))->returnable, qint64(7));
        QVERIFY(!service.sourceLine(k, lineKey(db, k, "CG202403010002", "")));
        // An unknown number gives key 0 from lineKey, and sourceLine finds no line.
        QVERIFY(!service.sourceLine(k, lineKey(db, k, "CG202403010009", "6901")));
    }

    // The save writes one unaudited row per line, numbered consecutively,
    // with exact prices and refunds, and moves no stock.
    void saveStoresUnauditedLinesWithConsecutiveNumbers_data() { kinds_data(); }
    void saveStoresUnauditedLinesWithConsecutiveNumbers()
    {
        QFETCH(int, kind);
        const ReturnKind k = ReturnKind(kind);
        const ReturnKindInfo &info = returnKind(k);
        ScratchAccountSet set;
        Database &db = set.db();
        addAuditedLine(db, k, "CG202403010001", "6901", 5);
        addAuditedLine(db, k, "CG202403010001", "6902", 7);
        // Stock of 40 worth 94 yuan, checked again after the save to prove that saving moves
        // nothing.
        db.exec("INSERT INTO SP_XXB (SP_TM, SP_NM, SP_GJSL, SP_CGJE) VALUES ('6901', '商品6901', 40, 94)");
        ReturnService service(db);
        const QString first = service.proposeNumber(k, kToday);
        // The proposed number is a kind prefix, the date and a four-digit sequence starting at
        // 0001.
        QCOMPARE(first, QString(k == ReturnKind::Purchase ? "CT" : "XT") + "202403050001");

        const QStringList numbers =
            service.save(k, header(first), {picked(db, service, k, "CG202403010001", "6901", 3),
                                            picked(db, service, k, "CG202403010001", "6902", 7)});
        // Two lines get two consecutive numbers, the second being numberAfter the first.
        QCOMPARE(numbers, (QStringList{first, ReturnService::numberAfter(k, first)}));
        QCOMPARE(numbers.at(1).right(4), QStringLiteral("0002"));

        // Column order fixes the indexes read below: 5 price, 6 quantity, 7 refund.
        QSqlQuery rows = db.exec(QStringLiteral("SELECT TH_BH, %1, SP_NM, SP_TM, %2, %3, %4, %5, JBR, RQ, RDRQ, BZ, ZT, "
                                                "CZY, DJZT, SP_GG, SP_DW, SP_JM, SP_DL FROM %6 ORDER BY TH_BH")
                                     .arg(info.sourceColumn, info.partnerColumn, info.priceColumn, info.quantityColumn,
                                          info.refundColumn, info.table));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), first);
        QCOMPARE(rows.value(1).toString(), QStringLiteral("CG202403010001"));
        QCOMPARE(rows.value(2).toString(), QStringLiteral("商品6901"));
        QCOMPARE(rows.value(3).toString(), QStringLiteral("6901"));
        QCOMPARE(rows.value(4).toString(), QStringLiteral("华东纸业"));
        const qint64 price = k == ReturnKind::Purchase ? 235 : 310;
        QCOMPARE(moneyFromSql(rows.value(5)), Money::fromFen(price));
        QCOMPARE(rows.value(6).toInt(), 3);
        // Refund is quantity times unit price: 3 × 235 = 705 fen for purchases, 3 × 310 = 930 for
        // sales.
        QCOMPARE(moneyFromSql(rows.value(7)), Money::fromFen(3 * price));
        QCOMPARE(rows.value(8).toString(), QStringLiteral("李四"));
        QCOMPARE(rows.value(9).toString(), QStringLiteral("2024-03-04"));
        QCOMPARE(rows.value(10).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(rows.value(11).toString(), QStringLiteral("破损"));
        QCOMPARE(rows.value(12).toString(), QStringLiteral("0"));
        QCOMPARE(rows.value(13).toString(), QStringLiteral("YH0001"));
        QCOMPARE(rows.value(14).toString(), QStringLiteral("未审核"));
        // Spec, unit and the SP_JM and SP_DL values are copied from the source line; checked as
        // one concatenated string.
        QCOMPARE(rows.value(15).toString() + rows.value(16).toString() + rows.value(17).toString()
                     + rows.value(18).toString(),
                 QStringLiteral("A4包FYZ纸品"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), numbers.at(1));
        QCOMPARE(moneyFromSql(rows.value(7)), Money::fromFen(7 * price));
        QVERIFY(!rows.next());
        // Stock moves at the audit, not here.
        QCOMPARE(count(db, "SELECT SP_GJSL FROM SP_XXB"), 40);
        QCOMPARE(moneyFromSql(db.scalar("SELECT SP_CGJE FROM SP_XXB")), Money::fromYuan(94));
        // The saved lines count as earlier returns from now on.
        QCOMPARE(service.sourceLine(k, lineKey(db, k, "CG202403010001", "6901"))->returnable, qint64(2));
        // Proposing again skips both numbers just used.
        QCOMPARE(service.proposeNumber(k, kToday), ReturnService::numberAfter(k, numbers.at(1)));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<QString>("message");
        // One message covers an empty handler, a whitespace-only handler and an empty line list.
        const QString required = QStringLiteral("*号项为必填项，不能为空,且表格数据内不能为空");
        QTest::newRow("no handler") << "" << QList<qint64>{1} << false << required;
        QTest::newRow("blank handler") << "  " << QList<qint64>{1} << false << required;
        QTest::newRow("no lines") << "李四" << QList<qint64>{} << false << required;
        // The first line holds 2, the second 0; the message names row 2 and its goods name.
        QTest::newRow("quantity 0") << "李四" << QList<qint64>{2, 0} << false
                                    << "第2行商品“商品6902”的退货数量为0，请输入数量后再保存";
        // With twice set the first line is appended again, so the same source line appears twice.
        QTest::newRow("same line twice") << "李四" << QList<qint64>{1} << true << "该单号已经存在，请不要重复输入";
        // 5 received less the seeded unaudited return of 2 leaves 3, so 4 is refused.
        QTest::newRow("above what is left") << "李四" << QList<qint64>{4} << false
                                            << "第1行商品“商品6901”最多还能退3，当前输入数量不正确，请重新输入";
        // 3 fits the first line, but 8 exceeds the 7 of 6902, and the refusal names row 2.
        QTest::newRow("second line above") << "李四" << QList<qint64>{3, 8} << false
                                           << "第2行商品“商品6902”最多还能退7，当前输入数量不正确，请重新输入";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, person);
        QFETCH(QList<qint64>, quantities);
        QFETCH(bool, twice);
        QFETCH(QString, message);
        ScratchAccountSet set;
        Database &db = set.db();
        addAuditedLine(db, ReturnKind::Purchase, "CG202403010001", "6901", 5);
        addAuditedLine(db, ReturnKind::Purchase, "CG202403010001", "6902", 7);
        // This earlier return is the only row expected in CG_THB afterwards and is why the first
        // line's limit is 3.
        addEarlierReturn(db, ReturnKind::Purchase, "CT202403010001", "CG202403010001", "6901", 2, "未审核");
        ReturnService service(db);
        QList<ReturnLine> lines;
        const QStringList barcodes{"6901", "6902"};
        // Quantities pair with barcodes by index, so a row may list at most two.
        for (int i = 0; i < quantities.size(); ++i)
            lines << picked(db, service, ReturnKind::Purchase, "CG202403010001", barcodes.at(i), quantities.at(i));
        if (twice)
            lines << lines.first();
        ReturnHeader h = header(service.proposeNumber(ReturnKind::Purchase, kToday));
        h.person = person;
        // save must throw ReturnRefusal; if it returns, QFAIL ends the test.
        try {
            service.save(ReturnKind::Purchase, h, lines);
            QFAIL("the save went through");
        } catch (const ReturnRefusal &refusal) {
            QCOMPARE(refusal.message(), message);
        }
        // Only the seeded return remains and BH_SYB stays empty, so a refused save neither writes
        // lines nor takes a number.
        QCOMPARE(count(db, "SELECT count(*) FROM CG_THB"), 1);
        QCOMPARE(count(db, "SELECT count(*) FROM BH_SYB"), 0);
    }

    // The line went back meanwhile: another workstation's return took what
    // was left after this window had picked it.
    void returnSavedElsewhereMeanwhileIsCounted()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        addAuditedLine(db, ReturnKind::Sales, "XS202403010001", "6901", 5);
        ReturnService here(db);
        // Picked before the other workstation saves, so this copy still says 5 returnable.
        const ReturnLine mine = picked(db, here, ReturnKind::Sales, "XS202403010001", "6901", 4);
        auto otherDb = set.connectAgain();
        ReturnService other(*otherDb);
        const QString proposed = here.proposeNumber(ReturnKind::Sales, kToday);
        // The other connection saves 2 under the proposed number, leaving 5 − 2 = 3.
        QCOMPARE(other.save(ReturnKind::Sales, header(proposed), {picked(*otherDb, other, ReturnKind::Sales, "XS202403010001", "6901", 2)}),
                 QStringList{proposed});
        // The stale pick of 4 is checked against what is left now, not what was seen at pick time.
        QVERIFY_THROWS_EXCEPTION(ReturnRefusal, here.save(ReturnKind::Sales, header(proposed), {mine}));
        // With what is left it goes through, under the next number.
        ReturnLine fewer = mine;
        fewer.quantity = 3;
        // 3 fits; the proposed number is taken by then, so the save uses the one after it.
        QCOMPARE(here.save(ReturnKind::Sales, header(proposed), {fewer}),
                 QStringList{ReturnService::numberAfter(ReturnKind::Sales, proposed)});
    }

    // A number inside the run is already used: the whole run moves past it,
    // so a return's lines stay consecutive.
    void numbersStayConsecutivePastATakenOne()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        addAuditedLine(db, ReturnKind::Purchase, "CG202403010001", "6901", 5);
        addAuditedLine(db, ReturnKind::Purchase, "CG202403010001", "6902", 5);
        ReturnService service(db);
        // Marks 0002 as used; a run of two from 0001 would include it, so both lines move to 0003
        // and 0004 and 0001 stays unused.
        db.exec("INSERT INTO BH_SYB (编码类型, 编号) VALUES ('采购退货编号', 'CT202403050002')");
        const QStringList numbers =
            service.save(ReturnKind::Purchase, header("CT202403050001"),
                         {picked(db, service, ReturnKind::Purchase, "CG202403010001", "6901", 1),
                          picked(db, service, ReturnKind::Purchase, "CG202403010001", "6902", 1)});
        QCOMPARE(numbers, (QStringList{"CT202403050003", "CT202403050004"}));
        QCOMPARE(count(db, "SELECT count(*) FROM CG_THB WHERE TH_BH = 'CT202403050001'"), 0);
    }

    // Each line is limited by its own source line; the grid keeps return
    // numbers by position when a line goes.
    void draftKeepsLimitsPerLine()
    {
        ReturnDraft draft(ReturnKind::Purchase, "CT202403050009");
        // addLine refuses while no row has been picked.
        QVERIFY(!draft.addLine());   // nothing picked yet
        ReturnLine a;
        a.sourceLine = 1;
        a.sourceNumber = "CG1";
        a.name = "A";
        a.unitPrice = Money::fromFen(235);
        a.returnable = 2;
        ReturnLine b = a;
        b.sourceLine = 2;
        b.name = "B";
        b.returnable = 50;
        QCOMPARE(draft.pick(0, a), ReturnDraft::PickResult::Picked);
        QVERIFY(draft.addLine());
        // Line A is already on row 0, so picking it again on another row is refused.
        QCOMPARE(draft.pick(1, a), ReturnDraft::PickResult::Duplicate);
        QCOMPARE(draft.pick(1, b), ReturnDraft::PickResult::Picked);
        // Each row's number follows the first by position: row 1 gets 0010 after 0009.
        QCOMPARE(draft.returnNumber(1), QStringLiteral("CT202403050010"));
        // Line A, edited after B was picked, still has A's limit.
        QCOMPARE(draft.setQuantity(0, 3), ReturnDraft::QuantityResult::AboveReturnable);
        QCOMPARE(draft.lines().at(0).quantity, qint64(0));
        QCOMPARE(draft.setQuantity(0, 2), ReturnDraft::QuantityResult::Set);
        QCOMPARE(draft.setQuantity(1, 50), ReturnDraft::QuantityResult::Set);
        // B's refund is 50 × 2.35 = 117.50, shown with the currency sign.
        QCOMPARE(draft.gridRows("YH0001").at(1).at(ReturnDraft::RefundColumn), QStringLiteral("￥117.50"));
        QVERIFY(draft.addLine());
        // The new third row has nothing picked, so it takes no quantity.
        QCOMPARE(draft.setQuantity(2, 1), ReturnDraft::QuantityResult::NoLine);
        QCOMPARE(draft.lines().size(), 2);   // the empty last line is no line

        // Removing row 0 moves B up, while numbers stay with positions: row 0 keeps 0009.
        draft.removeLine(0);
        QCOMPARE(draft.rowCount(), 2);
        QCOMPARE(draft.returnNumber(0), QStringLiteral("CT202403050009"));
        QCOMPARE(draft.line(0).name, QStringLiteral("B"));
        QVERIFY(!draft.hasLine(1));
        // Two more removals leave a single empty row and no lines.
        draft.removeLine(0);
        draft.removeLine(0);
        QCOMPARE(draft.rowCount(), 1);
        QVERIFY(draft.lines().isEmpty());
    }

    // One receipt or delivery with 水杯 on two lines, different goods: each
    // line is returned on its own, up to its own quantity, at its own price,
    // and moves its own goods' stock when audited.
    void linesOfOneNameAreReturnedApart_data() { kinds_data(); }
    void linesOfOneNameAreReturnedApart()
    {
        QFETCH(int, kind);
        const ReturnKind k = ReturnKind(kind);
        const ReturnKindInfo &info = returnKind(k);
        const bool purchase = k == ReturnKind::Purchase;
        ScratchAccountSet set;
        Database &db = set.db();
        // Same number and goods name, but different barcodes, quantities and prices; only the row
        // keys tell the lines apart.
        const qint64 one = addCup(db, k, "CG202403010001", "6901", 1, "10.00");
        const qint64 ten = addCup(db, k, "CG202403010001", "6902", 10, "2.00");
        // Purchase stock starts at 1 and 10 (values 10.00 and 20.00) so the audit can take it
        // back; sales stock starts at 0 because the audit brings goods in.
        for (const auto &[barcode, quantity, value] : {std::tuple{"6901", 1, "10.00"}, std::tuple{"6902", 10, "20.00"}})
            db.exec("INSERT INTO SP_XXB (SP_TM, SP_NM, SP_GJSL, SP_CGJE) VALUES (:tm, '水杯', :sl, :je)",
                    {{":tm", barcode}, {":sl", purchase ? quantity : 0}, {":je", purchase ? value : "0"}});
        ReturnService service(db);
        std::optional<ReturnLine> first = service.sourceLine(k, one);
        std::optional<ReturnLine> second = service.sourceLine(k, ten);
        QVERIFY(first && second);
        QCOMPARE(first->returnable, qint64(1));
        QCOMPARE(first->unitPrice, Money::fromFen(1000));
        QCOMPARE(first->barcode, QStringLiteral("6901"));
        QCOMPARE(second->returnable, qint64(10));
        QCOMPARE(second->unitPrice, Money::fromFen(200));
        QCOMPARE(second->barcode, QStringLiteral("6902"));

        const QString number = service.proposeNumber(k, kToday);
        for (std::optional<ReturnLine> *line : {&first, &second}) {
            (*line)->quantity = 11;
            QVERIFY_THROWS_EXCEPTION(ReturnRefusal, service.save(k, header(number), {**line}));
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(info.table)), 0);

        first->quantity = 1;
        second->quantity = 10;
        // Full quantities of both lines; each row's LY_ID must carry its own source key, with
        // refunds 1 × 10.00 and 10 × 2.00.
        const QStringList numbers = service.save(k, header(number), {*first, *second});
        QSqlQuery rows = db.exec(QStringLiteral("SELECT LY_ID, SP_TM, %1 FROM %2 ORDER BY TH_BH").arg(info.refundColumn, info.table));
        for (const auto &[key, barcode, refund] : {std::tuple{one, "6901", 1000}, std::tuple{ten, "6902", 2000}}) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toLongLong(), key);
            QCOMPARE(rows.value(1).toString(), QLatin1String(barcode));
            QCOMPARE(moneyFromSql(rows.value(2)), Money::fromFen(refund));
        }
        // Both lines are used up by the saved returns.
        QCOMPARE(service.sourceLine(k, one)->returnable, qint64(0));
        QCOMPARE(service.sourceLine(k, ten)->returnable, qint64(0));

        DocumentAuditService audit(db);
        // Auditing each number moves stock: purchase stock falls to 0, sales stock rises to the
        // returned quantity.
        for (const QString &n : numbers)
            QCOMPARE(audit.audit(purchase ? ManagedKind::PurchaseReturn : ManagedKind::SalesReturn, n, "YH0001", kToday),
                     AuditOutcome::Audited);
        for (const auto &[barcode, quantity] : {std::pair{"6901", 1}, std::pair{"6902", 10}})
            QCOMPARE(db.scalar("SELECT SP_GJSL FROM SP_XXB WHERE SP_TM = :tm", {{":tm", barcode}}).toInt(),
                     purchase ? 0 : quantity);
    }

    // What was returned stays returned whatever the line is called later.
    void renamedLineKeepsItsReturns_data() { kinds_data(); }
    void renamedLineKeepsItsReturns()
    {
        QFETCH(int, kind);
        const ReturnKind k = ReturnKind(kind);
        ScratchAccountSet set;
        Database &db = set.db();
        const qint64 line = addCup(db, k, "CG202403010001", "6901", 10, "2.00");
        const QString number = returnEightOfTen(db, k, line);

        RecordCorrectionService correction(db);
        const CorrectionKey key = sourceKey(k, line);
        // Only the goods name changes; the key still names the same row.
        const CorrectionRecord loaded = *correction.load(key);
        CorrectionRecord renamed = loaded;
        renamed.name = QStringLiteral("保温杯");
        correction.save(key, loaded, renamed, "YH0001", kToday);

        ReturnService service(db);
        // Returns are counted by row key, not name, so 10 − 8 = 2 are left and 3 is refused.
        QCOMPARE(service.sourceLine(k, line)->returnable, qint64(2));
        ReturnLine again = *service.sourceLine(k, line);
        again.quantity = 3;
        QVERIFY_THROWS_EXCEPTION(ReturnRefusal, service.save(k, header(number), {again}));
    }

    // A line cannot be corrected below what was returned of it; should it
    // hold less all the same (an older release corrected it), the audit of
    // the return refuses and writes nothing.
    void auditRefusesAReturnTheLineNoLongerHolds_data() { kinds_data(); }
    void auditRefusesAReturnTheLineNoLongerHolds()
    {
        QFETCH(int, kind);
        const ReturnKind k = ReturnKind(kind);
        const SourceTable t = sourceTable(k);
        ScratchAccountSet set;
        Database &db = set.db();
        const qint64 line = addCup(db, k, "CG202403010001", "6901", 10, "2.00");
        const QString number = returnEightOfTen(db, k, line);

        RecordCorrectionService correction(db);
        const CorrectionKey key = sourceKey(k, line);
        const CorrectionRecord loaded = *correction.load(key);
        CorrectionRecord shrunk = loaded;
        // Correcting the quantity to 2, below the 8 already returned, must be refused with the
        // quantity left at 10.
        shrunk.quantity = QStringLiteral("2");
        try {
            correction.save(key, loaded, shrunk, "YH0001", kToday);
            QFAIL("the correction went through");
        } catch (const UserError &refusal) {
            QCOMPARE(refusal.message(), QStringLiteral("该记录已有8件退货（未撤销），数量不能少于8，数据未修改"));
        }
        const QString quantity = QStringLiteral("SELECT %1 FROM %2 WHERE ID = :id").arg(QLatin1String(t.quantity), QLatin1String(t.table));
        QCOMPARE(db.scalar(quantity, {{":id", line}}).toInt(), 10);

        const QString shrink = QStringLiteral("UPDATE %1 SET %2 = :q WHERE ID = :id").arg(QLatin1String(t.table), QLatin1String(t.quantity));
        // Writes the smaller quantity directly, past the correction service.
        db.exec(shrink, {{":q", 2}, {":id", line}});
        DocumentAuditService audit(db);
        const ManagedKind managed = k == ReturnKind::Purchase ? ManagedKind::PurchaseReturn : ManagedKind::SalesReturn;
        try {
            // The audit compares 2 against 0 audited plus 8 in this return and refuses; the status
            // stays not audited and KC_LSB stays empty.
            audit.audit(managed, number, "YH0001", kToday);
            QFAIL("the audit went through");
        } catch (const DocumentRefusal &refusal) {
            QVERIFY2(refusal.message().contains(QStringLiteral("现有数量为2，已审核退货0，本单退货8将超出原数量")),
                     qPrintable(refusal.message()));
        }
        QCOMPARE(audit.status(managed, number), DocumentAuditService::NotAudited);
        QCOMPARE(count(db, "SELECT count(*) FROM KC_LSB"), 0);

        // Gone altogether: refused as well.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :id").arg(QLatin1String(t.table)), {{":id", line}});
        // With the source row deleted the audit is refused as well.
        QVERIFY_THROWS_EXCEPTION(DocumentRefusal, audit.audit(managed, number, "YH0001", kToday));
        QCOMPARE(audit.status(managed, number), DocumentAuditService::NotAudited);

        // Reinserting the same ID with 9, which is at least 8, lets the audit pass; the number
        // matches the one addCup wrote for either kind.
        db.exec(QStringLiteral("INSERT INTO %1 (ID, %2, SP_TM, SP_NM, %3) VALUES (:id, 'CG202403010001', '6901', '水杯', 9)")
                    .arg(QLatin1String(t.table), QLatin1String(t.number), QLatin1String(t.quantity)),
                {{":id", line}});
        QCOMPARE(audit.audit(managed, number, "YH0001", kToday), AuditOutcome::Audited);
    }

    // Return lines saved before they named their source line get its key
    // when the number and goods name find exactly one audited line; the
    // others stay without, are counted, and are still matched by name.
    void upgradeKeysOldReturnLines()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        const qint64 paper = addCup(db, ReturnKind::Purchase, "CG1", "6901", 5, "1.00");
        addCup(db, ReturnKind::Purchase, "CG2", "6902", 5, "1.00");
        addCup(db, ReturnKind::Purchase, "CG2", "6903", 5, "1.00");
        const qint64 sold = addCup(db, ReturnKind::Sales, "XS1", "6901", 5, "1.00");
        // Writes return rows with no LY_ID and no quantity, as lines saved before keys existed.
        const auto addOld = [&db](const char *table, const char *sourceColumn, const QString &number, const QString &source) {
            db.exec(QStringLiteral("INSERT INTO %1 (TH_BH, %2, SP_NM, SP_TM, DJZT) VALUES (:th, :src, '水杯', '6901', '未审核')")
                        .arg(QLatin1String(table), QLatin1String(sourceColumn)),
                    {{":th", number}, {":src", source}});
        };
        // CG1 has one 水杯 line, so CT1 gets its key; CG2 has two lines and CG9 has none, so CT2 and
        // CT3 stay unkeyed.
        addOld("CG_THB", "CG_BH", "CT1", "CG1");
        addOld("CG_THB", "CG_BH", "CT2", "CG2");   // two lines of that name
        addOld("CG_THB", "CG_BH", "CT3", "CG9");   // no such line
        addOld("XS_THB", "XS_BH", "XT1", "XS1");
        // Sets the stored version to 5 before the upgrade; the storedVersion check afterwards
        // expects CurrentVersion.
        db.exec("UPDATE XT_BB SET BBH = 5");

        Schema::upgrade(db);

        QCOMPARE(Schema::storedVersion(db), Schema::CurrentVersion);
        const auto key = [&db](const char *table, const char *number) {
            return db.scalar(QStringLiteral("SELECT LY_ID FROM %1 WHERE TH_BH = :n").arg(QLatin1String(table)), {{":n", number}});
        };
        QCOMPARE(key("CG_THB", "CT1").toLongLong(), paper);
        QVERIFY(key("CG_THB", "CT2").isNull());
        QVERIFY(key("CG_THB", "CT3").isNull());
        QCOMPARE(key("XS_THB", "XT1").toLongLong(), sold);
        // CT2 and CT3 are the unkeyed lines: 2.
        QCOMPARE(ReturnService::unkeyedLines(db), qint64(2));
        // The unkeyed line still counts against each line it may mean.
        ReturnService service(db);
        const qint64 cup = lineKey(db, ReturnKind::Purchase, "CG2", "6903");
        // CT2 has no quantity yet and counts as 0, leaving 5; once it holds 2, the 6903 line of
        // CG2 drops to 3 through the match by number and name.
        QCOMPARE(service.sourceLine(ReturnKind::Purchase, cup)->returnable, qint64(5));
        db.exec("UPDATE CG_THB SET SP_THSL = 2 WHERE TH_BH = 'CT2'");
        QCOMPARE(service.sourceLine(ReturnKind::Purchase, cup)->returnable, qint64(3));
    }

    // Two workstations return against the same line at the same moment:
    // together they never take back more than was received.
    void simultaneousReturnsShareTheLimit()
    {
        ScratchAccountSet set;
        addAuditedLine(set.db(), ReturnKind::Purchase, "CG202403010001", "6901", 5);
        // Starts two workstation processes with the settings address and code, so both reach the
        // same account set.
        const QStringList outputs =
            Workstations::run(2, {QStringLiteral("--return-three"), set.settings().address, set.code()});
        QCOMPARE(outputs.size(), 2);
        // Each wants 3 of 5, so exactly one output may say saved.
        QCOMPARE(QStringList(outputs).join(' ').count(QStringLiteral("saved")), 1);
        // The total returned against the line is the 3 of the single save.
        QCOMPARE(count(set.db(), "SELECT SUM(SP_THSL) FROM CG_THB"), 3);
    }
};

// With --return-three FOLDER CODE GOFILE the executable is one workstation of
// the race above: it picks the line, waits for the other, and tries to return 3.
int returnThree(const QString &folder, const QString &code, const QString &goFile)
{
    // Each process opens its own connection from the folder and code it was given.
    Database db(TestBackend::settings(folder), code);
    ReturnService service(db);
    const ReturnLine line = picked(db, service, ReturnKind::Purchase, "CG202403010001", "6901", 3);
    // Uses the current date, not kToday, since the number is only proposed here.
    const QString proposed = service.proposeNumber(ReturnKind::Purchase, QDate::currentDate());
    // Waits until both processes have picked the line, so both saw 5 returnable before either
    // saves.
    Workstations::waitAtBarrier(goFile);
    try {
        service.save(ReturnKind::Purchase, header(proposed), {line});
        // The parent counts these printed words to tell which save went through.
        std::printf("saved\n");
    } catch (const ReturnRefusal &) {
        std::printf("refused\n");
    }
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Five arguments: the program, the flag, then folder, code and go-file.
    if (argc == 5 && qstrcmp(argv[1], "--return-three") == 0)
        return returnThree(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    TestReturnService test;
    // Without the flag the executable runs the test slots as usual.
    return QTest::qExec(&test, argc, argv);
}

#include "test_return_service.moc"
