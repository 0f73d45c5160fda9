/*
 * Runs the detail-register dialog for one Mode, which fixes a RegisterKind and the captions.
 * RegisterService supplies a pager for the grid, single lines for the side panel, and deletions.
 * Every listing goes through list(), which swaps the pager into the PagedGridModel and refreshes
 * the count label. A double-click stores the line's id in m_pickedId and fills the read-only
 * panel, and the correction button works on that id. Deleting reads the hidden row-key column,
 * while printing and exporting first force every page into the model.
 */
#include "registers/windows/RegisterWindow.h"
#include "common/windows/CommandAccess.h"

#include "common/grid/PagedGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "documents/windows/DocumentEntryWindow.h"
#include "documents/windows/ReturnWindow.h"
#include "masterdata/DefinitionListService.h"
#include "reports/windows/ReportOutput.h"
#include "stock/windows/RecordCorrectionWindow.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What the opener of each mode sets up.
struct ModeInfo
{
    // Both editing modes share the kind of their plain mode.
    RegisterKind kind;
    const char *registerName;   // caption of lx
    const char *panelCaption;   // caption of cgmx
    const char *entryCaption;   // caption of BitBtn1
    bool editing;               // "修改" passes the line to the correction window
};

// Indexed by int(mode), so the rows must stay in Mode's declaration order: Purchases,
// PurchaseEditing, Sales, SalesEditing, PurchaseReturns, SalesReturns. A mode added to the enum
// needs a row in the same place.
const ModeInfo &modeInfo(RegisterWindow::Mode mode)
{
    static const ModeInfo modes[] = {
        {RegisterKind::Purchases, "采购表", "采购明细", "采购登记", false},
        {RegisterKind::Purchases, "采购表", "采购明细", "采购登记", true},
        {RegisterKind::Sales, "销售表", "销售明细", "销售登记", false},
        {RegisterKind::Sales, "销售表", "销售明细", "销售登记", true},
        {RegisterKind::PurchaseReturns, "采购退货表", "采购退货明细", "采购退货登记", false},
        {RegisterKind::SalesReturns, "销售退货表", "销售退货明细", "销售退货登记", false},
    };
    return modes[int(mode)];
}

// Picks the purchase captions and the purchase sheet name; the other two kinds get the sales ones.
bool isPurchase(RegisterKind kind)
{
    return kind == RegisterKind::Purchases || kind == RegisterKind::PurchaseReturns;
}

bool isReturns(RegisterKind kind)
{
    return kind == RegisterKind::PurchaseReturns || kind == RegisterKind::SalesReturns;
}

// The drop-down's items in the order of RegisterField.
const char *const kSearchItems[] = {"编号", "名称", "类型", "经办人"};
// Widths for the first twelve grid columns, the same twelve that kExportedColumns sends to the
// sheet.
const QList<int> kColumnWidths{120, 100, 80, 70, 60, 50, 50, 50, 50, 70, 100, 100};
// The grid columns the sheet takes: the return registers' two dates stay out.
constexpr int kExportedColumns = 12;

// The line was deleted elsewhere since the list was read.
void sayLineIsGone(QWidget *parent)
{
    // Shown both when the service finds no line for a key and when the cursor row yields key 0.
    Messages::show(parent, QMessageBox::Information, QStringLiteral("错误"), QStringLiteral("数据不存在，请刷新表格"));
}

// load() puts this hint back in the second status panel; showMonth() and showAll() overwrite it.
const QString kEditHint = QStringLiteral("系统提示：若要修改数据请先双击表格中的数据进行选择再点击修改");

QLineEdit *panelField(const char *name)
{
    return named(new QLineEdit, name);
}

QString countText(qsizetype rows)
{
    return QStringLiteral("总共有条") + QString::number(rows) + QStringLiteral("记录");
}

}

