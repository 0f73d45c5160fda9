/*
 * Runs the stock list. load() fills the category list with 全部商品 at row 0 followed by every
 * category, then showAllGoods() reads every row into the grid and the upper block's whole-stock
 * figures. m_shown always holds the rows in grid order; showGoods() and editRow() use it to map a
 * grid row back to its barcode. The lower block shows figures for a double-clicked category or
 * grid row. search() builds a StockSearch from the search row and replaces the grid's rows. The
 * two hidden calendars, opened through eventFilter by double-clicks on the date fields, write the
 * picked day back into those fields. The mode only decides whether 商品编辑 is enabled.
 */
#include "stock/windows/StockWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/WindowSizing.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "reports/windows/ReportOutput.h"
#include "stock/windows/PriceAdjustmentWindow.h"
#include "stock/windows/RecordCorrectionWindow.h"
#include "values/DateText.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// List item for the whole stock; showCategory treats it as such only at row 0.
const QString kAllGoods = QStringLiteral("全部商品");
// Shown as the purchase date whenever the lower block is reset.
const QString kNoDate = QStringLiteral("---- -- --");
// The date fields start out holding these prompts until a day is picked; search() passes the field
// text on as it stands.
const QString kFromPrompt = QStringLiteral("请双击选择开始日期");
const QString kToPrompt = QStringLiteral("请双击选择结束日期");
const QString kDatePrompt = QStringLiteral("请双击进行选择");
const QList<int> kColumnWidths{62, 74, 135, 71, 59, 45, 78, 50, 68, 74, 168, 63, 119};
// The drop-down's items in the order of StockSearchColumn.
const char *const kSearchItems[] = {"商品名称", "商品分类", "库存数量", "商品供应商", "购进单价", "经办人", "日期"};

// Framed value label for the analysis block; the minimum width keeps currency texts from being
// squeezed.
QLabel *figure(const char *name)
{
    auto *label = named(new QLabel, name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(110);
    return label;
}

// Quantity text, e.g. 12 gives "12件".
QString pieces(qint64 count)
{
    return QString::number(count) + QStringLiteral("件");
}

// Count of kinds or categories, e.g. 12 gives "12种".
QString kinds(qint64 count)
{
    return QString::number(count) + QStringLiteral("种");
}

}

