#include "documents/windows/DocumentEntryWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentLineEntry.h"
#include "documents/windows/OrderImportWindow.h"
#include "reports/windows/LookupWindow.h"
#include "values/AppClock.h"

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

constexpr int kOtherPriceColumn = 11;   // hidden: the price the document is not priced at
const QString kDirectEntry = QStringLiteral("直接录单");

enum Panel { CountPanel, ModePanel, OrderLabelPanel, OrderNumberPanel, PanelCount };

}

DocumentEntryWindow::DocumentEntryWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                         DocumentKind kind, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_kind(kind)
    , m_service(db)
{
    const DocumentKindInfo &info = documentKind(kind);
    setObjectName(QStringLiteral("TForm34"));
    setWindowTitle(QStringLiteral("单据录入"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *save = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), this);
    auto *import = namedButton(QStringLiteral("dr"), QStringLiteral("导入订单"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("导出"), this);
    auto *print = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("打印"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("删除"), this);
    auto *clear = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("清空"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {save, import, exportButton, print, remove, clear, quit})
        buttons->addWidget(button);
    buttons->addStretch();

    m_number = asciiOnly(named(new QLineEdit, "djh"));
    m_person = editableList("jbr");
    m_date = dateField("rq", AppClock::today());
    m_operator = named(new QLineEdit(session.userId), "czy");
    m_operator->setReadOnly(true);
    auto *state = named(new QLineEdit(QStringLiteral("未审核")), "ZT");
    state->setReadOnly(true);
    m_partner = named(new QLineEdit, "gk");
    auto *pickPartner = namedButton(QStringLiteral("Button2"), QStringLiteral("..."), this);
    m_remark = named(new QLineEdit, "SM");
    m_barcode = asciiOnly(named(new QLineEdit, "tm"));
    auto *pickGoods = namedButton(QStringLiteral("Button1"), QStringLiteral("..."), this);
    m_quantity = quantityField("sl");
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
    header->addLayout(withButton(m_partner, pickPartner), 1, 5);
    header->addWidget(new QLabel(QStringLiteral("说明")), 2, 0);
    header->addWidget(m_remark, 2, 1, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("商品条码")), 3, 0);
    header->addLayout(withButton(m_barcode, pickGoods), 3, 1);
    header->addWidget(new QLabel(QStringLiteral("数量")), 3, 2);
    header->addWidget(m_quantity, 3, 3);
    header->addWidget(hint, 3, 4, 1, 2);

    auto *grid = lineGrid("bg",
                          {QString(), QStringLiteral("商品条码"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                           QStringLiteral("拼音简码"), QStringLiteral("分类"), QStringLiteral("规格"),
                           QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量"),
                           QStringLiteral("金额"), QString()},
                          this);
    grid->setColumnHidden(kOtherPriceColumn, true);

    auto *status = named(new QStatusBar, "StatusBar1");
    m_panels = statusPanels(status, PanelCount);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(titleLabel("Label1", info.name));
    layout->addLayout(header);
    layout->addWidget(grid, 1);
    layout->addWidget(status);

    LineEntryTexts texts;
    texts.duplicateBarcode = {QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("该条码已经存在，请勿重复输入")};
    texts.quantityWithoutGoods = QStringLiteral("输入条码后请先按回车再输入数量");
    m_lines = new DocumentLineEntry(m_service, kind, {m_barcode, m_quantity, grid, m_panels.at(CountPanel), nullptr},
                                    texts, false, this);
    m_panels.at(CountPanel)->setText(QStringLiteral("当前录单模式："));
    setOrderMode(QString());

    connect(pickPartner, &QPushButton::clicked, this, &DocumentEntryWindow::pickPartner);
    connect(pickGoods, &QPushButton::clicked, m_lines, &DocumentLineEntry::pickGoods);
    connect(save, &QPushButton::clicked, this, &DocumentEntryWindow::save);
    connect(import, &QPushButton::clicked, this, &DocumentEntryWindow::importOrder);
    connect(exportButton, &QPushButton::clicked, this, &DocumentEntryWindow::exportLines);
    connect(print, &QPushButton::clicked, this, &DocumentEntryWindow::print);
    connect(remove, &QPushButton::clicked, m_lines, &DocumentLineEntry::deleteLine);
    connect(clear, &QPushButton::clicked, this, &DocumentEntryWindow::clearAll);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

bool DocumentEntryWindow::load()
{
    return Messages::attempt(this, [this] {
        fillList(m_person, m_service.staffNames());
        m_number->setText(m_service.proposeNumber(m_kind, AppClock::today()));
    });
}

void DocumentEntryWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                               DocumentKind kind)
{
    DocumentEntryWindow window(db, printDb, session, kind, parent);
    if (window.load())
        window.exec();
}

void DocumentEntryWindow::setOrderMode(const QString &orderNumber)
{
    m_importedOrder = orderNumber;
    const bool orderMode = !orderNumber.isEmpty();
    m_panels.at(ModePanel)->setText(orderMode ? QStringLiteral("订单模式") : kDirectEntry);
    m_panels.at(OrderLabelPanel)->setText(orderMode ? QStringLiteral("订单编号为：") : QString());
    m_panels.at(OrderNumberPanel)->setText(orderNumber);
    for (QWidget *locked : std::initializer_list<QWidget *>{m_partner, m_person, m_barcode, m_quantity})
        locked->setEnabled(!orderMode);
}

void DocumentEntryWindow::importOrder()
{
    OrderImportWindow window(m_service, m_kind, this);
    if (!window.load() || window.exec() != QDialog::Accepted || !window.choice())
        return;
    applyImport(window.choice()->order, window.choice()->lines);
}

void DocumentEntryWindow::applyImport(const OrderSummary &order, const QList<DocumentLine> &lines)
{
    m_lines->replaceLines(lines);
    m_partner->setText(order.partner);
    m_person->setCurrentText(order.person);
    setOrderMode(order.number);
}

void DocumentEntryWindow::save()
{
    if (!m_importedOrder.isEmpty()
        && !Messages::askYesNo(this, QStringLiteral("提示"),
                               QStringLiteral("您确定要导入该订单吗?\r导入成功后该订单将被系统视为<已处理>\r下次将无法再重复导入"),
                               QMessageBox::Information)) {
        reject();
        return;
    }
    DocumentHeader header;
    header.number = m_number->text();
    header.partner = m_partner->text();
    header.person = m_person->currentText();
    header.date = m_date->date();
    header.remark = m_remark->text();
    header.operatorId = m_operator->text();
    header.importedOrder = m_importedOrder;
    if (!saveDocument(this, m_service, m_kind, header, m_lines->draft().lines()))
        return;
    m_lines->clear();
    accept();
}

void DocumentEntryWindow::clearAll()
{
    m_lines->clear();
    m_partner->clear();
    // With its lines gone the imported order no longer binds the document.
    setOrderMode(QString());
}

void DocumentEntryWindow::pickPartner()
{
    const LookupKind kind = documentKind(m_kind).purchase ? LookupKind::Supplier : LookupKind::Customer;
    LookupWindow lookup(m_db, kind, [this](const LookupPick &pick) { m_partner->setText(pick.row.value(0)); }, this);
    lookup.exec();
}

void DocumentEntryWindow::exportLines()
{
    m_lines->exportLines(QStringLiteral("单据信息表"), QStringLiteral("经办人"),
                         {m_number->text(), m_partner->text(), m_person->currentText(),
                          m_date->date().toString(QStringLiteral("yyyy-MM-dd"))});
}

void DocumentEntryWindow::print()
{
    m_lines->printLines(m_printDb, QStringLiteral("cgrk"),
                        printParameters(m_session, m_kind, m_person->currentText(), m_partner->text(),
                                        QStringLiteral("单据号："), m_number->text()));
}
