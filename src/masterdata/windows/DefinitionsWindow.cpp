/*
 * One dialog serves three tasks: an editable two-column definition list with a record navigator,
 * the numbering-rule editor, and the stock-warning settings. Each task is a group box in the same
 * grid cell, and the mode passed to the constructor shows one of them. The static open functions
 * build the window for a mode, load its data and run it modally. Database and rule failures are
 * caught in each handler and shown as message boxes, so the window stays open. In the rule editor
 * the Add and Change captions carry the state: a caption of 取消 marks the entry in progress, and
 * saveRule reads it.
 */
#include "masterdata/windows/DefinitionsWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "db/DbError.h"
#include "masterdata/DefinitionListModel.h"
#include "masterdata/NumberingRuleModel.h"
#include "masterdata/NumberingRuleService.h"
#include "masterdata/StockWarningSettings.h"
#include "schema/Schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kErrorCaption = QStringLiteral("错误");
const QString kHintCaption = QStringLiteral("提示");
const QString kAdd = QStringLiteral("添加");
const QString kChange = QStringLiteral("修改");
const QString kCancel = QStringLiteral("取消");
const QString kPrefixExists = QStringLiteral("系统提示:编码已经存在");
const QString kPrefixFree = QStringLiteral("系统提示:编码可以使用");
const QString kSaved = QStringLiteral("信息保存成功");

// The data-bound navigator's buttons, in the order they stand.
enum NavigatorButton { First, Prior, Next, Last, Insert, Delete };

struct NavigatorButtonText
{
    const char *name;   // the navigator's own names for its buttons
    QString glyph;
    QString hint;
};

// Must follow NavigatorButton's order: buildListGroup appends the buttons in this order, and
// m_navigator is then indexed by those values.
const NavigatorButtonText kNavigatorButtons[] = {
    {"nbFirst", QStringLiteral("|◀"), QStringLiteral("第一条记录")},
    {"nbPrior", QStringLiteral("◀"), QStringLiteral("上一条记录")},
    {"nbNext", QStringLiteral("▶"), QStringLiteral("下一条记录")},
    {"nbLast", QStringLiteral("▶|"), QStringLiteral("最后一条记录")},
    {"nbInsert", QStringLiteral("+"), QStringLiteral("插入一条记录")},
    {"nbDelete", QStringLiteral("−"), QStringLiteral("删除一条记录")},
};

// Both columns of the definition list get this width.
constexpr int kListColumnWidth = 120;
// Widths of the rule grid's columns, first to third.
const QList<int> kRuleColumnWidths = {101, 100, 117};


// A caption above its field, like a labelled edit.
QWidget *labelled(const QString &caption, QWidget *field, const char *labelName = nullptr)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *label = new QLabel(caption);
    // Only some labels get an object name, such as "Label1" for the type box.
    if (labelName)
        label->setObjectName(QLatin1String(labelName));
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

QTableView *dataGrid(const char *name)
{
    auto *grid = named(new QTableView, name);
    // Single-cell selection, rows 22 pixels high and no row header.
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    return grid;
}

void showDbError(QWidget *parent, const DbError &error)
{
    Messages::error(parent, kErrorCaption, error.message());
}

void showRefusal(QWidget *parent, const NumberingRuleError &refusal)
{
    // The refusal chooses both the kind of box and its caption.
    if (refusal.isWarning())
        Messages::warning(parent, refusal.caption(), refusal.message());
    else
        Messages::error(parent, refusal.caption(), refusal.message());
}

}

