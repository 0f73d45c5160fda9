/*
 * Maintains the goods catalogue in a modal dialog: an edit group of fields sits above a paged grid
 * of stored goods, and buttons drive GoodsCatalogService. Double-clicking a grid row copies its
 * cells into the fields. 添加 proposes a new code, and 修改 turns the category, size and unit boxes
 * into drop-down lists refilled from the definition tables; only these two enable 保存. Saving,
 * deleting and importing reload the grid; export and print first read every row the pager has not
 * fetched yet. m_codeProposed tells save whether the code field holds a code proposed by 添加.
 */
#include "masterdata/windows/GoodsCatalogWindow.h"

#include "common/grid/PagedGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "masterdata/DefinitionListService.h"
#include "masterdata/windows/MasterDataImportWindow.h"
#include "pinyin/ShortCode.h"
#include "reports/windows/LookupWindow.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/Money.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
const QString kSheetName = QStringLiteral("商品基础信息表");
// Eleven widths, one per grid column in order, passed to setColumnWidths together with the two
// price columns.
const QList<int> kColumnWidths = {84, 101, 125, 83, 59, 49, 58, 59, 75, 144, 159};

// Shows a goods item's stored value the way the box's current form can:
// typed into a plain field, or picked in the list. A value the definitions no
// longer hold (removed since, or imported) stays offered in the list, so that
// saving keeps it rather than storing nothing.
void showChoice(QComboBox *box, const QString &text)
{
    // A plain field takes the text as typed, so there is no list lookup.
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // If a stored unit has since been removed from the definitions, findText gives -1, so the unit
    // is added as an item and can be selected on the next line. An empty value is never added.
    if (!text.isEmpty() && box->findText(text) < 0)
        box->addItem(text);
    // When findText finds nothing, this gives -1 and no item is selected.
    box->setCurrentIndex(box->findText(text));
}

// Plain fields while browsing, drop-down lists while adding or changing.
void setChoosing(QComboBox *box, bool choosing)
{
    // An editable box is a free-text field, used while browsing. A non-editable box only offers
    // its list items.
    box->setEditable(!choosing);
}

void clearChoice(QComboBox *box)
{
    // Index -1 clears the selection, but an editable box keeps its typed text, which is cleared
    // separately.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->clearEditText();
}

// A price cell as a typed price: the currency sign and separators go.
QString typedPrice(const QString &cell)
{
    // If the cell does not parse as money, only its digits and decimal points are kept.
    const std::optional<Money> amount = Money::parse(cell);
    return amount ? amount->toPlainText() : keepDigitsAndPoints(cell);
}

}