// Builds the widgets but reads nothing; load() must run afterwards to fill the categories and list
// the month, as open() does.
RegisterWindow::RegisterWindow(Database &db, PrintDatabase &printDb, const Session &session, Mode mode,
                               QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_mode(mode)
    , m_kind(modeInfo(mode).kind)
    , m_service(db)
{
    const ModeInfo &info = modeInfo(mode);
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("信息管理"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *entry = namedButton(QStringLiteral("BitBtn1"), QString::fromUtf8(info.entryCaption), this);
    auto *correct = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("修改"), this);
    // Only the two editing modes may pass a line to the correction window.
    correct->setEnabled(info.editing);
    auto *remove = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("删除"), this);
    // Whether a kind may delete lines is decided by RegisterService, not by the window.
    remove->setEnabled(RegisterService::canDelete(m_kind));
    auto *all = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("显示所有"), this);
    auto *month = namedButton(QStringLiteral("BitBtn10"), QStringLiteral("本月数据"), this);
    auto *print = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("打印"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("导出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {entry, correct, remove, all, month, print, exportButton})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *registerGroup = named(new QGroupBox(QString::fromUtf8(info.registerName)), "lx");
    m_model = new PagedGridModel(RegisterService::gridTitles(m_kind), this);
    m_grid = listView("bg", m_model, registerGroup);
    setColumnWidths(m_grid, kColumnWidths, isReturns(m_kind) ? QList<int>{5, 9} : QList<int>{3, 8});
    // The key stays in the model for rowKey() but is hidden from view; which column holds it
    // depends on the kind.
    m_grid->setColumnHidden(RegisterService::rowKeyColumn(m_kind), true);
    auto *status = named(new QStatusBar, "StatusBar1");
    status->setSizeGripEnabled(false);
    const QList<QLabel *> panels = statusPanels(status, 2);
    m_count = panels.at(0);
    m_hint = panels.at(1);
    auto *registerLayout = new QVBoxLayout(registerGroup);
    registerLayout->addWidget(m_grid, 1);
    registerLayout->addWidget(status);

    auto *middle = new QHBoxLayout;
    middle->addWidget(registerGroup, 1);
    middle->addWidget(buildPanel());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(buildSearch());
    layout->addLayout(middle, 1);

    connect(entry, &QPushButton::clicked, this, &RegisterWindow::enterDocument);
    connect(correct, &QPushButton::clicked, this, &RegisterWindow::correctLine);
    connect(remove, &QPushButton::clicked, this, &RegisterWindow::deleteLine);
    connect(all, &QPushButton::clicked, this, &RegisterWindow::showAll);
    connect(month, &QPushButton::clicked, this, &RegisterWindow::showMonth);
    connect(print, &QPushButton::clicked, this, &RegisterWindow::print);
    connect(exportButton, &QPushButton::clicked, this, &RegisterWindow::exportGrid);
    connect(m_grid, &QTableView::doubleClicked, this, &RegisterWindow::showLine);
    LockTimer::watch(this);
}

QWidget *RegisterWindow::buildSearch()
{
    auto *group = named(new QGroupBox(QStringLiteral("查询功能表")), "GroupBox1");
    m_field = named(new QComboBox, "fs");
    for (const char *item : kSearchItems)
        m_field->addItem(QString::fromUtf8(item));
    // The items follow RegisterField's order, so search() casts the current index straight to a
    // field.
    m_field->setCurrentIndex(int(RegisterField::Number));
    // The prompt is the field's real text, not a placeholder, so a search run without typing uses
    // it as the keyword.
    m_keyword = named(new QLineEdit(QStringLiteral("请输入关键字")), "Edit1");
    m_keyword->installEventFilter(this);
    const QDate first(AppClock::today().year(), AppClock::today().month(), 1);
    m_from = named(new QDateEdit(first), "brq");
    // One month on from the 1st, less a day, is always that month's last day, whatever its length.
    m_to = named(new QDateEdit(first.addMonths(1).addDays(-1)), "erq");
    for (QDateEdit *date : {m_from, m_to}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    auto *find = namedButton(QStringLiteral("BitBtn11"), QStringLiteral("查询"), this);

    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("查询方式")));
    row->addWidget(m_field);
    row->addWidget(m_keyword, 1);
    row->addWidget(new QLabel(QStringLiteral("从")));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到")));
    row->addWidget(m_to);
    row->addWidget(find);
    connect(find, &QPushButton::clicked, this, &RegisterWindow::search);
    return group;
}