DefinitionsWindow::DefinitionsWindow(Database &db, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_rules(std::make_unique<NumberingRuleService>(db))
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("基本信息定义"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // A fixed size, as all three groups share this one area.
    setFixedSize(372, 423);

    m_listGroup = buildListGroup();
    m_rulesGroup = buildRulesGroup();
    m_warningGroup = buildWarningGroup();
    // The three groups share one place; the mode shows one of them.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Every group is hidden first; then only the one matching the mode is shown.
    for (QGroupBox *group : {m_listGroup, m_rulesGroup, m_warningGroup}) {
        layout->addWidget(group, 0, 0);
        group->hide();
    }
    m_listGroup->setVisible(mode == Mode::DefinitionList);
    m_rulesGroup->setVisible(mode == Mode::NumberingRules);
    m_warningGroup->setVisible(mode == Mode::StockWarning);

    // Working here counts as activity; F2 locks from anywhere in the window,
    // before the grid could take it as its edit key.
    LockTimer::watch(this);
}

// Defaulted here, where NumberingRuleService is a complete type, as destroying the unique_ptr
// member requires.
DefinitionsWindow::~DefinitionsWindow() = default;

QGroupBox *DefinitionsWindow::buildListGroup()
{
    auto *group = named(new QGroupBox, "jbxx");
    m_listGrid = dataGrid("DBGrid1");
    // Any key starts editing the current cell, as do a double-click and the edit key.
    m_listGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);

    auto *navigator = named(new QWidget, "DBNavigator1");
    auto *buttons = new QHBoxLayout(navigator);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // Buttons are appended in table order, so m_navigator.at(First) and the others find the right
    // button.
    for (const NavigatorButtonText &text : kNavigatorButtons) {
        auto *button = named(new QToolButton, text.name);
        button->setText(text.glyph);
        button->setToolTip(text.hint);
        button->setAutoRaise(true);
        QFont glyphFont = button->font();
        glyphFont.setBold(true);
        glyphFont.setPixelSize(15);
        button->setFont(glyphFont);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);
        m_navigator << button;
    }
    // The current row is -1 when there is none: Prior then asks for -2 and Next for 0, and
    // moveTo's range check decides whether anything moves.
    const auto current = [this] { return m_listGrid->currentIndex().row(); };
    connect(m_navigator.at(First), &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(m_navigator.at(Prior), &QToolButton::clicked, this, [this, current] { moveTo(current() - 1); });
    connect(m_navigator.at(Next), &QToolButton::clicked, this, [this, current] { moveTo(current() + 1); });
    // m_listModel exists only after showDefinitionList; on an empty list this asks for row -1,
    // which moveTo ignores.
    connect(m_navigator.at(Last), &QToolButton::clicked, this, [this] { moveTo(m_listModel->rowCount() - 1); });
    connect(m_navigator.at(Insert), &QToolButton::clicked, this, &DefinitionsWindow::insertRow);
    connect(m_navigator.at(Delete), &QToolButton::clicked, this, &DefinitionsWindow::deleteRow);

    // The names are spaced by hand to stand under the navigator's buttons.
    auto *names = new QLabel(QStringLiteral(" 第一条  上一条  下一条 最后一条  添加   删除"));
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_listGrid);
    layout->addWidget(navigator);
    layout->addWidget(names);
    return group;
}

QGroupBox *DefinitionsWindow::buildRulesGroup()
{
    auto *group = named(new QGroupBox(QStringLiteral("自定义编码:")), "zdybm");
    m_systemNumber = named(new QLineEdit, "bh");
    m_systemNumber->setReadOnly(true);
    m_prefix = asciiOnly(named(new QLineEdit, "mc"));
    // Read-only until Add or Change opens it.
    m_prefix->setReadOnly(true);
    // With no type chosen, the empty type sets the length.
    m_prefix->setMaxLength(NumberingRuleService::maxPrefixLength(QString()));
    m_kind = named(new QComboBox, "lx");
    m_kind->addItems(Schema::numberTypes());
    // No type is chosen until a rule is picked or Add is pressed.
    m_kind->setCurrentIndex(-1);
    m_kind->setEnabled(false);

    m_add = named(new QPushButton(kAdd), "tj");
    // Enter presses Add; the other three buttons never become the default when they are focused.
    m_add->setDefault(true);
    m_change = named(new QPushButton(kChange), "xg");
    m_delete = named(new QPushButton(QStringLiteral("删除")), "sc");
    m_save = named(new QPushButton(QStringLiteral("保存")), "bc");
    for (QPushButton *button : {m_change, m_delete, m_save})
        button->setAutoDefault(false);
    // Save opens only while an add or a change is in progress.
    m_save->setEnabled(false);

    m_rulesModel = new NumberingRuleModel(m_db, this);
    m_rulesGrid = dataGrid("DBGrid2");
    // Rules are edited through the fields above, never in the grid.
    m_rulesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rulesGrid->setModel(m_rulesModel);
    setColumnWidths(m_rulesGrid, kRuleColumnWidths);
    m_status = named(new QStatusBar, "StatusBar1");
    m_status->setSizeGripEnabled(false);

    auto *fields = new QHBoxLayout;
    fields->addWidget(labelled(QStringLiteral("系统编号"), m_systemNumber), 1);
    fields->addWidget(labelled(QStringLiteral("编码名称"), m_prefix), 1);
    fields->addWidget(labelled(QStringLiteral("编码类型"), m_kind, "Label1"), 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_add, m_change, m_delete, m_save})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_rulesGrid);
    layout->addWidget(m_status);

    // Also fires when code sets the index, including -1, where currentText() is empty.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &DefinitionsWindow::kindChosen);
    // textChanged also fires on setText and clear, so every prefix change, typed or not, queries
    // the database in prefixEdited.
    connect(m_prefix, &QLineEdit::textChanged, this, &DefinitionsWindow::prefixEdited);
    connect(m_add, &QPushButton::clicked, this, &DefinitionsWindow::addOrCancel);
    connect(m_change, &QPushButton::clicked, this, &DefinitionsWindow::changeOrCancel);
    connect(m_delete, &QPushButton::clicked, this, &DefinitionsWindow::deleteRule);
    connect(m_save, &QPushButton::clicked, this, &DefinitionsWindow::saveRule);
    connect(m_rulesGrid, &QTableView::doubleClicked, this, &DefinitionsWindow::ruleChosen);
    return group;
}

