/*
 * Builds the program's main window: a menu bar from a nested table, a pictured toolbar, a
 * collapsible side panel of button groups, a status bar of fixed panels, and three timers. Each
 * named menu entry's action is kept in m_commands by object name. Toolbar and side buttons forward
 * to those actions, so applyPermissions switching a command off disables its buttons too. A
 * triggered leaf action runs either a built-in lambda or a handler registered with
 * setCommandHandler, and locking, the stock warning, feedback, re-login and exit are handed out as
 * signals. setSession and setStartupSettings feed the state that the first showEvent,
 * restartLockTimer and runAccountSetCommand read.
 */
#include "app/windows/MainWindow.h"

#include "ProgramFolder.h"
#include "app/windows/AboutWindow.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>
#include <vector>

namespace {

const QString Title = QStringLiteral("岚舟进销存管理软件");

// Status panels that carry values; the others hold fixed labels.
enum StatusPanel {
    // Values are indexes into Panels. Each value panel sits right after its label panel, for
    // example 0 holds "【当前操作员】:" and 1 holds the user id. Panel 11 is never set.
    OperatorPanel = 1,
    RolePanel = 3,
    NamePanel = 5,
    AccountSetPanel = 7,
    ClockPanel = 9,
    DatePanel = 10,
};

struct PanelSpec
{
    int width;
    const char *text;
};

// Twelve panels, each with a minimum width in pixels and its starting text. setPanelText can widen
// a panel but never narrows it below this width.
constexpr PanelSpec Panels[] = {
    {100, "【当前操作员】:"}, {80, ""}, {90, "【操作权限】:"}, {80, ""},
    {80, "【 姓名】:"}, {80, ""}, {100, "【 当前帐套】:"}, {80, ""},
    {80, "【现在时刻】"}, {122, ""}, {80, ""}, {50, ""},
};

struct MenuEntry
{
    const char *name;                   // object name; empty where the menu has none
    const char *caption;                // "-" is a separator
    std::vector<MenuEntry> items = {};  // a submenu when not empty
};

const char *const SeparatorCaption = "-";

std::vector<MenuEntry> menuBarEntries()
{
    const MenuEntry sep{"", SeparatorCaption};
    return {
        {"", "用户管理",
         {{"M1", "创建用户"}, {"M2", "修改密码"}, {"M3", "系统授权"}, sep,
          {"N2", "重新登录"}, {"N10", "退出系统"}}},
        {"M4", "基础信息",
         {{"M5H", "商品单位定义"}, {"M6H", "商品仓库定义"}, {"M7H", "商品分类定义"},
          {"M8H", "付款方式定义"}, {"M9H", "商品规格定义"}, {"M10H", "客户分类定义"},
          {"M11H", "供应商分类定义"}, {"M12H", "往来单位定义"}, {"M13H", "开户银行定义"},
          {"M14H", "单号编码定义"}, sep, {"N34H", "商品信息定义"}, {"N40H", "库存预警定义"}}},
        {"", "系统维护",
         {{"M5", "系统设置"}, {"M6", "数据备份(局域网)"}, {"M7", "数据还原(局域网)"},
          {"M8", "数据初始化"}, {"M9", "数据压缩(局域网)"}, sep,
          {"M10", "月末结账",
           {{"N27", "采购月结"}, {"N28", "销售月结"}, {"N29", "财务月结"}, sep,
            {"N31", "采购退货月结"}, {"N32", "销售退货月结"}}}}},
        {"", "库存管理", {{"M11", "库存明细"}, {"M12", "库存预警"}, {"M13", "库存编辑"}, sep, {"kchd", "库存核对"}}},
        {"", "采购管理",
         {{"M14", "采购订单"}, {"m15", "采购入库单"}, {"m16", "采购明细"}, {"M17", "数据编辑"},
          {"M18", "采购退货单"}, {"M19", "采购退货明细"}, {"M20", "采购统计"}, sep,
          {"M22", "商品调价"}, {"M23", "自定义入库"}}},
        {"", "销售管理",
         {{"M24", "销售订单"}, {"M25", "销售出库单"}, {"M26", "销售明细"}, {"M27", "数据编辑"},
          {"M28", "销售排行"}, {"M29", "销售退货单"}, {"M30", "销售退货明细"},
          {"M31", "销售统计"}, sep}},
        {"", "配送管理", {{"M33", "新增订单"}, {"M34", "自定义配送"}}},
        {"", "单据管理",
         {{"M35", "采购订单"}, {"M36", "销售订单"}, {"M37", "配送订单"}, sep,
          {"M39", "采购入库单"}, {"M40", "销售出库单"}, {"M38", "采购退货单"},
          {"M41", "销售退货单"}, {"M42", "自定义配送单"}}},
        {"", "财务管理",
         {{"M43", "销售收款"}, {"M44", "采购付款"}, {"M45", "其他收入"}, {"M46", "其他支出"}, sep,
          {"M47", "财务汇总"}, {"m48", "成本核算"}}},
        {"M49", "信息管理",
         {{"N81", "职员管理"},
          {"M21", "供应商管理",
           {{"", "供应商查询"}, sep, {"N23", "供应商添加"}, {"N24", "供应商修改"},
            {"", "供应商删除"}}},
          {"M32", "客户管理",
           {{"", "客户查询"}, sep, {"N16", "客户添加"}, {"N18", "客户修改"}, {"N20", "客户删除"}}},
          {"N77", "帐套创建"}, {"N78", "帐套编辑 "}}},
        {"", "常用工具", {{"N48", "记事本"}, {"N49", "计算器"}, {"N50", "软键盘"}}},
        {"", "帮助",
         {{"N35", "关于软件"}, {"N36", "操作说明"}, {"N37", "公司网站"}, {"", "常见问题"},
          {"N4", "意见建议"}, {"N26", "liveupdate"}}},
    };
}

// Entries with an empty name get no object name and no command, so nothing can trigger a handler
// for them. A repeated name would replace the earlier action in the hash.
void registerCommand(QHash<QString, QAction *> &commands, QAction *action, const char *name)
{
    if (*name == '\0')
        return;
    action->setObjectName(QLatin1String(name));
    commands.insert(action->objectName(), action);
}

void nameMenu(QHash<QString, QAction *> &commands, QMenu *menu, const char *name)
{
    menu->setObjectName(QLatin1String(name));
    // The submenu's own menuAction is registered, so a whole submenu such as "M10" can be hidden
    // or disabled by name.
    registerCommand(commands, menu->menuAction(), name);
}

void addMenuEntries(QHash<QString, QAction *> &commands, QMenu *menu,
                    const std::vector<MenuEntry> &entries)
{
    for (const MenuEntry &entry : entries) {
        const QString caption = QString::fromUtf8(entry.caption);
        if (caption == QLatin1String(SeparatorCaption)) {
            menu->addSeparator();
        } else if (entry.items.empty()) {
            registerCommand(commands, menu->addAction(caption), entry.name);
        } else {
            QMenu *submenu = menu->addMenu(caption);
            nameMenu(commands, submenu, entry.name);
            addMenuEntries(commands, submenu, entry.items);
        }
    }
}

// Command i of a user's permission row; the designer named three of them in lower case.
QString permissionCommandName(int i)
{
    // For example, 14 gives "M14", while 15, 16 and 48 give "m15", "m16" and "m48", matching the
    // menu table's names.
    const bool lowerCase = i == 15 || i == 16 || i == 48;
    return (lowerCase ? QStringLiteral("m") : QStringLiteral("M")) + QString::number(i);
}

struct SideButton
{
    int number;           // bt<number>, picture bmp/<number>.png
    const char *caption;
    const char *command;  // nullptr: the button does nothing
};

struct SideGroup
{
    const char *name;
    const char *caption;
    std::vector<SideButton> buttons;
};

const std::vector<SideGroup> &sideGroups()
{
    // The static table is built once, on the first call.
    static const std::vector<SideGroup> groups = {
        {"b1", "采购管理",
         {{1, "采购订单", "M14"}, {2, "采购入库", "m15"}, {10, "采购退货", "M18"},
          {3, "采购明细", "m16"}, {4, "采购统计", "M20"}, {5, "商品调价", "M22"}}},
        {"b2", "销售管理",
         {{6, "销售订单", "M24"}, {7, "销售出库", "M25"}, {12, "销售退货", "M29"},
          {8, "销售明细", "M26"}, {9, "销售统计", "M31"}}},
        {"b5", "库存管理", {{14, "库存明细", "M11"}, {15, "库存预警", "M12"}, {16, "库存编辑", "M13"}}},
        {"b3", "财务管理",
         {{23, "销售收款", "M43"}, {24, "采购付款", "M44"}, {25, "其他收入", "M45"},
          {26, "其他支出", "M46"}, {27, "财务汇总", "M47"}}},
        {"b4", "单据管理",
         {{18, "采购订单", "M35"}, {19, "采购单", "M39"}, {20, "销售订单", "M36"},
          {21, "销售单", "M40"}, {22, "采购退货", "M38"}, {17, "销售退货", "M41"},
          {11, "配送单", "M37"}, {13, "自定义配送", nullptr}}},
    };
    return groups;
}

struct ToolBarButton
{
    const char *name;
    const char *caption;
    const char *command;    // nullptr: wired by hand
};

// Each picture is tb/<name>.png in the program folder.
constexpr ToolBarButton ToolBarButtons[] = {
    {"BitBtn7", "采购入库", "m15"},
    {"BitBtn6", "销售出库", "M25"},
    {"BitBtn5", "库存明细", "M11"},
    {"BitBtn4", "采购订单", "M14"},
    {"BitBtn3", "销售订单", "M24"},
    {"BitBtn2", "显示预警", nullptr},
    {"BitBtn1", "成本核算", "m48"},
    {"BitBtn9", "意见箱", "N4"},
    {"BitBtn8", "退出系统", nullptr},
};

constexpr int SidePanelWidth = 196;
constexpr int GroupHeaderHeight = 32;
const QSize SideButtonSize(89, 81);
const QSize ToolBarButtonSize(81, 79);
const QSize PictureSize(40, 40);


} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(Title);
    // The window is maximised before it is first shown.
    setWindowState(Qt::WindowMaximized);

    buildMenus();
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolBar());
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    // Stretch 1 gives the body all the height left under the toolbar.
    column->addLayout(body, 1);

    auto *strip = new QWidget(central);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(1, 0, 1, 0);
    m_collapse = new QToolButton(strip);
    m_collapse->setObjectName(QStringLiteral("fs"));
    m_collapse->setText(QStringLiteral("<"));
    m_collapse->setFixedSize(14, 48);
    connect(m_collapse, &QToolButton::clicked, this, &MainWindow::toggleSidePanel);
    stripLayout->addWidget(m_collapse, 0, Qt::AlignVCenter);
    body->addWidget(strip);
    body->addWidget(buildSidePanel());

    auto *background = new QLabel(central);
    background->setObjectName(QStringLiteral("bjt"));
    background->setScaledContents(true);
    // The Ignored policy keeps the pixmap's own size from setting the window's size. The picture
    // is scaled to whatever space the body leaves.
    background->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    background->setPixmap(QPixmap(ProgramFolder::file(QStringLiteral("image/WCM.JPG"))));
    body->addWidget(background, 1);
    setCentralWidget(central);

    buildStatusBar();
    buildTimers();
    wireCommands();

    // The destructor installs empty callbacks, so the lambdas capturing this do not outlive the
    // window.
    LockTimer::install([this] { restartLockTimer(); }, [this] { requestLock(); });
}

