/*
 * Runs a barcode ledger in three steps: receiving scanned items, handing them to a salesperson,
 * and auditing them. Each step has its own panel, and the constructor builds all three but shows
 * only the one the Mode picks. Each scan first checks the current grid for the same code, then
 * asks the CustomLedgerService member about the stored record, and then adds a line through
 * addLine. Save, complete and audit collect the grid rows and pass them to the service in one
 * call. Service failures go through attemptStep, and export passes the grid's model with a
 * SpreadsheetLayout to ReportOutput.
 */
#include "distribution/windows/CustomLedgerWindow.h"

#include "common/grid/PagedGridModel.h"
#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "documents/DocumentService.h"
#include "documents/windows/DocumentEntryParts.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Columns of the inbound grid.
enum InboundColumn { InNumber, InBarcode, InQuantity, InAmount, InDate, InRemark };
// Columns of the hand-over and audit grids.
enum LedgerColumn { Number, Barcode, Quantity, Amount, Date, Status, Salesperson, Remark };

// Default caption of inform, so plain hints need no caption argument.
const QString kHint = QStringLiteral("提示");
// Caption written on every sheet that sheet() builds, whichever step exports it.
const QString kSheetCaption = QStringLiteral("自定义信息管理表");
// Shared by the three scan handlers when a barcode already sits in the grid being filled.
const QString kTwiceText = QStringLiteral("商品信息已经存在，请勿重复输入");
// Shown by both typeHandoverBarcode and scanHandover, since neither lets a barcode in before a
// salesperson is chosen.
const QString kNoSalespersonText = QStringLiteral("请先选择业务员");
// The spreadsheet's own width, for columns the sheets leave as they are.
constexpr double kDefaultWidth = 8.43;

// Six titles in InboundColumn order; the first column holds the line number that addLine writes.
QStringList inboundTitles()
{
    return {QStringLiteral("编号"), QStringLiteral("商品条码"), QStringLiteral("数量"),
            QStringLiteral("金额"), QStringLiteral("日期"),     QStringLiteral("说明")};
}

// Eight titles in LedgerColumn order; exportHandover keeps only the first Remark of them, which is
// seven.
QStringList ledgerTitles()
{
    return {QStringLiteral("编号"), QStringLiteral("商品条码"), QStringLiteral("数量"),   QStringLiteral("金额"),
            QStringLiteral("日期"), QStringLiteral("状态"),     QStringLiteral("业务员"), QStringLiteral("说明")};
}

// One width per title, in the same order as inboundTitles and ledgerTitles.
const QList<int> kInboundWidths = {40, 160, 60, 90, 90, 200};
const QList<int> kLedgerWidths = {40, 130, 50, 80, 80, 60, 70, 120};

// The search columns in the order of the 查询条件 list.
QStringList searchColumnNames()
{
    // searchRecords casts the chosen index straight to CustomSearchColumn, so this order has to
    // match that enum.
    return {QStringLiteral("条码"), QStringLiteral("业务员"), QStringLiteral("状态"), QStringLiteral("金额")};
}

// Callers pass the grid's rowCount, e.g. after the first scan into an empty grid it is 1 and the
// text reads 1 entered, now entering the 2nd.
QString enteredHint(int dataRows)
{
    // Counted as the grid's rows with its title row.
    return QStringLiteral("已经录入%1条信息，当前正在录入第%2条记录").arg(dataRows).arg(dataRows + 1);
}

// The row is zero-based and is shown one-based: a click on row 0 reads 第1条.
QString selectedHint(int row)
{
    return QStringLiteral("     当前状态为:第%1条记录被选中").arg(row + 1);
}

// Every hint of the window goes through here, under kHint unless the caller names another caption.
void inform(QWidget *parent, const QString &text, const QString &caption = kHint)
{
    Messages::information(parent, caption, text);
}

// Runs a step of the ledger: its refusals are told as hints, database
// failures as errors. True when the step went through.
template<typename Work>
bool attemptStep(QWidget *parent, Work &&work)
{
    // DbError is checked before UserError; any other exception type leaves attemptStep and reaches
    // the caller.
    try {
        work();
        return true;
    } catch (const DbError &error) {
        Messages::error(parent, error.caption(), error.message());
    } catch (const UserError &refusal) {
        inform(parent, refusal.message(), refusal.caption());
    }
    return false;
}

// All three barcode boxes are built here, so they filter their input in the same way.
QLineEdit *barcodeField(const char *name)
{
    return asciiOnly(named(new QLineEdit, name));
}

