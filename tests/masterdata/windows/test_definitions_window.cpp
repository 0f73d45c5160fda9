/*
 * Drives DefinitionsWindow through its named child controls as an operator would, in its
 * numbering-rule, definition-list and stock-warning modes, and checks the buttons and fields it
 * shows, the message boxes MessageRecorder captures, and what NumberingRuleService,
 * DefinitionListService, StockWarningSettings and AppConfig then read back. init renews the
 * program folder and creates a fresh scratch account set and recorder for each test. Helpers open
 * the window in one mode with show() and perform clicks, double-clicks and typing; the
 * numbering-rule tests rely on the rules the account-set template creates, such as the purchase
 * rule with prefix CG.
 */
#include "support/MessageRecorder.h"
#include "support/TempProgramFolder.h"
#include "support/TestBackend.h"
#include "support/WindowControls.h"

#include "common/windows/LockTimer.h"
#include "config/AppConfig.h"
#include "masterdata/DefinitionListService.h"
#include "masterdata/NumberingRuleService.h"
#include "masterdata/StockWarningSettings.h"
#include "masterdata/windows/DefinitionsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Status bar texts after a prefix check, compared exactly.
const QString kPrefixExists = QStringLiteral("系统提示:编码已经存在");
const QString kPrefixFree = QStringLiteral("系统提示:编码可以使用");

// Returns an empty string when no rule has that type, which is how the tests see a deleted rule.
QString prefixOf(Database &db, const QString &type)
{
    for (const NumberingRule &rule : NumberingRuleService(db).rules())
        if (rule.numberType == type)
            return rule.prefix;
    return {};
}

}