GoodsCatalogWindow::GoodsCatalogWindow(Database &db, PrintDatabase &printDb, const Session &session, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_service(db)
{
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QStringLiteral("商品信息维护"));
    // Drops the help button and adds a maximise button.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *add = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("添加"), this);
    auto *change = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("修改"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("删除"), this);
    m_save = namedButton(QStringLiteral("bc"), QStringLiteral("保存"), this);
    // Only 添加 and 修改 enable saving.
    m_save->setEnabled(false);
    auto *importButton = namedButton(QStringLiteral("dr"), QStringLiteral("导入"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this);
    auto *print = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("打印"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {add, change, remove, m_save, importButton, exportButton, print, quit})
        buttons->addWidget(button);
    buttons->addStretch();

    m_status = named(new QStatusBar, "StatusBar1");
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(buildEditGroup());
    // Stretch 1 gives the grid all the extra height.
    layout->addWidget(buildGridGroup(), 1);
    layout->addWidget(m_status);

    connect(add, &QPushButton::clicked, this, &GoodsCatalogWindow::add);
    connect(change, &QPushButton::clicked, this, &GoodsCatalogWindow::change);
    connect(remove, &QPushButton::clicked, this, &GoodsCatalogWindow::remove);
    connect(m_save, &QPushButton::clicked, this, &GoodsCatalogWindow::save);
    connect(importButton, &QPushButton::clicked, this, &GoodsCatalogWindow::importGoods);
    connect(exportButton, &QPushButton::clicked, this, &GoodsCatalogWindow::exportGrid);
    connect(print, &QPushButton::clicked, this, &GoodsCatalogWindow::print);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

QGroupBox *GoodsCatalogWindow::buildEditGroup()
{
    m_edit = named(new QGroupBox, "gp");
    m_code = named(new QLineEdit, "bh");
    // The code comes from nextCode in 添加 or from a picked row, never from typing.
    m_code->setReadOnly(true);
    m_barcode = asciiOnly(named(new QLineEdit, "TM"));
    m_name = named(new QLineEdit, "mc");
    m_shortCode = named(new QLineEdit, "JM");
    // Filled from the name by the textChanged connection below.
    m_shortCode->setReadOnly(true);
    m_category = named(new QComboBox, "fl");
    m_unit = named(new QComboBox, "dw");
    m_size = named(new QComboBox, "gg");
    // The boxes start in browsing form.
    for (QComboBox *box : {m_category, m_unit, m_size})
        setChoosing(box, false);
    m_cost = digitsAndPoints(named(new QLineEdit, "dj"));
    m_retail = digitsAndPoints(named(new QLineEdit, "lsj"));
    m_supplier = named(new QLineEdit, "gys");
    m_remark = named(new QLineEdit, "bz");
    auto *pickSupplier = pickerButton(QStringLiteral("Button2"), QStringLiteral("...."), m_edit);

    auto *supplier = new QHBoxLayout;
    supplier->setSpacing(2);
    supplier->addWidget(m_supplier, 1);
    supplier->addWidget(pickSupplier);

    // An entry holds either a single widget or a layout. The supplier entry uses a layout so that
    // its picker button sits beside the field.
    struct Field
    {
        const char *caption;
        QWidget *field = nullptr;
        QLayout *layout = nullptr;
    };
    // Eleven entries at four per row make three rows.
    const Field fields[] = {
        {"商品编号", m_code}, {"条码", m_barcode},  {"名称", m_name},       {"简码", m_shortCode},
        {"分类", m_category}, {"单位", m_unit},     {"规格", m_size},       {"成本价", m_cost},
        {"零售价", m_retail}, {"供货商", nullptr, supplier}, {"说明", m_remark},
    };
    constexpr int kFieldsPerRow = 4;
    auto *grid = new QGridLayout(m_edit);
    grid->setHorizontalSpacing(8);
    int position = 0;
    for (const Field &f : fields) {
        // Each entry takes a label column and a field column. Worked example: position 5 (单位)
        // gives row 5/4 = 1 and column (5%4)*2 = 2, so the label goes in column 2 and the field in
        // column 3.
        const int row = position / kFieldsPerRow;
        const int column = (position % kFieldsPerRow) * 2;
        auto *label = new QLabel(QString::fromUtf8(f.caption));
        grid->addWidget(label, row, column, Qt::AlignRight);
        if (f.field) {
            label->setBuddy(f.field);
            grid->addWidget(f.field, row, column + 1);
        } else {
            // The supplier label still focuses the line edit inside the layout.
            label->setBuddy(m_supplier);
            grid->addLayout(f.layout, row, column + 1);
        }
        ++position;
    }
    // Only the field columns 1, 3, 5 and 7 stretch; the labels keep their width.
    for (int column = 1; column < kFieldsPerRow * 2; column += 2)
        grid->setColumnStretch(column, 1);
    // Nothing can be edited until 添加 or 修改 is pressed.
    m_edit->setEnabled(false);

    // Any change of name, including one made by pickRow, recomputes the short code.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &name) { m_shortCode->setText(shortCode(name)); });
    connect(pickSupplier, &QPushButton::clicked, this, &GoodsCatalogWindow::pickSupplier);
    return m_edit;
}

QGroupBox *GoodsCatalogWindow::buildGridGroup()
{
    auto *group = new QGroupBox(QStringLiteral("商品信息维护"));
    m_model = new PagedGridModel(GoodsCatalogService::gridTitles(), this);
    m_grid = listView("BG", m_model, group);
    // Rows are a fixed 22 pixels high.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setColumnWidths(m_grid, kColumnWidths, {GoodsColumn::Cost, GoodsColumn::Retail});
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, &GoodsCatalogWindow::pickRow);
    return group;
}

void GoodsCatalogWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session)
{
    // The window lives on the stack; exec blocks until it is closed, and the window is destroyed
    // on return.
    GoodsCatalogWindow window(db, printDb, session, parent);
    window.load();
    openMaximised(&window);
    window.exec();
}