// A click in the box selects its text, so the next scan replaces it.
class SelectOnClick : public QObject
{
public:
    using QObject::QObject;

    // Acting on the release, after the press has placed the cursor, keeps the selection from being
    // lost. Returning false lets the event go on to the line edit.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                edit->selectAll();
        return false;
    }
};

// Callers cast this view's model to StringGridModel straight away and use it without a check. The
// minimum size gives all three grids the same room.
QTableView *ledgerGrid(const char *name, const QStringList &titles, const QList<int> &widths, QWidget *parent)
{
    QTableView *view = lineGrid(name, titles, parent);
    view->setMinimumSize(720, 260);
    setColumnWidths(view, widths, {Amount});
    return view;
}

// The salesperson list: opening it selects the barcode typed so far, so the
// next scan replaces it.
class StaffList : public QComboBox
{
public:
    // The barcode box is only pointed at and not owned; it belongs to the same panel as the list.
    explicit StaffList(QLineEdit *barcode) : m_barcode(barcode) {}

    void showPopup() override
    {
        // Selecting first means a scan made after a salesperson is picked overwrites the old code
        // instead of appending to it.
        m_barcode->selectAll();
        QComboBox::showPopup();
    }

private:
    QLineEdit *m_barcode;
};

// Seven cells, Barcode through Remark, in LedgerColumn order; callers put the line number in
// front.
QStringList ledgerCells(const CustomRecord &record)
{
    return {record.barcode,     QString::number(record.quantity), record.amount.toPlainText(), record.receivedOn,
            record.status,      record.salesperson,               record.remark};
}

// Joins codes with the Chinese list comma for the summary messages of hand-over and audit.
QString barcodeList(const QStringList &barcodes)
{
    return barcodes.join(QStringLiteral("、"));
}

// Grid rows 1 to the last into sheet rows 2 on, grid column c into sheet column c + 1.
SpreadsheetLayout sheet(const QString &sheetName, const QStringList &titles, const QList<double> &widths)
{
    SpreadsheetLayout layout;
    layout.sheetName = sheetName;
    layout.caption = kSheetCaption;
    layout.titles = titles;
    layout.columnWidths = widths;
    // The number of titles decides how many grid columns go out, so passing fewer titles (as
    // exportHandover does) leaves the last columns out of the sheet.
    for (int column = 0; column < titles.size(); ++column)
        layout.columns << CellSource::column(column);
    return layout;
}

}

