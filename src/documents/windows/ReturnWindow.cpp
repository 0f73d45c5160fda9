/*
 * Implements the return entry window. A ReturnDraft holds the lines, and the grid only ever shows
 * what the draft yields, through showRows or showRow. A line gets its source from a double-click
 * on its source number cell: this opens a lookup whose pick passes through takeSource into the
 * draft. Its quantity is typed in a cell editor that hands every keystroke to typeQuantity, which
 * asks the draft and returns what the cell should show. load must run before exec so that the
 * draft has a proposed number. save hands the header and the draft lines to the service and closes
 * only on success.
 */
#include "documents/windows/ReturnWindow.h"
#include "common/windows/CommandAccess.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "registers/windows/RegisterWindow.h"
#include "reports/windows/LookupWindow.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Column = ReturnDraft::Column;

// PanelCount equals the number of panels and is passed to statusPanels, so the indices above match
// the panels it returns.
enum Panel { CaptionPanel, HintPanel, TotalPanel, PanelCount };

// The untitled first title is the line-number column. Purchase and sales differ only in the two
// number captions and the price caption.
QStringList gridTitles(bool purchase)
{
    return {QString(),
            purchase ? QStringLiteral("采购退货编号") : QStringLiteral("销售退货编号"),
            purchase ? QStringLiteral("采购编号") : QStringLiteral("销售编号"),
            QStringLiteral("商品名称"),
            QStringLiteral("条码"),
            QStringLiteral("商品简码"),
            QStringLiteral("商品分类"),
            QStringLiteral("供应商"),
            QStringLiteral("规格"),
            QStringLiteral("单位"),
            purchase ? QStringLiteral("单价") : QStringLiteral("零售价"),
            QStringLiteral("数量"),
            QStringLiteral("退款金额"),
            QStringLiteral("操作员")};
}

// line counts from 1: the constructor shows 1, and addLine shows the draft's row count.
QString entryHint(int line)
{
    return QStringLiteral("您正在录入第%1条记录").arg(line);
}

// The quantity cell: whole numbers only, each key checked as it is typed.
class QuantityCellDelegate : public QStyledItemDelegate
{
public:
    explicit QuantityCellDelegate(ReturnWindow *window)
        : QStyledItemDelegate(window)
        , m_window(window)
    {
    }

    // Returning null for rows the window rejects means no editor opens there, so double-click or
    // typing does nothing.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // A quantity belongs to a picked line.
        if (!m_window->quantityEditable(index.row()))
            return nullptr;
        QLineEdit *editor = quantityField("sl");
        editor->setParent(parent);
        const int row = index.row();
        // Each edit goes to typeQuantity with the row captured when the editor was made. When the
        // text to show differs from what was typed, the editor is overwritten and selected so the
        // next key replaces it. For example, clearing the cell makes typeQuantity return 0, and
        // the editor shows a selected 0.
        connect(editor, &QLineEdit::textEdited, editor, [this, editor, row](const QString &typed) {
            const QString shown = m_window->typeQuantity(row, typed);
            if (shown != typed) {
                editor->setText(shown);
                editor->selectAll();
            }
        });
        return editor;
    }

    // The editor starts from the cell's current text, which is the quantity the draft holds.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data().toString());
    }

    // The window took every key already; the cell shows what it kept.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    // The delegate is parented to this window, so it lives as long as the window does.
    ReturnWindow *m_window;
};

}

