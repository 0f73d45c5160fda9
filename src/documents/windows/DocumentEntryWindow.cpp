/*
 * Builds the purchase receipt or sales delivery entry dialog on top of DocumentWindow: a header
 * grid of number, person, date, operator, state, partner and remark, a barcode and quantity row,
 * and a line grid whose editing is handed to a DocumentLineEntry. Importing an order replaces the
 * lines through applyImport and puts the window in order mode, which stores the order number and
 * disables partner, person, barcode and quantity until clearAll returns to direct entry. Save
 * builds the header from the typed fields, the remark and the imported order number, then hands it
 * to saveAndClose.
 */
#include "documents/windows/DocumentEntryWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentLineEntry.h"
#include "documents/windows/OrderImportWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column 0 of the grid is the unnamed first title and columns 1 to 10 are the ten captions, so the
// trailing unnamed title lands at 11.
constexpr int kOtherPriceColumn = 11;   // hidden: the price the document is not priced at

// Indexes into m_panels. PanelCount is the number of labels statusPanels creates, so a new panel
// must be added before it.
enum Panel { CountPanel, ModePanel, OrderLabelPanel, OrderNumberPanel, TotalPanel, PanelCount };

}

DocumentEntryWindow::DocumentEntryWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                         DocumentKind kind, QWidget *parent)
    : DocumentWindow(db, printDb, session, kind, parent)
    , m_partner(named(new QLineEdit, "gk"))
    , m_remark(named(new QLineEdit, "SM"))
    , m_barcode(asciiOnly(named(new QLineEdit, "tm")))
    , m_quantity(quantityField("sl"))
{
    // m_number, m_person, m_date and m_operator are not created in this constructor; only their
    // object names are set here.
    setObjectName(QStringLiteral("TForm34"));
    setWindowTitle(QStringLiteral("单据录入"));
    m_number->setObjectName(QStringLiteral("djh"));
    m_person->setObjectName(QStringLiteral("jbr"));
    m_date->setObjectName(QStringLiteral("rq"));
    m_operator->setObjectName(QStringLiteral("czy"));

    auto *save = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), this);
    auto *import = namedButton(QStringLiteral("dr"), QStringLiteral("导入订单"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("导出"), this);
    auto *print = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("打印"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("删除"), this);
    auto *clear = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("清空"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("退出"), this);

    // The state box is read-only and shows a fixed text; nothing in this window changes it.
    auto *state = named(new QLineEdit(QStringLiteral("未审核")), "ZT");
    state->setReadOnly(true);
    auto *pickPartnerButton = namedButton(QStringLiteral("Button2"), QStringLiteral("..."), this);
    auto *pickGoods = namedButton(QStringLiteral("Button1"), QStringLiteral("..."), this);
    auto *hint = named(new QLabel(QStringLiteral("输入条码后请按回车进行确认")), "Label4");

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("单号")), 0, 0);
    header->addWidget(m_number, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("经办人")), 0, 2);
    header->addWidget(m_person, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("录单日期")), 0, 4);
    header->addWidget(m_date, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("操作员")), 1, 0);
    header->addWidget(m_operator, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("单据状态")), 1, 2);
    header->addWidget(state, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("供应商/客户")), 1, 4);
    header->addLayout(withButton(m_partner, pickPartnerButton), 1, 5);
    header->addWidget(new QLabel(QStringLiteral("说明")), 2, 0);
    header->addWidget(m_remark, 2, 1, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("商品条码")), 3, 0);
    header->addLayout(withButton(m_barcode, pickGoods), 3, 1);
    header->addWidget(new QLabel(QStringLiteral("数量")), 3, 2);
    header->addWidget(m_quantity, 3, 3);
    header->addWidget(hint, 3, 4, 1, 2);

    // Twelve titles in all: a blank one, the ten captions, then a blank one for the hidden price
    // column.
    QStringList titles{QString()};
    for (const char *caption : {"商品条码", "商品编号", "商品名称", "拼音简码", "分类", "规格", "单位", "单价", "数量", "金额"})
        titles << QString::fromUtf8(caption);
    titles << QString();
    auto *grid = lineGrid("bg", titles, this);
    grid->setColumnHidden(kOtherPriceColumn, true);

    auto *status = named(new QStatusBar, "StatusBar1");
    // m_panels holds PanelCount labels, read by the Panel values above.
    m_panels = statusPanels(status, PanelCount);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolRow({save, import, exportButton, print, remove, clear, quit}));
    layout->addWidget(titleLabel("Label1", documentKind(kind).name));
    layout->addLayout(header);
    layout->addWidget(grid, 1);
    layout->addWidget(status);

    // Only duplicateBarcode and quantityWithoutGoods are set. quantityFirst, quantityBeforePick
    // and quantityMissing stay empty, so the line entry skips those reminders in this window.
    LineEntryTexts texts;
    texts.duplicateBarcode = {QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("该条码已经存在，请勿重复输入")};
    texts.quantityWithoutGoods = QStringLiteral("输入条码后请先按回车再输入数量");
    // The count and total panels are handed over for the line entry to update. The repeated-cells
    // list is empty, so nothing follows the amount on a grid line. The object is parented to this
    // window and is deleted with it.
    m_lines = new DocumentLineEntry(m_service, kind, {m_barcode, m_quantity, grid, m_panels.at(CountPanel), m_panels.at(TotalPanel)},
                                    texts, {}, this);
    m_panels.at(CountPanel)->setText(QStringLiteral("当前录单模式："));
    // Starts in direct entry: no order number, the mode panels set to match, and the four lockable
    // fields enabled.
    setOrderMode(QString());

    // Passes both the supplier and the customer lookup kinds, because the partner field serves
    // receipts and deliveries alike.
    connect(pickPartnerButton, &QPushButton::clicked, this,
            [this] { pickPartner(LookupKind::Supplier, LookupKind::Customer); });
    // Goods picking and line deletion go straight to the line entry, which owns the draft.
    connect(pickGoods, &QPushButton::clicked, m_lines, &DocumentLineEntry::pickGoods);
    connect(save, &QPushButton::clicked, this, &DocumentEntryWindow::save);
    connect(import, &QPushButton::clicked, this, &DocumentEntryWindow::importOrder);
    connect(exportButton, &QPushButton::clicked, this,
            [this] { exportLines(QStringLiteral("单据信息表"), QStringLiteral("经办人")); });
    connect(print, &QPushButton::clicked, this,
            [this] { DocumentWindow::print(QStringLiteral("cgrk"), QStringLiteral("单据号：")); });
    connect(remove, &QPushButton::clicked, m_lines, &DocumentLineEntry::deleteLine);
    connect(clear, &QPushButton::clicked, this, &DocumentEntryWindow::clearAll);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