CustomLedgerWindow::CustomLedgerWindow(Database &db, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
{
    setObjectName(QStringLiteral("TForm36"));
    setWindowTitle(QStringLiteral("自定义信息管理"));

    // Indexed by int(mode), so the order must follow Mode: Inbound, Distribution, Audit.
    static const QString headings[] = {QStringLiteral("自定义入库"), QStringLiteral("自定义配送"),
                                       QStringLiteral("自定义审核")};
    auto *layout = new QVBoxLayout(this);
    // A fixed-size layout sizes the dialog from its visible children, so the dialog takes the size
    // of the one panel that is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(titleLabel("Label1", headings[int(mode)]));
    // The three steps share one place; only the opener's step is shown.
    QWidget *panels[] = {inboundPanel(), distributionPanel(), auditPanel()};
    // All three panels are built whatever the mode, so every widget member is set and no handler
    // meets a null pointer; the other two panels stay hidden.
    for (int step = 0; step < 3; ++step) {
        layout->addWidget(panels[step]);
        panels[step]->setVisible(step == int(mode));
    }
    LockTimer::watch(this);
}

// The window lives on the stack and runs modally. For the hand-over step the staff names are read
// first; if that read fails the window is never shown.
void CustomLedgerWindow::open(QWidget *parent, Database &db, Mode mode)
{
    CustomLedgerWindow window(db, mode, parent);
    if (mode == Mode::Distribution) {
        QStringList names;
        if (!attemptStep(parent, [&] { names = DocumentService(db).staffNames(); }))
            return;
        window.setSalespeople(names);
    }
    window.exec();
}

void CustomLedgerWindow::setSalespeople(const QStringList &names)
{
    m_salesperson->clear();
    m_salesperson->addItems(names);
    // With no current item, currentText is empty, which blocks every scan until a salesperson is
    // picked.
    m_salesperson->setCurrentIndex(-1);
}

// ---- inbound

QWidget *CustomLedgerWindow::inboundPanel()
{
    auto *panel = named(new QWidget, "rk");
    const QDate today = AppClock::today();
    m_barcode = barcodeField("tm");
    m_barcode->installEventFilter(new SelectOnClick(m_barcode));
    m_quantity = quantityField("sl");
    // Each line takes this quantity; it stays at 1 unless changed.
    m_quantity->setText(QStringLiteral("1"));
    // Starts at 0 because scanInbound returns silently when the amount box is empty.
    m_amount = digitsAndPoints(named(new QLineEdit(QStringLiteral("0")), "je"));
    m_receivedOn = dateField("rq", today);
    m_remark = named(new QLineEdit, "bz");

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("商品条码")), 0, 0);
    fields->addWidget(m_barcode, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("数量")), 0, 2);
    fields->addWidget(m_quantity, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("金额")), 0, 4);
    fields->addWidget(m_amount, 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("日期")), 1, 0);
    fields->addWidget(m_receivedOn, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("说明")), 1, 2);
    fields->addWidget(m_remark, 1, 3, 1, 3);

    m_inboundGrid = ledgerGrid("bg", inboundTitles(), kInboundWidths, panel);
    // m_inbound keeps the grid's own model even while showInGrid puts m_stock in the view, so the
    // entered lines survive browsing until browseStock resets them.
    m_inbound = qobject_cast<StringGridModel *>(m_inboundGrid->model());
    m_stock = new PagedGridModel(inboundTitles(), panel);
    showReadFailures(m_stock, panel);

    m_save = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), panel);
    m_deleteInbound = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("删除"), panel);
    auto *exportButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("导出"), panel);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), panel);
    m_inboundStatus = named(new QLabel, "TS");

    // Browsing the stored records; it starts switched off.
    auto *browse = new QGroupBox(panel);
    m_browse = named(new QCheckBox(QStringLiteral("查看库存(自定义)")), "ck");
    m_browseFrom = dateField("ksrq", today);
    m_browseTo = dateField("jsrq", today);
    m_allDates = named(new QCheckBox(QStringLiteral("所有日期")), "syrq");
    m_showStock = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("显示库存"), panel);
    auto *browseRow = new QHBoxLayout(browse);
    browseRow->addWidget(m_browse);
    browseRow->addWidget(new QLabel(QStringLiteral("开始日期")));
    browseRow->addWidget(m_browseFrom);
    browseRow->addWidget(new QLabel(QStringLiteral("结束日期")));
    browseRow->addWidget(m_browseTo);
    browseRow->addWidget(m_allDates);
    browseRow->addWidget(m_showStock);
    // The date range and the show button stay off until the browse box is ticked.
    for (QWidget *w : std::initializer_list<QWidget *>{m_browseFrom, m_browseTo, m_allDates, m_showStock})
        w->setEnabled(false);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(fields);
    layout->addWidget(m_inboundGrid);
    layout->addLayout(toolRow({m_save, m_deleteInbound, exportButton, quit}));
    layout->addWidget(m_inboundStatus);
    layout->addWidget(browse);

    connect(m_barcode, &QLineEdit::returnPressed, this, &CustomLedgerWindow::scanInbound);
    connect(m_save, &QPushButton::clicked, this, &CustomLedgerWindow::saveInbound);
    // While browsing, browseStock disables this button, so it only ever deletes from the entered
    // lines.
    connect(m_deleteInbound, &QPushButton::clicked, this, [this] { deleteLine(m_inboundGrid, m_inbound); });
    connect(exportButton, &QPushButton::clicked, this, &CustomLedgerWindow::exportInbound);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Besides showing the row, a click sends focus back to the barcode box, but only while the
    // entered lines are on view.
    connect(m_inboundGrid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { selectInboundLine(index.row()); });
    connect(m_browse, &QCheckBox::toggled, this, &CustomLedgerWindow::browseStock);
    connect(m_showStock, &QPushButton::clicked, this, &CustomLedgerWindow::showStock);
    return panel;
}

int CustomLedgerWindow::addLine(StringGridModel *model, const QStringList &cells)
{
    // Every grid of the window keeps its barcode in the same column.
    static_assert(int(InBarcode) == int(Barcode));
    // The grid starts with one empty row. The first scan fills row 0 in place and numbers it 1;
    // once row 0 has a barcode, each later line is appended, e.g. at rowCount 1 it lands in row 1
    // with number 2.
    const int row = model->text(0, Barcode).isEmpty() ? 0 : model->rowCount();
    const QStringList numbered = QStringList{QString::number(row + 1)} + cells;
    if (row == 0) {
        for (int column = 0; column < numbered.size(); ++column)
            model->setText(0, column, numbered.at(column));
    } else {
        model->appendRow(numbered);
    }
    return row;
}

