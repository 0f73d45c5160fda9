/*
 * Exercises MainWindow through Qt Test. Each test slot builds a fresh window, sometimes shows it,
 * then works its commands, buttons, timers and menus. It checks the enabled and visible flags, the
 * emitted signals and the message boxes that MessageRecorder captures. initTestCase points
 * ProgramFolder at one temporary directory for the whole run, so picture loading and config.ini
 * reads stay inside it. init gives every test a new recorder, and cleanup destroys the window,
 * then the recorder, then config.ini, so nothing carries over into the next test.
 */
#include "ProgramFolder.h"
#include "app/windows/AboutWindow.h"
#include "app/windows/MainWindow.h"
#include "common/windows/LockTimer.h"
#include "support/MessageRecorder.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// Non-administrator session outside the system account set; accountSetCommandsOnlyInTheSystemSet
// relies on it to get the refusal box for N77 and N78.
Session ordinarySession()
{
    return {QStringLiteral("YH0002"), Session::OrdinaryRole, QStringLiteral("张三"),
            QStringLiteral("华东门市"), QStringLiteral("ZT0001")};
}

// Administrator session in Session::SystemAccountSetName. The tests expect it to make M3 visible
// even when the permission row denies that position, and to allow the account-set commands.
Session adminSession()
{
    return {QStringLiteral("YH0001"), Session::AdminRole, QStringLiteral("李四"),
            Session::SystemAccountSetName, QStringLiteral("maindata")};
}

// A feedbackState of "ok" suppresses the welcome box and feedbackRequested on first showing, so
// tests that don't care about feedback start with an empty recorder.
StartupSettings settingsAfterFeedback()
{
    StartupSettings settings;
    settings.feedbackState = QStringLiteral("ok");
    return settings;
}

// Permission row of MainWindow::PermissionCount flags, all true except the one at index. For
// example, allowAllBut(13) clears position 13, which the permission test shows is command M14.
QList<bool> allowAllBut(int index)
{
    QList<bool> flags(MainWindow::PermissionCount, true);
    // Tests pass -1 to mean "deny nothing".
    if (index >= 0)
        flags[index] = false;
    return flags;
}

// Entries of a menu as "name caption", "caption" for unnamed ones, "-" for separators.
QStringList entriesOf(const QList<QAction *> &actions)
{
    QStringList entries;
    // Actions keep their order, so comparisons also check menu order and separator placement.
    for (const QAction *a : actions) {
        if (a->isSeparator())
            entries << QStringLiteral("-");
        else if (a->objectName().isEmpty())
            entries << a->text();
        else
            entries << a->objectName() + QLatin1Char(' ') + a->text();
    }
    return entries;
}

// Follows a slash-separated path of menu captions from the menu bar, each step searching only the
// previous submenu's actions, and returns nullptr as soon as one caption has no action with a
// submenu. The loop doesn't break, so when captions repeat the last match wins.
QMenu *menuAt(QMenuBar *bar, const QString &path)
{
    QList<QAction *> actions = bar->actions();
    QMenu *menu = nullptr;
    for (const QString &title : path.split(QLatin1Char('/'))) {
        // Cleared on every step so a menu from the previous level cannot stand in for a caption
        // missing at this level.
        menu = nullptr;
        for (QAction *a : actions)
            if (a->text() == title && a->menu())
                menu = a->menu();
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    return menu;
}

} // namespace

