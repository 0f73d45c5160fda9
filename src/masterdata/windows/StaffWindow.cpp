/*
 * Runs the staff maintenance dialog: a button bar, a search bar, a tab of read-only detail fields,
 * and a grid of the whole staff table. Editing state lives in the buttons' enabled states, the
 * fields' read-only flags and m_adding. 添加 clears the typed fields and proposes a code, 修改 unlocks
 * the record last loaded by a double-click, and 保存 stores it through StaffService, then locks the
 * fields and reloads the grid. rowDoubleClicked copies grid column i into field i, so kControls,
 * the grid columns and StaffField share one order.
 */
#include "masterdata/windows/StaffWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "grid/StringGridModel.h"
#include "pinyin/ShortCode.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct FieldControl
{
    const char *name;
    const char *label;
    int gridWidth;
};

// In StaffField order.
const FieldControl kControls[StaffRecord::FieldCount] = {
    {"bh", "编号", 109},  {"nm", "姓名", 97},  {"jm", "简码", 93},     {"bm", "部门", 111},
    {"zw", "职位", 119},  {"tel", "电话", 126}, {"email", "EMAIL", 129}, {"bz", "备注", 172},
};

// Code and ShortCode are left out, so they are never typed in: the code comes from the service and
// the short code from the name.
constexpr StaffField kTyped[] = {StaffField::Name,      StaffField::Department, StaffField::Position,
                                 StaffField::Telephone, StaffField::Email,      StaffField::Remark};

// Field i sits on row i/4, with its label at column 2*(i%4). For example, field 5 (电话) goes on row
// 1 with its label at column 2 and its edit at column 3.
constexpr int kFieldsPerLine = 4;

}

// The four editing buttons are members because setButtons switches them on and off together.
StaffWindow::StaffWindow(Database &db, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_model(new StringGridModel(StaffService::columns(), this))
    , m_grid(listView("DBGrid1", m_model, this))
    , m_searchColumn(named(new QComboBox(this), "lx"))
    , m_keyword(named(new QLineEdit(this), "gjz"))
    , m_add(namedButton(QStringLiteral("tj"), QStringLiteral("添加"), this))
    , m_change(namedButton(QStringLiteral("xg"), QStringLiteral("修改"), this))
    , m_delete(namedButton(QStringLiteral("sc"), QStringLiteral("删除"), this))
    , m_save(namedButton(QStringLiteral("bc"), QStringLiteral("保存"), this))
{
    setObjectName(QStringLiteral("TForm20"));
    setWindowTitle(QStringLiteral("职员维护"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *find = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("查找"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_add, m_change, m_delete, m_save, find, quit})
        buttons->addWidget(button);
    buttons->addStretch();

    // The search column is editable, so any typed text reaches StaffService::search. search()
    // shows the UserError it throws.
    m_searchColumn->setEditable(true);
    m_searchColumn->setMinimumContentsLength(6);
    m_searchColumn->addItems(StaffService::searchColumns());
    m_searchColumn->setCurrentText(StaffService::searchColumns().first());
    auto *searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("查询类别"), this));
    searchBar->addWidget(m_searchColumn);
    searchBar->addWidget(new QLabel(QStringLiteral("关键字"), this));
    searchBar->addWidget(m_keyword, 1);

    auto *tabs = new QTabWidget(this);
    auto *details = new QWidget;
    auto *grid = new QGridLayout(details);
    for (int i = 0; i < StaffRecord::FieldCount; ++i) {
        auto *edit = named(new QLineEdit(details), kControls[i].name);
        // Every field starts read-only; setTyping unlocks the typed ones.
        edit->setReadOnly(true);
        auto *label = new QLabel(QString::fromUtf8(kControls[i].label), details);
        label->setBuddy(edit);
        grid->addWidget(label, i / kFieldsPerLine, 2 * (i % kFieldsPerLine));
        grid->addWidget(edit, i / kFieldsPerLine, 2 * (i % kFieldsPerLine) + 1);
        m_fields[size_t(i)] = edit;
    }
    asciiOnly(field(StaffField::Telephone));
    tabs->addTab(details, QStringLiteral("基本信息"));
    // Also fires when a double-click fills the name, which is why rowDoubleClicked skips the short
    // code.
    connect(field(StaffField::Name), &QLineEdit::textChanged, this,
            [this](const QString &name) { field(StaffField::ShortCode)->setText(shortCode(name)); });

    QList<int> widths;
    for (int i = 0; i < StaffRecord::FieldCount; ++i)
        widths << kControls[i].gridWidth;
    setColumnWidths(m_grid, widths);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(searchBar);
    layout->addWidget(tabs);
    layout->addWidget(m_grid, 1);
    resize(1000, 600);

    connect(m_add, &QPushButton::clicked, this, &StaffWindow::startAdding);
    connect(m_change, &QPushButton::clicked, this, &StaffWindow::startChanging);
    connect(m_delete, &QPushButton::clicked, this, &StaffWindow::removeCurrent);
    connect(m_save, &QPushButton::clicked, this, &StaffWindow::save);
    connect(find, &QPushButton::clicked, this, &StaffWindow::search);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &StaffWindow::rowDoubleClicked);

    LockTimer::watch(this);
}