QGroupBox *DefinitionsWindow::buildWarningGroup()
{
    auto *group = named(new QGroupBox(QStringLiteral("商品预警设置")), "spyj");
    // The threshold is a stock quantity.
    m_floor = quantityOnly(named(new QLineEdit, "YJSL"));
    m_popUp = named(new QCheckBox(QStringLiteral("启动商品预警提示")), "qdsz");
    // The caption stands left of the box.
    m_popUp->setLayoutDirection(Qt::RightToLeft);
    auto *save = named(new QPushButton(QStringLiteral("保存")), "BitBtn1");
    auto *quit = named(new QPushButton(QStringLiteral("退出")), "BitBtn2");
    // Quit never becomes the default, so Enter does not close the dialog through it.
    quit->setAutoDefault(false);

    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto *explanation = new QLabel(QStringLiteral(
        "商品预警设置说明：该功能是当库存中的商品到达一定数量或不足时系统自动做出提示，让用户实时了解商品的库存量，"
        "避免商品不足所引起一些不必要的麻烦；用户可以自行选择该功能，当【启动商品预警提示】选项勾选时系统在每次登录成功后"
        "自动弹出提示信息，如果用户不要提示请取消打勾选项"));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *floorRow = new QHBoxLayout;
    floorRow->addWidget(labelled(QStringLiteral("商品预警底限"), m_floor), 1);
    floorRow->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_popUp);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(floorRow);
    layout->addLayout(buttons);
    layout->addWidget(rule);
    layout->addWidget(explanation, 1);

    connect(save, &QPushButton::clicked, this, &DefinitionsWindow::saveWarning);
    // reject() goes through done() below, as the other ways of closing do.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    return group;
}

void DefinitionsWindow::openDefinitionList(QWidget *parent, Database &db, DefinitionTable table)
{
    // The window lives on the stack: exec() blocks until it closes, and the window is destroyed on
    // return.
    DefinitionsWindow window(db, Mode::DefinitionList, parent);
    window.showDefinitionList(table);
    window.exec();
}

void DefinitionsWindow::openNumberingRules(QWidget *parent, Database &db)
{
    DefinitionsWindow window(db, Mode::NumberingRules, parent);
    window.showNumberingRules();
    window.exec();
}

void DefinitionsWindow::openStockWarning(QWidget *parent, Database &db)
{
    DefinitionsWindow window(db, Mode::StockWarning, parent);
    // The settings are read as stored before the dialog shows.
    window.showStockWarning(StockWarningSettings::read());
    window.exec();
}

void DefinitionsWindow::showDefinitionList(DefinitionTable table)
{
    // Parented to the window, so it is destroyed with it.
    m_listModel = new DefinitionListModel(m_db, table, this);
    // A failed load is reported, and the grid is still bound to the model.
    try {
        m_listModel->reload();
    } catch (const DbError &error) {
        showDbError(this, error);
    }
    m_listGrid->setModel(m_listModel);
    setColumnWidths(m_listGrid, {kListColumnWidth, kListColumnWidth});
    m_listGroup->setTitle(DefinitionListService::list(table).title);
    // selectionModel() exists only once a model is set, so this connect must follow setModel().
    connect(m_listGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DefinitionsWindow::currentRowChanged);
    connect(m_listModel, &QAbstractItemModel::rowsInserted, this, &DefinitionsWindow::updateNavigator);
    connect(m_listModel, &QAbstractItemModel::rowsRemoved, this, &DefinitionsWindow::updateNavigator);
    // Making the first row current gives the navigator a position; an empty list stays at row -1.
    if (m_listModel->rowCount() > 0)
        m_listGrid->setCurrentIndex(m_listModel->index(0, 0));
    updateNavigator();
}

void DefinitionsWindow::showNumberingRules()
{
    reloadRules();
}

