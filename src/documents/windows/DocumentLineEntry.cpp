/*
 * Keeps a DocumentDraft in step with the entry window's barcode box, quantity box, line grid and
 * two status labels. Barcodes confirmed with Enter, or goods picked in the lookup window, are
 * fetched through DocumentService and appended to the draft. After each change to the draft, the
 * StringGridModel is rewritten either wholly by refresh, with an optional row selection, or one
 * row at a time by refreshLine; both end in showCounts. The quantity box edits the chosen row on
 * every keystroke. setQuantityText raises m_settingQuantity so that text set in code does not
 * re-enter quantityTyped. Wording that differs per window comes from LineEntryTexts, where an
 * empty text turns its reminder off.
 */
#include "documents/windows/DocumentLineEntry.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Messages.h"
#include "documents/DocumentService.h"
#include "documents/windows/DocumentEntryParts.h"
#include "reports/windows/LookupWindow.h"
#include "reports/windows/ReportOutput.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// Maps the document kind to its goods lookup. The return after the switch covers values outside
// the four listed kinds.
LookupKind goodsLookup(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::PurchaseOrder:
        return LookupKind::PurchaseOrderGoods;
    case DocumentKind::SalesOrder:
        return LookupKind::SalesOrderGoods;
    case DocumentKind::PurchaseReceipt:
        return LookupKind::PurchaseGoods;
    case DocumentKind::SalesDelivery:
        return LookupKind::SalesGoods;
    }
    return LookupKind::PurchaseGoods;
}

}

DocumentLineEntry::DocumentLineEntry(DocumentService &service, DocumentKind kind, const Controls &controls,
                                     const LineEntryTexts &texts, const QStringList &repeatedCells,
                                     QWidget *window)
    : QObject(window)
    , m_service(service)
    , m_draft(kind)
    , m_controls(controls)
    , m_texts(texts)
    , m_repeatedCells(repeatedCells)
    , m_window(window)
    , m_model(qobject_cast<StringGridModel *>(controls.grid->model()))
{
    connect(m_controls.barcode, &QLineEdit::returnPressed, this, &DocumentLineEntry::enterBarcode);
    connect(m_controls.quantity, &QLineEdit::textChanged, this, &DocumentLineEntry::quantityTyped);
    connect(m_controls.quantity, &QLineEdit::returnPressed, this, &DocumentLineEntry::confirmQuantity);
    connect(m_controls.grid, &QTableView::clicked, this, &DocumentLineEntry::lineClicked);
    // The first refresh fills the grid and both panels from the draft, with no row selected.
    refresh(-1);
}

void DocumentLineEntry::show(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    Messages::show(m_window, icon, caption, text);
}

// False on an empty draft, so constLast is only reached when there is at least one line.
bool DocumentLineEntry::lastLineAwaitsQuantity() const
{
    return !m_draft.isEmpty() && m_draft.lines().constLast().awaitingQuantity;
}

void DocumentLineEntry::enterBarcode()
{
    QLineEdit *barcode = m_controls.barcode;
    // Reminds only when this window supplies the text and the last line still waits for its
    // quantity. The barcode box is not read or cleared in that case.
    if (!m_texts.quantityFirst.isEmpty() && lastLineAwaitsQuantity()) {
        show(QMessageBox::Information, QStringLiteral("提示"), m_texts.quantityFirst);
        refresh(selectedRow());
        return;
    }
    const QString typed = barcode->text().trimmed();
    // A duplicate is refused and the last line is selected; the box is cleared so the next scan
    // starts fresh.
    if (m_draft.containsBarcode(typed)) {
        show(m_texts.duplicateBarcode.icon, m_texts.duplicateBarcode.caption, m_texts.duplicateBarcode.text);
        refresh(int(m_draft.lines().size()) - 1);
        barcode->clear();
        barcode->setFocus();
        return;
    }
    std::optional<DocumentLine> goods;
    // The not-found message appears only when the lookup ran and returned nothing. If the lookup
    // itself failed, attempt returns false, goods stays empty, and the check below just reselects
    // the current row.
    if (Messages::attempt(m_window, [&] { goods = m_service.goodsByBarcode(m_draft.kind(), typed); }) && !goods) {
        show(QMessageBox::Information, QStringLiteral("错误"), QStringLiteral("查无此商品，请重新输入"));
        barcode->clear();
        barcode->setFocus();
    }
    if (!goods) {
        refresh(selectedRow());
        return;
    }
    // Lines entered by barcode are added as the service returns them; unlike addPicked, this does
    // not set awaitingQuantity here.
    m_draft.add(*goods);
    refresh(int(m_draft.lines().size()) - 1);
    barcode->clear();
    setQuantityText(QString());
    // Focus moves to the emptied quantity box, and the new last line is selected, so typing goes
    // straight into its quantity.
    m_controls.quantity->setFocus();
}

