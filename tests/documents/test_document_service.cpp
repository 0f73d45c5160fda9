#include "support/LockHolder.h"
#include "support/TestBackend.h"
#include "support/Workstations.h"

#include "db/Database.h"
#include "documents/DocumentDraft.h"
#include "documents/DocumentService.h"
#include "values/DateText.h"

#include <QSet>
#include <QTest>

#include <functional>

namespace {

const QDate kToday(2024, 3, 5);

void addCatalogueGoods(Database &db, const QString &code, const QString &barcode, const QString &cost,
                       const QString &retail)
{
    db.exec(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_DW, SP_GG, SP_GJDJ, SP_LSJ) "
                           "VALUES (:bh, :tm, :nm, 'SP', '文具', '支', '0.5mm', :gj, :ls)"),
            {{":bh", code}, {":tm", barcode}, {":nm", QStringLiteral("商品") + code}, {":gj", cost}, {":ls", retail}});
}

void addStock(Database &db, const QString &code, const QString &barcode, int quantity)
{
    db.exec(QStringLiteral("INSERT INTO SP_XXB (SP_BH, SP_TM, SP_NM, SP_GJSL, SP_GJDJ, SP_LSJ, SP_CGJE) "
                           "VALUES (:bh, :tm, :nm, :sl, 2.50, 3.10, 0)"),
            {{":bh", code}, {":tm", barcode}, {":nm", QStringLiteral("库存") + code}, {":sl", quantity}});
}

DocumentHeader header(const QString &number)
{
    DocumentHeader h;
    h.number = number;
    h.partner = QStringLiteral("华东纸业");
    h.person = QStringLiteral("张三");
    h.date = kToday;
    h.settlement = QStringLiteral("现金");
    h.remark = QStringLiteral("备注");
    h.operatorId = QStringLiteral("YH0001");
    return h;
}

DocumentLine line(const QString &barcode, qint64 quantity, qint64 unitFen, qint64 otherFen)
{
    DocumentLine l;
    l.barcode = barcode;
    l.code = QStringLiteral("SP") + barcode;
    l.name = QStringLiteral("商品") + barcode;
    l.unitPrice = Money::fromFen(unitFen);
    l.otherPrice = Money::fromFen(otherFen);
    l.quantity = quantity;
    return l;
}

int count(Database &db, const QString &sql, const SqlParams &params = {})
{
    return db.scalar(sql, params).toInt();
}

void auditOrder(Database &db, const QString &number)
{
    db.exec(QStringLiteral("UPDATE SP_DDB SET DDZT = '已审核' WHERE PS_DDH = :n"), {{":n", number}});
}

}

