/*
 * A dialog where choosing a cost kind with the radio buttons loads that kind's column titles and
 * categories into the window. 确定 then runs the service's account over the chosen dates and
 * category, filling the grid and four status panels. Export and print take the grid and the panel
 * texts as they now stand, so both show the most recent account. m_kind stays empty until a kind
 * is chosen, and account refuses to run until it is set.
 */
#include "finance/windows/CostAccountingWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexes into m_panels in status bar order; PanelCount tells statusPanels how many panels to
// create.
enum Panel { HintPanel, CountPanel, CategoryPanel, PeriodPanel, TotalPanel, PanelCount };

// The texts below the exported table start this many rows under the grid and
// leave one empty row between each other.
constexpr int kSummaryGap = 5;

}

CostAccountingWindow::CostAccountingWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                           QWidget *parent)
    : QDialog(parent)
    , m_printDb(printDb)
    , m_session(session)
    , m_service(db)
    , m_model(new StringGridModel(this))
    , m_from(dateField("BRQ", AppClock::today()))
    , m_to(dateField("ERQ", AppClock::today()))
    , m_category(named(new QComboBox, "FL"))
    , m_kinds(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("TForm24"));
    setWindowTitle(QStringLiteral("成本核算"));
    // Removes the context-help button and adds a maximize button, leaving the other window flags
    // unchanged.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    for (QDateEdit *field : {m_from, m_to})
        field->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // Until a kind is chosen, the list holds only the all-goods entry; chooseKind clears it and
    // refills it with that kind's categories.
    m_category->addItem(CostAccountingService::AllGoods);
    LockTimer::watch(this);

    auto *kinds = named(new QGroupBox, "lx");
    auto *kindRow = new QHBoxLayout(kinds);
    for (CostKind kind : {CostKind::Purchases, CostKind::Sales, CostKind::Stock}) {
        auto *choice = new QRadioButton(CostAccountingService::kindName(kind));
        // Each button's id is its CostKind value as an int, so idClicked converts the id back with
        // CostKind(id), and chooseKind finds the button with button(int(kind)).
        m_kinds->addButton(choice, int(kind));
        kindRow->addWidget(choice);
    }
    kindRow->addStretch();

    auto *accountButton = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("导出"), this);
    auto *printButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("退出"), this);

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("从")));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到")));
    range->addWidget(m_to);
    range->addWidget(new QLabel(QStringLiteral("商品分类")));
    range->addWidget(m_category, 1);
    range->addLayout(toolRow({accountButton, exportButton, printButton, quit}));

    auto *status = named(new QStatusBar, "StatusBar1");
    status->setSizeGripEnabled(false);
    m_panels = statusPanels(status, PanelCount);
    m_panels.at(HintPanel)->setText(QStringLiteral("系统提示信息："));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(kinds);
    layout->addWidget(listView("bg", m_model, this), 1);
    layout->addWidget(status);

    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { chooseKind(CostKind(id)); });
    connect(accountButton, &QPushButton::clicked, this, &CostAccountingWindow::account);
    connect(exportButton, &QPushButton::clicked, this, &CostAccountingWindow::exportList);
    connect(printButton, &QPushButton::clicked, this, &CostAccountingWindow::print);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void CostAccountingWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session)
{
    CostAccountingWindow window(db, printDb, session, parent);
    window.exec();
}

void CostAccountingWindow::chooseKind(CostKind kind)
{
    m_kind = kind;
    // chooseKind is public and can be called from code, so this checks the matching radio button
    // when it isn't checked already. setChecked emits no idClicked, so this does not call
    // chooseKind again.
    if (m_kinds->checkedId() != int(kind))
        m_kinds->button(int(kind))->setChecked(true);
    // Until an account runs, only the titles before the CostPrice column are shown; account sets
    // the full title list.
    m_model->setTitles(CostAccountingService::titles(kind).mid(0, CostAccount::CostPrice));
    m_model->reset();
    auto *view = findChild<QTableView *>(QStringLiteral("bg"));
    // The first column is narrow for stock (30) and wide for purchases and sales (120).
    view->setColumnWidth(0, kind == CostKind::Stock ? 30 : 120);
    Messages::attempt(this, [this, kind] {
        m_category->clear();
        m_category->addItems(m_service.categories(kind));
        // Selects the last category the service returned for this kind.
        m_category->setCurrentIndex(m_category->count() - 1);
    });
}