// Acts on the view's current row; with no current index nothing is removed.
void CustomLedgerWindow::deleteLine(QTableView *view, StringGridModel *model)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // The line numbers stay where they are; the lines below move up.
    model->deleteRow(current.row(), Barcode);
}

// Checks run from cheapest to dearest: the empty fields, then duplicates in the grid, then the
// amount text, and only then the database lookup.
void CustomLedgerWindow::scanInbound()
{
    const QString barcode = m_barcode->text().trimmed();
    // An empty amount ends the scan without a message; a badly formed amount gets an error below.
    if (barcode.isEmpty() || m_amount->text().isEmpty())
        return;
    if (m_inbound->containsCode(barcode)) {
        m_barcode->selectAll();
        inform(this, kTwiceText);
        return;
    }
    const std::optional<Money> amount = Money::parse(m_amount->text());
    if (!amount) {
        Messages::error(this, QStringLiteral("错误"), QStringLiteral("输入金额错误，请重新输入"));
        m_amount->setFocus();
        return;
    }
    std::optional<CustomRecord> stored;
    if (!attemptStep(this, [&] { stored = m_service.find(barcode); }))
        return;
    // A code that already has a stored record cannot be received again.
    if (stored) {
        inform(this, QStringLiteral("该条码库存中已经存在，无法录入"));
        return;
    }
    // Quantity text that is not a number becomes 0 through toLongLong; the amount is stored as
    // Money's plain text, so saveInbound can parse it back.
    const int row = addLine(m_inbound, {barcode, QString::number(m_quantity->text().toLongLong()),
                                        amount->toPlainText(), DateText::day(m_receivedOn->date()),
                                        m_remark->text()});
    m_inboundGrid->setCurrentIndex(m_inbound->index(row, InBarcode));
    m_inboundStatus->setText(enteredHint(m_inbound->rowCount()));
    // Cleared so the next scan starts in an empty box, while quantity, amount, date and remark
    // carry over to the next line.
    m_barcode->clear();
}

void CustomLedgerWindow::saveInbound()
{
    // Rows without a barcode, such as the untouched first row of an empty grid, are skipped.
    QList<CustomReceipt> lines;
    for (const QStringList &cells : m_inbound->rows()) {
        if (cells.value(InBarcode).isEmpty())
            continue;
        // An amount that no longer parses becomes a default Money; dates are read back through
        // DateText::parseDay, which mirrors DateText::day in scanInbound.
        lines << CustomReceipt{cells.value(InBarcode), cells.value(InQuantity).toLongLong(),
                               Money::parse(cells.value(InAmount)).value_or(Money()),
                               DateText::parseDay(cells.value(InDate)), cells.value(InRemark)};
    }
    // All lines go to the service in one call. The window closes only when it succeeds, and on a
    // refusal the lines stay for another try.
    if (!attemptStep(this, [&] { m_service.receive(lines); }))
        return;
    inform(this, QStringLiteral("保存成功"));
    accept();
}

void CustomLedgerWindow::selectInboundLine(int row)
{
    m_inboundStatus->setText(selectedHint(row));
    if (!m_browse->isChecked())
        m_barcode->setFocus();
}

// Turning browsing on only unlocks the range controls; the grid changes when showStock runs.
// Turning it off empties both models and puts the empty entry grid back, so lines entered before
// browsing are dropped.
void CustomLedgerWindow::browseStock(bool browsing)
{
    m_save->setEnabled(!browsing);
    m_deleteInbound->setEnabled(!browsing);
    m_barcode->setEnabled(!browsing);
    for (QWidget *w : std::initializer_list<QWidget *>{m_browseFrom, m_browseTo, m_allDates, m_showStock})
        w->setEnabled(browsing);
    if (!browsing) {
        m_inbound->reset();
        m_stock->reset();
        showInGrid(m_inbound);
    }
}

// Swapping models resets the view's columns, so the widths are applied again; the early return
// skips both when the model is already shown.
void CustomLedgerWindow::showInGrid(QAbstractItemModel *model)
{
    if (m_inboundGrid->model() == model)
        return;
    m_inboundGrid->setModel(model);
    setColumnWidths(m_inboundGrid, kInboundWidths, {InAmount});
}