QGroupBox *RegisterWindow::buildPanel()
{
    const ModeInfo &info = modeInfo(m_mode);
    const bool returns = isReturns(m_kind);
    auto *panel = named(new QGroupBox(QString::fromUtf8(info.panelCaption)), "cgmx");
    m_number = panelField("bhm");
    m_name = panelField("mc");
    m_shortCode = panelField("jm");
    m_category = named(new QComboBox, "dl");
    m_category->setEditable(true);
    m_size = panelField("gg");
    m_unit = panelField("dw");
    m_price = panelField("dk");
    m_quantity = panelField("zsl");
    m_partner = panelField("gkh");
    m_amount = panelField("zje");
    m_entryDate = panelField("rq1");
    m_documentDate = panelField("gxrq");
    m_handler = panelField("JBR");
    m_operator = panelField("czym");
    m_remark = panelField("sm");

    // Plain registers show one generic date caption. The return registers caption the entry date
    // as the return date and this row as the original purchase or sale date.
    const QString documentDate = !returns ? QStringLiteral("日期")
                                 : isPurchase(m_kind) ? QStringLiteral("采购日期")
                                                      : QStringLiteral("销售日期");
    const std::pair<QString, QWidget *> rows[] = {
        {QStringLiteral("条码"), m_number},
        {QStringLiteral("名称"), m_name},
        {QStringLiteral("简码"), m_shortCode},
        {QStringLiteral("分类"), m_category},
        {QStringLiteral("规格"), m_size},
        {QStringLiteral("单位"), m_unit},
        {QStringLiteral("单价"), m_price},
        {QStringLiteral("数量"), m_quantity},
        {isPurchase(m_kind) ? QStringLiteral("供应商") : QStringLiteral("客户"), m_partner},
        {QStringLiteral("金额"), m_amount},
        {returns ? QStringLiteral("退货日期") : QStringLiteral("录单日期"), m_entryDate},
        {documentDate, m_documentDate},
        {QStringLiteral("经办人"), m_handler},
        {QStringLiteral("操作员"), m_operator},
        {QStringLiteral("说明"), m_remark},
    };
    // The panel only shows the line; corrections go through "修改".
    auto *fields = new QGroupBox;
    // Disabling the group disables every field in it, the editable category box included.
    fields->setEnabled(false);
    auto *grid = new QGridLayout(fields);
    int r = 0;
    for (const auto &[caption, field] : rows) {
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    // A stretch row under the last field keeps the rows packed at the top.
    grid->setRowStretch(r, 1);
    (new QVBoxLayout(panel))->addWidget(fields);
    panel->setMaximumWidth(260);
    return panel;
}

void RegisterWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session, Mode mode)
{
    // These command ids match those wired in wireRegisterCommands, so the access check and the
    // menu agree.
    const auto [command, title] = [mode]() -> std::pair<const char *, const char *> {
        switch (mode) {
        case Mode::Purchases:
            return {"m16", "采购明细"};
        case Mode::PurchaseEditing:
            return {"M17", "采购数据编辑"};
        case Mode::Sales:
            return {"M26", "销售明细"};
        case Mode::SalesEditing:
            return {"M27", "销售数据编辑"};
        case Mode::PurchaseReturns:
            return {"M19", "采购退货明细"};
        case Mode::SalesReturns:
            return {"M30", "销售退货明细"};
        }
        // Reached only for a value outside Mode; the empty command then goes to the access check.
        return {"", ""};
    }();
    // When access is refused, no window is built and nothing is read.
    if (!CommandAccess::mayOpen(parent, session, QLatin1String(command), QString::fromUtf8(title)))
        return;
    // The window lives on the stack and exec() blocks until it closes, so the references it holds
    // stay valid throughout.
    RegisterWindow window(db, printDb, session, mode, parent);
    window.load();
    openMaximised(&window);
    window.exec();
}

