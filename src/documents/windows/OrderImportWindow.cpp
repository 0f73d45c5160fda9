/*
 * Lets the user pick one order whose lines a receipt or delivery will take over. load reads the
 * importable orders into m_orders and the upper grid. A click on an order calls showLines, which
 * reads that order's lines into m_lines and the lower grid. choose packs the current order with
 * those lines into m_choice and accepts. m_orders matches the upper grid row for row, and the
 * choose button is enabled only while the lines shown are not empty.
 */
#include "documents/windows/OrderImportWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

OrderImportWindow::OrderImportWindow(DocumentService &service, DocumentKind kind, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("TForm35"));
    setWindowTitle(QStringLiteral("订单导入"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(900, 560);

    // The title names the order kind that importedOrderKind maps the entered kind to, not the
    // receipt or delivery being entered.
    auto *title = titleLabel("Label1", documentKind(importedOrderKind(kind)).name);
    m_orderGrid = lineGrid("bg1",
                           {QStringLiteral("订单号"), QStringLiteral("订单日期"), QStringLiteral("供应商/客户"),
                            QStringLiteral("经办人"), QStringLiteral("订单状态"), QStringLiteral("说明"),
                            QStringLiteral("操作员")},
                           this);
    m_orderModel = qobject_cast<StringGridModel *>(m_orderGrid->model());
    // Eleven columns. The untitled last one receives each line's other price in showLines.
    auto *lineGridView = lineGrid("bg2",
                                  {QStringLiteral("商品条码"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                   QStringLiteral("拼音简码"), QStringLiteral("分类"), QStringLiteral("规格"),
                                   QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量"),
                                   QStringLiteral("金额"), QString()},
                                  this);
    m_lineModel = qobject_cast<StringGridModel *>(lineGridView->model());
    auto *lineGroup = new QGroupBox(QStringLiteral("订单明细"));
    (new QVBoxLayout(lineGroup))->addWidget(lineGridView);

    m_choose = namedButton(QStringLiteral("xz"), QStringLiteral("选择"), this);
    // Stays disabled until an order with lines has been clicked.
    m_choose->setEnabled(false);
    auto *back = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("返回"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_orderGrid, 1);
    layout->addWidget(lineGroup, 1);
    layout->addLayout(buttonRow({m_choose, back}));

    connect(m_orderGrid, &QTableView::clicked, this, &OrderImportWindow::showLines);
    connect(m_choose, &QPushButton::clicked, this, &OrderImportWindow::choose);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

bool OrderImportWindow::load()
{
    return Messages::attempt(this, [this] {
        // Kept so that a grid row index finds its order again in showLines and choose.
        m_orders = m_service.importableOrders(m_kind);
        QList<QStringList> rows;
        for (const OrderSummary &o : m_orders)
            rows << QStringList{o.number, o.date, o.partner, o.person, o.status, o.remark, o.operatorId};
        m_orderModel->setRows(rows);
    });
}

void OrderImportWindow::showLines()
{
    // Clearing first means that a click outside the list or a failed read leaves no lines shown
    // and nothing to choose.
    m_lineModel->reset();
    m_lines.clear();
    m_choose->setEnabled(false);
    const int row = m_orderGrid->currentIndex().row();
    if (row < 0 || row >= m_orders.size())
        return;
    // On a database failure attempt shows a message, and the window keeps the cleared state.
    if (!Messages::attempt(this, [&] { m_lines = m_service.orderLines(m_kind, m_orders.at(row).number); }))
        return;
    QList<QStringList> rows;
    for (const DocumentLine &line : m_lines)
        rows << QStringList{line.barcode,  line.code, line.name, line.shortCode, line.category, line.size, line.unit,
                            line.unitPrice.toPlainText(), QString::number(line.quantity),
                            line.amount().toCurrencyText(), line.otherPrice.toPlainText()};
    m_lineModel->setRows(rows);
    // An order without lines of its kind has nothing to import.
    m_choose->setEnabled(!m_lines.isEmpty());
}

void OrderImportWindow::choose()
{
    // Uses the current row together with the lines last read. An out-of-range row or empty lines
    // do nothing.
    const int row = m_orderGrid->currentIndex().row();
    if (row < 0 || row >= m_orders.size() || m_lines.isEmpty())
        return;
    // Stores the summary and the lines in the Choice, which the caller reads through choice()
    // after exec.
    m_choice = Choice{m_orders.at(row), m_lines};
    accept();
}