void CustomLedgerWindow::showStock()
{
    // The stored records can be many: they are read page by page as the grid scrolls.
    showInGrid(m_stock);
    // The listing depends on the all-dates box and the two dates as they stand at the click; a
    // failure is reported and leaves the grid on m_stock.
    attemptStep(this, [this] {
        m_stock->setPager(
            m_service.stockListing(m_allDates->isChecked(), m_browseFrom->date(), m_browseTo->date()));
    });
}

void CustomLedgerWindow::exportInbound()
{
    const QAbstractItemModel *shown = m_inboundGrid->model();
    // While stored records are shown, every page is loaded first so the sheet holds all of them
    // rather than just the pages scrolled so far; if that load fails nothing is exported.
    if (shown == m_stock && !Messages::attempt(this, [this] { m_stock->allRows(); }))
        return;
    ReportOutput::exportGrid(this, *shown,
                             sheet(QStringLiteral("自定义入库表"),
                                   {QStringLiteral("编号"), QStringLiteral("条码"), QStringLiteral("数量"),
                                    QStringLiteral("金额"), QStringLiteral("日期"), QStringLiteral("说明")},
                                   {5, 15, 5, 5, 12, 7}));
}

// ---- distribution

QWidget *CustomLedgerWindow::distributionPanel()
{
    auto *panel = named(new QWidget, "ps");
    m_handoverBarcode = barcodeField("pstm");
    m_handoverQuantity = quantityField("pssl");
    m_handoverQuantity->setText(QStringLiteral("1"));
    m_handoverDate = dateField("psrq", AppClock::today());
    // The list clears the way for the next scan by selecting this barcode box whenever it opens.
    m_salesperson = named(new StaffList(m_handoverBarcode), "ywy");
    // Read-only, so every hand-over line carries the awaiting-audit status.
    m_handoverStatus = named(new QLineEdit(CustomStatus::AwaitingAudit), "zt");
    m_handoverStatus->setReadOnly(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("商品条码")), 0, 0);
    fields->addWidget(m_handoverBarcode, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("数量")), 0, 2);
    fields->addWidget(m_handoverQuantity, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("日期")), 0, 4);
    fields->addWidget(m_handoverDate, 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("业务员")), 1, 0);
    fields->addWidget(m_salesperson, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("状态")), 1, 2);
    fields->addWidget(m_handoverStatus, 1, 3);

    m_handoverGrid = ledgerGrid("psbg", ledgerTitles(), kLedgerWidths, panel);
    m_handover = qobject_cast<StringGridModel *>(m_handoverGrid->model());
    m_handoverHint = named(new QLabel, "psts");
    auto *complete = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("完成"), panel);
    auto *remove = namedButton(QStringLiteral("BitBtn7"), QStringLiteral("删除"), panel);
    auto *exportButton = namedButton(QStringLiteral("BitBtn8"), QStringLiteral("导出"), panel);
    auto *quit = namedButton(QStringLiteral("BitBtn9"), QStringLiteral("退出"), panel);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(fields);
    layout->addWidget(m_handoverGrid);
    layout->addLayout(toolRow({complete, remove, exportButton, quit}));
    layout->addWidget(m_handoverHint);

    // textEdited fires only on user input, so the clear() inside typeHandoverBarcode does not call
    // it again.
    connect(m_handoverBarcode, &QLineEdit::textEdited, this, &CustomLedgerWindow::typeHandoverBarcode);
    connect(m_handoverBarcode, &QLineEdit::returnPressed, this, &CustomLedgerWindow::scanHandover);
    connect(complete, &QPushButton::clicked, this, &CustomLedgerWindow::completeHandover);
    connect(remove, &QPushButton::clicked, this, [this] { deleteLine(m_handoverGrid, m_handover); });
    connect(exportButton, &QPushButton::clicked, this, &CustomLedgerWindow::exportHandover);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_handoverGrid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        m_handoverHint->setText(selectedHint(index.row()));
        m_handoverBarcode->setFocus();
    });
    return panel;
}

void CustomLedgerWindow::typeHandoverBarcode(const QString &text)
{
    // Runs on each edit: typing is allowed once a salesperson is chosen, and an emptied box is
    // ignored.
    if (text.isEmpty() || !m_salesperson->currentText().isEmpty())
        return;
    // Cleared, so the rest of a scanned code does not pile up behind the box.
    m_handoverBarcode->clear();
    inform(this, kNoSalespersonText);
}