StockWindow::StockWindow(Database &db, PrintDatabase &printDb, const Session &session, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_service(db)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("库存管理查询"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *print = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("打印"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("导出"), this);
    auto *adjust = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("商品调价"), this);
    m_edit = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("商品编辑"), this);
    // Query and Editing differ only here: in Query mode the button stays disabled, so editRow
    // cannot be reached.
    m_edit->setEnabled(mode == Mode::Editing);
    auto *searchButton = namedButton(QStringLiteral("SpeedButton1"), QStringLiteral("查询"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {print, exportButton, adjust, m_edit, searchButton, quit})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *categoryGroup = new QGroupBox(QStringLiteral("分类显示"));
    m_categories = named(new QListWidget, "ListBox1");
    (new QVBoxLayout(categoryGroup))->addWidget(m_categories);
    categoryGroup->setMaximumWidth(160);

    auto *gridGroup = new QGroupBox(QStringLiteral("库存显示窗"));
    m_model = new StringGridModel(StockService::gridTitles(), this);
    m_grid = listView("bg", m_model, gridGroup);
    // Moving sections reorders only the view; export reads the model's columns by index, so a
    // moved column does not change the sheet.
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setColumnWidths(m_grid, kColumnWidths, {StockColumn::Cost, StockColumn::Amount, StockColumn::Retail});
    m_fromCalendar = named(new QCalendarWidget, "frqb");
    m_toCalendar = named(new QCalendarWidget, "erqb");
    auto *gridLayout = new QGridLayout(gridGroup);
    // The grid spans both cells, and each calendar sits in the top-left corner of one cell, so a
    // shown calendar covers part of the grid.
    gridLayout->addWidget(m_grid, 0, 0, 2, 2);
    gridLayout->addWidget(m_fromCalendar, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    gridLayout->addWidget(m_toCalendar, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    m_fromCalendar->hide();
    m_toCalendar->hide();

    auto *middle = new QHBoxLayout;
    middle->addWidget(categoryGroup);
    middle->addWidget(gridGroup, 1);
    middle->addWidget(buildAnalysis());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(buildSearch());
    layout->addLayout(middle, 1);

    connect(print, &QPushButton::clicked, this, &StockWindow::print);
    connect(exportButton, &QPushButton::clicked, this, &StockWindow::exportGrid);
    connect(adjust, &QPushButton::clicked, this, &StockWindow::adjustPrices);
    connect(m_edit, &QPushButton::clicked, this, &StockWindow::editRow);
    connect(searchButton, &QPushButton::clicked, this, &StockWindow::search);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_categories, &QListWidget::itemDoubleClicked, this, &StockWindow::showCategory);
    connect(m_grid, &QTableView::doubleClicked, this, &StockWindow::showGoods);
    // activated fires on a double-click or Enter on a day, and pickDate then writes that day and
    // hides the calendar.
    connect(m_fromCalendar, &QCalendarWidget::activated, this, [this] { pickDate(m_fromCalendar); });
    connect(m_toCalendar, &QCalendarWidget::activated, this, [this] { pickDate(m_toCalendar); });
    LockTimer::watch(this);
}

QWidget *StockWindow::buildSearch()
{
    auto *group = new QGroupBox(QStringLiteral("查询操作"));
    m_searchColumn = named(new QComboBox, "FS");
    for (const char *item : kSearchItems)
        m_searchColumn->addItem(QString::fromUtf8(item));
    m_keyword = asciiOnly(named(new QLineEdit, "lr"));
    m_from = named(new QLineEdit(kFromPrompt), "frq");
    m_to = named(new QLineEdit(kToPrompt), "erq");
    // Read-only so only the calendars write them, and disabled until 时间段查询 is ticked.
    for (QLineEdit *date : {m_from, m_to}) {
        date->setReadOnly(true);
        date->setEnabled(false);
    }
    m_period = named(new QCheckBox(QStringLiteral("时间段查询")), "sjd");
    m_fuzzy = named(new QCheckBox(QStringLiteral(" 模糊查询")), "MH");

    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("查询方式")));
    row->addWidget(m_searchColumn);
    row->addWidget(new QLabel(QStringLiteral("查询内容")));
    row->addWidget(m_keyword, 1);
    row->addWidget(m_from);
    row->addWidget(m_to);
    row->addWidget(m_period);
    row->addWidget(m_fuzzy);

    // Lets eventFilter open the calendars on double-click and tint the keyword field on press.
    for (QLineEdit *edit : {m_keyword, m_from, m_to})
        edit->installEventFilter(this);
    connect(m_searchColumn, &QComboBox::currentIndexChanged, this, &StockWindow::chooseSearchColumn);
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
    });
    connect(m_period, &QCheckBox::clicked, this, &StockWindow::resetKeywordColour);
    connect(m_fuzzy, &QCheckBox::clicked, this, &StockWindow::resetKeywordColour);
    return group;
}

QWidget *StockWindow::buildAnalysis()
{
    auto *group = new QGroupBox(QStringLiteral("库存分析"));
    m_kinds = figure("zlsl");
    m_totalQuantity = figure("kczsl");
    m_categoryCount = figure("gjfl");
    m_cost = figure("xycb");
    m_retailValue = figure("ysje");
    m_profit = figure("yjzlr");
    m_lowerCaption = named(new QLabel(QStringLiteral("子类库存分析")), "Label1");
    m_lowerKinds = figure("SPZSL");
    m_lowerQuantity = figure("SPZLL");
    m_lowerRetailValue = figure("ysjel");
    m_lowerCost = figure("KCCBL");
    m_lowerProfit = figure("yslll");
    m_lowerDate = figure("zhjhrq");

    auto *upper = new QFormLayout;
    upper->addRow(QStringLiteral("种类数"), m_kinds);
    upper->addRow(QStringLiteral("库存总量"), m_totalQuantity);
    upper->addRow(QStringLiteral("分类数"), m_categoryCount);
    upper->addRow(QStringLiteral("共计成本"), m_cost);
    upper->addRow(QStringLiteral("预售金额"), m_retailValue);
    upper->addRow(QStringLiteral("预售利润"), m_profit);
    auto *lower = new QFormLayout;
    lower->addRow(QStringLiteral("库存总数"), m_lowerKinds);
    lower->addRow(QStringLiteral("库存总量"), m_lowerQuantity);
    lower->addRow(QStringLiteral("预售金额"), m_lowerRetailValue);
    lower->addRow(QStringLiteral("库存成本"), m_lowerCost);
    lower->addRow(QStringLiteral("预售利润"), m_lowerProfit);
    lower->addRow(QStringLiteral("进货日期"), m_lowerDate);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);

    auto *layout = new QVBoxLayout(group);
    layout->addLayout(upper);
    layout->addWidget(rule);
    layout->addWidget(m_lowerCaption);
    layout->addLayout(lower);
    layout->addStretch();
    // The lower block starts with zeros and the no-date text before any category or row is picked.
    resetLowerBlock();
    return group;
}

void StockWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session, Mode mode)
{
    StockWindow window(db, printDb, session, mode, parent);
    // Data is loaded before the window is maximised and made modal, so it opens already filled.
    window.load();
    openMaximised(&window);
    window.exec();
}

void StockWindow::load()
{
    // The list is cleared and refilled on each call, so 全部商品 stays at row 0 and 分类数 counts only
    // the real categories.
    Messages::attempt(this, [this] {
        const QStringList categories = m_service.categories();
        m_categories->clear();
        m_categories->addItem(kAllGoods);
        m_categories->addItems(categories);
        m_categoryCount->setText(kinds(categories.size()));
        showAllGoods();
    });
}

void StockWindow::showAllGoods()
{
    // The whole-stock figures follow the rows every time they are read, so
    // stock that arrived while the window was open shows in both.
    const QList<StockRow> rows = m_service.all();
    // Cost, retail value, profit and quantity are all derived from this one read, so they always
    // match the rows put in the grid.
    const StockFigures figures = StockFigures::of(rows);
    m_cost->setText(figures.cost.toCurrencyText());
    m_retailValue->setText(figures.retailValue.toCurrencyText());
    m_profit->setText(figures.profit().toCurrencyText());
    m_totalQuantity->setText(pieces(figures.quantity));
    showRows(rows);
}

// The grid rows are built from the same list stored in m_shown, which keeps grid row i and
// m_shown[i] the same goods. 种类数 counts the shown rows, so after a category pick or a search it no
// longer matches the whole-stock figures beside it.
void StockWindow::showRows(const QList<StockRow> &rows)
{
    m_shown = rows;
    m_model->setRows(StockService::gridRows(rows));
    m_kinds->setText(kinds(rows.size()));
}

// Money amounts show a default Money in currency form rather than a bare "0".
void StockWindow::resetLowerBlock()
{
    m_lowerKinds->setText(QStringLiteral("0"));
    m_lowerQuantity->setText(QStringLiteral("0"));
    for (QLabel *amount : {m_lowerRetailValue, m_lowerCost, m_lowerProfit})
        amount->setText(Money().toCurrencyText());
    m_lowerDate->setText(kNoDate);
}

void StockWindow::showCategory(QListWidgetItem *item)
{
    const QString category = item->text();
    // Requiring row 0 means a category that happens to be named 全部商品 is still shown as a category.
    if (category == kAllGoods && m_categories->row(item) == 0) {
        m_lowerCaption->setText(QStringLiteral("子类库存分析"));
        resetLowerBlock();
        // Choosing 全部商品 reads the whole stock again, refreshing both the grid and the upper
        // figures.
        Messages::attempt(this, [this] { showAllGoods(); });
        return;
    }
    m_lowerCaption->setText(QStringLiteral("【%1类】\n库存分析").arg(category));
    Messages::attempt(this, [this, &category] {
        const QList<StockRow> rows = m_service.inCategory(category);
        // A category whose rows have all gone leaves the figures and the list.
        if (rows.isEmpty())
            return;
        const StockFigures figures = StockFigures::of(rows);
        m_lowerKinds->setText(kinds(figures.kinds));
        m_lowerQuantity->setText(pieces(figures.quantity));
        m_lowerRetailValue->setText(figures.retailValue.toCurrencyText());
        m_lowerCost->setText(figures.cost.toCurrencyText());
        m_lowerProfit->setText(figures.profit().toCurrencyText());
        // A category spans many purchase dates, so the date is left blank rather than showing one
        // of them.
        m_lowerDate->clear();
        showRows(rows);
    });
}