QString DocumentEntryWindow::partner() const
{
    return m_partner->text();
}

void DocumentEntryWindow::setPartner(const QString &name)
{
    m_partner->setText(name);
}

// An empty number means direct entry. Any other value is stored in m_importedOrder, which save
// checks and writes into the header. For example, setOrderMode with an order number shows the
// order-mode text, the label and that number in three panels, and disables partner, person,
// barcode and quantity.
void DocumentEntryWindow::setOrderMode(const QString &orderNumber)
{
    m_importedOrder = orderNumber;
    const bool orderMode = !orderNumber.isEmpty();
    m_panels.at(ModePanel)->setText(orderMode ? QStringLiteral("订单模式") : QStringLiteral("直接录单"));
    m_panels.at(OrderLabelPanel)->setText(orderMode ? QStringLiteral("订单编号为：") : QString());
    m_panels.at(OrderNumberPanel)->setText(orderNumber);
    // These are the fields whose values came from the order; with them locked, the lines and
    // partner stay as imported.
    for (QWidget *locked : std::initializer_list<QWidget *>{m_partner, m_person, m_barcode, m_quantity})
        locked->setEnabled(!orderMode);
}

void DocumentEntryWindow::importOrder()
{
    OrderImportWindow window(m_service, m_kind, this);
    // Nothing changes if the order list fails to load, the dialog is cancelled, or no order was
    // chosen.
    if (!window.load() || window.exec() != QDialog::Accepted || !window.choice())
        return;
    applyImport(window.choice()->order, window.choice()->lines);
}

void DocumentEntryWindow::applyImport(const OrderSummary &order, const QList<DocumentLine> &lines)
{
    // The lines are replaced first; setOrderMode then locks the partner and person fields just
    // filled from the order.
    m_lines->replaceLines(lines);
    m_partner->setText(order.partner);
    m_person->setCurrentText(order.person);
    setOrderMode(order.number);
}

void DocumentEntryWindow::save()
{
    // In order mode the operator must confirm first, because saving marks the order as handled and
    // it cannot be imported again. Answering No rejects the whole dialog and discards its lines;
    // it does not just skip the save.
    if (!m_importedOrder.isEmpty()
        && !Messages::askYesNo(this, QStringLiteral("提示"),
                               QStringLiteral("您确定要导入该订单吗?\n导入成功后该订单将被系统视为<已处理>\n下次将无法再重复导入"),
                               QMessageBox::Information)) {
        reject();
        return;
    }
    // In direct entry m_importedOrder is empty, so the header carries no order reference.
    DocumentHeader header = typedHeader();
    header.remark = m_remark->text();
    header.importedOrder = m_importedOrder;
    saveAndClose(header);
}

void DocumentEntryWindow::clearAll()
{
    // The line entry clears both the draft and the grid; the partner box is emptied separately,
    // since it is not part of the lines.
    m_lines->clear();
    m_partner->clear();
    // With its lines gone the imported order no longer binds the document.
    setOrderMode(QString());
}