void CustomLedgerWindow::scanHandover()
{
    const QString barcode = m_handoverBarcode->text().trimmed();
    if (barcode.isEmpty())
        return;
    // Checked again at Enter, since text can reach the box without typeHandoverBarcode having
    // cleared it.
    if (m_salesperson->currentText().isEmpty()) {
        m_handoverBarcode->clear();
        inform(this, kNoSalespersonText);
        m_handoverBarcode->setFocus();
        return;
    }
    if (m_handover->containsCode(barcode)) {
        m_handoverBarcode->selectAll();
        inform(this, kTwiceText);
        return;
    }
    std::optional<CustomRecord> record;
    if (!attemptStep(this, [&] { record = m_service.find(barcode); }))
        return;
    if (!record) {
        m_handoverBarcode->clear();
        inform(this, QStringLiteral("没有相关的库存信息"), QStringLiteral("错误"));
        return;
    }
    // Only what is in stock can go out; a record on its way or audited stays as it is.
    if (record->status != CustomStatus::InStock) {
        m_handoverBarcode->selectAll();
        inform(this, QStringLiteral("该条码的状态为<%1>，只有库存中的信息才能配送").arg(record->status));
        return;
    }
    // The line keeps the stored barcode, amount and remark, and takes quantity, date, status and
    // salesperson from the panel.
    CustomRecord line = *record;
    line.quantity = m_handoverQuantity->text().toLongLong();
    line.receivedOn = DateText::day(m_handoverDate->date());
    line.status = m_handoverStatus->text();
    line.salesperson = m_salesperson->currentText();
    const int row = addLine(m_handover, ledgerCells(line));
    m_handoverGrid->setCurrentIndex(m_handover->index(row, Barcode));
    m_handoverHint->setText(enteredHint(m_handover->rowCount()));
    m_handoverBarcode->clear();
}

void CustomLedgerWindow::completeHandover()
{
    QList<CustomHandover> lines;
    // Only the barcode and salesperson of each line are sent; the date is the panel's date at the
    // moment of completing.
    for (const QStringList &cells : m_handover->rows())
        if (!cells.value(Barcode).isEmpty())
            lines << CustomHandover{cells.value(Barcode), cells.value(Salesperson)};
    HandoverResult result;
    if (!attemptStep(this, [&] { result = m_service.handOver(lines, m_handoverDate->date()); }))
        return;
    QString text = QStringLiteral("自定义配送操作完成");
    // Codes the service reports as missing or no longer in stock were not handed over; all other
    // lines were, and the message lists the two groups apart.
    if (!result.missing.isEmpty())
        text += QStringLiteral("\n以下条码没有库存信息，未配送：") + barcodeList(result.missing);
    if (!result.notInStock.isEmpty())
        text += QStringLiteral("\n以下条码已不在库存中，未配送：") + barcodeList(result.notInStock);
    inform(this, text);
    accept();
}

void CustomLedgerWindow::exportHandover()
{
    // mid(0, Remark) keeps the first seven titles, Number through Salesperson, so the remark
    // column is not exported.
    ReportOutput::exportGrid(this, *m_handover,
                             sheet(QStringLiteral("自定义信息配送表"), ledgerTitles().mid(0, Remark),
                                   {5, 15, 5, 5, 8}));
}

// ---- audit