ReturnWindow::ReturnWindow(Database &db, PrintDatabase &printDb, const Session &session, ReturnKind kind,
                           QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_kind(kind)
    , m_service(db)
    , m_draft(kind, QString())
{
    // Until load runs, the draft made in the initializer list has an empty number.
    const ReturnKindInfo &info = returnKind(kind);
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("退货登记"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *add = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("增加"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn13"), QStringLiteral("删除"), this);
    auto *save = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("保存"), this);
    auto *exportButton = namedButton(QStringLiteral("dc"), QStringLiteral("导出"), this);
    auto *print = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("打印"), this);
    auto *registerButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("明细"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("退出"), this);
    QHBoxLayout *buttons = toolRow({add, remove, save, exportButton, print, registerButton, quit});

    auto *header = named(new QGroupBox(info.caption), "djlx");
    // The entry date shows today and cannot be edited. save sets it again to the day the save
    // happens.
    m_entryDate = named(new QLineEdit(DateText::day(AppClock::today())), "rkrq");
    m_entryDate->setReadOnly(true);
    m_person = named(new QLineEdit, "jbr");
    auto *pickPerson = namedButton(QStringLiteral("Button4"), QStringLiteral("..."), this);
    m_returnDate = named(new QDateEdit(AppClock::today()), "riqi");
    m_returnDate->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    m_returnDate->setCalendarPopup(true);
    m_remark = named(new QLineEdit, "bz");
    auto *fields = new QGridLayout(header);
    fields->addWidget(new QLabel(QStringLiteral("录单日期")), 0, 0);
    fields->addWidget(m_entryDate, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("经办人*")), 0, 2);
    fields->addLayout(withButton(m_person, pickPerson), 0, 3);
    fields->addWidget(named(new QLabel(QStringLiteral("退货日期")), "Label1"), 0, 4);
    fields->addWidget(m_returnDate, 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("备注")), 1, 0);
    fields->addWidget(m_remark, 1, 1, 1, 5);

    m_grid = lineGrid("bg", gridTitles(info.purchase), this);
    m_model = qobject_cast<StringGridModel *>(m_grid->model());
    // Only the quantity column is editable. Item selection lets that single cell be current, and
    // any key or a double-click starts editing it.
    m_model->setColumnEditable(Column::QuantityColumn);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    m_grid->setItemDelegateForColumn(Column::QuantityColumn, new QuantityCellDelegate(this));
    // A narrow column wide enough for the line numbers.
    m_grid->setColumnWidth(Column::LineNumberColumn, 20);

    auto *status = named(new QStatusBar, "StatusBar1");
    m_panels = statusPanels(status, PanelCount);
    m_panels.at(CaptionPanel)->setText(QStringLiteral("   系统提示信息:"));
    m_panels.at(HintPanel)->setText(entryHint(1));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);

    connect(add, &QPushButton::clicked, this, &ReturnWindow::addLine);
    connect(remove, &QPushButton::clicked, this, &ReturnWindow::deleteLine);
    connect(save, &QPushButton::clicked, this, &ReturnWindow::save);
    connect(exportButton, &QPushButton::clicked, this, &ReturnWindow::exportLines);
    connect(print, &QPushButton::clicked, this, &ReturnWindow::print);
    connect(registerButton, &QPushButton::clicked, this, &ReturnWindow::openRegister);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(pickPerson, &QPushButton::clicked, this, &ReturnWindow::pickHandler);
    // A double-click anywhere else does nothing here. In the quantity column it starts the editor
    // instead.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == Column::SourceNumberColumn)
            pickSource(index.row());
    });

    LockTimer::watch(this);
}

bool ReturnWindow::load()
{
    return Messages::attempt(this, [this] {
        // The draft is replaced by a fresh one with today's proposed number. It is drawn with row
        // 0 as the current cell.
        m_draft = ReturnDraft(m_kind, m_service.proposeNumber(m_kind, AppClock::today()));
        showRows(0);
    });
}

void ReturnWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                        ReturnKind kind)
{
    // Purchase returns need command M18 and sales returns M29. Without the permission nothing is
    // built.
    const bool purchase = returnKind(kind).purchase;
    if (!CommandAccess::mayOpen(parent, session, purchase ? QStringLiteral("M18") : QStringLiteral("M29"),
                                purchase ? QStringLiteral("采购退货单") : QStringLiteral("销售退货单")))
        return;
    ReturnWindow window(db, printDb, session, kind, parent);
    if (window.load())
        window.exec();
}

// Gives -1 when the grid has no current cell, so callers can tell that nothing is picked.
int ReturnWindow::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ReturnWindow::showRows(int selectRow)
{
    // Every row is rebuilt from the draft with the session's user id. A negative selectRow leaves
    // the current cell to setRows.
    m_model->setRows(m_draft.gridRows(m_session.userId));
    if (selectRow >= 0)
        m_grid->setCurrentIndex(m_model->index(selectRow, Column::SourceNumberColumn));
    showTotal();
}

// Writes only this row's quantity and refund cells instead of calling setRows, leaving the rest of
// the grid, including the cell being edited, as it is.
void ReturnWindow::showRow(int row)
{
    const QStringList cells = m_draft.gridRows(m_session.userId).at(row);
    for (int column : {Column::QuantityColumn, Column::RefundColumn})
        m_model->setText(row, column, cells.at(column));
    showTotal();
}