void GoodsCatalogWindow::load()
{
    // The counts are shown only when the grid loaded, because they read the model's row total.
    if (reloadGrid())
        showCounts(false);
}

bool GoodsCatalogWindow::reloadGrid()
{
    if (Messages::attempt(this, [this] { m_model->setPager(m_service.gridPager()); }))
        return true;
    // On failure the model is emptied, so the grid shows no rows rather than stale ones.
    m_model->reset();
    return false;
}

bool GoodsCatalogWindow::readWholeGrid()
{
    // Fetches the pages not yet read, so the model holds every row.
    return Messages::attempt(this, [this] { m_model->allRows(); });
}

void GoodsCatalogWindow::showCounts(bool afterSave)
{
    Messages::attempt(this, [this, afterSave] {
        // The goods total comes from the model; the category count comes from the service.
        const GoodsCounts counts{m_model->totalRows(), m_service.categoryCount()};
        m_status->showMessage(afterSave ? GoodsCatalogService::savedStatus(counts)
                                        : GoodsCatalogService::openedStatus(counts));
    });
}

void GoodsCatalogWindow::refillChoices()
{
    const std::pair<QComboBox *, DefinitionTable> lists[] = {
        {m_category, DefinitionTable::Categories}, {m_size, DefinitionTable::Sizes}, {m_unit, DefinitionTable::Units}};
    DefinitionListService definitions(m_db);
    Messages::attempt(this, [&] {
        for (const auto &[box, table] : lists) {
            // Each box is cleared, refilled with the stored definition values, then left with no
            // item selected.
            box->clear();
            box->addItems(definitions.storedValues(table));
            clearChoice(box);
        }
    });
}

void GoodsCatalogWindow::clearFields()
{
    for (QLineEdit *field : {m_code, m_name, m_barcode, m_cost, m_retail, m_shortCode, m_supplier, m_remark})
        field->clear();
    for (QComboBox *box : {m_category, m_size, m_unit})
        clearChoice(box);
}

GoodsItem GoodsCatalogWindow::typedItem() const
{
    // The values must keep the order GoodsItem expects, which matches the field order on screen.
    return {m_code->text(),         m_barcode->text(),  m_name->text(),      m_shortCode->text(),
            m_category->currentText(), m_unit->currentText(), m_size->currentText(), m_cost->text(),
            m_retail->text(),       m_supplier->text(), m_remark->text()};
}

void GoodsCatalogWindow::pickRow(const QModelIndex &index)
{
    const int row = index.row();
    const auto cell = [this, row](int column) { return m_model->text(row, column); };
    // While browsing, category and size are plain, disabled fields.
    setChoosing(m_category, false);
    setChoosing(m_size, false);
    m_category->setEnabled(false);
    m_size->setEnabled(false);
    m_code->setText(cell(GoodsColumn::Code));
    m_barcode->setText(cell(GoodsColumn::Barcode));
    m_name->setText(cell(GoodsColumn::Name));
    // This line is set after the name, so the stored short code replaces the one that the name's
    // textChanged handler just computed.
    m_shortCode->setText(cell(GoodsColumn::ShortCode));
    showChoice(m_category, cell(GoodsColumn::Category));
    showChoice(m_unit, cell(GoodsColumn::Unit));
    showChoice(m_size, cell(GoodsColumn::Size));
    // Grid prices are shown formatted; the fields take typed prices.
    m_cost->setText(typedPrice(cell(GoodsColumn::Cost)));
    m_retail->setText(typedPrice(cell(GoodsColumn::Retail)));
    m_supplier->setText(cell(GoodsColumn::Supplier));
    m_remark->setText(cell(GoodsColumn::Remark));
    // A picked row's code is treated as existing when it is saved.
    m_codeProposed = false;
}

void GoodsCatalogWindow::add()
{
    m_save->setEnabled(true);
    for (QComboBox *box : {m_category, m_size, m_unit})
        setChoosing(box, true);
    m_category->setEnabled(true);
    m_size->setEnabled(true);
    m_edit->setEnabled(true);

    for (QLineEdit *field : {m_code, m_name, m_supplier, m_cost, m_retail, m_remark})
        field->clear();
    clearChoice(m_category);
    clearChoice(m_size);
    // The proposal depends on today's date. If the attempt fails, the code field stays empty.
    Messages::attempt(this, [this] { m_code->setText(m_service.nextCode(AppClock::today())); });
    // Counts as proposed only if a code was actually obtained.
    m_codeProposed = !m_code->text().isEmpty();
    refillChoices();
}