void DefinitionsWindow::showStockWarning(const StockWarningSettings &settings)
{
    m_popUp->setChecked(settings.popUpAfterLogin);
    m_floor->setText(settings.floor);
}

void DefinitionsWindow::done(int result)
{
    // A row still being typed is kept rather than lost with the window.
    if (m_listModel) {
        // Clearing the current cell commits an open editor and, through currentRowChanged, submits
        // the row it was on; submitAll then writes whatever is still pending.
        m_listGrid->setCurrentIndex({});
        try {
            m_listModel->submitAll();
        } catch (const DbError &error) {
            showDbError(this, error);
        }
    }
    QDialog::done(result);
}

// ---- Definitions list ----------------------------------------------------

void DefinitionsWindow::moveTo(int row)
{
    // Out-of-range rows are ignored; for example, Prior on row 0 asks for -1.
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    // Keeps the current column, or uses column 0 when there is none.
    const int column = std::max(m_listGrid->currentIndex().column(), 0);
    m_listGrid->setCurrentIndex(m_listModel->index(row, column));
    m_listGrid->setFocus();
}

void DefinitionsWindow::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A row is submitted only when the cursor leaves it, so moving between cells of one row writes
    // nothing.
    if (previous.isValid() && previous.row() != current.row()) {
        try {
            m_listModel->submitRow(previous.row());
        } catch (const DbError &error) {
            showDbError(this, error);
        }
    }
    updateNavigator();
}

void DefinitionsWindow::insertRow()
{
    // The new row goes in at the current row, or at 0 when there is none.
    const int row = std::max(m_listGrid->currentIndex().row(), 0);
    m_listModel->insertEmptyRow(row);
    m_listGrid->setCurrentIndex(m_listModel->index(row, 0));
    m_listGrid->setFocus();
}

void DefinitionsWindow::deleteRow()
{
    const int row = m_listGrid->currentIndex().row();
    // Nothing happens when there is no current row or when the user answers No.
    if (row < 0 || !Messages::askYesNo(this, QStringLiteral("确认"), QStringLiteral("删除记录吗?")))
        return;
    try {
        m_listModel->deleteRow(row);
    } catch (const DbError &error) {
        showDbError(this, error);
    }
}

void DefinitionsWindow::updateNavigator()
{
    // Worked case: row -1 with three rows (last is 2) leaves only Last enabled besides Insert; an
    // empty list (last is -1) also turns Last off. Insert is never disabled here.
    const int row = m_listGrid->currentIndex().row();
    const int last = m_listModel->rowCount() - 1;
    m_navigator.at(First)->setEnabled(row > 0);
    m_navigator.at(Prior)->setEnabled(row > 0);
    m_navigator.at(Next)->setEnabled(row >= 0 && row < last);
    m_navigator.at(Last)->setEnabled(row < last);
    m_navigator.at(Delete)->setEnabled(row >= 0);
}

// ---- Numbering rules -----------------------------------------------------

void DefinitionsWindow::kindChosen()
{
    // Empty when no type is chosen.
    const QString kind = m_kind->currentText();
    // The system number is derived from the type alone.
    m_systemNumber->setText(NumberingRuleService::systemNumber(kind));
    m_prefix->setMaxLength(NumberingRuleService::maxPrefixLength(kind));
}

void DefinitionsWindow::prefixEdited(const QString &prefix)
{
    // Reapplies the type's limit, then looks the prefix up on every change, cleared text included,
    // and shows in the status bar whether it is already used.
    m_prefix->setMaxLength(NumberingRuleService::maxPrefixLength(m_kind->currentText()));
    try {
        m_status->showMessage(m_rules->prefixInUse(prefix) ? kPrefixExists : kPrefixFree);
    } catch (const DbError &error) {
        showDbError(this, error);
    }
}

void DefinitionsWindow::setRuleButtons(bool add, bool change, bool remove, bool save)
{
    m_add->setEnabled(add);
    m_change->setEnabled(change);
    m_delete->setEnabled(remove);
    m_save->setEnabled(save);
}

void DefinitionsWindow::openPrefixForAdding()
{
    m_prefix->setReadOnly(false);
    m_prefix->clear();
    m_kind->setEnabled(true);
    m_kind->setCurrentIndex(-1);
}

void DefinitionsWindow::addOrCancel()
{
    // The caption toggles between 添加 and 取消. Entering leaves Add enabled as Cancel, turns Change
    // and Delete off and turns Save on; cancelling reverses that. Either way, the fields are
    // cleared, the prefix is made editable and the type box is enabled.
    const bool entering = m_add->text() == kAdd;
    m_add->setText(entering ? kCancel : kAdd);
    setRuleButtons(true, !entering, !entering, entering);
    openPrefixForAdding();
}