void ReturnWindow::showTotal()
{
    m_panels.at(TotalPanel)->setText(DocumentService::totalText(m_draft.total()));
}

void ReturnWindow::pickSource(int row)
{
    // The lookup shows purchase lines or sales lines, matching the kind of return.
    const LookupKind kind = returnKind(m_kind).purchase ? LookupKind::PurchaseLine : LookupKind::SalesLine;
    LookupWindow lookup(
        m_db, kind, [this, row](const LookupPick &pick) { takeSource(row, pick.record.value(QStringLiteral("ID")).toLongLong()); },
        this);
    lookup.exec();
}

void ReturnWindow::takeSource(int row, qint64 sourceLine)
{
    std::optional<ReturnLine> line;
    // A read failure, a vanished line, nothing left to return (returnable 0 or less), and a line
    // already in the draft each end here with a message, before the grid is redrawn.
    if (!Messages::attempt(this, [&] { line = m_service.sourceLine(m_kind, sourceLine); }))
        return;
    if (!line) {
        Messages::show(this, QMessageBox::Information, QStringLiteral("提示"),
                       QStringLiteral("所选的单据明细已不存在，请重新选择"));
        return;
    }
    if (line->returnable <= 0) {
        Messages::show(this, QMessageBox::Information, QStringLiteral("提示"),
                       QStringLiteral("该单号的此商品已经全部退货，没有可退的数量"));
        return;
    }
    if (m_draft.pick(row, *line) == ReturnDraft::PickResult::Duplicate) {
        Messages::show(this, QMessageBox::Question, QStringLiteral("出错"), ReturnService::duplicateText());
        return;
    }
    // After a successful pick the draft's last row becomes current.
    showRows(m_draft.rowCount() - 1);
}

QString ReturnWindow::typeQuantity(int row, const QString &typed)
{
    // An emptied cell counts as 0, and so does text that toLongLong cannot read, since it returns
    // 0 on failure.
    const QString text = typed.isEmpty() ? QStringLiteral("0") : typed;
    switch (m_draft.setQuantity(row, text.toLongLong())) {
    case ReturnDraft::QuantityResult::Set:
        showRow(row);
        return text;
    case ReturnDraft::QuantityResult::AboveReturnable:
        showRow(row);
        // The cell's editor is still handling the key: the box waits for it.
        Messages::showAfterEvent(this, QMessageBox::Question, QStringLiteral("出错"), ReturnService::quantityText());
        // The cell then shows 0 while the row shows what the draft kept.
        return QStringLiteral("0");
    case ReturnDraft::QuantityResult::NoLine:
        break;
    }
    // With no line, an empty string comes back, so any typed text is wiped from the editor.
    return QString();
}

void ReturnWindow::addLine()
{
    bool added = false;
    // addLine runs inside attempt, so an error shows a message and leaves the hint and the grid
    // unchanged.
    if (!Messages::attempt(this, [&] { added = m_draft.addLine(); }))
        return;
    // The hint follows the row count even when no line was added.
    m_panels.at(HintPanel)->setText(entryHint(m_draft.rowCount()));
    if (added)
        showRows(m_draft.rowCount() - 1);
}

void ReturnWindow::deleteLine()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_draft.removeLine(row);
    // Keeps the same index, or moves to the new last row. For example, deleting row 2 of 3 selects
    // row min(2, 1) = 1. Deleting the only row gives -1, and nothing is selected.
    showRows(std::min(row, m_draft.rowCount() - 1));
}

void ReturnWindow::pickHandler()
{
    LookupWindow lookup(m_db, LookupKind::Handler, [this](const LookupPick &pick) { m_person->setText(pick.row.value(0)); },
                        this);
    lookup.exec();
}

