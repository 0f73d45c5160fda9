/*
 * Exercises DocumentManagementWindow through its widgets against the database of a WindowTestBed.
 * Each test writes documents through DocumentService, DocumentAuditService or plain SQL, opens the
 * window for one ManagedKind, selects a row of the bg1 list and clicks its buttons. It then checks
 * the grids, the status panel, the message boxes recorded in m_messages and the stock posted to
 * SP_XXB. m_window holds the only window, so each open replaces the last, and cleanup destroys it
 * before the bed closes. One test makes the audit wait on a write lock held through LockHolder,
 * which main can also serve.
 */
#include "support/LockHolder.h"
#include "support/WindowTestBed.h"
#include "support/TestBackend.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/TestSession.h"

#include "distribution/DistributionOrderService.h"
#include "common/windows/PleaseWaitWindow.h"
#include "documents/DocumentAuditService.h"
#include "documents/DocumentService.h"
#include "documents/windows/DocumentCommands.h"
#include "documents/windows/DocumentManagementWindow.h"
#include "reports/PrintDatabase.h"
#include "values/AppClock.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Every test acts as this session with every permission granted. Its operator id differs from the
// YH0001 that save stores, so YH0001 in the list's column 7 shows the value comes from the
// document, not from the session.
const Session kSession = withEveryPermission({"YH0002", "管理员", "张三", "测试帐套", "t"});

}

class TestDocumentManagementWindow : public QObject, private WindowTestBed
{
    Q_OBJECT

private:
    // The window under test. It is replaced by each call of open and reset in cleanup.
    std::unique_ptr<DocumentManagementWindow> m_window;

    QWidget &window() { return *m_window; }

    // Builds the window for kind over the bed's database and print database, loads its list with
    // an empty filter, and shows it. A failed load stops the whole run with qFatal, because no
    // later check could mean anything.
    DocumentManagementWindow &open(ManagedKind kind)
    {
        m_window = std::make_unique<DocumentManagementWindow>(db(), *m_printDb, kSession, kind);
        if (!m_window->showDocuments({}))
            qFatal("the list could not load");
        m_window->show();
        return *m_window;
    }

    // Returns the model behind the named table view; cell and column read display text from it.
    QAbstractItemModel *grid(const char *name) { return control<QTableView>(window(), name)->model(); }
    QString cell(const char *name, int row, int column) { return grid(name)->index(row, column).data().toString(); }
    // Collects one column from every row, top to bottom, for comparison with a QStringList; column
    // 1 holds the document numbers.
    QStringList column(const char *name, int column)
    {
        QStringList cells;
        for (int row = 0; row < grid(name)->rowCount(); ++row)
            cells << cell(name, row, column);
        return cells;
    }
    // Text of the panel0 label in StatusBar1. The window writes the chosen document's number, line
    // count and total there.
    QString panel()
    {
        return control<QStatusBar>(window(), "StatusBar1")->findChild<QLabel *>(QStringLiteral("panel0"))->text();
    }
    // Making an index in column 1 of bg1 current selects that document. This fills the bg2 line
    // grid and the status panel, and it is the document that the audit, cancel and reverse buttons
    // act on.
    void choose(int row)
    {
        auto *view = control<QTableView>(window(), "bg1");
        view->setCurrentIndex(view->model()->index(row, 1));
    }

    // Saves a one-line document of kind dated date, today by default, with unit price 2.50 and
    // other price 3.10. A quantity of 3 therefore gives an amount of 7.50. DocumentService
    // proposes the number for that kind and date, and the saved number is returned for comparison
    // with the list.
    QString save(DocumentKind kind, const QString &barcode, qint64 quantity, const QDate &date = AppClock::today())
    {
        DocumentService service(db());
        DocumentLine line;
        line.barcode = barcode;
        line.code = QStringLiteral("SP") + barcode;
        line.name = QStringLiteral("商品") + barcode;
        line.unitPrice = Money::fromFen(250);
        line.otherPrice = Money::fromFen(310);
        line.quantity = quantity;
        DocumentHeader h;
        h.partner = QStringLiteral("华东纸业");
        h.person = QStringLiteral("李四");
        h.date = date;
        h.settlement = QStringLiteral("现金");
        h.operatorId = QStringLiteral("YH0001");
        h.number = service.proposeNumber(kind, date);
        return service.save(kind, h, {line});
    }

