/*
 * Builds and runs the customer or supplier list dialog: a search bar beside a display of the kind,
 * a grid filled through PartnerService, and a row of buttons that open record windows, delete,
 * import, export and print. The PartnerKind given to the constructor fixes the service, the list
 * titles, the export sheet, the print report and the print table. Query results arrive as
 * PartnerRecord values, which showPartners turns into string rows of the StringGridModel. Changing
 * and deleting read the code column of the grid's cursor row back out. Prints append to a print
 * table that done() empties however the window is closed.
 */
#include "masterdata/windows/PartnerListWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/PleaseWaitWindow.h"
#include "common/windows/WindowSizing.h"
#include "grid/StringGridModel.h"
#include "masterdata/windows/MasterDataImportWindow.h"
#include "reports/windows/ReportOutput.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Every list column gets this one width; the constructor repeats it once per model column.
constexpr int kColumnWidth = 140;
// The last four list titles stand one blank closer.
constexpr int kShortIndentFrom = 10;

// The title words of the list columns, in field order.
const char *const kTitleWords[PartnerListColumnCount] = {
    "编号", "名称", "类型", "联系人", "电话", "联系地址", "邮编", "传真", "开户银行", "银行帐号", "网址", "邮箱", "税号", "备注"};

// Each title is blank padding, then the kind word from PartnerService, then the column's word.
// Columns below kShortIndentFrom get five blanks and the rest get four, so column 11 becomes four
// blanks, the kind word, then 邮箱.
QStringList listTitles(PartnerKind kind)
{
    QStringList titles;
    for (int column = 0; column < PartnerListColumnCount; ++column)
        titles << QString(column < kShortIndentFrom ? 5 : 4, QLatin1Char(' ')) + PartnerService::kindWord(kind)
                      + QString::fromUtf8(kTitleWords[column]);
    return titles;
}

// The spreadsheet's own titles: the kind word before the first three only.
SpreadsheetLayout exportLayout(PartnerKind kind)
{
    // The sheet name and the caption are the same text, the kind word followed by 信息表. The titles
    // come from PartnerService::exportTitles, not from listTitles.
    const QString word = PartnerService::kindWord(kind);
    SpreadsheetLayout layout;
    layout.sheetName = word + QStringLiteral("信息表");
    layout.caption = layout.sheetName;
    layout.titles = PartnerService::exportTitles(kind);
    return layout;
}

// Pairs a report stem with the print-database table that the report's rows fill. printList uses
// the stem and done() clears the table, so both must belong to the same kind.
struct KindOutput
{
    QString report;       // report/<stem>.json
    QString printTable;   // its table in the print database
};

// Any kind other than Customer takes the supplier pair.
KindOutput outputOf(PartnerKind kind)
{
    return kind == PartnerKind::Customer ? KindOutput{QStringLiteral("khxxb"), QStringLiteral("KH")}
                                         : KindOutput{QStringLiteral("gysxxb"), QStringLiteral("GYS")};
}

// The search choices of 查询方式, in the order of PartnerService::SearchBy.
const char *const kSearchChoices[] = {"编号查询", "拼音简码", "名称查询", "联系人查询", "联系电话"};

// This is the edit's starting text, not a placeholder. Switching the search choice clears it.
const QString kSearchHint = QStringLiteral("请输入查询内容");

}