void DocumentLineEntry::pickGoods()
{
    if (!m_texts.quantityBeforePick.isEmpty() && lastLineAwaitsQuantity()) {
        show(QMessageBox::Information, QStringLiteral("提示"), m_texts.quantityBeforePick);
        return;
    }
    // The goods code handed to addPicked is the first cell of the row picked in the lookup.
    LookupWindow lookup(m_service.database(), goodsLookup(m_draft.kind()),
                        [this](const LookupPick &pick) { addPicked(pick.row.value(0)); }, m_window);
    lookup.exec();
}

void DocumentLineEntry::addPicked(const QString &code)
{
    std::optional<DocumentLine> goods;
    // A failed lookup or an unknown code adds nothing and shows no message of its own here.
    if (!Messages::attempt(m_window, [&] { goods = m_service.goodsByCode(m_draft.kind(), code); }) || !goods)
        return;
    if (m_draft.containsBarcode(goods->barcode)) {
        show(QMessageBox::Question, QStringLiteral("出错"), QStringLiteral("该商品已经存在，请不要重复输入"));
        return;
    }
    // Picked lines are marked as awaiting a quantity; lastLineAwaitsQuantity reads this flag for
    // the quantityFirst and quantityBeforePick reminders.
    goods->awaitingQuantity = true;
    m_draft.add(*goods);
    refresh(int(m_draft.lines().size()) - 1);
    // The box still holds the previous line's quantity: typed after it, 6
    // would make 246. The new line's quantity is typed afresh.
    setQuantityText(QString());
    m_controls.quantity->setFocus();
}

void DocumentLineEntry::quantityTyped()
{
    // Skips changes made by setQuantityText, which would otherwise be applied to the draft again.
    if (m_settingQuantity)
        return;
    QString text = m_controls.quantity->text();
    // An emptied box becomes a selected 0, so the next digit replaces it. For example, deleting
    // the 5 leaves 0 selected, and typing 7 then gives 7 rather than 07.
    if (text.isEmpty()) {
        setQuantityText(QStringLiteral("0"));
        m_controls.quantity->selectAll();
        text = QStringLiteral("0");
    }
    const int row = selectedRow();
    // toLongLong yields 0 for text that is not a number. With no chosen row, row is -1 and the
    // draft's result decides the branch below.
    const DocumentDraft::QuantityResult result = m_draft.setQuantity(row, text.toLongLong());
    switch (result) {
    case DocumentDraft::QuantityResult::Set:
        refreshLine(row);
        break;
    // Each refusal shows the draft's own wording, then resets both the box and the line to 0, so
    // the refused number never stays in the draft.
    case DocumentDraft::QuantityResult::AboveStock:
    case DocumentDraft::QuantityResult::AboveLimit:
    case DocumentDraft::QuantityResult::AboveMoneyRange:
        show(QMessageBox::Information, QStringLiteral("错误"), DocumentDraft::refusalText(result));
        setQuantityText(QStringLiteral("0"));
        m_controls.quantity->selectAll();
        m_draft.setQuantity(row, 0);
        refreshLine(row);
        break;
    // No chosen line to take the quantity: the box is emptied, and the draft is left as it was.
    case DocumentDraft::QuantityResult::NoLine:
        show(QMessageBox::Information, QStringLiteral("错误"), m_texts.quantityWithoutGoods);
        setQuantityText(QString());
        break;
    }
}