void DefinitionsWindow::ruleChosen(const QModelIndex &index)
{
    const NumberingRule rule = m_rulesModel->rule(index.row());
    // The type first: it sets how long a prefix the edit takes.
    m_kind->setCurrentIndex(m_kind->findText(rule.numberType));
    m_systemNumber->setText(rule.systemNumber);
    m_prefix->setText(rule.prefix);
    // A picked rule can be changed or deleted; Save waits for Change.
    setRuleButtons(true, true, true, false);
}

void DefinitionsWindow::changeOrCancel()
{
    // The system number and type are filled only by double-clicking a rule, so their absence means
    // nothing was picked.
    if (m_systemNumber->text().isEmpty() || m_kind->currentText().isEmpty()) {
        Messages::error(this, QStringLiteral("出错"), QStringLiteral("请双击表中数据进行选择"));
        return;
    }
    const bool entering = m_change->text() == kChange;
    m_change->setText(entering ? kCancel : kChange);
    // While changing, Add and Delete are off and Save is on; the type box is disabled, so only the
    // prefix can be changed.
    setRuleButtons(!entering, true, !entering, entering);
    m_prefix->setReadOnly(false);
    m_kind->setEnabled(false);
}

void DefinitionsWindow::saveRule()
{
    const QString prefix = m_prefix->text();
    const QString kind = m_kind->currentText();
    try {
        // Add reading 取消 means an add is under way.
        if (m_add->text() == kCancel) {
            try {
                m_rules->add(kind, prefix);
                Messages::information(this, kHintCaption, kSaved);
            } catch (const NumberingRuleError &refusal) {
                // A type that has its rule already ends the adding; a bad prefix can be typed again.
                if (refusal.reason() != NumberingRuleError::Reason::RuleExists)
                    throw;
                showRefusal(this, refusal);
            }
            // Reached after a success or a RuleExists refusal; any other refusal goes to the outer
            // handler and leaves the add open for another prefix.
            reloadRules();
            m_add->setText(kAdd);
            setRuleButtons(true, true, true, false);
            openPrefixForAdding();
            // After adding, the fields are cleared, but the type box stays disabled until Add is
            // pressed again.
            m_kind->setEnabled(false);
        }
        // Change reading 取消 means a change is under way; the type box is disabled then, so the
        // kind passed is the one shown for the picked rule.
        if (m_change->text() == kCancel) {
            m_rules->change({m_systemNumber->text(), prefix, kind});
            Messages::information(this, kHintCaption, kSaved);
            reloadRules();
            m_add->setEnabled(true);
            m_change->setText(kChange);
        }
    } catch (const NumberingRuleError &refusal) {
        showRefusal(this, refusal);
    } catch (const DbError &error) {
        showDbError(this, error);
    }
}

void DefinitionsWindow::deleteRule()
{
    const QString pickFirst = QStringLiteral("请先双击表中数据进行选择");
    // A rule counts as picked only when both the type and the prefix are filled.
    if (m_kind->currentText().isEmpty() || m_prefix->text().isEmpty()) {
        Messages::warning(this, QStringLiteral("出错 "), pickFirst);
        return;
    }
    try {
        // A false result, meaning nothing was removed, gets the same message as having no pick.
        if (!m_rules->remove({m_systemNumber->text(), m_prefix->text(), m_kind->currentText()})) {
            Messages::warning(this, QStringLiteral("出错 "), pickFirst);
            return;
        }
        reloadRules();
    } catch (const DbError &error) {
        showDbError(this, error);
        // No success message is shown after a failure.
        return;
    }
    Messages::information(this, QStringLiteral("提示 "), QStringLiteral("删除成功"));
}

void DefinitionsWindow::reloadRules()
{
    // A failed reload is shown as an error, and the callers go on regardless.
    try {
        m_rulesModel->reload();
    } catch (const DbError &error) {
        showDbError(this, error);
    }
}

// ---- Stock warning -------------------------------------------------------

void DefinitionsWindow::saveWarning()
{
    try {
        // write() refuses a non-digit threshold before writing anything, and its refusal carries
        // its own caption, which is shown as given.
        StockWarningSettings{m_popUp->isChecked(), m_floor->text()}.write();
    } catch (const UserError &error) {
        Messages::error(this, error.caption(), error.message());
        return;
    }
    Messages::information(this, kHintCaption, QStringLiteral("保存成功！"));
}