class TestDocumentService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void purchaseOrderStoresEveryLineExactly()
    {
        ScratchAccountSet set;
        DocumentService service(set.db());
        const QString proposed = service.proposeNumber(DocumentKind::PurchaseOrder, kToday);
        QCOMPARE(proposed, QStringLiteral("CD202403050001"));
        const QString number = service.save(DocumentKind::PurchaseOrder, header(proposed),
                                            {line("6901", 3, 250, 310), line("6902", 7, 1999, 2500)});
        QCOMPARE(number, proposed);

        QSqlQuery rows = set.db().exec(QStringLiteral(
            "SELECT PS_DDH, LX, DDZT, DDRQ, GK, JBR, JSFS, CZY, SP_TM, SP_GJDJ, SP_LSJ, SP_SL, ZJE FROM SP_DDB ORDER BY ID"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), number);
        QCOMPARE(rows.value(1).toString(), QStringLiteral("采购订单"));
        QCOMPARE(rows.value(2).toString(), QStringLiteral("未审核"));
        QCOMPARE(rows.value(3).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(rows.value(6).toString(), QStringLiteral("现金"));
        QCOMPARE(rows.value(8).toString(), QStringLiteral("6901"));
        QCOMPARE(moneyFromSql(rows.value(9)), Money::fromFen(250));
        QCOMPARE(moneyFromSql(rows.value(10)), Money::fromFen(310));
        QCOMPARE(rows.value(11).toInt(), 3);
        QCOMPARE(moneyFromSql(rows.value(12)), Money::fromFen(750));
        QVERIFY(rows.next());
        QCOMPARE(moneyFromSql(rows.value(12)), Money::fromFen(13993));
        QVERIFY(!rows.next());
        // An order reserves nothing in the detail tables.
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_CGB")), 0);
    }

    // A sales document stores the retail price as SP_LSJ and the cost as SP_GJDJ.
    void salesPricesGoToTheirColumns()
    {
        ScratchAccountSet set;
        DocumentService service(set.db());
        const QString number = service.save(DocumentKind::SalesDelivery,
                                            header(service.proposeNumber(DocumentKind::SalesDelivery, kToday)),
                                            {line("6901", 2, 310, 250)});
        QSqlQuery row = set.db().exec(QStringLiteral("SELECT SP_GJDJ, SP_LSJ, ZJE, LX, BZ FROM SP_DDB"));
        QVERIFY(row.next());
        QCOMPARE(moneyFromSql(row.value(0)), Money::fromFen(250));
        QCOMPARE(moneyFromSql(row.value(1)), Money::fromFen(310));
        QCOMPARE(moneyFromSql(row.value(2)), Money::fromFen(620));
        QCOMPARE(row.value(3).toString(), QStringLiteral("销售出库单"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("备注"));
        QCOMPARE(set.db().scalar(QStringLiteral("SELECT SP_XSBH FROM SP_XSB")).toString(), number);
    }

    // Receipts reserve their number, so the next one moves on before any audit.
    void receiptsReserveConsecutiveNumbers()
    {
        ScratchAccountSet set;
        DocumentService service(set.db());
        QStringList numbers;
        for (int i = 0; i < 2; ++i)
            numbers << service.save(DocumentKind::PurchaseReceipt,
                                    header(service.proposeNumber(DocumentKind::PurchaseReceipt, kToday)),
                                    {line("6901", 1, 100, 120)});
        QCOMPARE(numbers, QStringList({"CG202403050001", "CG202403050002"}));
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_CGB WHERE SP_TM IS NULL")), 2);
    }

    // Two workstations proposed the same number: the second save takes the
    // next one and says so by returning it.
    void numberTakenMeanwhileMovesOn()
    {
        ScratchAccountSet set;
        DocumentService here(set.db());
        auto otherDb = set.connectAgain();
        DocumentService other(*otherDb);
        const QString proposed = here.proposeNumber(DocumentKind::PurchaseReceipt, kToday);
        QCOMPARE(other.proposeNumber(DocumentKind::PurchaseReceipt, kToday), proposed);
        QCOMPARE(other.save(DocumentKind::PurchaseReceipt, header(proposed), {line("6901", 1, 100, 120)}), proposed);
        const QString mine = here.save(DocumentKind::PurchaseReceipt, header(proposed), {line("6902", 1, 100, 120)});
        QCOMPARE(mine, QStringLiteral("CG202403050002"));
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_DDB WHERE PS_DDH = :n"), {{":n", mine}}), 1);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("person");
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("priceFen");
        QTest::addColumn<QString>("message");
        const int order = int(DocumentKind::PurchaseOrder);
        const int receipt = int(DocumentKind::PurchaseReceipt);
        const qint64 fen = 100;
        QTest::newRow("order without partner") << order << "" << "张三" << 1 << qint64(1) << fen << "供应商/客户和负责人不能为空";
        QTest::newRow("order without person") << order << "华东" << " " << 1 << qint64(1) << fen << "供应商/客户和负责人不能为空";
        QTest::newRow("receipt without person") << receipt << "华东" << "" << 1 << qint64(1) << fen << "供应商/客户和经办人不能为空";
        QTest::newRow("no lines") << receipt << "华东" << "张三" << 0 << qint64(1) << fen << "单据中没有商品，请先录入商品后再保存";
        QTest::newRow("quantity 0") << receipt << "华东" << "张三" << 2 << qint64(0) << fen
                                    << "第1行商品“商品6900”的数量为0，请输入数量后再保存";
        // Once a line of ¥-84467440837095520.
        QTest::newRow("999,999,999 units") << receipt << "华东" << "张三" << 1 << qint64(999'999'999) << fen
                                           << "第1行商品“商品6900”的数量不能超过99,999,999";
        QTest::newRow("price stored before the limit") << order << "华东" << "张三" << 1 << qint64(1)
                                                       << qint64(10'000'000'000)
                                                       << "第1行商品“商品6900”的单价不能超过9,999,999.99，请确认";
        QTest::newRow("line beyond the money range") << receipt << "华东" << "张三" << 1 << qint64(99'999'999)
                                                     << qint64(999'999'999)
                                                     << "第1行商品“商品6900”的金额超出允许范围（最多￥9,999,999,999,999.99）";
        QTest::newRow("total beyond the money range") << receipt << "华东" << "张三" << 2 << qint64(600'000)
                                                      << qint64(999'999'999)
                                                      << "单据的共计金额超出允许范围（最多￥9,999,999,999,999.99）";
    }
    void refusalsWriteNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, partner);
        QFETCH(QString, person);
        QFETCH(int, lines);
        QFETCH(qint64, quantity);
        QFETCH(qint64, priceFen);
        QFETCH(QString, message);
        ScratchAccountSet set;
        DocumentService service(set.db());
        DocumentHeader h = header(service.proposeNumber(DocumentKind(kind), kToday));
        h.partner = partner;
        h.person = person;
        QList<DocumentLine> list;
        for (int i = 0; i < lines; ++i)
            list << line(QStringLiteral("690%1").arg(i), quantity, priceFen, 120);
        try {
            service.save(DocumentKind(kind), h, list);
            QFAIL("the save went through");
        } catch (const DocumentRefusal &refusal) {
            QCOMPARE(refusal.message(), message);
        }
        for (const char *table : {"SP_DDB", "SP_CGB", "BH_SYB"})
            QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0);
    }

    // Quotes, wildcards, very long text and characters beyond GBK are data.
    void awkwardTextIsStoredAsTyped()
    {
        ScratchAccountSet set;
        DocumentService service(set.db());
        DocumentHeader h = header(service.proposeNumber(DocumentKind::SalesOrder, kToday));
        h.partner = QStringLiteral("O'Brien %_ 商行 😀 𠀀");
        h.person = QString(5000, QChar(u'长'));
        DocumentLine l = line("6901", 1, 100, 80);
        l.name = QStringLiteral("a'b\"c;--");
        const QString number = service.save(DocumentKind::SalesOrder, h, {l});
        QSqlQuery row = set.db().exec(QStringLiteral("SELECT GK, JBR, SP_MC FROM SP_DDB WHERE PS_DDH = :n"), {{":n", number}});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), h.partner);
        QCOMPARE(row.value(1).toString(), h.person);
        QCOMPARE(row.value(2).toString(), l.name);
    }

    void goodsAreFoundWhereTheKindSellsFrom()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        addCatalogueGoods(db, QStringLiteral("SP0001"), QStringLiteral("6901234567890"), QStringLiteral("2.50"),
                          QStringLiteral("3.10"));
        addStock(db, QStringLiteral("SP0002"), QStringLiteral("6900000000002"), 4);
        DocumentService service(db);

        const auto bought = service.goodsByBarcode(DocumentKind::PurchaseReceipt, QStringLiteral("６９０１２３４５６７８９０"));
        QVERIFY(bought);
        QCOMPARE(bought->code, QStringLiteral("SP0001"));
        QCOMPARE(bought->unitPrice, Money::fromFen(250));
        QCOMPARE(bought->otherPrice, Money::fromFen(310));
        QVERIFY(!bought->stockLimit);
        // Sales sell only what has a stock row, and know how much there is.
        QVERIFY(!service.goodsByBarcode(DocumentKind::SalesOrder, QStringLiteral("6901234567890")));
        const auto sold = service.goodsByCode(DocumentKind::SalesDelivery, QStringLiteral("SP0002"));
        QVERIFY(sold);
        QCOMPARE(sold->unitPrice, Money::fromFen(310));
        QCOMPARE(sold->stockLimit, std::optional<qint64>(4));
        QVERIFY(!service.goodsByBarcode(DocumentKind::PurchaseOrder, QStringLiteral("nope")));
    }

    // Each sales line keeps the stock of its own goods as its limit.
    void draftKeepsTheStockLimitPerLine()
    {
        DocumentDraft draft(DocumentKind::SalesDelivery);
        DocumentLine few = line("A", 0, 100, 80);
        few.stockLimit = 2;
        DocumentLine many = line("B", 0, 100, 80);
        many.stockLimit = 50;
        QVERIFY(draft.add(few));
        QVERIFY(draft.add(many));
        QVERIFY(!draft.add(few));
        QCOMPARE(draft.setQuantity(0, 2), DocumentDraft::QuantityResult::Set);
        QCOMPARE(draft.setQuantity(0, 3), DocumentDraft::QuantityResult::AboveStock);
        QCOMPARE(draft.lines().at(0).quantity, qint64(2));
        QCOMPARE(draft.setQuantity(1, 50), DocumentDraft::QuantityResult::Set);
        QCOMPARE(draft.setQuantity(2, 1), DocumentDraft::QuantityResult::NoLine);
        draft.remove(0);
        QCOMPARE(draft.lines().size(), 1);
        QCOMPARE(draft.gridRows({}).at(0).value(0), QStringLiteral("1"));
        QCOMPARE(DocumentService::totalText(draft.lines()), QStringLiteral("共计金额：￥50.00"));
    }

    // Stock rows are keyed by barcode: goods without one are refused when a
    // line is made of them, picked, sold from stock or imported from an order.
    void goodsWithoutBarcodeAreRefused()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        addCatalogueGoods(db, QStringLiteral("SP0001"), QString(), QStringLiteral("2.50"), QStringLiteral("3.10"));
        addCatalogueGoods(db, QStringLiteral("SP0002"), QStringLiteral("6902"), QStringLiteral("2.50"), QStringLiteral("3.10"));
        addStock(db, QStringLiteral("SP0003"), QStringLiteral(" "), 4);
        DocumentService service(db);
        const auto refusal = [](const std::function<void()> &work) {
            try {
                work();
            } catch (const DocumentRefusal &refused) {
                return refused.message();
            }
            return QString();
        };
        QCOMPARE(refusal([&] { service.goodsByCode(DocumentKind::PurchaseReceipt, QStringLiteral("SP0001")); }),
                 QStringLiteral("商品“商品SP0001”没有条码，请先在商品信息中填写条码"));
        QCOMPARE(refusal([&] { service.goodsByCode(DocumentKind::SalesDelivery, QStringLiteral("SP0003")); }),
                 QStringLiteral("商品“库存SP0003”没有条码，请先在商品信息中填写条码"));
        // An empty barcode typed with Enter finds nothing rather than such goods.
        QVERIFY(!service.goodsByBarcode(DocumentKind::PurchaseOrder, QString()));

        // An order saved with such goods before the rule cannot be imported.
        const QString order = service.save(DocumentKind::PurchaseOrder, header(service.proposeNumber(DocumentKind::PurchaseOrder, kToday)),
                                           {line("6902", 1, 250, 310), line(QString(), 2, 250, 310)});
        auditOrder(db, order);
        QCOMPARE(refusal([&] { service.orderLines(DocumentKind::PurchaseReceipt, order); }),
                 QStringLiteral("商品“商品”没有条码，请先在商品信息中填写条码"));
    }

    // A quantity past the limit, or one that takes a line or the total out of
    // Money's range, is refused and the line keeps its quantity.
    void draftRefusesQuantitiesBeyondTheLimits()
    {
        DocumentDraft draft(DocumentKind::PurchaseReceipt);
        QVERIFY(draft.add(line("A", 0, 999'999'999, 0)));
        QVERIFY(draft.add(line("B", 0, 999'999'999, 0)));
        QCOMPARE(draft.setQuantity(0, 999'999'999), DocumentDraft::QuantityResult::AboveLimit);
        QCOMPARE(draft.setQuantity(0, 99'999'999), DocumentDraft::QuantityResult::AboveMoneyRange);
        QCOMPARE(draft.setQuantity(0, 600'000), DocumentDraft::QuantityResult::Set);
        QCOMPARE(draft.setQuantity(1, 600'000), DocumentDraft::QuantityResult::AboveMoneyRange);
        QCOMPARE(draft.setQuantity(1, 400'000), DocumentDraft::QuantityResult::Set);
        QCOMPARE(draft.lines().at(0).quantity, qint64(600'000));
        QCOMPARE(DocumentService::totalText(draft.lines()), QStringLiteral("共计金额：￥9,999,999,990,000.00"));
        QCOMPARE(DocumentDraft::refusalText(DocumentDraft::QuantityResult::AboveLimit),
                 QStringLiteral("数量不能超过99,999,999"));
        QCOMPARE(DocumentDraft::refusalText(DocumentDraft::QuantityResult::AboveMoneyRange),
                 QStringLiteral("金额超出允许范围（最多￥9,999,999,999,999.99）"));
    }

    void importMarksTheOrderProcessed()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentService service(db);
        const QString order = service.save(DocumentKind::PurchaseOrder,
                                           header(service.proposeNumber(DocumentKind::PurchaseOrder, kToday)),
                                           {line("6901", 3, 250, 310), line("6902", 1, 100, 120)});
        // A sales order under the same number is another document.
        db.exec(QStringLiteral("INSERT INTO SP_DDB (PS_DDH, LX, DDZT, SP_TM, SP_SL) VALUES (:n, '销售订单', '已审核', 'X', 9)"),
                {{":n", order}});
        QVERIFY(service.importableOrders(DocumentKind::PurchaseReceipt).isEmpty());
        auditOrder(db, order);
        db.exec(QStringLiteral("UPDATE SP_DDB SET DDZT = '已审核' WHERE LX = '销售订单'"));

        const QList<OrderSummary> offered = service.importableOrders(DocumentKind::PurchaseReceipt);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.at(0).number, order);
        const QList<DocumentLine> lines = service.orderLines(DocumentKind::PurchaseReceipt, order);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).amount(), Money::fromFen(750));

        DocumentHeader h = header(service.proposeNumber(DocumentKind::PurchaseReceipt, kToday));
        h.importedOrder = order;
        service.save(DocumentKind::PurchaseReceipt, h, lines);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_DDB WHERE PS_DDH = :n AND DDZT = '已处理'"), {{":n", order}}), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_DDB WHERE LX = '销售订单' AND DDZT = '已审核'")), 1);
        QVERIFY(service.importableOrders(DocumentKind::PurchaseReceipt).isEmpty());
    }

    // Another workstation imported the order meanwhile: nothing is written.
    void importOfAnOrderTakenElsewhereIsRefused()
    {
        ScratchAccountSet set;
        Database &db = set.db();
        DocumentService service(db);
        const QString order = service.save(DocumentKind::SalesOrder,
                                           header(service.proposeNumber(DocumentKind::SalesOrder, kToday)),
                                           {line("6901", 3, 310, 250)});
        auditOrder(db, order);
        const QList<DocumentLine> lines = service.orderLines(DocumentKind::SalesDelivery, order);
        db.exec(QStringLiteral("UPDATE SP_DDB SET DDZT = '已处理' WHERE PS_DDH = :n"), {{":n", order}});

        DocumentHeader h = header(service.proposeNumber(DocumentKind::SalesDelivery, kToday));
        h.importedOrder = order;
        QVERIFY_THROWS_EXCEPTION(DocumentRefusal, service.save(DocumentKind::SalesDelivery, h, lines));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_DDB WHERE LX = '销售出库单'")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM SP_XSB")), 0);
    }

    // A receipt saved while another program (an import, the demo documents)
    // keeps writing: after the wait the user reads why, and nothing of the
    // receipt is stored, not even its number.
    void saveWhileAnotherProgramWritesIsRefusedInWords()
    {
        ObservedLockWait wait(std::chrono::seconds(1));
        ScratchAccountSet set;
        LockHolder holder(set.settings(), set.code(),
                          LockHolder::writeLock({QStringLiteral("SP_DDB"), QStringLiteral("SP_CGB")}));
        QVERIFY(holder.isHolding());
        DocumentService service(set.db());
        try {
            service.save(DocumentKind::PurchaseReceipt, header(QStringLiteral("CG2024030501")),
                         {line("1", 2, 100, 120), line("2", 3, 100, 120)});
            QFAIL("saved through another program's write lock");
        } catch (const DbError &error) {
            QCOMPARE(error.message(), QStringLiteral("其他工作站或任务正在写入数据，请稍后再试。\n本次操作没有保存任何数据。"));
        }
        QVERIFY(wait.toldWholeWait());
        QVERIFY(holder.release());
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_DDB")), 0);
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(*) FROM SP_CGB")), 0);
    }

    // Two workstations save receipts at the same moment: every receipt gets
    // its own number and keeps all its lines.
    void simultaneousReceiptsGetTheirOwnNumbers()
    {
        ScratchAccountSet set;
        constexpr int kReceipts = 15;
        const QStringList outputs = Workstations::run(
            2, {QStringLiteral("--save-receipts"), set.settings().address, set.code(), QString::number(kReceipts)});
        QCOMPARE(outputs.size(), 2);
        QSet<QString> numbers;
        for (const QString &output : outputs)
            for (const QString &number : output.split(QLatin1Char('\n')))
                numbers.insert(number.trimmed());
        QCOMPARE(numbers.size(), 2 * kReceipts);
        QSqlQuery perNumber = set.db().exec(QStringLiteral("SELECT PS_DDH, count(*) FROM SP_DDB GROUP BY PS_DDH"));
        int documents = 0;
        while (perNumber.next()) {
            ++documents;
            QVERIFY(numbers.contains(perNumber.value(0).toString()));
            QCOMPARE(perNumber.value(1).toInt(), 3);
        }
        QCOMPARE(documents, 2 * kReceipts);
        QCOMPARE(count(set.db(), QStringLiteral("SELECT count(DISTINCT RK_BH) FROM SP_CGB")), 2 * kReceipts);
        std::printf("%d receipts saved by 2 workstations at once, %d distinct numbers\n", 2 * kReceipts,
                    int(numbers.size()));
    }
};