void StockWindow::showGoods(const QModelIndex &index)
{
    if (index.row() >= m_shown.size())
        return;
    std::optional<StockRow> row;
    StockFigures figures;
    // The row is read again by barcode; if the read fails or the row has gone, the lower block
    // keeps what it showed before.
    if (!Messages::attempt(this, [&] {
            row = m_service.byBarcode(m_shown.at(index.row()).barcode);
            if (row)
                figures = StockFigures::of({*row});
        })
        || !row)
        return;
    m_lowerCaption->setText(QStringLiteral("商品【%1】\n库存分析").arg(row->name));
    m_lowerKinds->setText(kinds(1));
    m_lowerQuantity->setText(pieces(figures.quantity) + QLatin1Char(' '));
    m_lowerRetailValue->setText(figures.retailValue.toCurrencyText());
    m_lowerCost->setText(figures.cost.toCurrencyText());
    m_lowerProfit->setText(figures.profit().toCurrencyText());
    m_lowerDate->setText(row->date);
}

void StockWindow::chooseSearchColumn(int column)
{
    resetKeywordColour();
    // The index maps onto StockSearchColumn only because kSearchItems was added in that order.
    const auto chosen = StockSearchColumn(column);
    if (chosen == StockSearchColumn::Date) {
        // A date search is a search for one day: no period beside it.
        m_period->setChecked(false);
        m_period->setEnabled(false);
        m_keyword->setText(kDatePrompt);
        return;
    }
    m_period->setEnabled(true);
    // Switching to 商品名称 keeps whatever the keyword field holds, while any other non-date column
    // empties it.
    if (chosen != StockSearchColumn::Name)
        m_keyword->clear();
}

bool StockWindow::eventFilter(QObject *watched, QEvent *event)
{
    const auto dateColumn = [this] { return StockSearchColumn(m_searchColumn->currentIndex()) == StockSearchColumn::Date; };
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_from) {
            m_toCalendar->hide();
            m_fromCalendar->show();
            m_fromCalendar->raise();
        } else if (watched == m_to || (watched == m_keyword && dateColumn())) {
            m_fromCalendar->hide();
            m_toCalendar->show();
            m_toCalendar->raise();
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_keyword) {
        m_keyword->setStyleSheet(QStringLiteral("background: #80ffff"));
    }
    // The base result is returned, so the fields still handle their own clicks.
    return QDialog::eventFilter(watched, event);
}

void StockWindow::resetKeywordColour()
{
    m_keyword->setStyleSheet(QStringLiteral("background: white"));
}

void StockWindow::pickDate(QCalendarWidget *calendar)
{
    const QString day = DateText::day(calendar->selectedDate());
    if (calendar == m_fromCalendar) {
        m_from->setText(day);
    } else {
        m_to->setText(day);
        // For a date search, the keyword takes the picked day as well, since search() sends the
        // keyword as the search text.
        if (StockSearchColumn(m_searchColumn->currentIndex()) == StockSearchColumn::Date)
            m_keyword->setText(day);
    }
    calendar->hide();
}

void StockWindow::search()
{
    // Every field is passed as it stands, including the dates when no period is ticked; the
    // service decides which ones apply.
    StockSearch search;
    search.column = StockSearchColumn(m_searchColumn->currentIndex());
    search.text = m_keyword->text();
    search.fuzzy = m_fuzzy->isChecked();
    search.period = m_period->isChecked();
    search.from = m_from->text();
    search.to = m_to->text();
    // Only the grid and 种类数 change here; the other upper figures and the lower block keep their
    // values.
    Messages::attempt(this, [this, &search] { showRows(m_service.search(search)); });
}

void StockWindow::adjustPrices()
{
    PriceAdjustmentWindow::open(this, m_db, m_session);
}

void StockWindow::editRow()
{
    // When there is no current row, or its index is past m_shown, nothing opens.
    const int row = cursorRow(m_grid);
    if (row < 0 || row >= m_shown.size())
        return;
    // The correction is keyed by the row's barcode, and the session's user id is recorded as the
    // operator.
    RecordCorrectionWindow::open(this, m_db, CorrectionKey::stock(m_shown.at(row).barcode), m_session.userId);
}

void StockWindow::exportGrid()
{
    SpreadsheetLayout layout;
    layout.sheetName = QStringLiteral("信息表");
    layout.caption = QStringLiteral("库存信息表");
    layout.copyGridTitles = true;
    layout.columnWidth = 15;
    // The purchase date stays out of the sheet.
    for (int column = 0; column < StockColumn::Date; ++column)
        layout.columns << CellSource::column(column);
    ReportOutput::exportGrid(this, *m_model, layout);
}

void StockWindow::print()
{
    // The report is named kcxxb, and the session's user name is passed under the key czy.
    ReportOutput::print(this, m_printDb, *m_model,
                        PrintRequest{QStringLiteral("kcxxb"), {{QStringLiteral("czy"), m_session.userName}}, {}});
}