MainWindow::~MainWindow()
{
    LockTimer::install({}, {});
}

void MainWindow::buildMenus()
{
    for (const MenuEntry &entry : menuBarEntries()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(entry.caption));
        nameMenu(m_commands, menu, entry.name);
        addMenuEntries(m_commands, menu, entry.items);
    }
    // "M6H" is only hidden, not disabled.
    command(QStringLiteral("M6H"))->setVisible(false);
    // Month-end closing is off by design; only a permission row switches it on.
    QAction *monthEnd = command(QStringLiteral("M10"));
    monthEnd->setVisible(false);
    monthEnd->setEnabled(false);
}

QToolButton *MainWindow::addPicturedButton(QWidget *parent, const char *name, const char *caption,
                                           const QString &pictureFile, QSize size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(PictureSize);
    button->setFixedSize(size);
    button->setAutoRaise(true);
    // Only the file name is recorded here. loadPictures sets the icons on the first showing.
    m_pictured.append({button, pictureFile});
    return button;
}

void MainWindow::forwardTo(QToolButton *button, const QString &commandName)
{
    QAction *action = command(commandName);
    // A command that the permission row switches off takes its buttons with it.
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    // The action is the context object, so the connection goes away with the action. The click
    // re-checks isEnabled before triggering.
    connect(button, &QToolButton::clicked, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
}

QWidget *MainWindow::buildToolBar()
{
    auto *box = new QGroupBox(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 2, 4, 2);
    for (const ToolBarButton &spec : ToolBarButtons) {
        QToolButton *button = addPicturedButton(box, spec.name, spec.caption,
                                                QStringLiteral("tb/%1.png").arg(QLatin1String(spec.name)),
                                                ToolBarButtonSize);
        if (spec.command)
            forwardTo(button, QLatin1String(spec.command));
        row->addWidget(button);
    }

    // The lookup relies on the ToolBarButtons names. BitBtn2 and BitBtn8 have no command there, so
    // they are wired by hand here.
    auto *warning = box->findChild<QToolButton *>(QStringLiteral("BitBtn2"));
    connect(warning, &QToolButton::clicked, this, &MainWindow::requestStockWarning);
    auto *warningMenu = new QMenu(this);
    warningMenu->setObjectName(QStringLiteral("xsyj"));
    connect(warningMenu->addAction(QStringLiteral("库存商品")), &QAction::triggered, this,
            &MainWindow::requestStockWarning);
    warningMenu->addAction(QStringLiteral("非现金客户"));
    warning->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(warning, &QWidget::customContextMenuRequested, warningMenu,
            [warning, warningMenu](const QPoint &at) { warningMenu->popup(warning->mapToGlobal(at)); });

    // close() goes through closeEvent, so the toolbar's exit asks the same question as "退出系统".
    connect(box->findChild<QToolButton *>(QStringLiteral("BitBtn8")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *lock = new QPushButton(QStringLiteral("锁定系统(F2)"), box);
    lock->setObjectName(QStringLiteral("sdxt"));
    connect(lock, &QPushButton::clicked, this, &MainWindow::requestLock);
    // The main window sees F2 before any of its controls.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, lock, &QPushButton::click);
    row->addWidget(lock, 0, Qt::AlignBottom);
    row->addStretch(1);
    return box;
}

QWidget *MainWindow::buildSidePanel()
{
    m_sidePanel = new QFrame(this);
    m_sidePanel->setObjectName(QStringLiteral("cbl"));
    m_sidePanel->setFixedWidth(SidePanelWidth);
    auto *stack = new QVBoxLayout(m_sidePanel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    QFont buttonFont = font();
    buttonFont.setPixelSize(16);
    QPalette navy = palette();
    navy.setColor(QPalette::ButtonText, QColor(Qt::darkBlue));

    for (const SideGroup &group : sideGroups()) {
        auto *header = new QPushButton(QString::fromUtf8(group.caption), m_sidePanel);
        header->setObjectName(QLatin1String(group.name));
        header->setFixedHeight(GroupHeaderHeight);
        // The index is read before the append below, so it equals this group's position in
        // m_groups.
        const int index = int(m_groups.size());
        connect(header, &QPushButton::clicked, this, [this, index] { openGroup(index); });
        stack->addWidget(header);

        // Only the open group's box is shown; with the stretch it pushes the
        // headers below it to the bottom of the panel.
        auto *box = new QScrollArea(m_sidePanel);
        box->setFrameShape(QFrame::NoFrame);
        box->setWidgetResizable(true);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget(box);
        auto *buttons = new QVBoxLayout(content);
        for (const SideButton &spec : group.buttons) {
            const QByteArray name = "bt" + QByteArray::number(spec.number);
            QToolButton *button =
                addPicturedButton(content, name.constData(), spec.caption,
                                  QStringLiteral("bmp/%1.png").arg(spec.number), SideButtonSize);
            button->setFont(buttonFont);
            button->setPalette(navy);
            if (spec.command)
                forwardTo(button, QLatin1String(spec.command));
            buttons->addWidget(button, 0, Qt::AlignHCenter);
        }
        buttons->addStretch(1);
        box->setWidget(content);
        box->hide();
        // Stretch 1 lets the one visible box take all the spare height.
        stack->addWidget(box, 1);
        m_groups.append(box);
    }
    // Until the first showing opens a group, the headers stay together at the top.
    stack->addStretch(0);
    return m_sidePanel;
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < int(std::size(Panels)); ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        // Panels 10 and 11 are left-aligned; all others are centred.
        panel->setAlignment(i >= DatePanel ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        bar->addWidget(panel);
        m_panels.append(panel);
        // The label is appended before setPanelText, which looks it up in m_panels by index.
        setPanelText(i, QString::fromUtf8(Panels[i].text));
    }
}

void MainWindow::setPanelText(int panel, const QString &text)
{
    QLabel *label = m_panels[panel];
    label->setText(text);
    // A panel keeps its designed width but never cuts its text.
    label->setMinimumWidth(qMax(Panels[panel].width, label->sizeHint().width()));
}

void MainWindow::buildTimers()
{
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("Timer1"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::showClock);
    m_clockTimer->start();
    // Filled once at once, so the clock panel is not empty for the first second.
    showClock();

    m_warningTimer = new QTimer(this);
    m_warningTimer->setObjectName(QStringLiteral("Timer2"));
    m_warningTimer->setInterval(1500);
    // A single 1.5-second delay, started only by startAfterLogin when the warning pop-up is
    // wanted.
    m_warningTimer->setSingleShot(true);
    connect(m_warningTimer, &QTimer::timeout, this, &MainWindow::requestStockWarning);

    m_lockTimer = new QTimer(this);
    m_lockTimer->setObjectName(QStringLiteral("Timer4"));
    // There is no fixed interval: restartLockTimer starts it with the configured one each time.
    m_lockTimer->setSingleShot(true);
    connect(m_lockTimer, &QTimer::timeout, this, &MainWindow::requestLock);
}

void MainWindow::wireCommands()
{
    using Tool = AppConfig::DesktopTool;
    const QHash<QString, std::function<void()>> ownCommands = {
        {QStringLiteral("N2"), [this] { emit loginAgainRequested(); }},
        {QStringLiteral("N10"), [this] { close(); }},
        {QStringLiteral("N26"), [this] { emit onlineUpdateRequested(); }},
        {QStringLiteral("N4"), [this] { emit feedbackRequested(); }},
        {QStringLiteral("M12"), [this] { requestStockWarning(); }},
        {QStringLiteral("N77"), [this] { runAccountSetCommand(QStringLiteral("N77")); }},
        {QStringLiteral("N78"), [this] { runAccountSetCommand(QStringLiteral("N78")); }},
        {QStringLiteral("N48"), [this] { startTool(Tool::TextEditor); }},
        {QStringLiteral("N49"), [this] { startTool(Tool::Calculator); }},
        {QStringLiteral("N50"), [this] { startTool(Tool::ScreenKeyboard); }},
        {QStringLiteral("N35"), [this] { showAbout(); }},
        {QStringLiteral("N36"), [this] { openHelp(); }},
        {QStringLiteral("N37"), [this] { openWebSite(); }},
    };
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        QAction *action = it.value();
        // Submenu actions (M4, M10, M21, ...) are skipped; only leaf commands are connected.
        if (action->menu())
            continue;
        const QString name = it.key();
        connect(action, &QAction::triggered, this,
                ownCommands.value(name, [this, name] { runHandler(name); }));
    }
}

QAction *MainWindow::command(const QString &objectName) const
{
    // Returns nullptr for a name that is not in the menu table.
    return m_commands.value(objectName);
}

void MainWindow::setCommandHandler(const QString &objectName, std::function<void()> handler)
{
    // A second handler for the same name replaces the first.
    m_handlers.insert(objectName, std::move(handler));
}

void MainWindow::runHandler(const QString &commandName)
{
    // An empty std::function, including the default for an unknown name, tests false and is
    // skipped.
    if (const auto handler = m_handlers.value(commandName))
        handler();
}

void MainWindow::runAccountSetCommand(const QString &commandName)
{
    // "帐套创建" and "帐套编辑" run only in the system account set; elsewhere the operator gets a notice
    // and the handler is not called.
    if (!m_session.inSystemAccountSet()) {
        Messages::information(this, QStringLiteral("提示"),
                              QStringLiteral("此功能仅限于系统帐套中操作，请进入系统帐套进行操作"));
        return;
    }
    runHandler(commandName);
}

void MainWindow::startTool(AppConfig::DesktopTool tool)
{
    // No shell: the configured line is split into a program and its arguments.
    const QStringList words = QProcess::splitCommand(AppConfig::toolCommand(tool));
    // Both an empty configured line and a failed start end in the same "加载失败" warning.
    if (words.isEmpty() || !QProcess::startDetached(words.first(), words.mid(1)))
        Messages::warning(this, QStringLiteral("错误"), QStringLiteral("加载失败"));
}

void MainWindow::openHelp()
{
    const QString manual = ProgramFolder::file(QStringLiteral("help/index.html"));
    // A missing file is caught before openUrl is tried, and either failure shows the same message.
    if (!QFileInfo::exists(manual) || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        Messages::information(this, QStringLiteral("加载失败"), QStringLiteral("没有找到帮助文件"));
}

void MainWindow::openWebSite()
{
    QDesktopServices::openUrl(QUrl(AppConfig::webSite()));
}

void MainWindow::showAbout()
{
    AboutWindow about(this);
    about.exec();
}

QList<QAction *> MainWindow::permissionCommands() const
{
    QList<QAction *> commands;
    // The names start at 1, so list index 0 is "M1" and index PermissionCount-1 is command
    // PermissionCount.
    for (int i = 1; i <= PermissionCount; ++i)
        commands << command(permissionCommandName(i));
    return commands;
}

void MainWindow::applyPermissions(const QList<bool> &flags)
{
    const QList<QAction *> commands = permissionCommands();
    for (int i = 0; i < commands.size(); ++i) {
        // QList::value gives false past the end. For example, a row of 3 flags hides and disables
        // commands 4 and above.
        const bool allowed = flags.value(i);
        commands[i]->setVisible(allowed);
        // Disabling also disables every toolbar and side button forwarded to this command.
        commands[i]->setEnabled(allowed);
    }
}

void MainWindow::setSession(const Session &session)
{
    // Kept for the system-account-set check and the administrator check in showEvent.
    m_session = session;
    setPanelText(OperatorPanel, session.userId);
    setPanelText(RolePanel, session.role);
    setPanelText(NamePanel, session.userName);
    setPanelText(AccountSetPanel, session.accountSetName);
}

void MainWindow::setStartupSettings(const StartupSettings &settings)
{
    m_settings = settings;
}

void MainWindow::setDateBanner(const QString &text)
{
    setPanelText(DatePanel, text);
}

void MainWindow::startAfterLogin(bool warningPopup)
{
    restartLockTimer();
    // Either starts or stops the one-off warning pop-up, so nothing is left pending from an
    // earlier login.
    if (warningPopup)
        m_warningTimer->start();
    else
        m_warningTimer->stop();
}

void MainWindow::stopAfterLogout()
{
    m_lockTimer->stop();
    m_warningTimer->stop();
}

void MainWindow::restartLockTimer()
{
    m_lockTimer->stop();
    // An interval of 0 leaves the timer stopped, so no automatic lock happens.
    if (const int interval = m_settings.lockIntervalMs())
        m_lockTimer->start(interval);
}

void MainWindow::requestLock()
{
    // Stopped first, so a lock from the button or F2 is not followed by the timer's own lock.
    m_lockTimer->stop();
    emit lockRequested();
}

void MainWindow::requestStockWarning()
{
    // The pop-up comes once per login, whichever way it was opened first.
    m_warningTimer->stop();
    // Stopping the single-shot timer means a warning opened by hand is not shown a second time by
    // the timer.
    emit stockWarningRequested();
}

void MainWindow::showClock()
{
    setPanelText(ClockPanel, AppClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void MainWindow::openGroup(int group)
{
    // Shows only the given group's box. An index outside the list hides all of them.
    for (int i = 0; i < m_groups.size(); ++i)
        m_groups[i]->setVisible(i == group);
}

void MainWindow::toggleSidePanel()
{
    // The button's own text is the state: "<" means the panel is currently shown.
    const bool collapse = m_collapse->text() == QLatin1String("<");
    m_sidePanel->setVisible(!collapse);
    m_collapse->setText(collapse ? QStringLiteral(">") : QStringLiteral("<"));
}

void MainWindow::loadPictures()
{
    for (const PicturedButton &pictured : std::as_const(m_pictured)) {
        QPixmap picture;
        // A picture that fails to load leaves its button with text only.
        if (picture.load(ProgramFolder::file(pictured.file)))
            pictured.button->setIcon(picture);
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Later show events, such as after a restore, repeat none of this.
    if (m_shown)
        return;
    m_shown = true;
    loadPictures();
    openGroup(0);
    // The title gets today's date and weekday once, on the first showing only.
    const QDate today = AppClock::today();
    setWindowTitle(Title + QStringLiteral("   ") + QStringLiteral("今天是: ") + DateText::day(today)
                   + QStringLiteral("  ") + DateText::weekdayName(today));
    // Granting permissions is the administrator's, whatever the permission row says.
    QAction *grant = command(QStringLiteral("M3"));
    grant->setVisible(m_session.isAdmin());
    // The welcome question waits until the window has been painted.
    QMetaObject::invokeMethod(this, &MainWindow::finishFirstShowing, Qt::QueuedConnection);
}

void MainWindow::finishFirstShowing()
{
    // The welcome message and feedback request appear only while the settings say no feedback has
    // been sent.
    if (!m_settings.feedbackSent()) {
        Messages::information(this, QStringLiteral("欢迎使用"),
                              QStringLiteral("欢迎使用本软件") + QLatin1Char('\n')
                                  + QStringLiteral("您是初次使用能否留下您的信息呢以便我们能为您提供更贴心的服务"));
        emit feedbackRequested();
    }
    // Emitted after the welcome step in either case.
    emit firstShown();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Set by closeWithoutAsking; once set, every later close goes through without the question.
    if (m_closeConfirmed) {
        event->accept();
        return;
    }
    // The controller does the exit work and then calls closeWithoutAsking(),
    // whose own close() Qt ignores while this close is still running.
    event->ignore();
    if (Messages::askYesNo(this, QStringLiteral("提示"), QStringLiteral("您确定要退出系统吗?"),
                           QMessageBox::Information)) {
        emit exitConfirmed();
        // Only a receiver that set the flag synchronously during exitConfirmed lets this event be
        // accepted; otherwise the window stays open.
        if (m_closeConfirmed)
            event->accept();
    }
}

void MainWindow::closeWithoutAsking()
{
    // The flag is set before close(), so closeEvent accepts without asking.
    m_closeConfirmed = true;
    close();
}
