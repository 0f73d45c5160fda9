#include "documents/windows/OrderEntryWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentLineEntry.h"
#include "reports/windows/LookupWindow.h"
#include "values/AppClock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kOtherPriceColumn = 12;   // hidden: the price the order is not priced at

}

OrderEntryWindow::OrderEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                                   QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_kind(kind)
    , m_service(db)
{
    const DocumentKindInfo &info = documentKind(kind);
    setObjectName(QStringLiteral("TForm33"));
    setWindowTitle(info.name);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *print = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("导出"), this);
    auto *save = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("保存"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("删除"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {print, exportButton, save, remove, quit})
        buttons->addWidget(button);
    buttons->addStretch();

    m_title = titleLabel("Label1", info.name);
    m_number = asciiOnly(named(new QLineEdit, "dd"));
    m_partner = editableList("GK");
    auto *pickPartner = namedButton(QStringLiteral("Button1"), QStringLiteral("..."), this);
    m_person = editableList("JBR");
    m_date = dateField("DDRQ", AppClock::today());
    m_settlement = editableList("JS");
    m_operator = named(new QLineEdit(session.userId), "CZY");
    m_operator->setReadOnly(true);
    auto *barcode = asciiOnly(named(new QLineEdit, "tm"));
    auto *pickGoods = namedButton(QStringLiteral("Button2"), QStringLiteral("..."), this);
    auto *quantity = quantityField("SL");
    auto *hint = named(new QLabel(QStringLiteral("提示：输入条码后请按回车键进行确认")), "Label6");

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("单号")), 0, 0);
    header->addWidget(m_number, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("供应商/客户")), 0, 2);
    header->addLayout(withButton(m_partner, pickPartner), 0, 3);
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

    QStringList titles{QString()};
    for (const char *title : {"商品条码", "商品编号", "商品名称", "简码", "分类", "规格", "单位", "单价", "数量",
                              "总额", "订单状态"})
        titles << QStringLiteral("    ") + QString::fromUtf8(title);
    titles << QString();
    auto *grid = lineGrid("bg", titles, this);
    grid->setColumnHidden(kOtherPriceColumn, true);

    auto *status = named(new QStatusBar, "StatusBar1");
    const QList<QLabel *> panels = statusPanels(status, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_title);
    layout->addLayout(header);
    layout->addWidget(grid, 1);
    layout->addWidget(status);

    LineEntryTexts texts;
    texts.quantityFirst = QStringLiteral("请输入数量后再进行下一步操作");
    texts.quantityBeforePick = QStringLiteral("请输入数量后再进行商品选择操作");
    texts.duplicateBarcode = {QMessageBox::Information, QStringLiteral("错误"), QStringLiteral("此商品已经存在，请重新输入")};
    texts.quantityWithoutGoods = QStringLiteral("请先按回车确认后再输入数量");
    m_lines = new DocumentLineEntry(m_service, kind, {barcode, quantity, grid, panels.at(0), panels.at(1)}, texts,
                                    true, this);

    connect(pickPartner, &QPushButton::clicked, this, &OrderEntryWindow::pickPartner);
    connect(pickGoods, &QPushButton::clicked, m_lines, &DocumentLineEntry::pickGoods);
    connect(print, &QPushButton::clicked, this, &OrderEntryWindow::print);
    connect(exportButton, &QPushButton::clicked, this, &OrderEntryWindow::exportLines);
    connect(save, &QPushButton::clicked, this, &OrderEntryWindow::save);
    connect(remove, &QPushButton::clicked, m_lines, &DocumentLineEntry::deleteLine);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

bool OrderEntryWindow::load()
{
    return Messages::attempt(this, [this] {
        fillList(m_partner, m_service.partnerNames(m_kind));
        fillList(m_person, m_service.staffNames());
        fillList(m_settlement, m_service.settlementMethods());
        m_number->setText(m_service.proposeNumber(m_kind, AppClock::today()));
    });
}

void OrderEntryWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                            DocumentKind kind)
{
    OrderEntryWindow window(db, printDb, session, kind, parent);
    if (window.load())
        window.exec();
}

void OrderEntryWindow::save()
{
    DocumentHeader header;
    header.number = m_number->text();
    header.partner = m_partner->currentText();
    header.person = m_person->currentText();
    header.date = m_date->date();
    header.settlement = m_settlement->currentText();
    header.operatorId = m_operator->text();
    if (!saveDocument(this, m_service, m_kind, header, m_lines->draft().lines()))
        return;
    m_lines->clear();
    accept();
}

void OrderEntryWindow::pickPartner()
{
    const LookupKind kind = documentKind(m_kind).purchase ? LookupKind::OrderSupplier : LookupKind::OrderCustomer;
    LookupWindow lookup(m_db, kind, [this](const LookupPick &pick) { m_partner->setCurrentText(pick.row.value(0)); },
                        this);
    lookup.exec();
}

void OrderEntryWindow::exportLines()
{
    m_lines->exportLines(QStringLiteral("订单信息表"), QStringLiteral("负责人"),
                         {m_number->text(), m_partner->currentText(), m_person->currentText(),
                          m_date->date().toString(QStringLiteral("yyyy-MM-dd"))});
}

void OrderEntryWindow::print()
{
    m_lines->printLines(m_printDb, QStringLiteral("CGDD1"),
                        printParameters(m_session, m_kind, m_person->currentText(), m_partner->currentText(),
                                        QStringLiteral("订单号："), m_number->text()));
}