void RegisterWindow::load()
{
    m_hint->setText(kEditHint);
    // A failed category read leaves the box empty but does not stop the month listing below.
    Messages::attempt(this, [this] {
        m_category->clear();
        m_category->addItems(DefinitionListService(m_db).values(DefinitionTable::Categories));
        // No category stays selected until a line is shown in the panel.
        m_category->setCurrentIndex(-1);
    });
    list(RegisterScope::month(AppClock::today()));
}

bool RegisterWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click selects the whole keyword, so typing replaces it.
    if (watched == m_keyword && event->type() == QEvent::MouseButtonPress)
        QTimer::singleShot(0, m_keyword, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void RegisterWindow::list(const RegisterScope &scope)
{
    // A listing that fails leaves the grid empty.
    Messages::attempt(this, [&] { m_model->setPager(m_service.list(m_kind, scope)); });
    m_count->setText(countText(m_model->totalRows()));
}

void RegisterWindow::showMonth()
{
    list(RegisterScope::month(AppClock::today()));
    m_hint->setText(QStringLiteral("系统提示：以上显示数据为库中【本月】所有的相关记录"));
}

void RegisterWindow::showAll()
{
    list(RegisterScope::all());
    m_hint->setText(QStringLiteral("系统提示：以上显示数据为库中【所有】相关记录"));
}

void RegisterWindow::search()
{
    // Both dates are sent as text in DateText::day's format, and the keyword exactly as typed.
    list(RegisterScope::search(RegisterField(m_field->currentIndex()), m_keyword->text(),
                               DateText::day(m_from->date()), DateText::day(m_to->date())));
}

qint64 RegisterWindow::rowKey(int row) const
{
    // Reads the hidden key column as text; anything that is not a number converts to 0, which
    // callers treat as no line.
    return m_model->text(row, RegisterService::rowKeyColumn(m_kind)).toLongLong();
}

void RegisterWindow::showLine(const QModelIndex &index)
{
    // The sales-return register ignores double-clicks, so its panel stays blank.
    if (m_kind == RegisterKind::SalesReturns)
        return;
    const qint64 id = rowKey(index.row());
    std::optional<RegisterLine> line;
    // A failed read leaves the panel and m_pickedId as they were.
    if (!Messages::attempt(this, [&] { line = m_service.line(m_kind, id); }))
        return;
    if (!line) {
        sayLineIsGone(this);
        return;
    }
    // Set only for a line that was found, so correctLine() uses the last line shown, even after
    // the grid is relisted.
    m_pickedId = line->id;
    m_number->setText(line->number);
    m_name->setText(line->name);
    m_shortCode->setText(line->shortCode);
    m_category->setCurrentText(line->category);
    m_size->setText(line->size);
    m_unit->setText(line->unit);
    m_price->setText(line->price);
    m_quantity->setText(line->quantity);
    m_partner->setText(line->partner);
    m_amount->setText(line->amount);
    m_entryDate->setText(line->entryDate);
    m_documentDate->setText(line->documentDate);
    m_handler->setText(line->handler);
    m_operator->setText(line->operatorId);
    m_remark->setText(line->remark);
}

void RegisterWindow::correctLine()
{
    if (m_pickedId == 0) {
        Messages::information(this, QStringLiteral("提示"),
                              QStringLiteral("请先双击表格中的数据进行选择再点击修改"));
        return;
    }
    // Only the editing modes enable this button, and their kinds are Purchases or Sales, so any
    // kind other than Purchases is taken as sales.
    const CorrectionTable table =
        m_kind == RegisterKind::Purchases ? CorrectionTable::Purchases : CorrectionTable::Sales;
    RecordCorrectionWindow::open(this, m_db, CorrectionKey::line(table, m_pickedId), m_session.userId);
}

bool RegisterWindow::confirmStockChange(qint64 id)
{
    std::optional<PlannedStockChange> planned;
    if (!Messages::attempt(this, [&] { planned = m_service.plannedRemoval(m_kind, id); }))
        return false;
    // With no planned stock change, this returns true without asking. A failed query returns
    // false, so the delete does not go ahead.
    return !planned || Messages::askYesNo(this, QStringLiteral("提示"), planned->confirmationText(), QMessageBox::Question);
}

void RegisterWindow::deleteLine()
{
    // Deletes the row under the grid's cursor, not the line picked into the panel.
    const qint64 id = rowKey(cursorRow(m_grid));
    if (id == 0) {
        sayLineIsGone(this);
        return;
    }
    // The stock question is asked only after the plain confirmation is answered yes, because &&
    // stops at the first false.
    if (Messages::askYesNo(this, QStringLiteral("警告！"), QStringLiteral("是否真的要删除该条记录"),
                           QMessageBox::Information)
        && confirmStockChange(id)) {
        bool deleted = false;
        // remove() returns false when the line had already gone, which gets the same message as a
        // missing key.
        if (Messages::attempt(this, [&] { deleted = m_service.remove(m_kind, id, m_session.userId); })) {
            if (deleted)
                Messages::information(this, QStringLiteral("提示"), QStringLiteral("记录已经删除"));
            else
                sayLineIsGone(this);
        }
    }
    // Relists the current month after every attempt, a cancelled one included, so a search or full
    // listing is replaced.
    list(RegisterScope::month(AppClock::today()));
}

void RegisterWindow::enterDocument()
{
    // The editing modes open the same entry window as their plain mode, since only the kind is
    // switched on.
    switch (m_kind) {
    case RegisterKind::Purchases:
        DocumentEntryWindow::open(this, m_db, m_printDb, m_session, DocumentKind::PurchaseReceipt);
        break;
    case RegisterKind::Sales:
        DocumentEntryWindow::open(this, m_db, m_printDb, m_session, DocumentKind::SalesDelivery);
        break;
    case RegisterKind::PurchaseReturns:
        ReturnWindow::open(this, m_db, m_printDb, m_session, ReturnKind::Purchase);
        break;
    case RegisterKind::SalesReturns:
        ReturnWindow::open(this, m_db, m_printDb, m_session, ReturnKind::Sales);
        break;
    }
}

void RegisterWindow::exportGrid()
{
    // Purchases and purchase returns share one sheet name; sales and sales returns share the
    // other.
    const QString sheet = (isPurchase(m_kind) ? QStringLiteral("采购") : QStringLiteral("销售")) + QStringLiteral("信息表");
    SpreadsheetLayout layout;
    layout.sheetName = sheet;
    layout.caption = sheet;
    layout.copyGridTitles = true;
    layout.columnWidth = 15;
    for (int column = 0; column < kExportedColumns; ++column)
        layout.columns << CellSource::column(column);
    // The sheet holds every line of the listing, not only those scrolled to.
    if (!Messages::attempt(this, [this] { m_model->allRows(); }))
        return;
    ReportOutput::exportGrid(this, *m_model, layout);
}

void RegisterWindow::print()
{
    // Indexed by int(m_kind), so the names must follow RegisterKind's declaration order.
    static const char *const reports[] = {"cgb", "xsb", "cgth", "xsthb"};
    PrintRequest request;
    request.report = QLatin1String(reports[int(m_kind)]);
    // The sales-return report takes the bare user name under its own parameter; the others get the
    // name after an operator prefix.
    if (m_kind == RegisterKind::SalesReturns)
        request.parameters.insert(QStringLiteral("zbr"), m_session.userName);
    else
        request.parameters.insert(QStringLiteral("czy"), QStringLiteral("操作员：") + m_session.userName);
    // Loads every page first so the report covers the whole listing; if loading fails, nothing is
    // printed.
    if (!Messages::attempt(this, [this] { m_model->allRows(); }))
        return;
    ReportOutput::print(this, m_printDb, *m_model, request);
}
