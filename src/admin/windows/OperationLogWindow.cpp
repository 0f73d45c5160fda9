/*
 * Builds the operation-log dialog: a row of date, operator and action filters above a paged grid,
 * with a record count below. open() constructs the window, calls load() to fill the operator list
 * and run the first listing, then shows it maximised and modal. Each 查询 reads the filters into a
 * LogFilter and hands the log's pager to the grid model. 导出 first pulls every row of that pager
 * into the model, then writes the grid to a spreadsheet.
 */
#include "admin/windows/OperationLogWindow.h"

#include "common/grid/PagedGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The first entry of each filter, which matches every operator or action.
const QString kEvery = QStringLiteral("全部");
// Used as the window title and as both the exported sheet's name and its caption.
const QString kSheet = QStringLiteral("操作日志");
// Grid column widths in pixels, applied left to right by setColumnWidths; the export sets its own
// widths in exportList.
const QList<int> kColumnWidths{140, 70, 110, 70, 70, 110, 420};

// Both date fields start at AppClock::today(), so an unchanged window lists only today's entries.
QDateEdit *dateField(const char *name, QWidget *parent)
{
    auto *field = named(new QDateEdit(AppClock::today(), parent), name);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    return field;
}

// Footer text under the grid; for example, 12 rows gives 共 12 条记录.
QString countText(qsizetype rows)
{
    return QStringLiteral("共 %1 条记录").arg(rows);
}

}

OperationLogWindow::OperationLogWindow(Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_log(db)
    , m_model(new PagedGridModel(OperationLog::titles(), this))
    , m_grid(listView("bg", m_model, this))
    , m_from(dateField("ksrq", this))
    , m_to(dateField("jsrq", this))
    , m_user(named(new QComboBox(this), "czy"))
    , m_action(named(new QComboBox(this), "czlx"))
    , m_count(named(new QLabel(this), "zs"))
{
    setObjectName(QStringLiteral("OperationLogWindow"));
    setWindowTitle(kSheet);
    // Drops the help button and adds a maximise button, matching the maximised opening in open().
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    LockTimer::watch(this);

    setColumnWidths(m_grid, kColumnWidths);
    // kEvery must stay at index 0, because list() treats index 0 as no action filter.
    m_action->addItem(kEvery);
    m_action->addItems(LoggedAction::all());

    auto *query = namedButton(QStringLiteral("cx"), QStringLiteral("查询"), this, true);
    auto *exportButton = namedButton(QStringLiteral("dc"), QStringLiteral("导出"), this);
    auto *quit = namedButton(QStringLiteral("tc"), QStringLiteral("退出"), this);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    filters->addWidget(m_to);
    filters->addWidget(new QLabel(QStringLiteral("操作员"), this));
    filters->addWidget(m_user);
    filters->addWidget(new QLabel(QStringLiteral("操作"), this));
    filters->addWidget(m_action);
    filters->addStretch();
    filters->addLayout(buttonRow({query, exportButton, quit}));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_count);

    connect(query, &QPushButton::clicked, this, &OperationLogWindow::list);
    connect(exportButton, &QPushButton::clicked, this, &OperationLogWindow::exportList);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// The window lives on the stack: exec() blocks until 退出 rejects it, and the window is destroyed on
// return.
void OperationLogWindow::open(QWidget *parent, Database &db)
{
    OperationLogWindow window(db, parent);
    window.load();
    openMaximised(&window);
    window.exec();
}

void OperationLogWindow::load()
{
    // The box is cleared and given 全部 before users() is read, so if that read fails the box holds
    // only 全部 and the listing still runs.
    Messages::attempt(this, [this] {
        m_user->clear();
        m_user->addItem(kEvery);
        m_user->addItems(m_log.users());
    });
    list();
}

void OperationLogWindow::list()
{
    // A reversed range is refused before any query, so the previous listing and count stay on
    // screen.
    if (m_from->date() > m_to->date()) {
        Messages::warning(this, QStringLiteral("提示"), QStringLiteral("开始日期不能晚于结束日期"));
        return;
    }
    LogFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    // The first entry of each list stands for all of them.
    if (m_user->currentIndex() > 0)
        filter.user = m_user->currentText();
    // Index 0 (全部) leaves filter.action unset, so every action matches.
    if (m_action->currentIndex() > 0)
        filter.action = m_action->currentText();
    // A listing that fails leaves the grid empty.
    Messages::attempt(this, [&] { m_model->setPager(m_log.list(filter)); });
    // Set after every attempt, including a failed one, so the label shows whatever the model
    // holds.
    m_count->setText(countText(m_model->totalRows()));
}

void OperationLogWindow::exportList()
{
    SpreadsheetLayout layout;
    layout.sheetName = kSheet;
    layout.caption = kSheet;
    layout.copyGridTitles = true;
    // Spreadsheet column widths, separate from the pixel widths in kColumnWidths.
    layout.columnWidths = {20, 10, 16, 10, 10, 16, 60};
    // The sheet holds every row of the listing, not only those scrolled to.
    if (!Messages::attempt(this, [this] { m_model->allRows(); }))
        return;
    ReportOutput::exportGrid(this, *m_model, layout);
}
