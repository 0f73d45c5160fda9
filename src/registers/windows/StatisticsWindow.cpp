/*
 * Lists the purchase or sales lines of one goods name over a date range in a paged grid, and sums
 * them into a grid of read-only result fields and two status-bar panels. The constructor builds
 * the query row, line grid, result grid and status bar, and wires each button to one method.
 * open() builds a modal window, calls load() and runs it. load(), listAll() and listMonth()
 * replace the grid's pager through list(), while showStatistics() also fills the result fields.
 * exportList() and print() ask the model for all its rows and then hand it to ReportOutput;
 * print() reads its figures back from the result fields, so it shows whatever the last
 * showStatistics() left there.
 */
#include "registers/windows/StatisticsWindow.h"

#include "common/grid/PagedGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "documents/windows/DocumentEntryParts.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexes into m_panels. PanelCount is the number of labels that statusPanels() creates, so a new
// panel has to go before it.
enum Panel { HintPanel, NameCaptionPanel, NamePanel, DateCaptionPanel, DatePanel, PanelCount };

// What a figure that does not belong to the kind shows.
const QString kNotApplicable = QStringLiteral("##########");

// A read-only line edit for the result grid: these fields only show figures and are never typed
// into.
QLineEdit *resultField(const char *name)
{
    auto *field = named(new QLineEdit, name);
    field->setReadOnly(true);
    return field;
}

}