QWidget *CustomLedgerWindow::auditPanel()
{
    auto *panel = named(new QWidget, "sh");
    const QDate today = AppClock::today();
    m_searchColumn = named(new QComboBox, "cxtj");
    m_searchColumn->addItems(searchColumnNames());
    // No column is preselected, and searchRecords refuses to run until one is chosen.
    m_searchColumn->setCurrentIndex(-1);
    m_keyword = named(new QLineEdit, "tj");
    m_searchFrom = dateField("brq", today);
    m_searchTo = dateField("erq", today);
    m_period = named(new QCheckBox(QStringLiteral("时间段查询")), "sjd");
    auto *search = namedButton(QStringLiteral("BitBtn13"), QStringLiteral("查询"), panel);
    auto *removeRecord = namedButton(QStringLiteral("BitBtn17"), QStringLiteral("删除库存"), panel);
    m_auditBarcode = barcodeField("shtm");

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("查询条件")), 0, 0);
    fields->addWidget(m_searchColumn, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("关键字")), 0, 2);
    fields->addWidget(m_keyword, 0, 3);
    fields->addWidget(search, 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("开始日期")), 1, 0);
    fields->addWidget(m_searchFrom, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("结束日期")), 1, 2);
    fields->addWidget(m_searchTo, 1, 3);
    fields->addWidget(m_period, 1, 4);
    fields->addWidget(removeRecord, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("商品条码")), 2, 0);
    fields->addWidget(m_auditBarcode, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("在审核前如果要对单条信息进行备注，请点击表格中的<说明>进行编辑")), 2, 2,
                      1, 4);

    auto *audit = namedButton(QStringLiteral("BitBtn10"), QStringLiteral("审核"), panel);
    auto *auditAll = namedButton(QStringLiteral("BitBtn14"), QStringLiteral("全部审核"), panel);
    auto *clear = namedButton(QStringLiteral("BitBtn15"), QStringLiteral("清空信息"), panel);
    auto *remove = namedButton(QStringLiteral("BitBtn16"), QStringLiteral("删除"), panel);
    auto *exportButton = namedButton(QStringLiteral("BitBtn12"), QStringLiteral("导出"), panel);
    auto *quit = namedButton(QStringLiteral("BitBtn11"), QStringLiteral("退出"), panel);

    m_auditGrid = ledgerGrid("shbg", ledgerTitles(), kLedgerWidths, panel);
    m_audit = qobject_cast<StringGridModel *>(m_auditGrid->model());
    // Only the remark can be written before the audit.
    m_audit->setColumnEditable(Remark);
    // A selected cell opens on a second click, a double click or the edit key; setColumnEditable
    // limits this to the remark column.
    m_auditGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::EditKeyPressed);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(fields);
    layout->addLayout(toolRow({audit, auditAll, clear, remove, exportButton, quit}));
    layout->addWidget(m_auditGrid);

    connect(search, &QPushButton::clicked, this, &CustomLedgerWindow::searchRecords);
    connect(removeRecord, &QPushButton::clicked, this, &CustomLedgerWindow::removeRecord);
    connect(m_auditBarcode, &QLineEdit::returnPressed, this, &CustomLedgerWindow::scanAudit);
    connect(audit, &QPushButton::clicked, this, &CustomLedgerWindow::auditLine);
    connect(auditAll, &QPushButton::clicked, this, &CustomLedgerWindow::auditAll);
    // Empties the audit grid only; nothing in the database changes.
    connect(clear, &QPushButton::clicked, m_audit, &StringGridModel::reset);
    connect(remove, &QPushButton::clicked, this, [this] { deleteLine(m_auditGrid, m_audit); });
    connect(exportButton, &QPushButton::clicked, this, &CustomLedgerWindow::exportAudit);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    return panel;
}

void CustomLedgerWindow::searchRecords()
{
    if (m_searchColumn->currentIndex() < 0) {
        inform(this, QStringLiteral("请选择查询条件"));
        return;
    }
    // The grid is emptied before the query, so a failed search leaves it empty rather than showing
    // old rows.
    m_audit->reset();
    const CustomSearch search{CustomSearchColumn(m_searchColumn->currentIndex()), m_keyword->text(),
                              m_period->isChecked(), m_searchFrom->date(), m_searchTo->date()};
    QList<CustomRecord> records;
    if (!attemptStep(this, [&] { records = m_service.search(search); }))
        return;
    QList<QStringList> rows;
    rows.reserve(records.size());
    for (const CustomRecord &record : records)
        rows << QStringList{QString::number(rows.size() + 1)} + ledgerCells(record);
    m_audit->setRows(rows);
}

void CustomLedgerWindow::scanAudit()
{
    const QString barcode = m_auditBarcode->text().trimmed();
    if (barcode.isEmpty())
        return;
    // Unlike the inbound scan, a duplicate here clears the box instead of selecting it.
    if (m_audit->containsCode(barcode)) {
        m_auditBarcode->clear();
        inform(this, kTwiceText);
        return;
    }
    std::optional<CustomRecord> record;
    // When the service returns no record the scan ends without a message and the code stays in the
    // box.
    if (!attemptStep(this, [&] { record = m_service.awaitingAudit(barcode); }) || !record)
        return;
    const int row = addLine(m_audit, ledgerCells(*record));
    m_auditGrid->setCurrentIndex(m_audit->index(row, Barcode));
    m_auditBarcode->clear();
}