// With --save-receipts FOLDER CODE N GOFILE the executable is one workstation
// of the race above: it saves N three-line receipts, each with the number it
// was proposed, and prints the numbers it got.
int saveReceipts(const QString &folder, const QString &code, int receipts, const QString &goFile)
{
    Database db(TestBackend::settings(folder), code);
    DocumentService service(db);
    Workstations::waitAtBarrier(goFile);
    for (int i = 0; i < receipts; ++i) {
        const QString proposed = service.proposeNumber(DocumentKind::PurchaseReceipt, QDate::currentDate());
        std::printf("%s\n", qPrintable(service.save(DocumentKind::PurchaseReceipt, header(proposed),
                                                    {line("1", 1, 100, 120), line("2", 2, 100, 120),
                                                     line("3", 3, 100, 120)})));
    }
    return 0;
}

int main(int argc, char *argv[])
{
    if (int exitCode = 0; LockHolder::serve(argc, argv, exitCode))
        return exitCode;
    if (argc == 6 && qstrcmp(argv[1], "--save-receipts") == 0) {
        QCoreApplication app(argc, argv);
        return saveReceipts(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]),
                            QString::fromLocal8Bit(argv[5]));
    }
    QCoreApplication app(argc, argv);
    TestDocumentService test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_document_service.moc"