// Test fixture owning the temporary program folder, the recorder and the window under test; the
// private helpers assume createWindow or showWindow has already run.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests; holds the two pictures made in initTestCase and, for some tests,
    // config.ini.
    QTemporaryDir m_dir;
    // Recreated in init; tests preset answers with answer() and read back the boxes list.
    std::unique_ptr<MessageRecorder> m_boxes;
    // Replaced by each createWindow call and reset in cleanup before the recorder.
    std::unique_ptr<MainWindow> m_window;

    // Builds the window without showing it, so first-showing work (title date, welcome box,
    // firstShown) hasn't happened yet. Settings are set before the session.
    MainWindow &createWindow(const Session &session = ordinarySession(),
                             const StartupSettings &settings = settingsAfterFeedback())
    {
        m_window = std::make_unique<MainWindow>();
        m_window->setStartupSettings(settings);
        m_window->setSession(session);
        return *m_window;
    }

    // Shows the window and waits until its first showing has finished.
    MainWindow &showWindow(const Session &session = ordinarySession(),
                           const StartupSettings &settings = settingsAfterFeedback())
    {
        // The spy is attached before show() so a firstShown emitted during showing cannot be
        // missed.
        MainWindow &w = createWindow(session, settings);
        QSignalSpy shown(&w, &MainWindow::firstShown);
        w.show();
        // qFatal ends the whole run, not just this test, if firstShown doesn't arrive within
        // QSignalSpy's default wait.
        if (!shown.wait())
            qFatal("the first showing did not finish");
        return w;
    }

    // Finds a named child of the current window of type T; a missing name or wrong type aborts the
    // run instead of handing a null pointer to the test.
    template<typename T> T *child(const QString &name)
    {
        auto *found = m_window->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // Status bar labels are named panel0, panel1 and so on; statusBarShowsTheOperator reads 0 to
    // 11.
    QString panel(int i) { return child<QLabel>(QStringLiteral("panel%1").arg(i))->text(); }

    // Truncates any earlier content. A failed QVERIFY here returns only from this helper, so the
    // calling test keeps going. The file is closed when it leaves scope, before the window reads
    // it.
    void writeConfig(const QByteArray &text)
    {
        QFile file(m_dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Emits timeout by name so a timer's slot runs at once instead of after minutes; any stopping
    // of the timer must come from that slot.
    static void fire(QTimer *timer) { QMetaObject::invokeMethod(timer, "timeout"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must happen before any window is built, because windows load pictures and config.ini
        // from this folder.
        ProgramFolder::setPath(m_dir.path());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bmp")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tb")));
        // Only bmp/1.png and tb/BitBtn4.png exist. firstShowing expects bt1 and BitBtn4 to get
        // icons and bt2, which has no picture, to stay plain.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("bmp/1.png"))));
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("tb/BitBtn4.png"))));
    }

    void init() { m_boxes = std::make_unique<MessageRecorder>(); }

    void cleanup()
    {
        // The window goes before the recorder, so anything the window does while being destroyed
        // still has a recorder to report to.
        m_window.reset();
        m_boxes.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("config.ini")));
    }

    // Each row pairs a slash-separated menu path with its entries in entriesOf format; an empty
    // path stands for the menu bar itself.
    void menuLayout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("entries");

        // Only M4 and M49 carry names at the top level; every other top-level menu appears by
        // caption alone.
        QTest::newRow("menu bar") << QString() << QStringList{
            "用户管理", "M4 基础信息", "系统维护", "库存管理", "采购管理", "销售管理", "配送管理",
            "单据管理", "财务管理", "M49 信息管理", "常用工具", "帮助"};
        QTest::newRow("用户管理") << "用户管理" << QStringList{
            "M1 创建用户", "M2 修改密码", "M3 系统授权", "-", "N2 重新登录", "N10 退出系统"};
        QTest::newRow("基础信息") << "基础信息" << QStringList{
            "M5H 商品单位定义", "M6H 商品仓库定义", "M7H 商品分类定义", "M8H 付款方式定义",
            "M9H 商品规格定义", "M10H 客户分类定义", "M11H 供应商分类定义", "M12H 往来单位定义",
            "M13H 开户银行定义", "M14H 单号编码定义", "-", "N34H 商品信息定义", "N40H 库存预警定义"};
        QTest::newRow("系统维护") << "系统维护" << QStringList{
            "M5 系统设置", "M6 数据备份(局域网)", "M7 数据还原(局域网)", "M8 数据初始化",
            "M9 数据压缩(局域网)", "-", "M10 月末结账"};
        // Two-level path: the month-end submenu is looked up only inside the system maintenance
        // menu.
        QTest::newRow("月末结账") << "系统维护/月末结账" << QStringList{
            "N27 采购月结", "N28 销售月结", "N29 财务月结", "-", "N31 采购退货月结", "N32 销售退货月结"};
        QTest::newRow("库存管理") << "库存管理" << QStringList{
            "M11 库存明细", "M12 库存预警", "M13 库存编辑", "-", "kchd 库存核对"};
        QTest::newRow("采购管理") << "采购管理" << QStringList{
            "M14 采购订单", "m15 采购入库单", "m16 采购明细", "M17 数据编辑", "M18 采购退货单",
            "M19 采购退货明细", "M20 采购统计", "-", "M22 商品调价", "M23 自定义入库"};
        QTest::newRow("销售管理") << "销售管理" << QStringList{
            "M24 销售订单", "M25 销售出库单", "M26 销售明细", "M27 数据编辑", "M28 销售排行",
            "M29 销售退货单", "M30 销售退货明细", "M31 销售统计", "-"};
        QTest::newRow("配送管理") << "配送管理" << QStringList{"M33 新增订单", "M34 自定义配送"};
        QTest::newRow("单据管理") << "单据管理" << QStringList{
            "M35 采购订单", "M36 销售订单", "M37 配送订单", "-", "M39 采购入库单", "M40 销售出库单",
            "M38 采购退货单", "M41 销售退货单", "M42 自定义配送单"};
        QTest::newRow("财务管理") << "财务管理" << QStringList{
            "M43 销售收款", "M44 采购付款", "M45 其他收入", "M46 其他支出", "-", "M47 财务汇总",
            "m48 成本核算"};
        // The trailing space in the N78 caption is part of the expected text.
        QTest::newRow("信息管理") << "信息管理" << QStringList{
            "N81 职员管理", "M21 供应商管理", "M32 客户管理", "N77 帐套创建", "N78 帐套编辑 "};
        // Unnamed entries in these submenus show up as bare captions with no command name.
        QTest::newRow("供应商管理") << "信息管理/供应商管理" << QStringList{
            "供应商查询", "-", "N23 供应商添加", "N24 供应商修改", "供应商删除"};
        QTest::newRow("客户管理") << "信息管理/客户管理" << QStringList{
            "客户查询", "-", "N16 客户添加", "N18 客户修改", "N20 客户删除"};
        QTest::newRow("常用工具") << "常用工具" << QStringList{"N48 记事本", "N49 计算器", "N50 软键盘"};
        QTest::newRow("帮助") << "帮助" << QStringList{
            "N35 关于软件", "N36 操作说明", "N37 公司网站", "常见问题", "N4 意见建议", "N26 liveupdate"};
    }

    void menuLayout()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, entries);
        MainWindow &w = createWindow();
        // Before first showing, the title is the plain caption; firstShowing expects the date to
        // be appended once shown.
        QCOMPARE(w.objectName(), QStringLiteral("TForm1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("岚舟进销存管理软件"));
        if (path.isEmpty()) {
            QCOMPARE(entriesOf(w.menuBar()->actions()), entries);
            return;
        }
        QMenu *menu = menuAt(w.menuBar(), path);
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu->actions()), entries);
        // A named submenu action requires the QMenu itself to carry the same name, which lets
        // child<QMenu>("M4") and similar lookups work.
        if (!menu->menuAction()->objectName().isEmpty())
            QCOMPARE(menu->objectName(), menu->menuAction()->objectName());
    }

    // These flags come from construction alone, before any permission row or showing.
    void designedHiddenCommands()
    {
        MainWindow &w = createWindow();
        QVERIFY(!w.command(QStringLiteral("M6H"))->isVisible());
        QAction *monthEnd = w.command(QStringLiteral("M10"));
        QVERIFY(!monthEnd->isVisible() && !monthEnd->isEnabled());
        QVERIFY(w.command(QStringLiteral("M5H"))->isVisible());
    }

    // The permission row maps position by position onto 49 actions. Some of them are submenu
    // actions (M4 at 3, M10 at 9, M49 at 48), so denying one hides that whole submenu.
    void permissionRowSwitchesTheFortyNineCommands()
    {
        MainWindow &w = createWindow();
        const QList<QAction *> commands = w.permissionCommands();
        QCOMPARE(commands.size(), 49);
        QCOMPARE(commands[0]->objectName(), QStringLiteral("M1"));
        QCOMPARE(commands[14]->objectName(), QStringLiteral("m15"));
        QCOMPARE(commands[47]->objectName(), QStringLiteral("m48"));
        QCOMPARE(commands[48], child<QMenu>(QStringLiteral("M49"))->menuAction());
        QCOMPARE(commands[3], child<QMenu>(QStringLiteral("M4"))->menuAction());
        QCOMPARE(commands[9], child<QMenu>(QStringLiteral("M10"))->menuAction());

        // Applying a full row also overrides construction-time flags: M10's menu action, hidden at
        // construction, must now be enabled and visible.
        w.applyPermissions(allowAllBut(13));
        QAction *order = w.command(QStringLiteral("M14"));
        QVERIFY(!order->isEnabled() && !order->isVisible());
        for (QAction *a : commands)
            if (a != order)
                QVERIFY2(a->isEnabled() && a->isVisible(), qPrintable(a->objectName()));

        // With two flags, position 2 and beyond count as denied, so M3 through M49 are switched
        // off.
        w.applyPermissions({true, true}); // a short row switches the rest off
        QVERIFY(commands[1]->isEnabled());
        QVERIFY(!commands[2]->isEnabled() && !commands[48]->isVisible());
    }

    // Pairs each tool button with the command it forwards to; M14, m15, M24, M25 and M11 each have
    // two buttons.
    void buttonsForwardToCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        const QList<std::pair<const char *, const char *>> forwards = {
            {"bt1", "M14"}, {"BitBtn4", "M14"}, {"bt2", "m15"}, {"BitBtn7", "m15"}, {"bt3", "m16"},
            {"bt4", "M20"}, {"bt5", "M22"}, {"bt10", "M18"}, {"bt6", "M24"}, {"BitBtn3", "M24"},
            {"bt7", "M25"}, {"BitBtn6", "M25"}, {"bt8", "M26"}, {"bt9", "M31"}, {"bt12", "M29"},
            {"bt14", "M11"}, {"BitBtn5", "M11"}, {"bt15", "M12"}, {"bt16", "M13"}, {"bt23", "M43"},
            {"bt24", "M44"}, {"bt25", "M45"}, {"bt26", "M46"}, {"bt27", "M47"}, {"bt18", "M35"},
            {"bt19", "M39"}, {"bt20", "M36"}, {"bt21", "M40"}, {"bt22", "M38"}, {"bt17", "M41"},
            {"bt11", "M37"}, {"BitBtn1", "m48"}, {"BitBtn9", "N4"},
        };
        for (const auto &[button, command] : forwards)
            QTest::newRow(button) << QString::fromLatin1(button) << QString::fromLatin1(command);
    }

    void buttonsForwardToCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        MainWindow &w = createWindow();
        // The spy watches the command, not the button, so the count proves the forwarding.
        QSignalSpy triggered(w.command(command), &QAction::triggered);
        auto *b = child<QToolButton>(button);
        b->click();
        QCOMPARE(triggered.count(), 1);

        // Disabling the command must disable its buttons, and a click on a disabled button emits
        // nothing, so the count stays 1.
        w.command(command)->setEnabled(false);
        QVERIFY(!b->isEnabled());
        b->click();
        QCOMPARE(triggered.count(), 1);
    }

    void permissionRowSilencesTheButtonsOfACommand()
    {
        MainWindow &w = createWindow();
        // Denying position 13 must silence both buttons of M14, not just the menu entry.
        w.applyPermissions(allowAllBut(13));
        QSignalSpy triggered(w.command(QStringLiteral("M14")), &QAction::triggered);
        child<QToolButton>(QStringLiteral("bt1"))->click();
        child<QToolButton>(QStringLiteral("BitBtn4"))->click();
        QCOMPARE(triggered.count(), 0);

        // A row with nothing denied re-enables the buttons.
        w.applyPermissions(allowAllBut(-1));
        child<QToolButton>(QStringLiteral("bt1"))->click();
        QCOMPARE(triggered.count(), 1);
    }

    void customDistributionButtonDoesNothing()
    {
        MainWindow &w = createWindow();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // findChildren searches recursively, so every action of every menu is watched.
        for (QAction *a : w.findChildren<QAction *>())
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        child<QToolButton>(QStringLiteral("bt13"))->click();
        for (const auto &spy : spies)
            QCOMPARE(spy->count(), 0);
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    // A handler runs when its command is triggered.
    void commandHandlers()
    {
        MainWindow &w = createWindow();
        int settingsOpened = 0;
        w.setCommandHandler(QStringLiteral("M5"), [&] { ++settingsOpened; });
        w.command(QStringLiteral("M5"))->trigger();
        w.command(QStringLiteral("M1"))->trigger(); // not wired: nothing happens
        QCOMPARE(settingsOpened, 1);
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    void ownCommandsSignalTheController_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("log in again") << "N2" << QByteArray("loginAgainRequested()");
        QTest::newRow("online update") << "N26" << QByteArray("onlineUpdateRequested()");
        QTest::newRow("feedback") << "N4" << QByteArray("feedbackRequested()");
        QTest::newRow("stock warning") << "M12" << QByteArray("stockWarningRequested()");
    }

    void ownCommandsSignalTheController()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, signal);
        MainWindow &w = createWindow();
        const QMetaObject *meta = w.metaObject();
        // indexOfSignal needs the normalized signature given in the data. An unknown one gives an
        // invalid method, which spy.isValid() reports.
        QSignalSpy spy(&w, meta->method(meta->indexOfSignal(signal.constData())));
        QVERIFY(spy.isValid());
        w.command(command)->trigger();
        QCOMPARE(spy.count(), 1);
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    void exitAsksFirst_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("yes");
        // The three exit paths are the BitBtn8 button, the N10 command and closing the window.
        // Each is run with a No and a Yes answer, giving six rows.
        for (const char *trigger : {"BitBtn8", "N10", "close box"}) {
            QTest::addRow("%s, No", trigger) << QString::fromLatin1(trigger) << false;
            QTest::addRow("%s, Yes", trigger) << QString::fromLatin1(trigger) << true;
        }
    }

    void exitAsksFirst()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, yes);
        MainWindow &w = showWindow();
        QSignalSpy confirmed(&w, &MainWindow::exitConfirmed);
        // The answer is set before triggering because the box is answered synchronously by the
        // recorder.
        m_boxes->answer(yes ? QMessageBox::Yes : QMessageBox::No);
        if (trigger == QLatin1String("BitBtn8"))
            child<QToolButton>(trigger)->click();
        else if (trigger == QLatin1String("N10"))
            w.command(trigger)->trigger();
        else
            QVERIFY(!w.close());

        // Exactly one box on every path, whatever the answer.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("您确定要退出系统吗?"));
        QCOMPARE(m_boxes->last().caption, QStringLiteral("提示"));
        QCOMPARE(m_boxes->last().icon, QMessageBox::Information);
        QCOMPARE(m_boxes->last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(confirmed.count(), yes ? 1 : 0);
        // The controller ends the program; until then the window stays.
        QVERIFY(w.isVisible());

        if (yes) {
            // Closing through closeWithoutAsking hides the window without a second box.
            w.closeWithoutAsking();
            QVERIFY(!w.isVisible());
            QCOMPARE(m_boxes->boxes.size(), 1);
        }
    }

    void lockNowEvenWithoutAutomaticLocking()
    {
        MainWindow &w = showWindow();
        QSignalSpy locked(&w, &MainWindow::lockRequested);
        // The window must be active for the F2 key event to reach it.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // F2, the sdxt button and the static LockTimer::lockNow each emit lockRequested once, even
        // though these settings leave automatic locking off.
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(locked.count(), 1);
        child<QPushButton>(QStringLiteral("sdxt"))->click();
        QCOMPARE(locked.count(), 2);
        LockTimer::lockNow();
        QCOMPARE(locked.count(), 3);
    }

    void lockTimer()
    {
        StartupSettings settings = settingsAfterFeedback();
        settings.autoLock = true;
        // Minutes come as text. "5" gives an interval of 5 × 60 × 1000 = 300000 ms.
        settings.lockMinutes = QStringLiteral("5");
        MainWindow &w = createWindow(ordinarySession(), settings);
        auto *timer = child<QTimer>(QStringLiteral("Timer4"));
        // Construction alone doesn't start the lock timer; startAfterLogin does.
        QVERIFY(!timer->isActive());

        w.startAfterLogin(false);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5 * 60 * 1000);

        QSignalSpy locked(&w, &MainWindow::lockRequested);
        // One timeout requests a lock and stops the timer, so at most one lock request follows
        // until the timer is restarted.
        fire(timer);
        QCOMPARE(locked.count(), 1);
        QVERIFY(!timer->isActive());

        // The static restart reaches this window's Timer4 without a reference to the window.
        LockTimer::restart(); // a working window was opened
        QVERIFY(timer->isActive());

        // With "0" minutes, restartLockTimer leaves the timer stopped.
        settings.lockMinutes = QStringLiteral("0");
        w.setStartupSettings(settings);
        w.restartLockTimer();
        QVERIFY(!timer->isActive());
    }

    void stockWarningComesOncePerLogin()
    {
        MainWindow &w = createWindow();
        auto *timer = child<QTimer>(QStringLiteral("Timer2"));
        QSignalSpy warned(&w, &MainWindow::stockWarningRequested);

        // Passing true schedules the warning on Timer2 after 1500 ms.
        w.startAfterLogin(true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1500);
        // The timeout warns once and stops Timer2, so one login yields one automatic warning.
        fire(timer);
        QCOMPARE(warned.count(), 1);
        QVERIFY(!timer->isActive());

        // Clicking BitBtn2 after a new start warns at once and stops the pending Timer2, so the
        // timer cannot add a second warning.
        w.startAfterLogin(true);
        child<QToolButton>(QStringLiteral("BitBtn2"))->click();
        QCOMPARE(warned.count(), 2);
        QVERIFY(!timer->isActive());

        auto *popup = child<QMenu>(QStringLiteral("xsyj"));
        QCOMPARE(entriesOf(popup->actions()), (QStringList{"库存商品", "非现金客户"}));
        // Triggering both popup entries together adds only one warning.
        popup->actions().at(0)->trigger();
        popup->actions().at(1)->trigger();
        QCOMPARE(warned.count(), 3);

        // Passing false doesn't start Timer2.
        w.startAfterLogin(false);
        QVERIFY(!timer->isActive());
    }

    void firstShowing_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("feedbackSent");
        QTest::newRow("administrator, card sent") << true << true;
        QTest::newRow("ordinary user, card not sent") << false << false;
    }

    void firstShowing()
    {
        QFETCH(bool, admin);
        QFETCH(bool, feedbackSent);
        StartupSettings settings;
        // An empty feedbackState counts as feedback not yet sent.
        settings.feedbackState = feedbackSent ? QStringLiteral("ok") : QString();
        MainWindow &w = createWindow(admin ? adminSession() : ordinarySession(), settings);
        // The admin row denies position 2 (M3) while the ordinary row allows everything, yet M3
        // must be visible only for the administrator.
        w.applyPermissions(allowAllBut(admin ? 2 : -1)); // the role wins over the row
        QSignalSpy feedback(&w, &MainWindow::feedbackRequested);
        QSignalSpy shown(&w, &MainWindow::firstShown);
        w.show();
        QVERIFY(shown.wait());

        const QDate today = AppClock::today();
        // After showing, the title adds today's date and weekday, both taken from AppClock.
        QCOMPARE(w.windowTitle(), QStringLiteral("岚舟进销存管理软件   今天是: ") + DateText::day(today)
                                      + QStringLiteral("  ") + DateText::weekdayName(today));
        QCOMPARE(w.command(QStringLiteral("M3"))->isVisible(), admin);
        // With no feedback sent, showing emits feedbackRequested once and shows one welcome box.
        QCOMPARE(feedback.count(), feedbackSent ? 0 : 1);
        if (feedbackSent) {
            QVERIFY(m_boxes->boxes.isEmpty());
        } else {
            QCOMPARE(m_boxes->boxes.size(), 1);
            QCOMPARE(m_boxes->last().caption, QStringLiteral("欢迎使用"));
            QCOMPARE(m_boxes->last().icon, QMessageBox::Information);
            QCOMPARE(m_boxes->last().text,
                     QStringLiteral("欢迎使用本软件\n您是初次使用能否留下您的信息呢以便我们能为您提供更贴心的服务"));
        }

        // Pictures come from the program folder; a missing one leaves the button plain.
        QVERIFY(!child<QToolButton>(QStringLiteral("bt1"))->icon().isNull());
        QVERIFY(!child<QToolButton>(QStringLiteral("BitBtn4"))->icon().isNull());
        QVERIFY(child<QToolButton>(QStringLiteral("bt2"))->icon().isNull());
        // Only the first side group is open after showing, so bt1 is visible and bt6 isn't.
        QVERIFY(child<QToolButton>(QStringLiteral("bt1"))->isVisible());
        QVERIFY(!child<QToolButton>(QStringLiteral("bt6"))->isVisible());

        w.hide();
        w.show(); // showing again repeats nothing
        // qWait(0) lets queued events run, so a repeated firstShown would be counted.
        QTest::qWait(0);
        QCOMPARE(shown.count(), 1);
    }

    // Rows give each side group's position and the first button of that group.
    void sideGroups_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("button");
        const QStringList firstButtons = {"bt1", "bt6", "bt14", "bt23", "bt18"};
        for (int i = 0; i < firstButtons.size(); ++i)
            QTest::addRow("%d", i) << i << firstButtons[i];
    }

    void sideGroups()
    {
        QFETCH(int, position);
        QFETCH(QString, button);
        // Header order in the panel pairs position by position with the group buttons below.
        const QStringList headers = {"b1", "b2", "b5", "b3", "b4"};
        const QStringList groupButtons = {"bt1", "bt6", "bt14", "bt23", "bt18"};
        showWindow();
        auto *panel = child<QWidget>(QStringLiteral("cbl"));
        // The side panel has a fixed width of 196.
        QCOMPARE(panel->width(), 196);
        child<QPushButton>(headers[position])->click();

        // Clicking a header opens its group and closes the others, so exactly one of the first
        // buttons is visible.
        for (const QString &other : groupButtons)
            QCOMPARE(child<QToolButton>(other)->isVisible(), other == button);
        const int buttonTop = child<QToolButton>(button)->mapTo(panel, QPoint()).y();
        // Headers up to the clicked one sit above its buttons and later headers sit below, all in
        // panel coordinates.
        for (int i = 0; i < headers.size(); ++i) {
            auto *header = child<QPushButton>(headers[i]);
            QVERIFY2(i <= position ? header->y() < buttonTop : header->y() > buttonTop,
                     qPrintable(headers[i]));
        }
        // geometry().bottom() is y + height − 1, so for a panel 600 high, b4 must end at 599.
        if (position < headers.size() - 1) // the rest stack at the bottom
            QCOMPARE(child<QPushButton>(QStringLiteral("b4"))->geometry().bottom(), panel->height() - 1);
    }

    void collapseSidePanel()
    {
        showWindow();
        auto *collapse = child<QToolButton>(QStringLiteral("fs"));
        auto *panel = child<QWidget>(QStringLiteral("cbl"));
        auto *background = child<QLabel>(QStringLiteral("bjt"));
        // Width before collapsing, used to check that the background grows.
        const int width = background->width();

        collapse->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(collapse->text(), QStringLiteral(">"));
        // QTRY_VERIFY polls because the resize reaches the background only after the layout
        // reacts.
        QTRY_VERIFY(background->width() > width);

        collapse->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(collapse->text(), QStringLiteral("<"));
    }

    void statusBarShowsTheOperator()
    {
        // Panels are filled as soon as the session is set, without showing the window.
        MainWindow &w = createWindow(adminSession());
        QCOMPARE(w.statusBar()->objectName(), QStringLiteral("StatusBar1"));
        // Panels 0 to 8 alternate captions and values. Panel 7 shows a caption for the system set
        // instead of its raw name.
        const QStringList expected = {"【当前操作员】:", "YH0001", "【操作权限】:", "管理员",
                                      "【 姓名】:", "李四", "【 当前帐套】:", "系统帐套", "【现在时刻】"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(panel(i), expected[i]);
        // Panel 9 holds the current time in yyyy-MM-dd hh:mm:ss, refreshed by Timer1 every second
        // from construction on.
        QVERIFY(QDateTime::fromString(panel(9), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        QCOMPARE(child<QTimer>(QStringLiteral("Timer1"))->interval(), 1000);
        QVERIFY(child<QTimer>(QStringLiteral("Timer1"))->isActive());

        const QString banner = DateText::todayBanner(QDate(2024, 3, 5));
        w.setDateBanner(banner);
        // The banner goes to panel 10, and panel 11 stays empty.
        QCOMPARE(panel(10), banner);
        QCOMPARE(panel(11), QString());

        // Setting a new session rewrites the panels and replaces session().
        w.setSession(ordinarySession());
        QCOMPARE(panel(1), QStringLiteral("YH0002"));
        QCOMPARE(panel(7), QStringLiteral("华东门市"));
        QCOMPARE(w.session().userName, QStringLiteral("张三"));
    }

    void accountSetCommandsOnlyInTheSystemSet_data()
    {
        QTest::addColumn<bool>("systemSet");
        QTest::addColumn<QString>("command");
        QTest::newRow("create, ordinary set") << false << "N77";
        QTest::newRow("edit, ordinary set") << false << "N78";
        QTest::newRow("create, system set") << true << "N77";
        QTest::newRow("edit, system set") << true << "N78";
    }

    void accountSetCommandsOnlyInTheSystemSet()
    {
        QFETCH(bool, systemSet);
        QFETCH(QString, command);
        MainWindow &w = createWindow(systemSet ? adminSession() : ordinarySession());
        int opened = 0;
        // The handler is bound in both cases. Outside the system set the window refuses before
        // calling it and shows one information box instead.
        w.setCommandHandler(command, [&] { ++opened; });
        w.command(command)->trigger();
        QCOMPARE(opened, systemSet ? 1 : 0);
        if (systemSet) {
            QVERIFY(m_boxes->boxes.isEmpty());
        } else {
            QCOMPARE(m_boxes->boxes.size(), 1);
            QCOMPARE(m_boxes->last().text, QStringLiteral("此功能仅限于系统帐套中操作，请进入系统帐套进行操作"));
            QCOMPARE(m_boxes->last().caption, QStringLiteral("提示"));
            QCOMPARE(m_boxes->last().icon, QMessageBox::Information);
        }
    }

    void toolThatDoesNotStart_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("command");
        QTest::newRow("text editor") << QByteArray("JSB") << "N48";
        QTest::newRow("calculator") << QByteArray("JSQ") << "N49";
        QTest::newRow("screen keyboard") << QByteArray("RJP") << "N50";
    }

    void toolThatDoesNotStart()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, command);
        // Points the tool at a program that doesn't exist, with one argument. QFile::encodeName
        // converts the path to local 8-bit for the byte array.
        writeConfig("[GJSZ]\n" + key + "=" + QFile::encodeName(m_dir.filePath("no-such-program")) + " --x\n");
        // The config is written before the window exists, because the tests expect the command to
        // find this entry.
        MainWindow &w = createWindow();
        w.command(command)->trigger();
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("加载失败"));
        QCOMPARE(m_boxes->last().caption, QStringLiteral("错误"));
        QCOMPARE(m_boxes->last().icon, QMessageBox::Warning);
    }

    void missingManual()
    {
        MainWindow &w = createWindow();
        // The program folder holds no manual, so N36 must report it with one information box.
        w.command(QStringLiteral("N36"))->trigger();
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("没有找到帮助文件"));
        QCOMPARE(m_boxes->last().caption, QStringLiteral("加载失败"));
        QCOMPARE(m_boxes->last().icon, QMessageBox::Information);
    }

    void aboutWindowLinksTheConfiguredSite()
    {
        // Written before AboutWindow is constructed so the wz label is built from this WZ entry.
        writeConfig("[GJSZ]\nWZ=https://shop.example/about\n");
        AboutWindow about;
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("bb"))->text(), QStringLiteral("岚舟进销存管理软件2.1"));
        QVERIFY(about.findChild<QLabel *>(QStringLiteral("wz"))->text().contains(
            QStringLiteral("href=\"https://shop.example/about\"")));
        about.show();
        // The gb button closes the about window.
        about.findChild<QPushButton *>(QStringLiteral("gb"))->click();
        QVERIFY(!about.isVisible());
    }
};

// Creates the QApplication and runs each private slot, with init and cleanup around each; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