StatisticsWindow::StatisticsWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                   StatisticsKind kind, QWidget *parent)
    : QDialog(parent)
    , m_printDb(printDb)
    , m_session(session)
    , m_kind(kind)
    , m_service(db)
    , m_model(new PagedGridModel(StatisticsService::titles(kind), this))
    , m_name(editableList("mc"))
    , m_from(dateField("BRQ", AppClock::today()))
    , m_to(dateField("ERQ", AppClock::today()))
    , m_goods(resultField("SPMC"))
    , m_partner(resultField("gys"))
    , m_category(resultField("fl"))
    , m_firstDay(resultField("qsrq"))
    , m_lastDay(resultField("Jsrq"))
    , m_salePrice(resultField("xsdj"))
    , m_costPrice(resultField("gjdj"))
    , m_quantity(resultField("ZL"))
    , m_cost(resultField("cb"))
    , m_revenue(resultField("ysze"))
{
    // Decides the group-box title and the partner caption here. It also decides, in
    // showStatistics() and print(), which figures get kNotApplicable.
    const bool purchases = kind == StatisticsKind::Purchases;
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("统计信息"));
    // Removes only the context-help button and adds a maximise button; every other flag keeps its
    // current value.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    for (QDateEdit *field : {m_from, m_to})
        field->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    LockTimer::watch(this);

    auto *statisticsButton = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("统计"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this);
    auto *allButton = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("所有"), this);
    auto *monthButton = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("本月"), this);
    auto *printButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    auto *query = new QGroupBox(QStringLiteral("操作选项"));
    auto *queryRow = new QHBoxLayout(query);
    queryRow->addWidget(new QLabel(QStringLiteral("商品名称")));
    queryRow->addWidget(m_name, 1);
    queryRow->addWidget(new QLabel(QStringLiteral("从")));
    queryRow->addWidget(m_from);
    queryRow->addWidget(new QLabel(QStringLiteral("到")));
    queryRow->addWidget(m_to);
    queryRow->addLayout(toolRow({statisticsButton, exportButton, allButton, monthButton, printButton, quit}));

    auto *lines = named(new QGroupBox(purchases ? QStringLiteral("采购表") : QStringLiteral("销售表")), "GroupBox2");
    auto *linesLayout = new QVBoxLayout(lines);
    auto *view = listView("bg", m_model, this);
    linesLayout->addWidget(view);
    setColumnWidths(view, {110, 100, 120, 60, 70, 60, 40, 80, 50, 60, 80}, {StatisticsService::Price});

    auto *result = new QGroupBox(QStringLiteral("统计结果"));
    auto *resultGrid = new QGridLayout(result);
    // The ten result fields in reading order. Only the partner caption depends on the kind.
    const QList<std::pair<QString, QLineEdit *>> fields{
        {QStringLiteral("商品名称"), m_goods},
        {purchases ? QStringLiteral("供应商") : QStringLiteral("客户"), m_partner},
        {QStringLiteral("商品分类"), m_category},
        {QStringLiteral("起始日期"), m_firstDay},
        {QStringLiteral("结束日期"), m_lastDay},
        {QStringLiteral("销售单价"), m_salePrice},
        {QStringLiteral("购进单价"), m_costPrice},
        {QStringLiteral("总数量"), m_quantity},
        {QStringLiteral("总计成本"), m_cost},
        {QStringLiteral("销售总额"), m_revenue},
    };
    // With five fields per row, field i goes to row i / 5, with its label in column 2·(i % 5) and
    // the field just right of it. For example, i = 7 (总数量) lands in row 1, with the label in
    // column 4 and the field in column 5.
    constexpr int kFieldsPerRow = 5;
    for (int i = 0; i < fields.size(); ++i) {
        auto *label = new QLabel(fields.at(i).first);
        label->setBuddy(fields.at(i).second);
        resultGrid->addWidget(label, i / kFieldsPerRow, 2 * (i % kFieldsPerRow));
        resultGrid->addWidget(fields.at(i).second, i / kFieldsPerRow, 2 * (i % kFieldsPerRow) + 1);
    }

    auto *status = named(new QStatusBar, "StatusBar1");
    status->setSizeGripEnabled(false);
    // statusPanels() returns one label per Panel value. NamePanel and DatePanel stay empty until
    // the first showStatistics(), so an export before then has an empty caption.
    m_panels = statusPanels(status, PanelCount);
    m_panels.at(HintPanel)->setText(QStringLiteral("【统计信息】："));
    m_panels.at(NameCaptionPanel)->setText(QStringLiteral("  商品名称"));
    m_panels.at(DateCaptionPanel)->setText(QStringLiteral("   日期"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(query);
    // Stretch factor 1 gives all spare height to the line grid.
    layout->addWidget(lines, 1);
    layout->addWidget(result);
    layout->addWidget(status);

    connect(statisticsButton, &QPushButton::clicked, this, &StatisticsWindow::showStatistics);
    connect(exportButton, &QPushButton::clicked, this, &StatisticsWindow::exportList);
    connect(allButton, &QPushButton::clicked, this, &StatisticsWindow::listAll);
    connect(monthButton, &QPushButton::clicked, this, &StatisticsWindow::listMonth);
    connect(printButton, &QPushButton::clicked, this, &StatisticsWindow::print);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void StatisticsWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                            StatisticsKind kind)
{
    // The window lives on the stack: exec() blocks until the dialog closes, so the window outlives
    // its own run.
    StatisticsWindow window(db, printDb, session, kind, parent);
    window.load();
    openMaximised(&window);
    window.exec();
}

void StatisticsWindow::load()
{
    // The result of this attempt is ignored, so a failure to read the names is only reported, and
    // listAll() still runs.
    Messages::attempt(this, [this] { fillList(m_name, m_service.goodsNames(m_kind)); });
    listAll();
}

void StatisticsWindow::list(const std::function<std::unique_ptr<RowPager>()> &listing)
{
    // A new listing replaces the grid whole: one without lines leaves no earlier lines behind.
    Messages::attempt(this, [&] { m_model->setPager(listing()); });
}

void StatisticsWindow::listAll()
{
    list([this] { return m_service.allLines(m_kind); });
}

void StatisticsWindow::listMonth()
{
    // Today's date goes to the service, which decides which lines count as this month.
    list([this] { return m_service.monthLines(m_kind, AppClock::today()); });
}

void StatisticsWindow::showStatistics()
{
    // The inputs are read as they stand. A from date later than the to date is not checked here
    // and goes to the service unchanged.
    const QString name = m_name->currentText();
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // Emptied first, so a failure shows no lines of an earlier listing.
    m_model->reset();
    Messages::attempt(this, [&] {
        // The summary is read before the lines. If it fails, goodsLines() is never called.
        const StatisticsSummary summary = m_service.summarise(m_kind, name, from, to);
        m_model->setPager(m_service.goodsLines(m_kind, name, from, to));

        m_goods->setText(name);
        m_firstDay->setText(DateText::day(from));
        m_lastDay->setText(DateText::day(to));
        m_partner->setText(summary.partner);
        m_category->setText(summary.category);
        // For example, a quantity of 12 shows as "12件".
        m_quantity->setText(QString::number(summary.quantity) + QStringLiteral("件"));
        const bool purchases = m_kind == StatisticsKind::Purchases;
        const QString price = summary.unitPrice.toCurrencyText();
        const QString amount = summary.amount.toCurrencyText();
        // Each kind shows its unit price and amount in two of the four price fields and
        // kNotApplicable in the other two. A purchase fills 购进单价 and 总计成本. A sale fills 销售单价 and
        // 销售总额.
        m_costPrice->setText(purchases ? price : kNotApplicable);
        m_cost->setText(purchases ? amount : kNotApplicable);
        m_salePrice->setText(purchases ? kNotApplicable : price);
        m_revenue->setText(purchases ? kNotApplicable : amount);

        m_panels.at(NamePanel)->setText(QStringLiteral("【") + name + QStringLiteral("】"));
        m_panels.at(DatePanel)->setText(QStringLiteral(" 【") + DateText::day(from) + QStringLiteral("】～【")
                                        + DateText::day(to) + QStringLiteral("】"));
        // After the first run, this caption replaces the "  商品名称" set in the constructor.
        m_panels.at(NameCaptionPanel)->setText(QStringLiteral("商品名为: "));
    });
}

void StatisticsWindow::exportList()
{
    // Asks the model for all its rows first. If that fails, the message comes from attempt and
    // nothing is exported.
    if (!Messages::attempt(this, [this] { m_model->allRows(); }))
        return;
    SpreadsheetLayout layout;
    layout.sheetName = QStringLiteral("采购信息表");
    // Built from the two status panels, so it names the goods and dates of the last
    // showStatistics() run.
    layout.caption = m_panels.at(NamePanel)->text() + QStringLiteral("  ") + m_panels.at(DatePanel)->text();
    layout.copyGridTitles = true;
    layout.columnWidth = 15;
    // Exports every StatisticsService column from Number through Unit inclusive, in enum order.
    for (int c = StatisticsService::Number; c <= StatisticsService::Unit; ++c)
        layout.columns << CellSource::column(c);
    ReportOutput::exportGrid(this, *m_model, layout);
}

void StatisticsWindow::print()
{
    // Same guard as exportList(): nothing is printed unless all rows can be fetched first.
    if (!Messages::attempt(this, [this] { m_model->allRows(); }))
        return;
    const bool purchases = m_kind == StatisticsKind::Purchases;
    // "TJXX" is one of the print tables declared in PrintDatabase::tables(). The named values are
    // the texts of the result fields, so they are empty or kNotApplicable until a statistics run
    // fills them.
    ReportOutput::print(
        this, m_printDb, *m_model,
        PrintRequest{QStringLiteral("TJXX"),
                     {{QStringLiteral("bm"), purchases ? QStringLiteral("采购统计表") : QStringLiteral("销售统计表")},
                      {QStringLiteral("zsl"), QStringLiteral("总数量:") + m_quantity->text()},
                      {QStringLiteral("xsdj"), QStringLiteral("销售单价:") + m_salePrice->text()},
                      {QStringLiteral("cgdj"), QStringLiteral("购进单价:") + m_costPrice->text()},
                      {QStringLiteral("zcb"), QStringLiteral("共计成本:") + m_cost->text()},
                      {QStringLiteral("xsze"), QStringLiteral("销售总额:") + m_revenue->text()},
                      {QStringLiteral("czy"), QStringLiteral("操作员:") + m_session.userName},
                      {QStringLiteral("sjd"),
                       QStringLiteral("统计日期段:") + m_firstDay->text() + QStringLiteral("~~") + m_lastDay->text()}},
                     {}});
}