class TestDefinitionsWindow : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    std::unique_ptr<ScratchAccountSet> m_set;
    // Each opener replaces the window, destroying the one before it.
    std::unique_ptr<DefinitionsWindow> m_window;
    std::unique_ptr<MessageRecorder> m_messages;

    Database &db() { return m_set->db(); }
    DefinitionsWindow &window() { return *m_window; }

    // showNumberingRules fills the window before it is shown; unlike the static openers used in
    // openersShowOneGroup, this leaves the window open for the test to drive.
    DefinitionsWindow &openRules()
    {
        m_window = std::make_unique<DefinitionsWindow>(db(), DefinitionsWindow::Mode::NumberingRules);
        m_window->showNumberingRules();
        m_window->show();
        return *m_window;
    }

    DefinitionsWindow &openList(DefinitionTable table)
    {
        m_window = std::make_unique<DefinitionsWindow>(db(), DefinitionsWindow::Mode::DefinitionList);
        m_window->showDefinitionList(table);
        m_window->show();
        return *m_window;
    }

    // ---- numbering-rule actions as the operator does them ----

    void doubleClickRule(const QString &type)
    {
        // Column 2 of the rule grid holds the number type; the row is scrolled into view so its
        // cell lies on the viewport before the click that makes it current and the double-click
        // the window reacts to.
        auto *grid = control<QTableView>(window(), "DBGrid2");
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 2);
            if (index.data().toString() == type) {
                grid->scrollTo(index);
                const QPoint at = grid->visualRect(index).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no rule of type ") + type));
    }

    void chooseKind(const QString &type)
    {
        auto *kind = control<QComboBox>(window(), "lx");
        // findText gives -1 for a kind not in the list, which leaves no item chosen.
        kind->setCurrentIndex(kind->findText(type));
    }

    void typePrefix(const QString &prefix)
    {
        auto *edit = control<QLineEdit>(window(), "mc");
        // Clearing by a key press and typing key by key go through the edit's own input handling,
        // so its length limit applies and the status follows each change; for example ABCD becomes
        // ABC for the supplier kind.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        pressKeys(edit, prefix);
    }

    // "tj", "xg", "sc", "bc" press buttons; "dbl" double-clicks the rule of 采购编号.
    void perform(const QStringList &actions)
    {
        // Actions run in order, so a list such as dbl, xg, dbl double-clicks again while change
        // mode is on.
        for (const QString &action : actions) {
            if (action == QLatin1String("dbl"))
                doubleClickRule(QStringLiteral("采购编号"));
            else
                click(window(), qPrintable(action));
        }
    }

    QString status() { return control<QStatusBar>(window(), "StatusBar1")->currentMessage(); }

    // ---- definitions list ----

    QAbstractItemModel *listModel() { return control<QTableView>(window(), "DBGrid1")->model(); }
    int currentListRow() { return control<QTableView>(window(), "DBGrid1")->currentIndex().row(); }

    // Types into the current row's cell through the grid's model, as the
    // grid's editor does, then leaves the row.
    void typeAndLeave(int column, const QString &text)
    {
        // The value goes in through the model without an editor; leaving the row is what makes the
        // window store it, so the helper moves to the next row, or the previous one on the last
        // row, and checks the cursor really moved.
        const int row = currentListRow();
        QVERIFY(listModel()->setData(listModel()->index(row, column), text));
        click(window(), row + 1 < listModel()->rowCount() ? "nbNext" : "nbPrior");
        QVERIFY(currentListRow() != row);
    }

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void init()
    {
        QVERIFY(m_folder.renew());
        m_set = std::make_unique<ScratchAccountSet>(QStringLiteral("form10"));
        m_messages = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        // The window is destroyed before the recorder and the scratch account set, so it never
        // outlives the database it works against.
        m_window.reset();
        m_messages.reset();
        m_set.reset();
    }

    // The opener's mode shows one group, captioned as the menu command says.
    void openersShowOneGroup_data()
    {
        QTest::addColumn<int>("opener");
        QTest::addColumn<QString>("visibleGroup");
        QTest::addColumn<QString>("caption");
        QTest::newRow("unit list") << 0 << "jbxx" << QStringLiteral("商品单位定义");
        QTest::newRow("partner kinds") << 1 << "jbxx" << QStringLiteral("单位类型");
        QTest::newRow("numbering rules") << 2 << "zdybm" << QStringLiteral("自定义编码:");
        QTest::newRow("stock warning") << 3 << "spyj" << QStringLiteral("商品预警设置");
    }
    void openersShowOneGroup()
    {
        QFETCH(int, opener);
        QFETCH(QString, visibleGroup);
        QFETCH(QString, caption);
        bool seen = false;
        // The openers show the window modally and return only once it closes, so a zero-delay
        // timer queued beforehand runs inside the dialog's event loop, checks the window and
        // rejects it; seen proves the checks ran while the dialog was open.
        QTimer::singleShot(0, this, [&] {
            auto *shown = qobject_cast<DefinitionsWindow *>(QApplication::activeModalWidget());
            QVERIFY(shown);
            seen = true;
            QCOMPARE(shown->objectName(), QStringLiteral("TForm10"));
            QCOMPARE(shown->windowTitle(), QStringLiteral("基本信息定义"));
            // All three groups are checked, so exactly the one named by the row is visible.
            for (const char *group : {"jbxx", "zdybm", "spyj"})
                QCOMPARE(control<QGroupBox>(*shown, group)->isVisible(), visibleGroup == QLatin1String(group));
            QCOMPARE(control<QGroupBox>(*shown, qPrintable(visibleGroup))->title(), caption);
            shown->reject();
        });
        // The array index matches the opener column of the data: 0 units, 1 partner kinds, 2
        // numbering rules, 3 stock warning.
        const std::function<void()> openers[] = {
            [&] { DefinitionsWindow::openDefinitionList(nullptr, db(), DefinitionTable::Units); },
            [&] { DefinitionsWindow::openDefinitionList(nullptr, db(), DefinitionTable::PartnerKinds); },
            [&] { DefinitionsWindow::openNumberingRules(nullptr, db()); },
            [&] { DefinitionsWindow::openStockWarning(nullptr, db()); },
        };
        openers[opener]();
        QVERIFY(seen);
    }

    // In the grid F2 would start editing a cell; here it locks the program.
    void openingRestartsTheLockCountdownAndF2Locks()
    {
        int restarts = 0;
        int locks = 0;
        // LockTimer::install takes the restart and the lock callbacks; the scope guard installs
        // empty ones on any exit, including a failed comparison, so later tests never count into
        // these locals.
        LockTimer::install([&] { ++restarts; }, [&] { ++locks; });
        const auto detach = qScopeGuard([] { LockTimer::install({}, {}); });
        openList(DefinitionTable::Units);
        // Opening the window restarts the countdown exactly once.
        QCOMPARE(restarts, 1);
        window().activateWindow();
        // Key presses reach the grid only once the window is active and the grid has focus.
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        auto *grid = control<QTableView>(window(), "DBGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(locks, 1);
        // No cell editor was opened by F2.
        QVERIFY(!grid->viewport()->findChild<QLineEdit *>());
    }

    // ---- numbering rules ----

    void buttonStatesFollowTheEditorState_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("tjText");
        QTest::addColumn<bool>("tjOn");
        QTest::addColumn<QString>("xgText");
        QTest::addColumn<bool>("xgOn");
        QTest::addColumn<bool>("scOn");
        QTest::addColumn<bool>("bcOn");
        QTest::addColumn<bool>("mcEditable");
        QTest::addColumn<bool>("lxOn");
        const QString add = QStringLiteral("添加"), change = QStringLiteral("修改"), cancel = QStringLiteral("取消");
        // In browse mode only tj, xg and sc are enabled and neither the prefix edit nor the kind
        // box can be used; after dbl and xg, tj is disabled while xg offers 取消, bc is enabled and
        // the prefix is editable but the kind is fixed.
        QTest::newRow("browse") << QStringList{} << add << true << change << true << true << false << false << false;
        QTest::newRow("add") << QStringList{"tj"} << cancel << true << change << false << false << true << true << true;
        // Pressing tj twice cancels adding: the buttons return to browse, yet the prefix edit
        // stays editable and the kind box enabled.
        QTest::newRow("add left") << QStringList{"tj", "tj"} << add << true << change << true << true << false << true
                                  << true;
        QTest::newRow("change") << QStringList{"dbl", "xg"} << add << false << cancel << true << false << true << true
                                << false;
        QTest::newRow("change left") << QStringList{"dbl", "xg", "xg"} << add << true << change << true << true
                                     << false << true << false;
        QTest::newRow("double-click while adding")
            << QStringList{"tj", "dbl"} << cancel << true << change << true << true << false << true << true;
        // A double-click while changing keeps xg at 取消 but disables bc again.
        QTest::newRow("double-click while changing")
            << QStringList{"dbl", "xg", "dbl"} << add << true << cancel << true << true << false << true << false;
    }
    void buttonStatesFollowTheEditorState()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, tjText);
        QFETCH(bool, tjOn);
        QFETCH(QString, xgText);
        QFETCH(bool, xgOn);
        QFETCH(bool, scOn);
        QFETCH(bool, bcOn);
        QFETCH(bool, mcEditable);
        QFETCH(bool, lxOn);
        openRules();
        perform(actions);
        QCOMPARE(control<QPushButton>(window(), "tj")->text(), tjText);
        QCOMPARE(control<QPushButton>(window(), "tj")->isEnabled(), tjOn);
        QCOMPARE(control<QPushButton>(window(), "xg")->text(), xgText);
        QCOMPARE(control<QPushButton>(window(), "xg")->isEnabled(), xgOn);
        QCOMPARE(control<QPushButton>(window(), "sc")->isEnabled(), scOn);
        QCOMPARE(control<QPushButton>(window(), "bc")->isEnabled(), bcOn);
        QCOMPARE(!control<QLineEdit>(window(), "mc")->isReadOnly(), mcEditable);
        QCOMPARE(control<QComboBox>(window(), "lx")->isEnabled(), lxOn);
        // None of these sequences raises a message box.
        QVERIFY(m_messages->boxes.isEmpty());
    }

    void doubleClickCopiesTheRule()
    {
        openRules();
        doubleClickRule(QStringLiteral("供应商编号"));
        // The template's supplier rule has number 009 and prefix GYS; its own prefix reads as
        // taken in the status.
        QCOMPARE(control<QLineEdit>(window(), "bh")->text(), QStringLiteral("009"));
        QCOMPARE(control<QLineEdit>(window(), "mc")->text(), QStringLiteral("GYS"));
        QCOMPARE(control<QComboBox>(window(), "lx")->currentText(), QStringLiteral("供应商编号"));
        QCOMPARE(status(), kPrefixExists);
    }

    void pressingBeforeChoosingARule_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        // The two refusals differ in wording, caption and icon; the delete caption ends in a space
        // and is compared exactly.
        QTest::newRow("修改") << "xg" << QStringLiteral("请双击表中数据进行选择") << QStringLiteral("出错")
                              << int(QMessageBox::Critical);
        QTest::newRow("删除") << "sc" << QStringLiteral("请先双击表中数据进行选择") << QStringLiteral("出错 ")
                              << int(QMessageBox::Warning);
    }
    void pressingBeforeChoosingARule()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        openRules();
        const auto before = NumberingRuleService(db()).rules().size();
        click(window(), qPrintable(button));
        QCOMPARE(m_messages->texts(), QStringList{text});
        QCOMPARE(m_messages->last().caption, caption);
        QCOMPARE(int(m_messages->last().icon), icon);
        // The refused change does not enter change mode, and the rule count stays as it was.
        QCOMPARE(control<QPushButton>(window(), "xg")->text(), QStringLiteral("修改"));
        QCOMPARE(NumberingRuleService(db()).rules().size(), before);
    }

    void choosingAKindSetsItsSystemNumberAndPrefixLength_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("kept");
        // Typing ABCD keeps three characters for the supplier kind and two for the purchase and
        // sales-order kinds; choosing the kind also puts its system number in bh.
        QTest::newRow("supplier") << QStringLiteral("供应商编号") << QStringLiteral("009") << QStringLiteral("ABC");
        QTest::newRow("purchase") << QStringLiteral("采购编号") << QStringLiteral("002") << QStringLiteral("AB");
        QTest::newRow("sales order") << QStringLiteral("销售订单编号") << QStringLiteral("016") << QStringLiteral("AB");
    }
    void choosingAKindSetsItsSystemNumberAndPrefixLength()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, kept);
        openRules();
        click(window(), "tj");
        chooseKind(kind);
        QCOMPARE(control<QLineEdit>(window(), "bh")->text(), number);
        typePrefix(QStringLiteral("ABCD"));
        QCOMPARE(control<QLineEdit>(window(), "mc")->text(), kept);
    }

    void statusTellsWhetherThePrefixIsTaken()
    {
        openRules();
        click(window(), "tj");
        chooseKind(QStringLiteral("配送编号"));
        // CG is the purchase rule's prefix, so it reads as taken while adding another kind.
        typePrefix(QStringLiteral("CG"));
        QCOMPARE(status(), kPrefixExists);
        typePrefix(QStringLiteral("QQ"));
        QCOMPARE(status(), kPrefixFree);
    }

    void refusedAdditions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("staysAdding");   // a bad prefix can be typed again
        QTest::newRow("prefix in use") << QStringLiteral("配送编号") << QStringLiteral("CG") << kPrefixExists
                                       << QStringLiteral("该编码已经存在，请更换") << QStringLiteral("出错")
                                       << int(QMessageBox::Warning) << true;
        // The full-width ＣＧ is matched as CG and refused the same way.
        QTest::newRow("prefix in use, typed full-width") << QStringLiteral("配送编号") << QStringLiteral("ＣＧ")
                                                        << kPrefixExists << QStringLiteral("该编码已经存在，请更换")
                                                        << QStringLiteral("出错") << int(QMessageBox::Warning) << true;
        // The purchase kind already has a rule, so its addition is refused although ZZ is free,
        // and adding ends.
        QTest::newRow("kind has its rule") << QStringLiteral("采购编号") << QStringLiteral("ZZ") << kPrefixFree
                                           << QStringLiteral("记录已经存在，不允许重复添加") << QStringLiteral("出错")
                                           << int(QMessageBox::Warning) << false;
        // A one-character prefix is refused as too short, with a Critical box under 保存失败, and
        // adding goes on.
        QTest::newRow("one character") << QStringLiteral("配送编号") << QStringLiteral("P") << kPrefixFree
                                       << QStringLiteral("信息输入不完全或编码长度不足2位,请重输入")
                                       << QStringLiteral("保存失败") << int(QMessageBox::Critical) << true;
    }
    void refusedAdditions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(bool, staysAdding);
        openRules();
        const QList<NumberingRule> before = NumberingRuleService(db()).rules();
        click(window(), "tj");
        chooseKind(kind);
        typePrefix(prefix);
        QCOMPARE(this->status(), status);
        click(window(), "bc");

        QCOMPARE(m_messages->texts(), QStringList{text});
        QCOMPARE(m_messages->last().caption, caption);
        QCOMPARE(int(m_messages->last().icon), icon);
        QCOMPARE(NumberingRuleService(db()).rules().size(), before.size());
        // In every refused case no rule was added and the kind's prefix is still the template
        // default.
        QCOMPARE(prefixOf(db(), kind), AccountSetTemplate::defaultPrefix(kind));
        QCOMPARE(control<QPushButton>(window(), "tj")->text(),
                 staysAdding ? QStringLiteral("取消") : QStringLiteral("添加"));
        QCOMPARE(control<QPushButton>(window(), "bc")->isEnabled(), staysAdding);
        QCOMPARE(control<QComboBox>(window(), "lx")->isEnabled(), staysAdding);
        // The prefix edit is cleared only when adding ends.
        QCOMPARE(control<QLineEdit>(window(), "mc")->text().isEmpty(), !staysAdding);
    }

    void deletingAndAddingARuleBack()
    {
        openRules();
        doubleClickRule(QStringLiteral("配送编号"));
        click(window(), "sc");
        // This caption carries a trailing space, unlike the 提示 after a save below.
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("删除成功")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示 "));
        QVERIFY(prefixOf(db(), QStringLiteral("配送编号")).isEmpty());
        // The edits keep the deleted rule, which is no longer there to delete.
        click(window(), "sc");
        QCOMPARE(m_messages->last().text, QStringLiteral("请先双击表中数据进行选择"));

        // Clearing the recorder makes texts() hold only the save's message.
        m_messages->clear();
        click(window(), "tj");
        chooseKind(QStringLiteral("配送编号"));
        typePrefix(QStringLiteral("PX"));
        click(window(), "bc");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("信息保存成功")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        QCOMPARE(prefixOf(db(), QStringLiteral("配送编号")), QStringLiteral("PX"));
        doubleClickRule(QStringLiteral("配送编号"));
        // The rule added back shows 014, the system number its kind sets.
        QCOMPARE(control<QLineEdit>(window(), "bh")->text(), QStringLiteral("014"));
    }

    void changingAPrefix_data()
    {
        QTest::addColumn<QString>("typed");   // empty: the prefix is left as it is
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new prefix") << QStringLiteral("CX") << QStringLiteral("信息保存成功") << QStringLiteral("CX");
        // Saving the purchase rule with its own CG left in place is refused as an existing code,
        // like taking another rule's XS.
        QTest::newRow("unchanged") << QString() << QStringLiteral("该编码已经存在，请更换") << QStringLiteral("CG");
        QTest::newRow("another rule's") << QStringLiteral("XS") << QStringLiteral("该编码已经存在，请更换")
                                        << QStringLiteral("CG");
    }
    void changingAPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        openRules();
        // Worked through the final check: in the new-prefix row the stored CX equals the typed CX,
        // so change mode ends and xg shows 修改; in the two refused rows the stored CG differs from
        // the typed empty text or XS, so xg stays at 取消.
        perform({"dbl", "xg"});
        if (!typed.isEmpty())
            typePrefix(typed);
        click(window(), "bc");
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(prefixOf(db(), QStringLiteral("采购编号")), stored);
        // Only a saved change leaves change mode.
        QCOMPARE(control<QPushButton>(window(), "xg")->text(),
                 stored == typed ? QStringLiteral("修改") : QStringLiteral("取消"));
    }

    // ---- definitions list ----

    void listShowsItsColumns()
    {
        openList(DefinitionTable::Units);
        auto *grid = control<QTableView>(window(), "DBGrid1");
        // The first column is captioned with the list's name, both columns are 120 wide, and there
        // is one grid row per stored row.
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("商品单位定义"));
        QCOMPARE(grid->columnWidth(0), 120);
        QCOMPARE(grid->columnWidth(1), 120);
        QCOMPARE(grid->model()->rowCount(), DefinitionListService(db()).rows(DefinitionTable::Units).size());
        const QStringList hints = {QStringLiteral("第一条记录"), QStringLiteral("上一条记录"), QStringLiteral("下一条记录"),
                                   QStringLiteral("最后一条记录"), QStringLiteral("插入一条记录"), QStringLiteral("删除一条记录")};
        QStringList shown;
        for (const char *name : {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete"})
            shown << control<QToolButton>(window(), name)->toolTip();
        QCOMPARE(shown, hints);
        // On the first row there is nothing before it to go to.
        QVERIFY(!control<QToolButton>(window(), "nbFirst")->isEnabled());
        QVERIFY(!control<QToolButton>(window(), "nbPrior")->isEnabled());
        // After nbLast the cursor is on the final row, so nbNext is off and nbFirst on.
        click(window(), "nbLast");
        QCOMPARE(currentListRow(), grid->model()->rowCount() - 1);
        QVERIFY(!control<QToolButton>(window(), "nbNext")->isEnabled());
        QVERIFY(control<QToolButton>(window(), "nbFirst")->isEnabled());
    }

    void aTypedValueIsOfferedAtOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("打");
        // Quotes and percent signs must be stored exactly as typed.
        QTest::newRow("quotes") << QStringLiteral("5'' \"特\"");
        QTest::newRow("percent") << QStringLiteral("50%装");
    }
    void aTypedValueIsOfferedAtOnce()
    {
        QFETCH(QString, text);
        openList(DefinitionTable::Units);
        const int rows = listModel()->rowCount();
        click(window(), "nbInsert");
        // nbInsert adds one grid row before any value is typed.
        QCOMPARE(listModel()->rowCount(), rows + 1);
        typeAndLeave(0, text);
        QVERIFY(DefinitionListService(db()).values(DefinitionTable::Units).contains(text));
    }

    void aNewRowLeftEmptyIsDropped()
    {
        openList(DefinitionTable::Units);
        const int rows = listModel()->rowCount();
        click(window(), "nbInsert");
        // Leaving the inserted row without typing removes it from the grid and stores nothing.
        click(window(), "nbNext");
        QCOMPARE(listModel()->rowCount(), rows);
        QCOMPARE(DefinitionListService(db()).rows(DefinitionTable::Units).size(), rows);
    }

    void editingAValueReplacesIt()
    {
        openList(DefinitionTable::Banks);
        click(window(), "nbLast");
        const QString old = listModel()->index(currentListRow(), 0).data().toString();
        typeAndLeave(0, QStringLiteral("招商银行"));
        const QStringList values = DefinitionListService(db()).values(DefinitionTable::Banks);
        QVERIFY(values.contains(QStringLiteral("招商银行")));
        // The edit replaces the last row's value rather than adding a second one.
        QVERIFY(!values.contains(old));
    }

    void deletingAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deletingAsksFirst()
    {
        QFETCH(bool, yes);
        openList(DefinitionTable::PaymentMethods);
        const QString first = listModel()->index(0, 0).data().toString();
        // The recorder answers the next box with the prepared button.
        m_messages->answer(yes ? QMessageBox::Yes : QMessageBox::No);
        click(window(), "nbDelete");
        // Exactly one box, offering Yes and No, is shown; the first row, current at opening, is
        // deleted only on Yes.
        QCOMPARE(m_messages->boxes.size(), 1);
        QCOMPARE(m_messages->last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(DefinitionListService(db()).values(DefinitionTable::PaymentMethods).contains(first), !yes);
    }

    // Deleting moves the cursor off the row; that must not store it first.
    void deletingARowBeingTypedStoresNothing()
    {
        openList(DefinitionTable::PaymentMethods);
        const int rows = listModel()->rowCount();
        click(window(), "nbInsert");
        // The value is set but the row is not left, so it is still pending when nbDelete is
        // pressed.
        QVERIFY(listModel()->setData(listModel()->index(currentListRow(), 0), QStringLiteral("赊账")));
        click(window(), "nbDelete");
        QCOMPARE(listModel()->rowCount(), rows);
        QVERIFY(!DefinitionListService(db()).values(DefinitionTable::PaymentMethods).contains(QStringLiteral("赊账")));
        // Closing the window, which keeps a pending row in closingKeepsTheRowBeingTyped, adds
        // nothing here either: the count stays at what it was before the insert.
        window().reject();
        QCOMPARE(DefinitionListService(db()).rows(DefinitionTable::PaymentMethods).size(), rows);
    }

    // A value still in the grid's editor when the window closes is kept.
    void closingKeepsTheRowBeingTyped()
    {
        openList(DefinitionTable::Sizes);
        click(window(), "nbInsert");
        auto *grid = control<QTableView>(window(), "DBGrid1");
        // A real editor is opened on the new row and typed into, so XL is still in the editor, not
        // the model, when the window closes.
        grid->edit(grid->currentIndex());
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "XL");
        window().reject();
        QVERIFY(DefinitionListService(db()).values(DefinitionTable::Sizes).contains(QStringLiteral("XL")));
    }

    // ---- stock warning ----

    // The stock-warning mode explains itself under a rule, the whole text
    // readable inside the fixed window.
    void warningModeShowsItsExplanation()
    {
        m_window = std::make_unique<DefinitionsWindow>(db(), DefinitionsWindow::Mode::StockWarning);
        m_window->showStockWarning(StockWarningSettings::read());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QString text = QStringLiteral(
            "商品预警设置说明：该功能是当库存中的商品到达一定数量或不足时系统自动做出提示，让用户实时了解商品的库存量，"
            "避免商品不足所引起一些不必要的麻烦；用户可以自行选择该功能，当【启动商品预警提示】选项勾选时系统在每次登录成功后"
            "自动弹出提示信息，如果用户不要提示请取消打勾选项");
        QLabel *shown = nullptr;
        for (QLabel *label : window().findChildren<QLabel *>())
            if (label->text() == text)
                shown = label;
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // The label is at least as tall as its wrapped text needs at its width, and its rectangle
        // lies inside the window, so none of the text is cut off.
        QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
        QVERIFY(window().rect().contains(QRect(shown->mapTo(&window(), QPoint(0, 0)), shown->size())));
    }

    void warningSettingsAreSavedForTheNextStart()
    {
        // A stored floor of 3 with the pop-up off must appear in the edit and check box when the
        // window opens.
        StockWarningSettings{false, QStringLiteral("3")}.write();
        m_window = std::make_unique<DefinitionsWindow>(db(), DefinitionsWindow::Mode::StockWarning);
        m_window->showStockWarning(StockWarningSettings::read());
        m_window->show();
        auto *floor = control<QLineEdit>(window(), "YJSL");
        auto *popUp = control<QCheckBox>(window(), "qdsz");
        QCOMPARE(floor->text(), QStringLiteral("3"));
        QVERIFY(!popUp->isChecked());

        floor->clear();
        // The edit drops non-digits as they are typed: 1a-2.5 and a space leave 125, and the
        // full-width ０ is taken as 0, giving 1250.
        QTest::keyClicks(floor, "1a-2.5 ");
        pressKeys(floor, QStringLiteral("０"));   // a full-width digit counts as a digit
        QCOMPARE(floor->text(), QStringLiteral("1250"));
        popUp->click();
        click(window(), "BitBtn1");
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(m_messages->last().caption, QStringLiteral("提示"));
        // Saving shows its message but keeps the window open.
        QVERIFY(window().isVisible());

        // The startup reader sees the saved floor, and the pop-up, off before, is now on.
        QCOMPARE(AppConfig::readStartup().warningFloor, QStringLiteral("1250"));
        QVERIFY(AppConfig::warningPopupEnabled());
    }
};

// QTEST_MAIN rather than the GUI-less variant, since these tests create and show widgets.
QTEST_MAIN(TestDefinitionsWindow)
#include "test_definitions_window.moc"