// m_model must exist before listView builds m_grid over it. The initialisers run in the header's
// declaration order, which puts the model first.
PartnerListWindow::PartnerListWindow(Database &db, PrintDatabase &printDb, PartnerKind kind, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_service(db, kind)
    , m_model(new StringGridModel(listTitles(kind), this))
    , m_grid(listView("stgd", m_model, this))
    , m_searchBy(new QButtonGroup(this))
    , m_text(named(new QLineEdit(kSearchHint, this), "rl"))
    , m_fuzzy(named(new QCheckBox(QStringLiteral("模糊查询"), this), "MH"))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("客户/供应商资料管理"));
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The mode is the opener's; the buttons only show it.
    auto *modeBox = new QGroupBox(this);
    auto *customers = named(new QRadioButton(QStringLiteral("客户资料"), modeBox), "RadioButton1");
    auto *suppliers = named(new QRadioButton(QStringLiteral("供应商资料"), modeBox), "RadioButton2");
    (kind == PartnerKind::Customer ? customers : suppliers)->setChecked(true);
    // The user cannot switch kind here, because m_service was fixed for one kind at construction.
    customers->setEnabled(false);
    suppliers->setEnabled(false);
    auto *modeLayout = new QVBoxLayout(modeBox);
    modeLayout->addWidget(customers);
    modeLayout->addWidget(suppliers);

    auto *searchByBox = named(new QGroupBox(QStringLiteral("查询方式"), this), "CXFS");
    auto *searchByLayout = new QHBoxLayout(searchByBox);
    // Button ids are the indices into kSearchChoices. search() casts checkedId() straight to
    // PartnerService::SearchBy, so this order must follow that enum.
    for (int choice = 0; choice < int(std::size(kSearchChoices)); ++choice) {
        auto *button = new QRadioButton(QString::fromUtf8(kSearchChoices[choice]), searchByBox);
        m_searchBy->addButton(button, choice);
        searchByLayout->addWidget(button);
    }
    // Checking the first choice here means checkedId() is never -1 when search() casts it.
    m_searchBy->button(0)->setChecked(true);
    // idToggled fires for the button going off as well as the one coming on. Only the checked one
    // clears, so each switch clears the text once.
    connect(m_searchBy, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            m_text->clear();
    });

    auto *searchButton = namedButton(QStringLiteral("BitBtn8"), QStringLiteral("查询"), this);
    auto *searchLine = new QHBoxLayout;
    searchLine->addWidget(new QLabel(QStringLiteral("查询内容"), this));
    searchLine->addWidget(m_text, 1);
    searchLine->addWidget(m_fuzzy);
    searchLine->addWidget(searchButton);
    auto *searchBox = new QVBoxLayout;
    searchBox->addWidget(searchByBox);
    searchBox->addLayout(searchLine);
    auto *top = new QHBoxLayout;
    top->addWidget(modeBox);
    top->addLayout(searchBox, 1);

    setColumnWidths(m_grid, QList<int>(m_model->columnCount(), kColumnWidth));

    auto *add = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("添加记录"), this);
    auto *change = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("修改记录"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("删除记录"), this);
    auto *importButton = namedButton(QStringLiteral("dr"), QStringLiteral("导入"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this);
    auto *refresh = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("刷新表格"), this);
    auto *print = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("打印"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn7"), QStringLiteral("退出"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    // The order of this list sets the on-screen order, which differs from the order the buttons
    // were created in.
    layout->addLayout(buttonRow({refresh, add, change, remove, importButton, exportButton, print, quit}));
    resize(1000, 560);

    using Mode = PartnerRecordWindow::Mode;
    connect(searchButton, &QPushButton::clicked, this, &PartnerListWindow::search);
    connect(refresh, &QPushButton::clicked, this, &PartnerListWindow::reload);
    connect(add, &QPushButton::clicked, this, &PartnerListWindow::addPartner);
    // 修改记录 and a double-click both go through openCurrent, which uses the grid's cursor row rather
    // than the clicked index.
    connect(change, &QPushButton::clicked, this, [this] { openCurrent(Mode::Change); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { openCurrent(Mode::View); });
    connect(remove, &QPushButton::clicked, this, &PartnerListWindow::removeCurrent);
    connect(importButton, &QPushButton::clicked, this, &PartnerListWindow::importList);
    connect(exportButton, &QPushButton::clicked, this, &PartnerListWindow::exportList);
    connect(print, &QPushButton::clicked, this, &PartnerListWindow::printList);
    // reject ends in done(), so quitting also empties the print table.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

// With Empty, the grid stays blank until the user searches or refreshes. The window lives on the
// stack only while exec runs.
void PartnerListWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, PartnerKind kind,
                             Opening opening)
{
    PartnerListWindow window(db, printDb, kind, parent);
    if (opening == Opening::ListAll)
        window.reload();
    window.exec();
}

// Each PartnerRecord is cut to the list's column count. The rows are moved into the model, which
// replaces everything it showed.
void PartnerListWindow::showPartners(const QList<PartnerRecord> &partners)
{
    QList<QStringList> rows;
    rows.reserve(partners.size());
    for (const PartnerRecord &partner : partners)
        rows << partner.row(PartnerListColumnCount);
    m_model->setRows(std::move(rows));
}

// The model is emptied first, so a failed query reported by Messages::attempt leaves an empty grid
// instead of the old list.
void PartnerListWindow::reload()
{
    m_model->reset();
    Messages::attempt(this, [this] { showPartners(m_service.all()); });
}

// The search choice, text and fuzzy flag are read at the moment of the click. Like reload, a
// failed query leaves the grid empty.
void PartnerListWindow::search()
{
    m_model->reset();
    Messages::attempt(this, [this] {
        showPartners(m_service.search(PartnerService::SearchBy(m_searchBy->checkedId()), m_text->text(),
                                      m_fuzzy->isChecked()));
    });
}

int PartnerListWindow::currentRow()
{
    if (m_model->isBlank()) {
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("列表中没有记录，请先查询或刷新表格"));
        return -1;
    }
    return cursorRow(m_grid);
}