    // Writes an unaudited sales return straight into XS_THB, dated today so the default date range
    // lists it. Its quantity is 2 of barcode, which is what auditing it adds to stock.
    void addSalesReturn(const QString &number, const QString &barcode)
    {
        db().exec(QStringLiteral("INSERT INTO XS_THB (TH_BH, XS_BH, SP_NM, SP_TM, SP_KH, SP_XSDJ, SP_XSSL, SP_XSJE, JBR, "
                                 "RQ, CZY, DJZT) VALUES (:n, 'XS1', '商品', :tm, '东方商场', 3.10, 2, 6.20, '王五', :rq, "
                                 "'YH0001', '未审核')"),
                  {{":n", number}, {":tm", barcode}, {":rq", AppClock::today().toString(QStringLiteral("yyyy-MM-dd"))}});
    }

    // Stock posted for barcode: the SP_GJSL value of its SP_XXB row.
    qint64 stockQuantity(const QString &barcode)
    {
        return db().scalar(QStringLiteral("SELECT SP_GJSL FROM SP_XXB WHERE SP_TM = :tm"), {{":tm", barcode}}).toLongLong();
    }

private slots:
    // Skips every test when the backend cannot be reached. Test mode makes QStandardPaths return
    // test locations, so what the run writes there stays out of the user's own directories.
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        openBed(QStringLiteral("manage"));
    }

    // The window is destroyed first, while the database it was built on is still open.
    void cleanup()
    {
        m_window.reset();
        closeBed();
    }

    // Opening lists the kind's unaudited documents under its titles, with
    // the search column preselected and the dates from the first of the month.
    void opensOnTheUnauditedDocumentsOfItsKind()
    {
        // Of the three documents saved, only receipt may be listed: audited is audited before the
        // window opens, and the delivery is of another kind.
        const QString receipt = save(DocumentKind::PurchaseReceipt, "6901", 3);
        const QString audited = save(DocumentKind::PurchaseReceipt, "6902", 1);
        save(DocumentKind::SalesDelivery, "6901", 1);
        DocumentAuditService(db()).audit(ManagedKind::PurchaseReceipt, audited, "YH0001", AppClock::today());
        open(ManagedKind::PurchaseReceipt);

        QCOMPARE(window().objectName(), QStringLiteral("TForm32"));
        QCOMPARE(window().windowTitle(), QStringLiteral("单据管理"));
        QCOMPARE(control<QGroupBox>(window(), "ddlx")->title(), QStringLiteral("采购入库单"));
        QCOMPARE(grid("bg1")->headerData(5, Qt::Horizontal).toString(), QStringLiteral("供应商"));
        QCOMPARE(grid("bg1")->headerData(6, Qt::Horizontal).toString(), QStringLiteral("订单状态"));
        QCOMPARE(grid("bg2")->headerData(10, Qt::Horizontal).toString(), QStringLiteral("商品总额"));
        // Column 11 of the line grid holds the other price (3.10 below) but stays hidden.
        QVERIFY(control<QTableView>(window(), "bg2")->isColumnHidden(11));
        QCOMPARE(column("bg1", 1), QStringList{receipt});
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("未审核"));
        QCOMPARE(cell("bg1", 0, 7), QStringLiteral("YH0001"));
        QVERIFY(control<QPushButton>(window(), "BitBtn1")->isEnabled());
        auto *search = control<QComboBox>(window(), "CXFS");
        QCOMPARE(search->count(), 6);
        QCOMPARE(search->currentText(), QStringLiteral("单号"));
        const QDate today = AppClock::today();
        // The range runs from the first of the current month to today; on the 15th, for example,
        // BRQ shows the 1st and ERQ the 15th.
        QCOMPARE(control<QDateEdit>(window(), "BRQ")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(control<QDateEdit>(window(), "ERQ")->date(), today);
        QCOMPARE(control<QLineEdit>(window(), "sm")->text(),
                 QStringLiteral("如需撤单请在此处填写说明。。。。。。。。。。。。"));

        // Choosing the only row fills bg2. Quantity 3 at 2.50 gives ￥7.50, the same total the
        // panel reports.
        choose(0);
        QCOMPARE(cell("bg2", 0, 1), QStringLiteral("6901"));
        QCOMPARE(cell("bg2", 0, 8), QStringLiteral("2.50"));
        QCOMPARE(cell("bg2", 0, 9), QStringLiteral("3"));
        QCOMPARE(cell("bg2", 0, 10), QStringLiteral("￥7.50"));
        QCOMPARE(cell("bg2", 0, 11), QStringLiteral("3.10"));
        QCOMPARE(panel(), QStringLiteral("系统信息：订单编号 <%1> 共有 1件商品，共计金额为:￥7.50").arg(receipt));
    }

    // 审核 posts the receipt once: the second click, or a click on a list
    // that another workstation made stale, only says it is audited already.
    void auditPostsOnceAndSaysSoAfterwards()
    {
        const QString first = save(DocumentKind::PurchaseReceipt, "6901", 3);
        const QString second = save(DocumentKind::PurchaseReceipt, "6901", 4);
        open(ManagedKind::PurchaseReceipt);
        choose(0);
        // The first audit posts 3 to stock and changes the row's status to 已审核 without reloading
        // the list.
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text, QStringLiteral("信息操作成功"));
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示B"));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("已审核"));
        // The second click is refused, and stock stays at 3.
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text, QStringLiteral("订单已经审核，无需再审核"));
        QCOMPARE(stockQuantity("6901"), qint64(3));

        // A second connection audits the other receipt after the list was read, so the window
        // still shows that row as 未审核.
        auto other = m_set->connectAgain();
        DocumentAuditService(*other).audit(ManagedKind::PurchaseReceipt, second, "YH0001", AppClock::today());
        choose(1);
        QCOMPARE(cell("bg1", 1, 6), QStringLiteral("未审核"));
        // Auditing the stale row finds it audited already, refuses, and updates the row to 已审核.
        // Stock reaches 3 + 4 = 7 through the other connection's audit alone.
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text, QStringLiteral("订单已经审核，无需再审核"));
        QCOMPARE(cell("bg1", 1, 6), QStringLiteral("已审核"));
        QCOMPARE(stockQuantity("6901"), qint64(7));
        Q_UNUSED(first);
    }

    // 审核 while another program keeps writing: the please-wait window is up
    // while the audit waits, then the user reads why it did not go through,
    // and nothing is posted.
    void auditWhileAnotherProgramWrites()
    {
        save(DocumentKind::PurchaseReceipt, "6901", 3);
        open(ManagedKind::PurchaseReceipt);
        choose(0);
        // Keeps the current limit and shortens the wait to one second, so the blocked audit gives
        // up quickly.
        const std::chrono::milliseconds limit = LockWait::limit();
        LockWait::setLimit(std::chrono::seconds(1));
        PleaseWaitWindow::showWhileWritesWait();
        // The guard clears LockWait's observer and restores the limit, also when a failing check
        // leaves the test early.
        const auto restore = qScopeGuard([limit] {
            LockWait::setObserver(nullptr);
            LockWait::setLimit(limit);
        });
        // Holds a write lock on SP_DDB, SP_CGB and SP_XSB using the bed's settings and code.
        // isHolding confirms the lock is in place before the click.
        LockHolder holder(m_set->settings(), m_set->code(),
                          LockHolder::writeLock({QStringLiteral("SP_DDB"), QStringLiteral("SP_CGB"), QStringLiteral("SP_XXB")}));
        QVERIFY(holder.isHolding());
        // True while a visible top-level widget named Form29, the please-wait window, exists.
        const auto pleaseWait = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("Form29") && top->isVisible())
                    return true;
            return false;
        };
        bool shown = false;
        // The click does not return until the audit gives up. The timer therefore polls every 10
        // ms from inside that wait, and shown latches once the window has been seen.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] { shown = shown || pleaseWait(); });
        watcher.start(10);
        click(window(), "BitBtn2");
        watcher.stop();
        QVERIFY(shown);
        // Once the click returns, the please-wait window is gone, and the only box recorded is the
        // failure message.
        QVERIFY(!pleaseWait());
        QCOMPARE(m_messages->texts(),
                 QStringList{QStringLiteral("其他工作站或任务正在写入数据，请稍后再试。\n本次操作没有保存任何数据。")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        // After the lock is released, nothing may be posted: the row is still unaudited, SP_XXB
        // has no rows, and no SP_DDB row is audited.
        QVERIFY(holder.release());
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("未审核"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_XXB")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_DDB WHERE DDZT = '已审核'")), 0);
    }

    // A receipt saved with goods that had no barcode says which line it is,
    // not that the document is empty, and stays unaudited.
    void auditNamesTheLineWithoutBarcode()
    {
        save(DocumentKind::PurchaseReceipt, QString(), 3);
        open(ManagedKind::PurchaseReceipt);
        choose(0);
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text,
                 QStringLiteral("第1行商品“商品”没有条码，审核失败。请先在商品信息中填写条码，再撤销此单并重新录入"));
        QCOMPARE(m_messages->last().caption, QStringLiteral("错误"));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("未审核"));
    }

    // Nothing chosen on an empty list: a stock document reports the empty
    // audit; an order list does nothing.
    void auditWithoutDocument()
    {
        // No document is saved, so no row can be chosen. The stock document kind reports an empty
        // audit; after the recorded boxes are cleared, the order kind records none.
        open(ManagedKind::SalesDelivery);
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text, QStringLiteral("数据为空，审核失败"));
        QCOMPARE(m_messages->last().caption, QStringLiteral("错误"));
        m_messages->clear();
        open(ManagedKind::SalesOrder);
        click(window(), "BitBtn2");
        QVERIFY(m_messages->boxes.isEmpty());
    }

    // 撤单 asks first; it cancels an unaudited document with the remark and
    // refuses audited and cancelled ones.
    void cancelAsksAndKeepsTheRemark()
    {
        const QString order = save(DocumentKind::PurchaseOrder, "6901", 3);
        const QString audited = save(DocumentKind::PurchaseOrder, "6902", 1);
        DocumentAuditService(db()).audit(ManagedKind::PurchaseOrder, audited, "YH0001", AppClock::today());
        open(ManagedKind::PurchaseOrder);
        choose(0);
        // The No answer turns down the confirmation, so the order stays unaudited. The next 撤单 is
        // confirmed and goes through.
        m_messages->answer(QMessageBox::No);
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->texts(), QStringList{"您确定要撤销此单吗？"});
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("未审核"));

        // The remark typed into sm is stored in the BZ column of the order's SP_DDB row.
        control<QLineEdit>(window(), "sm")->setText(QStringLiteral("客户不要了"));
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->last().text, QStringLiteral("订单撤销成功"));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("已撤销"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT BZ FROM SP_DDB WHERE PS_DDH = :n"), {{":n", order}}).toString(),
                 QStringLiteral("客户不要了"));
        // A second 撤单 and then an audit of the cancelled order are both refused with the same
        // text, and the status stays 已撤销.
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->last().text, QStringLiteral("订单已经撤销，无法操作"));
        click(window(), "BitBtn2");
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("已撤销"));
        QCOMPARE(m_messages->last().text, QStringLiteral("订单已经撤销，无法操作"));

        // BitBtn8 lists every document, audited ones too, so the audited order appears as row 1
        // and can be chosen.
        click(window(), "BitBtn8");
        QCOMPARE(column("bg1", 1), (QStringList{order, audited}));
        choose(1);
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->last().text, QStringLiteral("订单已经审核，无法撤销"));
        QCOMPARE(cell("bg1", 1, 6), QStringLiteral("已审核"));
    }

    // 反审核 says what it will do and asks first; it takes the audit back,
    // stock included, and the list shows 未审核. A document that is not
    // audited, or that a return still points at, is left as it is with
    // the reason.
    void reverseAsksThenTakesTheAuditBack()
    {
        const QString receipt = save(DocumentKind::PurchaseReceipt, "6901", 3);
        open(ManagedKind::PurchaseReceipt);
        choose(0);
        // Audits first so there is something to reverse; stock is now 3.
        click(window(), "BitBtn2");
        QCOMPARE(stockQuantity("6901"), qint64(3));

        // With No, the confirmation names the receipt, but the status and the stock stay as they
        // are.
        m_messages->answer(QMessageBox::No);
        click(window(), "reverseButton");
        QCOMPARE(m_messages->last().text,
                 QStringLiteral("您确定要反审核单据“%1”吗？库存将退回审核前的数量，单据回到未审核状态。").arg(receipt));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("已审核"));
        QCOMPARE(stockQuantity("6901"), qint64(3));

        // The confirmed reverse takes the stock from 3 back to 0 and sets 未审核. A further reverse
        // is refused because only audited documents qualify.
        click(window(), "reverseButton");
        QCOMPARE(m_messages->last().text, QStringLiteral("反审核成功"));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("未审核"));
        QCOMPARE(stockQuantity("6901"), qint64(0));
        click(window(), "reverseButton");
        QCOMPARE(m_messages->last().text, QStringLiteral("单据当前状态为“未审核”，只有已审核的单据才能反审核"));

        // Audits again to stock 3. An uncancelled CG_THB return whose CG_BH is the receipt number
        // then blocks the reverse. contains is used because the message carries more text around
        // this part.
        click(window(), "BitBtn2");
        QCOMPARE(stockQuantity("6901"), qint64(3));
        db().exec(QStringLiteral("INSERT INTO CG_THB (TH_BH, CG_BH, SP_NM, SP_TM, SP_THSL, DJZT) "
                                 "VALUES ('CT1', :n, '商品6901', '6901', 1, '未审核')"),
                  {{":n", receipt}});
        click(window(), "reverseButton");
        QVERIFY2(m_messages->last().text.contains(QStringLiteral("已有1张采购退货单没有撤销，不能反审核")),
                 qPrintable(m_messages->last().text));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("已审核"));
        QCOMPARE(stockQuantity("6901"), qint64(3));
    }

    // 撤单 of a document another workstation deleted meanwhile says so and
    // reads the list again, as it was filtered.
    void cancelOfADeletedDocumentRefreshesTheList()
    {
        const QString gone = save(DocumentKind::PurchaseOrder, "6901", 3);
        const QString audited = save(DocumentKind::PurchaseOrder, "6902", 1);
        DocumentAuditService(db()).audit(ManagedKind::PurchaseOrder, audited, "YH0001", AppClock::today());
        open(ManagedKind::PurchaseOrder);
        // Lists everything first, so the check after the failure can show the refresh kept this
        // filter.
        click(window(), "BitBtn8");
        QCOMPARE(column("bg1", 1), (QStringList{gone, audited}));
        // Deleting the order's SP_DDB rows on the test's own connection, after the list was read,
        // leaves the window showing a document that no longer exists.
        db().exec(QStringLiteral("DELETE FROM SP_DDB WHERE PS_DDH = :n"), {{":n", gone}});

        choose(0);
        click(window(), "BitBtn4");
        // The confirmation comes first, then the notice. The list is read again under show-all and
        // keeps only the audited order.
        QCOMPARE(m_messages->texts(), (QStringList{"您确定要撤销此单吗？", QStringLiteral("订单“%1”已不存在，可能已在其他工作站删除").arg(gone)}));
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(column("bg1", 1), QStringList{audited});
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("已审核"));
    }

    // 显示所有, 今日单据 and 查询 over the column chosen in CXFS, which later
    // openings keep.
    void listButtonsFilter()
    {
        const QDate today = AppClock::today();
        // old is dated 40 days back, before the default range that starts on the first of the
        // month.
        const QString old = save(DocumentKind::SalesDelivery, "6901", 1, today.addDays(-40));
        const QString recent = save(DocumentKind::SalesDelivery, "6902", 1);
        open(ManagedKind::SalesDelivery);
        // BitBtn8 shows both documents, numbered 1 and 2 in column 0; BitBtn9 then keeps only
        // today's.
        click(window(), "BitBtn8");
        QCOMPARE(column("bg1", 1), (QStringList{old, recent}));
        QCOMPARE(column("bg1", 0), (QStringList{"1", "2"}));
        click(window(), "BitBtn9");
        QCOMPARE(column("bg1", 1), QStringList{recent});

        // Widens the range to 60 days and searches CXFS entry 1 (条码, as the reopening below shows)
        // for a full-width ６９０１. It finds old, so the search matches the stored ASCII barcode. bg2
        // stays empty because no row is chosen.
        control<QDateEdit>(window(), "BRQ")->setDate(today.addDays(-60));
        control<QComboBox>(window(), "CXFS")->setCurrentIndex(1);
        control<QLineEdit>(window(), "GJZ")->setText(QStringLiteral("６９０１"));
        click(window(), "BitBtn6");
        QCOMPARE(column("bg1", 1), QStringList{old});
        QVERIFY(grid("bg2")->index(0, 1).data().toString().isEmpty());

        // A window of another kind opens with 条码 still chosen. The index is set back to 0 so that
        // later openings start on 单号 again.
        open(ManagedKind::PurchaseOrder);
        QCOMPARE(control<QComboBox>(window(), "CXFS")->currentText(), QStringLiteral("条码"));
        control<QComboBox>(window(), "CXFS")->setCurrentIndex(0);
    }

    // Returns: listed one line each, no new document from here, audited and
    // cancelled in their own table.
    void returnsAreListedAuditedAndCancelled()
    {
        // Both returns are written directly, because BitBtn1, the button for a new document, is
        // disabled for returns.
        addSalesReturn(QStringLiteral("XT0001"), QStringLiteral("6901"));
        addSalesReturn(QStringLiteral("XT0002"), QStringLiteral("6902"));
        open(ManagedKind::SalesReturn);
        QVERIFY(!control<QPushButton>(window(), "BitBtn1")->isEnabled());
        QCOMPARE(grid("bg1")->headerData(4, Qt::Horizontal).toString(), QStringLiteral("客户"));
        QCOMPARE(column("bg1", 1), (QStringList{"XT0001", "XT0002"}));
        QCOMPARE(cell("bg1", 0, 6), QStringLiteral("未审核"));
        // Choosing the first return shows the sales number it came from, XS1, in column 2 of bg2.
        choose(0);
        QCOMPARE(cell("bg2", 0, 2), QStringLiteral("XS1"));
        // The audit adds the return's quantity of 2 to the stock of 6901.
        click(window(), "BitBtn2");
        QCOMPARE(m_messages->last().text, QStringLiteral("信息操作成功"));
        QCOMPARE(stockQuantity("6901"), qint64(2));
        choose(1);
        // Cancelling the second return writes 已撤销 to DJZT in XS_THB.
        click(window(), "BitBtn4");
        QCOMPARE(m_messages->last().text, QStringLiteral("订单撤销成功"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT DJZT FROM XS_THB WHERE TH_BH = 'XT0002'")).toString(),
                 QStringLiteral("已撤销"));
        // Both returns are dated today, so today's list shows them, one audited and one cancelled.
        click(window(), "BitBtn9");
        QCOMPARE(column("bg1", 6), (QStringList{"已审核", "已撤销"}));
    }

    // 配送订单 (M37): its own columns and search by courier; the audit only
    // changes the status; 开单 opens the distribution order entry.
    void distributionOrdersAreListedAuditedAndEntered()
    {
        // Saves a distribution order with one line, quantity 2 at 3.10, which gives the ￥6.20 read
        // from bg2.
        DistributionOrderService service(db());
        const QDate today = AppClock::today();
        DocumentLine line;
        line.barcode = QStringLiteral("6901");
        line.code = QStringLiteral("SP0001");
        line.unitPrice = Money::fromFen(310);
        line.quantity = 2;
        const QString number = service.save({service.proposeNumber(today), QStringLiteral("王五"),
                                             QStringLiteral("东方商场"), today, today.addDays(1), QStringLiteral("YH0001")},
                                            {line});
        // A workspace with the document commands wired, so triggering M37 opens the management
        // window as the main window would.
        TestWorkspace workspace(db(), *m_printDb, kSession);
        wireDocumentCommands(workspace);
        bool entered = false;
        // The handler is registered before the trigger because the window is shown from inside it.
        // Every check below runs while that command is still in progress.
        whenShown(QStringLiteral("TForm32"), [&](QWidget *manage) {
            QCOMPARE(control<QGroupBox>(*manage, "ddlx")->title(), QStringLiteral("配送订单"));
            QAbstractItemModel *list = control<QTableView>(*manage, "bg1")->model();
            QCOMPARE(list->headerData(3, Qt::Horizontal).toString(), QStringLiteral("配送员"));
            QCOMPARE(list->headerData(5, Qt::Horizontal).toString(), QStringLiteral("配送地址"));
            QCOMPARE(list->index(0, 1).data().toString(), number);
            QCOMPARE(list->index(0, 3).data().toString(), QStringLiteral("王五"));
            QCOMPARE(list->index(0, 5).data().toString(), QStringLiteral("东方商场"));
            QCOMPARE(control<QComboBox>(*manage, "CXFS")->itemText(5), QStringLiteral("配送员"));
            auto *view = control<QTableView>(*manage, "bg1");
            view->setCurrentIndex(list->index(0, 1));
            QAbstractItemModel *lines = control<QTableView>(*manage, "bg2")->model();
            QCOMPARE(lines->index(0, 8).data().toString(), QStringLiteral("3.10"));
            QCOMPARE(lines->index(0, 10).data().toString(), QStringLiteral("￥6.20"));
            // Auditing a distribution order only changes its status: the message says so, and the
            // end of the test finds no stock rows.
            click(*manage, "BitBtn2");
            QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
            QCOMPARE(m_messages->last().text, QStringLiteral("订单审核成功"));
            QCOMPARE(list->index(0, 6).data().toString(), QStringLiteral("已审核"));

            QVERIFY(control<QPushButton>(*manage, "BitBtn1")->isEnabled());
            // BitBtn1 opens TForm31, the order entry. Its BitBtn2 is clicked to leave it, and
            // entered records that it opened.
            whenShown(QStringLiteral("TForm31"), [&](QWidget *order) {
                entered = true;
                click(*order, "BitBtn2");
            });
            click(*manage, "BitBtn1");
        });
        workspace.mainWindow().command(QStringLiteral("M37"))->trigger();
        QVERIFY(entered);
        // DISTINCT over every SP_PSB row yields the single status 已审核.
        QCOMPARE(db().scalar(QStringLiteral("SELECT DISTINCT DDZT FROM SP_PSB")).toString(), QStringLiteral("已审核"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP_XXB")), 0);
    }
};

// When LockHolder::serve takes this run from its arguments, it returns true, and the process exits
// with the code it set before any QApplication or test is created.
int main(int argc, char *argv[])
{
    if (int exitCode = 0; LockHolder::serve(argc, argv, exitCode))
        return exitCode;
    QApplication app(argc, argv);
    TestDocumentManagementWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_document_management_window.moc"