void CostAccountingWindow::account()
{
    // Without a chosen kind there is nothing to account, so the user is told to pick one first.
    if (!m_kind) {
        Messages::warning(this, QStringLiteral("系统提示"), QStringLiteral("请先选择核算类型，如 进货/销售/库存"));
        return;
    }
    const CostKind kind = *m_kind;
    Messages::attempt(this, [this, kind] {
        // The category is read once, so the account and the category panel both use the same text.
        const QString category = m_category->currentText();
        const CostAccount result = m_service.account(kind, m_from->date(), m_to->date(), category);
        m_model->setTitles(CostAccountingService::titles(kind));
        m_model->setRows(result.rows);
        m_panels.at(CountPanel)->setText(QStringLiteral("共查询到 %1 条记录").arg(result.rows.size()));
        m_panels.at(CategoryPanel)->setText(QStringLiteral("核算商品为: 【") + category + QStringLiteral("】"));
        m_panels.at(PeriodPanel)->setText(QStringLiteral("核算时间段为: 【") + DateText::day(m_from->date())
                                          + QStringLiteral("】～～【") + DateText::day(m_to->date())
                                          + QStringLiteral("】"));
        m_panels.at(TotalPanel)->setText(QStringLiteral("核算金额为: ") + result.total.toCurrencyText());
        // The grid and panels are filled before this check, so the rows that could be read stay on
        // screen under the warning.
        if (result.unreadable > 0)
            Messages::warning(this, QStringLiteral("核算失败"), QStringLiteral("数据有错误,无法正确核算 "));
    });
}

void CostAccountingWindow::exportList()
{
    // The grid, then the account's figures, the date and the operator below it.
    StringGridModel sheet(m_model->titles());
    QList<QStringList> rows = m_model->rows();
    // An empty grid gets one blank row, so the summary lines start at the same distance below the
    // grid either way.
    if (rows.isEmpty())
        rows << QStringList();
    for (int i = 0; i < kSummaryGap; ++i)
        rows << QStringList();
    const QStringList notes{m_panels.at(CountPanel)->text(), m_panels.at(CategoryPanel)->text(),
                            m_panels.at(PeriodPanel)->text(), m_panels.at(TotalPanel)->text(),
                            QStringLiteral("表格导出日期为：") + DateText::day(AppClock::today()),
                            QStringLiteral("操作员：") + m_session.userId};
    for (const QString &note : notes)
        rows << QStringList{note} << QStringList();
    // Each note is followed by a blank row, and this drops the one after the last note. With 3
    // grid rows the sheet has 3 + 5 blank + 11 = 19 rows, and the first note is row 9.
    rows.removeLast();
    sheet.setRows(rows);

    SpreadsheetLayout layout;
    // The sheet is named after the chosen kind plus 核算, and is left unnamed if no kind was ever
    // chosen.
    layout.sheetName = m_kind ? CostAccountingService::kindName(*m_kind) + QStringLiteral("核算") : QString();
    layout.caption = QStringLiteral("成本核算");
    layout.copyGridTitles = true;
    layout.columnWidth = 15;
    ReportOutput::exportGrid(this, sheet, layout);
}

void CostAccountingWindow::print()
{
    // The template cbhs receives the kind name and the panel texts, so a printout matches what the
    // status bar last showed.
    ReportOutput::print(this, m_printDb, *m_model,
                        PrintRequest{QStringLiteral("cbhs"),
                                     {{QStringLiteral("lx"), m_kind ? CostAccountingService::kindName(*m_kind)
                                                                          + QStringLiteral("核算")
                                                                    : QString()},
                                      {QStringLiteral("fl"), m_panels.at(CategoryPanel)->text()},
                                      {QStringLiteral("sj"), m_panels.at(PeriodPanel)->text()},
                                      {QStringLiteral("tj"), m_panels.at(CountPanel)->text()},
                                      {QStringLiteral("je"), m_panels.at(TotalPanel)->text()},
                                      {QStringLiteral("czy"), m_session.userId}},
                                     {}});
}