// Opens the partner named by the code in the cursor row. Only a saved change returns a record; a
// View-mode window has its save button disabled, so it always returns nullopt.
void PartnerListWindow::openCurrent(PartnerRecordWindow::Mode mode)
{
    const int row = currentRow();
    if (row < 0)
        return;
    const auto saved = PartnerRecordWindow::openRecord(this, m_db, m_service.kind(),
                                                       m_model->text(row, int(PartnerField::Code)), mode);
    // The changed row shows what was saved; the rest of the list stays.
    if (saved) {
        // Copies only the list's columns, which are the leading fields in field order. The short
        // code and any other later field are not shown.
        for (int column = 0; column < PartnerListColumnCount; ++column)
            m_model->setText(row, column, saved->texts[size_t(column)]);
    }
}

// Deletes by code and reloads the whole list. When the removal fails, the list is left as it was.
void PartnerListWindow::removeCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (!Messages::askYesNo(this, QStringLiteral("警告"), QStringLiteral("您确定要删除该项记录吗"),
                            QMessageBox::Warning))
        return;
    if (Messages::attempt(this, [&] { m_service.remove(m_model->text(row, int(PartnerField::Code))); }))
        reload();
}

// The list is not refreshed, so a new partner appears only after 刷新表格 or a search.
void PartnerListWindow::addPartner()
{
    PartnerRecordWindow::openForAdding(this, m_db, m_service.kind());
}

// Maps the partner kind to the matching import kind. The list reloads only when the import window
// reports that rows were imported.
void PartnerListWindow::importList()
{
    const ImportKind kind = m_service.kind() == PartnerKind::Customer ? ImportKind::Customers : ImportKind::Suppliers;
    if (MasterDataImportWindow::open(this, m_db, kind))
        reload();
}

void PartnerListWindow::exportList()
{
    // Exports what the grid currently shows, so a narrowed search narrows the file.
    ReportOutput::exportGrid(this, *m_model, exportLayout(m_service.kind()));
}

void PartnerListWindow::printList()
{
    // Prints add to the rows of earlier prints until the window closes.
    ReportOutput::print(this, m_printDb, *m_model,
                        PrintRequest{outputOf(m_service.kind()).report, {}, {}, PrintDatabase::FillMode::Append});
}

// Overriding done catches every way of closing: 退出, Esc and the title bar all reach it. The print
// table is cleared under a wait window. A failure is shown, but the window still closes.
void PartnerListWindow::done(int result)
{
    PleaseWaitWindow wait(this);
    wait.start();
    const bool cleared = m_printDb.clear(outputOf(m_service.kind()).printTable);
    wait.finish();
    if (!cleared)
        Messages::error(this, QStringLiteral("错误"), m_printDb.lastError());
    QDialog::done(result);
}