void DocumentLineEntry::confirmQuantity()
{
    // Focus returns to the barcode box first, even when the reminder below is shown.
    m_controls.barcode->setFocus();
    if (!m_texts.quantityMissing.isEmpty() && m_controls.quantity->text().isEmpty() && selectedRow() >= 0) {
        show(QMessageBox::Information, QStringLiteral("错误"), m_texts.quantityMissing);
        return;
    }
    // When no row is chosen, the last line is selected again, so the next quantity typed goes to
    // it.
    if (selectedRow() < 0 && !m_draft.isEmpty())
        refresh(int(m_draft.lines().size()) - 1);
}

void DocumentLineEntry::lineClicked()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Fills the barcode box with the clicked line's barcode. The quantity box stays blank while
    // the line still awaits its quantity; otherwise it shows the stored number.
    m_controls.barcode->setText(m_draft.lines().at(row).barcode);
    const DocumentLine &line = m_draft.lines().at(row);
    setQuantityText(line.awaitingQuantity ? QString() : QString::number(line.quantity));
}

void DocumentLineEntry::deleteLine()
{
    // The new selection is computed before the grid refreshes, while the view still shows the old
    // rows. For example, deleting row 0 of three selects the new row 0. Deleting row 2 of three
    // leaves row 2 past the new count of 2, so selectedRow gives -1 and no row is selected.
    m_draft.remove(selectedRow());
    refresh(std::min(selectedRow(), int(m_draft.lines().size()) - 1));
}

void DocumentLineEntry::clear()
{
    m_draft.clear();
    refresh(-1);
}

void DocumentLineEntry::replaceLines(const QList<DocumentLine> &lines)
{
    m_draft.replaceLines(lines);
    // After an import the first line is selected, or none when the order brought no lines.
    refresh(m_draft.isEmpty() ? -1 : 0);
}

int DocumentLineEntry::selectedRow() const
{
    const QModelIndex current = m_controls.grid->currentIndex();
    // An index past the draft's lines counts as no selection, so callers never index the draft out
    // of range.
    return current.isValid() && current.row() < m_draft.lines().size() ? current.row() : -1;
}

void DocumentLineEntry::refresh(int selectRow)
{
    // Rebuilds every grid row from the draft; a negative row leaves the selection to the view.
    m_model->setRows(m_draft.gridRows(m_repeatedCells));
    if (selectRow >= 0)
        m_controls.grid->selectRow(selectRow);
    showCounts();
}

void DocumentLineEntry::refreshLine(int row)
{
    // Rewrites only this row's cells, keeping the view's selection and scroll position.
    const QStringList cells = m_draft.gridRow(row, m_repeatedCells);
    for (int column = 0; column < cells.size(); ++column)
        m_model->setText(row, column, cells.at(column));
    showCounts();
}

void DocumentLineEntry::showCounts()
{
    // The count comes from the model's rows and the total from the draft's lines.
    m_controls.countPanel->setText(DocumentService::lineCountText(m_model->rowCount()));
    m_controls.totalPanel->setText(DocumentService::totalText(m_draft.lines()));
}

void DocumentLineEntry::setQuantityText(const QString &text)
{
    // The flag is raised only around setText, so changes the operator types still reach
    // quantityTyped.
    m_settingQuantity = true;
    m_controls.quantity->setText(text);
    m_settingQuantity = false;
}

void DocumentLineEntry::exportLines(const QString &sheetName, const QString &personTitle,
                                    const QStringList &headerCells)
{
    // Exports what the grid shows, with the status column fixed to the not-yet-audited text, since
    // this window only saves documents unaudited.
    ReportOutput::exportGrid(m_window, *m_model,
                             documentSheet(sheetName, personTitle, headerCells, QStringLiteral("未审核")));
}

void DocumentLineEntry::printLines(PrintDatabase &printDb, const QString &report,
                                   const QHash<QString, QString> &parameters)
{
    // Prints the grid's rows under the caller's report name and parameters.
    ReportOutput::print(m_window, printDb, *m_model, PrintRequest{report, parameters, {}});
}