void GoodsCatalogWindow::change()
{
    // An empty name means no row has been picked yet.
    if (m_name->text().isEmpty()) {
        Messages::information(this, kHint, QStringLiteral("请先双击选择表中的商品后再点击修改"));
        return;
    }
    // These values are captured first because refillChoices clears all three boxes.
    const QString stored[] = {m_category->currentText(), m_size->currentText(), m_unit->currentText()};
    refillChoices();
    m_edit->setEnabled(true);
    int i = 0;
    for (QComboBox *box : {m_category, m_size, m_unit}) {
        setChoosing(box, true);
        // The stored value is shown again in the new list form and re-added if the definitions
        // lack it.
        showChoice(box, stored[i++]);
    }
    m_save->setEnabled(true);
    m_category->setEnabled(true);
    m_size->setEnabled(true);
}

void GoodsCatalogWindow::save()
{
    const GoodsItem item = typedItem();
    QString savedCode;
    try {
        // The service is told whether the code was proposed by 添加 or belongs to an existing item.
        savedCode = m_service.save(item, m_codeProposed ? GoodsCatalogService::CodeOrigin::Proposed
                                                        : GoodsCatalogService::CodeOrigin::Existing);
    } catch (const GoodsRefusal &refusal) {
        // The goods rules refuse with a warning; other failures are errors.
        Messages::warning(this, refusal.caption(), refusal.message());
        return;
    } catch (const UserError &failure) {
        Messages::error(this, failure.caption(), failure.message());
        return;
    }
    QString saved = QStringLiteral("信息保存成功");
    // The service may return a different code than the one typed. When the proposed code was used
    // by another workstation in the meantime, the message names both codes.
    if (savedCode != item.code)
        saved += QStringLiteral("\n商品编号 %1 已被其他工作站使用，本商品的编号为 %2").arg(item.code, savedCode);
    Messages::information(this, kHint, saved);
    clearFields();
    m_codeProposed = false;
    // The counts are shown with the saved-status wording only when the grid reloaded.
    if (reloadGrid())
        showCounts(true);
}

void GoodsCatalogWindow::remove()
{
    const QString code = m_code->text();
    if (code.isEmpty()) {
        Messages::information(this, kHint, QStringLiteral("请先双击选择表中的商品后再进行操作"));
        return;
    }
    if (!Messages::askYesNo(this, QStringLiteral("警告"), QStringLiteral("您确定要删除该记录吗"),
                            QMessageBox::Warning))
        return;
    // On failure the fields keep the item, so the deletion can be retried.
    if (!Messages::attempt(this, [this, &code] { m_service.remove(code); }))
        return;
    Messages::information(this, kHint, QStringLiteral("信息删除成功"));
    for (QLineEdit *field : {m_code, m_name, m_cost, m_retail, m_supplier, m_remark})
        field->clear();
    clearChoice(m_category);
    clearChoice(m_size);
    m_codeProposed = false;
    reloadGrid();
}

void GoodsCatalogWindow::pickSupplier()
{
    LookupWindow lookup(m_db, LookupKind::CatalogueSupplier,
                        [this](const LookupPick &pick) { m_supplier->setText(pick.row.value(0)); }, this);
    lookup.exec();
}

void GoodsCatalogWindow::importGoods()
{
    // The grid and counts are reloaded only when the import dialog was accepted.
    if (MasterDataImportWindow::open(this, m_db, ImportKind::Goods))
        load();
}

void GoodsCatalogWindow::exportGrid()
{
    // Export and print need every row, not just the fetched pages.
    if (!readWholeGrid())
        return;
    SpreadsheetLayout layout;
    layout.sheetName = kSheetName;
    layout.caption = kSheetName;
    layout.titles = GoodsCatalogService::exportTitles();
    layout.columnWidth = 15;
    ReportOutput::exportGrid(this, *m_model, layout);
}

void GoodsCatalogWindow::print()
{
    if (!readWholeGrid())
        return;
    // The session's user name is passed to the report under the key czy.
    ReportOutput::print(this, m_printDb, *m_model, PrintRequest{QStringLiteral("jcxxb"), {{QStringLiteral("czy"), m_session.userName}}, {}});
}
