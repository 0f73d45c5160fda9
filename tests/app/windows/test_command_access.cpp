/*
 * Checks, row by row, that each way into a command's window, whether a button in another window or
 * a tool-bar button, opens that window for a session holding every permission. It also checks that
 * the same way in is refused, with a single message naming the command's title, once that
 * command's own flag is cleared. Each data row pairs a command code, its title, the object name of
 * the window it should open, and an opener that builds the source window and clicks the way in. A
 * ModalCatcher watching for the target's object name tells whether the window came, and the bed's
 * message record holds what was said.
 */
#include "support/TestBackend.h"
#include "support/TestSession.h"
#include "support/TestWorkspace.h"
#include "support/WindowControls.h"
#include "support/WindowTestBed.h"

#include "app/windows/MainWindow.h"
#include "documents/windows/DocumentManagementWindow.h"
#include "documents/windows/ReturnWindow.h"
#include "registers/windows/RegisterWindow.h"
#include "stock/windows/StockCommands.h"
#include "stock/windows/StockWindow.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Rejects every modal window with the object name while it lives, and
// remembers whether one came.
class ModalCatcher
{
public:
    explicit ModalCatcher(const QString &objectName)
    {
        // Polls the active modal widget every 10 ms on the event loop, so it acts while the
        // modal's own loop runs inside the opener; rejecting the modal ends that loop and lets the
        // opener return instead of blocking the test.
        QObject::connect(&m_poll, &QTimer::timeout, [this, objectName] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == objectName) {
                m_caught = true;
                static_cast<QDialog *>(modal)->reject();
            }
        });
        m_poll.start(10);
    }
    // Becomes true once a matching modal has been seen and is never reset, so each check needs a
    // fresh catcher.
    bool caught() const { return m_caught; }

private:
    QTimer m_poll;
    bool m_caught = false;
};

// Builds a session that holds every permission except the flag for the given command; an empty
// command leaves every flag set. The flag index is the command's digits read past the first
// character, less one, so "M22" clears index 21 and "m15" clears index 14 whatever the letter's
// case.
Session sessionWithout(const QString &command)
{
    Session session = withEveryPermission({"YH0002", "普通用户", "李四", "测试帐套", "t"});
    if (command.isEmpty())
        return session;
    session.permissions[command.mid(1).toInt() - 1] = false;
    return session;
}

}

// Every way into a command's window asks for the command's permission: the
// buttons of other windows and the tool bar as well as the menu.
class TestCommandAccess : public QObject, private WindowTestBed
{
    Q_OBJECT

    using Opener = std::function<void(TestCommandAccess &, const Session &)>;

public:
    // Opens the window that holds the way in, clicks it, and closes it.
    template<typename W>
    void clickIn(W &window, const char *button)
    {
        window.show();
        click(window, button);
    }

private slots:
    void initTestCase()
    {
        SKIP_IF_BACKEND_UNAVAILABLE();
        QStandardPaths::setTestModeEnabled(true);
    }
    void init() { openBed(QStringLiteral("access")); }
    void cleanup() { closeBed(); }

    void everyWayInAsksForTheCommandsPermission_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Opener>("opener");

