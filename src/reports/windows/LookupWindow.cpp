/*
 * A look-up dialog that lists records from LookupService for the mode its kind selects, and
 * filters them by a keyword. It hands the picked row and its full record to the opener's callback,
 * then closes. m_rows keeps the service rows untouched, including any trailing row key. The model
 * shows a copy without the key and with an optional running number, and pick maps the current grid
 * row back into m_rows. Every service call goes through reportingErrors, so a UserError becomes a
 * message box instead of escaping.
 */
#include "reports/windows/LookupWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "UserError.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Database errors reach the user as the client's own message.
template <typename Work>
bool reportingErrors(QWidget *parent, Work work)
{
    // Only UserError is caught; other exceptions pass through. A false result lets the caller skip
    // the steps that depend on the call.
    try {
        work();
        return true;
    } catch (const UserError &e) {
        Messages::error(parent, e.caption(), e.message());
        return false;
    }
}
}

LookupWindow::LookupWindow(Database &db, LookupKind kind, PickHandler onPick, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_mode(lookupMode(kind))
    , m_onPick(std::move(onPick))
    , m_group(new QGroupBox(m_mode.caption, this))
    , m_keyword(new QLineEdit(m_group))
    , m_search(new QPushButton(QStringLiteral("查询"), m_group))
    , m_pick(new QPushButton(QStringLiteral("选择"), m_group))
    , m_model(new StringGridModel(this))
    , m_grid(listView("bg", m_model, m_group))
{
    setObjectName(QStringLiteral("TForm14"));
    setWindowTitle(QStringLiteral("综合查询"));
    m_group->setObjectName(QStringLiteral("cxsx"));
    m_keyword->setObjectName(QStringLiteral("gjz"));
    m_search->setObjectName(QStringLiteral("BitBtn1"));
    m_pick->setObjectName(QStringLiteral("BitBtn2"));

    // The "序号" title lines up with the number that fill prepends to each row.
    QStringList titles = m_mode.titles;
    if (m_mode.numbered)
        titles.prepend(QStringLiteral("序号"));
    m_model->setTitles(titles);
    setColumnWidths(m_grid, m_mode.widths);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_keyword, 1);
    bar->addWidget(m_search);
    bar->addWidget(m_pick);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addLayout(bar);
    groupLayout->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    // The width is 70 plus the width of each column that has a width in the mode, but never less
    // than 500: widths 120 and 200 give 390, so 500.
    int width = 70;
    for (int c = 0; c < m_mode.widths.size(); ++c)
        width += m_grid->columnWidth(c);
    resize(std::max(width, 500), 420);

    connect(m_search, &QPushButton::clicked, this, &LookupWindow::search);
    connect(m_keyword, &QLineEdit::returnPressed, this, &LookupWindow::search);
    connect(m_pick, &QPushButton::clicked, this, &LookupWindow::pick);
    connect(m_grid, &QTableView::doubleClicked, this, &LookupWindow::pick);

    // The unfiltered list loads at once. If it fails, the window still opens, with an empty grid.
    reportingErrors(this, [this] { fill(m_service.list(m_mode)); });
}

void LookupWindow::search()
{
    reportingErrors(this, [this] { fill(m_service.list(m_mode, m_keyword->text())); });
}

void LookupWindow::pick()
{
    // Row -1 means there is no current cell. The size check also skips the blank row the model
    // shows when nothing matched.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_rows.size())
        return;
    // The opener gets the full service row, row key included, not the shown row with its number.
    LookupPick picked{m_rows[row], {}};
    // If reading the record fails, the window stays open and the callback is not called.
    if (!reportingErrors(this, [&] { picked.record = m_service.record(m_mode, picked.row); }))
        return;
    if (m_onPick)
        m_onPick(picked);
    accept();
}

void LookupWindow::fill(const QList<QStringList> &rows)
{
    // The key is removed with removeLast, so the service must put it last in each row.
    m_rows = rows;
    QList<QStringList> shown = rows;
    for (int r = 0; r < shown.size(); ++r) {
        // The row key stays with the row, out of sight.
        if (!m_mode.rowKey.isEmpty())
            shown[r].removeLast();
        if (m_mode.numbered)
            shown[r].prepend(QString::number(r + 1));
    }
    // The grid model keeps one empty row when nothing matches.
    m_model->setRows(shown);
    // Selecting the first row lets "选择" pick without a click first.
    if (!rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0, 0));
}