void CustomLedgerWindow::auditLine()
{
    const QModelIndex current = m_auditGrid->currentIndex();
    // Needs a current row with a barcode; the placeholder row or no selection does nothing.
    if (!current.isValid() || m_audit->text(current.row(), Barcode).isEmpty())
        return;
    const int row = current.row();
    const QString alreadyText = QStringLiteral("当前记录已经审核，无需重复操作");
    const QString wrongText = QStringLiteral("当前记录不正确，无法审核");
    // The status read here is the grid's copy; the service's answer below decides what the row
    // finally shows.
    const QString status = m_audit->text(row, Status);
    if (status == CustomStatus::Audited) {
        inform(this, alreadyText);
        return;
    }
    if (status != CustomStatus::AwaitingAudit) {
        inform(this, wrongText);
        return;
    }
    // Starts as NotAuditable so the switch has a defined value; the call fills it in before it is
    // read.
    CustomLedgerService::AuditResult result = CustomLedgerService::AuditResult::NotAuditable;
    // The remark is taken from the grid, so an edit made in the remark cell goes in with the
    // audit.
    if (!attemptStep(this, [&] { result = m_service.audit(m_audit->text(row, Barcode), m_audit->text(row, Remark)); }))
        return;
    switch (result) {
    case CustomLedgerService::AuditResult::Audited:
        m_audit->setText(row, Status, CustomStatus::Audited);
        inform(this, QStringLiteral("审核成功"));
        break;
    case CustomLedgerService::AuditResult::AlreadyAudited:
        // Another workstation audited it since the line was listed.
        m_audit->setText(row, Status, CustomStatus::Audited);
        inform(this, alreadyText);
        break;
    case CustomLedgerService::AuditResult::NotAuditable:
        inform(this, wrongText);
        break;
    }
}

void CustomLedgerWindow::auditAll()
{
    QList<CustomRemark> lines;
    // Only rows still showing awaiting-audit are sent, each with its remark cell.
    for (const QStringList &cells : m_audit->rows())
        if (cells.value(Status) == CustomStatus::AwaitingAudit)
            lines << CustomRemark{cells.value(Barcode), cells.value(Remark)};
    QStringList audited;
    if (!attemptStep(this, [&] { audited = m_service.auditAll(lines); }))
        return;
    // The service returns the barcodes it audited. E.g. lines A, B and C with A and C returned: B
    // is listed as changed, and the rows for A and C turn audited.
    const QSet<QString> done(audited.cbegin(), audited.cend());
    QStringList left;
    for (const CustomRemark &line : lines)
        if (!done.contains(line.barcode))
            left << line.barcode;
    // Every grid row whose barcode was audited is updated, matched by barcode rather than row
    // position.
    for (int row = 0; row < m_audit->rowCount(); ++row)
        if (done.contains(m_audit->text(row, Barcode)))
            m_audit->setText(row, Status, CustomStatus::Audited);
    QString text = QStringLiteral("审核成功");
    if (!left.isEmpty())
        text += QStringLiteral("\n以下条码的状态已经改变，未审核：") + barcodeList(left);
    inform(this, text);
}

void CustomLedgerWindow::removeRecord()
{
    // The row is captured before the confirmation dialog and used both for the service call and
    // for removing the grid line.
    const QModelIndex current = m_auditGrid->currentIndex();
    if (!current.isValid() || m_audit->text(current.row(), Barcode).isEmpty())
        return;
    if (!Messages::askYesNo(this, QStringLiteral("警告"), QStringLiteral("您确定要删除该记录吗？此操作将无法还原该记录"),
                            QMessageBox::Warning))
        return;
    // The grid line goes only after the service has removed the record; a failure leaves both as
    // they were.
    if (!attemptStep(this, [&] { m_service.remove(m_audit->text(current.row(), Barcode)); }))
        return;
    inform(this, QStringLiteral("该记录已经删除"));
    m_audit->deleteRow(current.row(), Barcode);
}

void CustomLedgerWindow::exportAudit()
{
    // Eight widths for the eight ledger columns, the two default widths standing for status and
    // salesperson; the sheet name is left empty.
    SpreadsheetLayout layout = sheet(QString(), ledgerTitles(), {5, 15, 5, 5, 8, kDefaultWidth, kDefaultWidth, 23});
    // Ruled up to the salesperson; the remark column stays open.
    layout.ruledColumns = Remark;
    ReportOutput::exportGrid(this, *m_audit, layout);
}