        // The stock list is loaded in query mode before its button is clicked; the window lives on
        // the stack and is destroyed when the opener returns.
        const auto stockList = [](TestCommandAccess &t, const Session &session) {
            StockWindow window(t.db(), *t.m_printDb, session, StockWindow::Mode::Query);
            window.load();
            t.clickIn(window, "BitBtn5");
        };
        // This way in wires the stock commands into a test workspace and clicks the tool button
        // directly, so it relies on the main window holding a tool button with that object name.
        const auto toolBar = [](TestCommandAccess &t, const Session &session) {
            TestWorkspace workspace(t.db(), *t.m_printDb, session);
            wireStockCommands(workspace);
            workspace.mainWindow().show();
            workspace.mainWindow().findChild<QToolButton *>(QStringLiteral("BitBtn2"))->click();
        };
        // Factories that return one opener per mode or kind, so several rows share a window type
        // and button but differ in what the window shows.
        const auto registerWindow = [](RegisterWindow::Mode mode) {
            return [mode](TestCommandAccess &t, const Session &session) {
                RegisterWindow window(t.db(), *t.m_printDb, session, mode);
                window.load();
                t.clickIn(window, "BitBtn1");
            };
        };
        const auto returnWindow = [](ReturnKind kind) {
            return [kind](TestCommandAccess &t, const Session &session) {
                ReturnWindow window(t.db(), *t.m_printDb, session, kind);
                QVERIFY(window.load());
                t.clickIn(window, "BitBtn3");
            };
        };
        const auto management = [](ManagedKind kind) {
            return [kind](TestCommandAccess &t, const Session &session) {
                DocumentManagementWindow window(t.db(), *t.m_printDb, session, kind);
                QVERIFY(window.showDocuments({}));
                t.clickIn(window, "BitBtn1");
            };
        };
        // The same command can appear under two ways in, as m15 and M25 do, and several titles
        // share one target object name, so a row passes only if its own command's flag governs
        // that particular button.
        QTest::newRow("商品调价 from the stock list") << "M22" << "商品调价" << "TForm12" << Opener(stockList);
        QTest::newRow("库存预警 from the tool bar") << "M12" << "库存预警" << "TForm22" << Opener(toolBar);
        QTest::newRow("采购入库单 from the purchase register")
            << "m15" << "采购入库单" << "TForm34" << Opener(registerWindow(RegisterWindow::Mode::Purchases));
        QTest::newRow("销售出库单 from the sales register")
            << "M25" << "销售出库单" << "TForm34" << Opener(registerWindow(RegisterWindow::Mode::Sales));
        QTest::newRow("采购退货单 from its register")
            << "M18" << "采购退货单" << "TForm6" << Opener(registerWindow(RegisterWindow::Mode::PurchaseReturns));
        QTest::newRow("销售退货单 from its register")
            << "M29" << "销售退货单" << "TForm6" << Opener(registerWindow(RegisterWindow::Mode::SalesReturns));
        QTest::newRow("采购退货明细 from the return window")
            << "M19" << "采购退货明细" << "TForm5" << Opener(returnWindow(ReturnKind::Purchase));
        QTest::newRow("销售退货明细 from the return window")
            << "M30" << "销售退货明细" << "TForm5" << Opener(returnWindow(ReturnKind::Sales));
        QTest::newRow("采购订单 from document management")
            << "M14" << "采购订单" << "TForm33" << Opener(management(ManagedKind::PurchaseOrder));
        QTest::newRow("销售订单 from document management")
            << "M24" << "销售订单" << "TForm33" << Opener(management(ManagedKind::SalesOrder));
        QTest::newRow("采购入库单 from document management")
            << "m15" << "采购入库单" << "TForm34" << Opener(management(ManagedKind::PurchaseReceipt));
        QTest::newRow("销售出库单 from document management")
            << "M25" << "销售出库单" << "TForm34" << Opener(management(ManagedKind::SalesDelivery));
        QTest::newRow("新增配送订单 from document management")
            << "M33" << "新增配送订单" << "TForm31" << Opener(management(ManagedKind::DistributionOrder));
    }
    void everyWayInAsksForTheCommandsPermission()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, target);
        QFETCH(Opener, opener);

        {
            // First, with every permission held, the way in must open the target; without this
            // half, the second half would also pass if the button did nothing at all.
            ModalCatcher catcher(target);
            opener(*this, sessionWithout(QString()));
            QVERIFY2(catcher.caught(), "the permission holder's way in opened nothing");
        }
        // Drops messages from the first run so the comparison below sees only the refusal.
        m_messages->clear();
        ModalCatcher catcher(target);
        // Now the command's flag is cleared: the target must not appear, and exactly one message,
        // the permission notice carrying this row's title, must be recorded.
        opener(*this, sessionWithout(command));
        QVERIFY(!catcher.caught());
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("您没有“%1”的权限，请与管理员联系").arg(title)});
    }
};

QTEST_MAIN(TestCommandAccess)
#include "test_command_access.moc"
