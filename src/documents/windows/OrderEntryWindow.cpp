/*
 * Builds the purchase and sales order window on top of DocumentWindow. The constructor names and
 * lays out the shared header fields, adds partner and settlement drop-downs and the goods grid,
 * and hands the barcode, quantity, grid and both status panels to a DocumentLineEntry that does
 * the line work. The buttons lead to the base class's print, export and partner pick, to
 * DocumentLineEntry's goods pick and line delete, and to save. save adds the settlement to the
 * typed header before saveAndClose. The base load calls fillLists to fill the two drop-downs.
 */
#include "documents/windows/OrderEntryWindow.h"

#include "common/windows/Controls.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentLineEntry.h"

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
// Column 12 is the grid's trailing untitled column. There is one leading untitled column (0),
// eleven captioned ones (1 to 11), then this one (12).
constexpr int kOtherPriceColumn = 12;   // hidden: the price the order is not priced at
}

OrderEntryWindow::OrderEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                                   QWidget *parent)
    : DocumentWindow(db, printDb, session, kind, parent)
    , m_partner(editableList("GK"))
    , m_settlement(editableList("JS"))
{
    // The kind's name is used twice: as the window title and as the title label above the header.
    const QString &title = documentKind(kind).name;
    setObjectName(QStringLiteral("TForm33"));
    setWindowTitle(title);
    m_number->setObjectName(QStringLiteral("dd"));
    m_person->setObjectName(QStringLiteral("JBR"));
    m_date->setObjectName(QStringLiteral("DDRQ"));
    m_operator->setObjectName(QStringLiteral("CZY"));

    auto *print = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("导出"), this);
    auto *save = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("保存"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("删除"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("退出"), this);

    auto *pickPartnerButton = namedButton(QStringLiteral("Button1"), QStringLiteral("..."), this);
    auto *barcode = asciiOnly(named(new QLineEdit, "tm"));
    auto *pickGoods = namedButton(QStringLiteral("Button2"), QStringLiteral("..."), this);
    auto *quantity = quantityField("SL");
    auto *hint = named(new QLabel(QStringLiteral("提示：输入条码后请按回车键进行确认")), "Label6");

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("单号")), 0, 0);
    header->addWidget(m_number, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("供应商/客户")), 0, 2);
    header->addLayout(withButton(m_partner, pickPartnerButton), 0, 3);
    header->addWidget(new QLabel(QStringLiteral("负责人")), 0, 4);
    header->addWidget(m_person, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("日期")), 1, 0);
    header->addWidget(m_date, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("结算方式")), 1, 2);
    header->addWidget(m_settlement, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("操作员")), 1, 4);
    header->addWidget(m_operator, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("商品条码")), 2, 0);
    header->addLayout(withButton(barcode, pickGoods), 2, 1);
    header->addWidget(new QLabel(QStringLiteral("数量")), 2, 2);
    header->addWidget(quantity, 2, 3);
    header->addWidget(hint, 2, 4, 1, 2);

    // The leading untitled title is for column 0. Each caption after it gets four leading spaces,
    // e.g. "    单价".
    QStringList titles{QString()};
    for (const char *caption : {"商品条码", "商品编号", "商品名称", "简码", "分类", "规格", "单位", "单价", "数量",
                                "总额", "订单状态"})
        titles << QStringLiteral("    ") + QString::fromUtf8(caption);
    // The trailing empty title creates column 12, the one hidden just below.
    titles << QString();
    auto *grid = lineGrid("bg", titles, this);
    grid->setColumnHidden(kOtherPriceColumn, true);

    auto *status = named(new QStatusBar, "StatusBar1");
    // Two panels: the first and second are handed to DocumentLineEntry in that order.
    const QList<QLabel *> panels = statusPanels(status, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolRow({print, exportButton, save, remove, quit}));
    layout->addWidget(titleLabel("Label1", title));
    layout->addLayout(header);
    layout->addWidget(grid, 1);
    layout->addWidget(status);

    // Messages for DocumentLineEntry: a quantity is needed before the next step or before a goods
    // pick, a barcode is already in the grid, and a quantity was typed before the barcode was
    // confirmed with Enter.
    LineEntryTexts texts;
    texts.quantityFirst = QStringLiteral("请输入数量后再进行下一步操作");
    texts.quantityBeforePick = QStringLiteral("请输入数量后再进行商品选择操作");
    texts.duplicateBarcode = {QMessageBox::Information, QStringLiteral("错误"), QStringLiteral("此商品已经存在，请重新输入")};
    texts.quantityWithoutGoods = QStringLiteral("请先按回车确认后再输入数量");
    // m_lines is created only here, after the grid and fields exist, and the base class's save,
    // export and print use it. The one-item list 未审核 (unaudited) is passed along with the fields.
    m_lines = new DocumentLineEntry(m_service, kind, {barcode, quantity, grid, panels.at(0), panels.at(1)}, texts,
                                    {QStringLiteral("未审核")}, this);

    // Orders use the order supplier and order customer lookups; pickPartner chooses between them
    // by the kind.
    connect(pickPartnerButton, &QPushButton::clicked, this,
            [this] { pickPartner(LookupKind::OrderSupplier, LookupKind::OrderCustomer); });
    connect(pickGoods, &QPushButton::clicked, m_lines, &DocumentLineEntry::pickGoods);
    // Both purchase and sales orders print with the same report name, and the number is captioned
    // 订单号 (order number).
    connect(print, &QPushButton::clicked, this,
            [this] { DocumentWindow::print(QStringLiteral("CGDD1"), QStringLiteral("订单号：")); });
    // The person title 负责人 matches the header label next to m_person.
    connect(exportButton, &QPushButton::clicked, this,
            [this] { exportLines(QStringLiteral("订单信息表"), QStringLiteral("负责人")); });
    connect(save, &QPushButton::clicked, this, &OrderEntryWindow::save);
    connect(remove, &QPushButton::clicked, m_lines, &DocumentLineEntry::deleteLine);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

QString OrderEntryWindow::partner() const
{
    return m_partner->currentText();
}

void OrderEntryWindow::setPartner(const QString &name)
{
    m_partner->setCurrentText(name);
}

// Runs from the base load before the person list is filled. Partner names depend on the kind, but
// settlement methods do not.
void OrderEntryWindow::fillLists()
{
    fillList(m_partner, m_service.partnerNames(m_kind));
    fillList(m_settlement, m_service.settlementMethods());
}

void OrderEntryWindow::save()
{
    // typedHeader leaves the settlement unset. Only this window has a settlement list, so it is
    // added here before saving.
    DocumentHeader header = typedHeader();
    header.settlement = m_settlement->currentText();
    saveAndClose(header);
}
