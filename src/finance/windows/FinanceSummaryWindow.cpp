/*
 * A modal dialog that lists the finance entries of a period: the current month, every entry, or
 * those entered between two chosen dates. A status bar shows the total, expense and income figures
 * and a description of the period. Each of the three show methods hands a reader to present, which
 * fills the grid, the list of row IDs and the status panels from one FinanceSummary. The IDs are
 * kept in grid order, so a double-clicked row can be looked up for its details. Export and print
 * reuse the grid model and the panel texts as they were last presented.
 */
#include "finance/windows/FinanceSummaryWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Panels 0, 2, 4 and 6 hold fixed captions; the figures go beside them.
enum Panel { TotalPanel = 1, ExpensePanel = 3, IncomePanel = 5, PeriodPanel = 7, PanelCount = 8 };

using S = FinanceSummary;

}

FinanceSummaryWindow::FinanceSummaryWindow(Database &db, PrintDatabase &printDb, QWidget *parent)
    : QDialog(parent)
    , m_printDb(printDb)
    , m_service(db)
    , m_model(new StringGridModel(this))
    , m_from(dateField("frq", QDate()))
    , m_to(dateField("erq", QDate()))
{
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("财务汇总"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    // dateField gets a null date, and both fields are then set to today, so an immediate query
    // covers just today.
    for (QDateEdit *field : {m_from, m_to}) {
        field->setDate(AppClock::today());
        field->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    }
    LockTimer::watch(this);

    auto *query = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("导出"), this);
    auto *printButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *all = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("所有"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("退出"), this);

    m_model->setTitles({QStringLiteral("编号"), QStringLiteral("收付款项目"), QStringLiteral("金额"),
                        QStringLiteral("类型"), QStringLiteral("收付款日期"), QStringLiteral("收付单位"),
                        QStringLiteral("收付款方式"), QStringLiteral("经手人")});
    // The view is kept as a member so its double-clicks can be connected below.
    m_view = listView("bg", m_model, this);

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("起始时间")));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("结束时间")));
    range->addWidget(m_to);
    range->addStretch();
    range->addLayout(toolRow({query, exportButton, printButton, all, quit}));

    auto *status = named(new QStatusBar, "StatusBar1");
    status->setSizeGripEnabled(false);
    m_panels = statusPanels(status, PanelCount);
    m_panels.at(0)->setText(QStringLiteral("合计总额:"));
    m_panels.at(2)->setText(QStringLiteral("支出合计:"));
    m_panels.at(4)->setText(QStringLiteral("收入合计:"));
    m_panels.at(6)->setText(QStringLiteral("日期描述:"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);

    connect(query, &QPushButton::clicked, this, &FinanceSummaryWindow::showEnteredBetween);
    connect(all, &QPushButton::clicked, this, &FinanceSummaryWindow::showAll);
    connect(exportButton, &QPushButton::clicked, this, &FinanceSummaryWindow::exportList);
    connect(printButton, &QPushButton::clicked, this, &FinanceSummaryWindow::print);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Passes on the row of the clicked cell; showDetails checks that row against the IDs.
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { showDetails(index.row()); });
}

void FinanceSummaryWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb)
{
    FinanceSummaryWindow window(db, printDb, parent);
    // The current month is shown before exec, so the dialog opens already filled.
    window.showCurrentMonth();
    window.exec();
}

void FinanceSummaryWindow::showCurrentMonth()
{
    // The service is given today and works out the month from it.
    present([this] { return m_service.currentMonth(AppClock::today()); });
}

void FinanceSummaryWindow::showAll()
{
    present([this] { return m_service.all(); });
}

void FinanceSummaryWindow::showEnteredBetween()
{
    // Both dates are read when the query button is pressed, as the fields show them at that
    // moment.
    present([this] { return m_service.enteredBetween(m_from->date(), m_to->date()); });
}

void FinanceSummaryWindow::present(const std::function<FinanceSummary()> &read)
{
    // The reader runs inside attempt, so a failure is reported and leaves the grid, IDs and panels
    // as they were; read is captured by reference, which relies on attempt calling it before
    // present returns.
    Messages::attempt(this, [this, &read] {
        const FinanceSummary summary = read();
        m_model->setRows(summary.rows);
        // m_ids is replaced together with the rows, so grid row i maps to m_ids[i] in the order
        // the summary gives them.
        m_ids = summary.ids;
        m_panels.at(TotalPanel)->setText(S::figure(summary.total));
        m_panels.at(ExpensePanel)->setText(S::figure(summary.expenses));
        m_panels.at(IncomePanel)->setText(S::figure(summary.income));
        m_panels.at(PeriodPanel)->setText(summary.period);
    });
}

void FinanceSummaryWindow::showDetails(int row)
{
    // A row outside the ID list, such as -1 from an invalid index, is ignored.
    if (row < 0 || row >= m_ids.size())
        return;
    Messages::attempt(this, [this, row] {
        const QString details = m_service.details(m_ids.at(row));
        // Details are shown only when the service returns text; an empty answer shows nothing.
        if (!details.isEmpty())
            Messages::warning(this, QStringLiteral("详细信息"), details);
    });
}

void FinanceSummaryWindow::exportList()
{
    SpreadsheetLayout layout;
    layout.sheetName = QStringLiteral("财务汇总");
    // The caption carries the period as the status bar last showed it.
    layout.caption = QStringLiteral("财务汇总日期:") + m_panels.at(PeriodPanel)->text();
    // These six titles are written in place of the grid's own titles.
    layout.titles = {QStringLiteral("编号"),       QStringLiteral("收付款项目"), QStringLiteral("金额"),
                     QStringLiteral("类型"),       QStringLiteral("收付款日期"), QStringLiteral("收付款单位")};
    layout.columnWidth = 15;
    ReportOutput::exportGrid(this, *m_model, layout);
}

void FinanceSummaryWindow::print()
{
    // The template named cwhzb2 receives the panel figures as the named values hj, zc, sr and brq:
    // total, expenses, income and period, in that order.
    ReportOutput::print(this, m_printDb, *m_model,
                        PrintRequest{QStringLiteral("cwhzb2"),
                                     {{QStringLiteral("hj"), m_panels.at(TotalPanel)->text()},
                                      {QStringLiteral("zc"), m_panels.at(ExpensePanel)->text()},
                                      {QStringLiteral("sr"), m_panels.at(IncomePanel)->text()},
                                      {QStringLiteral("brq"), m_panels.at(PeriodPanel)->text()}},
                                     {}});
}