// The table is loaded before the window is shown maximised.
void StaffWindow::open(QWidget *parent, Database &db)
{
    StaffWindow window(db, parent);
    window.reload();
    openMaximised(&window);
    window.exec();
}

void StaffWindow::showStaff(const QList<StaffRecord> &staff)
{
    QList<QStringList> rows;
    rows.reserve(staff.size());
    for (const StaffRecord &member : staff)
        rows << member.row();
    m_model->setRows(std::move(rows));
}

// A failed read is reported, and the grid keeps its previous rows.
void StaffWindow::reload()
{
    Messages::attempt(this, [this] { showStaff(m_service.all()); });
}

// For example, setTyping(true, false) unlocks every typed field except Email, while
// setTyping(false, …) locks them all.
void StaffWindow::setTyping(bool editable, bool withEmail)
{
    for (StaffField which : kTyped)
        field(which)->setReadOnly(!editable || (which == StaffField::Email && !withEmail));
}

void StaffWindow::clearTyped()
{
    for (StaffField which : kTyped)
        field(which)->clear();
}

void StaffWindow::setButtons(bool others, bool save)
{
    for (QPushButton *button : {m_add, m_change, m_delete})
        button->setEnabled(others);
    m_save->setEnabled(save);
}

// The code is cleared before the proposal, so a failed proposal leaves it empty. Only 保存 stays
// enabled until the save succeeds.
void StaffWindow::startAdding()
{
    reload();
    clearTyped();
    setTyping(true, true);
    setButtons(false, true);
    m_adding = true;
    field(StaffField::Code)->clear();
    Messages::attempt(this, [this] { field(StaffField::Code)->setText(m_service.proposeCode()); });
}

// Neither the buttons nor m_adding change here. After a double-click m_adding is false, so the
// next save updates instead of adding.
void StaffWindow::startChanging()
{
    // The e-mail address stays as it was entered.
    setTyping(true, false);
}

void StaffWindow::save()
{
    // Whatever happens, the grid shows the whole table afterwards; it is read
    // once, after the save, so it holds the saved row.
    if (!field(StaffField::Name)->text().isEmpty() && store()) {
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("信息已保存"));
        clearTyped();
        setTyping(false, false);
        setButtons(true, false);
    }
    reload();
}

// Copies every field, including the read-only code and short code. An add writes the service's
// returned code back into the code field. m_adding is cleared only on success, so a retry after a
// failure adds again.
bool StaffWindow::store()
{
    StaffRecord member;
    for (int i = 0; i < StaffRecord::FieldCount; ++i)
        member.texts[size_t(i)] = m_fields[size_t(i)]->text();
    const bool saved = Messages::attempt(this, [&] {
        if (m_adding)
            field(StaffField::Code)->setText(m_service.add(member));
        else
            m_service.save(member);
    });
    if (saved)
        m_adding = false;
    return saved;
}

// A blank list returns without a prompt. The row is read before the question, and the code is
// taken from that row afterwards.
void StaffWindow::removeCurrent()
{
    if (m_model->isBlank())
        return;
    const int row = cursorRow(m_grid);
    if (!Messages::askYesNo(this, QStringLiteral("警告"), QStringLiteral("您确定要删除该记录吗"),
                            QMessageBox::Information))
        return;
    if (Messages::attempt(this, [&] { m_service.remove(m_model->text(row, int(StaffField::Code))); }))
        reload();
}

// Only UserError is caught here, and it is shown as a warning. An empty result keeps the current
// grid.
void StaffWindow::search()
{
    QList<StaffRecord> found;
    try {
        found = m_service.search(m_searchColumn->currentText(), m_keyword->text());
    } catch (const UserError &e) {
        Messages::warning(this, e.caption(), e.message());
        return;
    }
    if (found.isEmpty())
        Messages::plain(this, QStringLiteral("没有找到相关信息"));
    else
        showStaff(found);
}

// Loads the row into the fields and sets m_adding to false, so a later save updates that record.
// The fields stay read-only until 修改, although 保存 is enabled at once.
void StaffWindow::rowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || m_model->isBlank())
        return;
    // The short code follows from the name.
    for (int i = 0; i < StaffRecord::FieldCount; ++i) {
        if (StaffField(i) != StaffField::ShortCode)
            m_fields[size_t(i)]->setText(m_model->text(index.row(), i));
    }
    m_adding = false;
    setButtons(true, true);
}