void ReturnWindow::save()
{
    ReturnHeader header;
    // The header takes the return number of the draft's first row.
    header.firstNumber = m_draft.returnNumber(0);
    header.person = m_person->text();
    header.returnDate = m_returnDate->date();
    // Entered when saved: a window opened before midnight must not write
    // into the day (or the closed month) before.
    header.entryDate = AppClock::today();
    // The field shows the entry date that is written, in case the day changed while the window was
    // open.
    m_entryDate->setText(DateText::day(header.entryDate));
    header.remark = m_remark->text();
    header.operatorId = m_session.userId;
    QStringList numbers;
    try {
        // Only UserError is caught here; any other exception passes out of save.
        numbers = m_service.save(m_kind, header, m_draft.lines());
    } catch (const UserError &refusal) {
        // The window stays open with its lines, to be put right and saved again.
        Messages::show(this, QMessageBox::Critical, refusal.caption(), refusal.message());
        return;
    }
    // One number is shown alone, several as the first 至 the last. With three numbers, for example,
    // the middle one is not shown.
    const QString range = numbers.size() == 1 ? numbers.first()
                                              : numbers.first() + QStringLiteral(" 至 ") + numbers.last();
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("信息保存成功!\n退货编号：") + range);
    accept();
}

void ReturnWindow::exportLines()
{
    const bool purchase = returnKind(m_kind).purchase;
    SpreadsheetLayout layout;
    layout.sheetName = (purchase ? QStringLiteral("采购退货") : QStringLiteral("销售退货")) + QStringLiteral("信息表");
    layout.caption = layout.sheetName;
    // The grid's own titles and cells from the return number column to the refund column are
    // exported, in grid order.
    for (int column = Column::ReturnNumberColumn; column <= Column::RefundColumn; ++column) {
        layout.titles << m_model->titles().at(column);
        layout.columns << CellSource::column(column);
    }
    layout.titles << QStringLiteral("经办人") << QStringLiteral("退货日期") << QStringLiteral("备注")
                  << QStringLiteral("录单日期");
    // The last column takes the current time with seconds, not the day shown in the entry date
    // field.
    layout.columns << CellSource::text(m_person->text()) << CellSource::text(DateText::day(m_returnDate->date()))
                   << CellSource::text(m_remark->text())
                   << CellSource::text(AppClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    ReportOutput::exportGrid(this, *m_model, layout);
}

void ReturnWindow::openRegister()
{
    // Opens the register of purchase or sales returns, chosen by the kind of return.
    RegisterWindow::open(this, m_db, m_printDb, m_session,
                         returnKind(m_kind).purchase ? RegisterWindow::Mode::PurchaseReturns
                                                     : RegisterWindow::Mode::SalesReturns);
}

void ReturnWindow::print()
{
    const bool purchase = returnKind(m_kind).purchase;
    const QString returnDate = DateText::day(m_returnDate->date());
    // Fields are named for the report. The source number and partner fields take different names
    // for purchase and sales, and the rest are shared.
    const QList<FieldSource> sources{
        {QStringLiteral("ID"), CellSource::column(Column::ReturnNumberColumn)},
        {purchase ? QStringLiteral("CGID") : QStringLiteral("XSID"), CellSource::column(Column::SourceNumberColumn)},
        {QStringLiteral("MC"), CellSource::column(Column::NameColumn)},
        {QStringLiteral("DL"), CellSource::column(Column::CategoryColumn)},
        {QStringLiteral("DJ"), CellSource::column(Column::PriceColumn)},
        {QStringLiteral("SL"), CellSource::column(Column::QuantityColumn)},
        {QStringLiteral("GG"), CellSource::column(Column::SizeColumn)},
        {QStringLiteral("DW"), CellSource::column(Column::UnitColumn)},
        {QStringLiteral("JE"), CellSource::column(Column::RefundColumn)},
        {purchase ? QStringLiteral("GYS") : QStringLiteral("KH"), CellSource::column(Column::PartnerColumn)},
        {QStringLiteral("CGRQ"), CellSource::text(returnDate)},
        {QStringLiteral("THRQ"), CellSource::text(returnDate)},
        {QStringLiteral("JBR"), CellSource::text(m_person->text())},
        {QStringLiteral("SM"), CellSource::text(m_remark->text())},
    };
    // The operator name appears twice: once with the 操作员 caption and once alone.
    const QHash<QString, QString> parameters{{QStringLiteral("czy"), QStringLiteral("操作员：") + m_session.userName},
                                             {QStringLiteral("zbr"), m_session.userName}};
    // The report is chosen by kind and filled from the model's rows through the sources above.
    ReportOutput::print(this, m_printDb, *m_model,
                        PrintRequest{purchase ? QStringLiteral("cgth") : QStringLiteral("xsthb"), parameters, sources});
}
