/*
 * Dialog that lists priced goods from PriceAdjustmentService, lets the user pick one row and a
 * price kind, and submits a new price for it. The grid shows the last loaded list, and the same
 * list is kept in m_shown, so a double-clicked row index maps back to a PricedGoods that becomes
 * m_chosen. The checked radio button decides which of the chosen item's prices fills the read-only
 * current-price box. A successful adjustment reloads the full catalogue and clears the keyword,
 * both price boxes and the pick.
 */
#include "stock/windows/PriceAdjustmentWindow.h"
#include "common/session/Session.h"
#include "common/windows/CommandAccess.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/WindowSizing.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
// Widths of the grid's seven columns, in the model's title order.
const QList<int> kColumnWidths{60, 66, 177, 68, 63, 56, 55};

}

PriceAdjustmentWindow::PriceAdjustmentWindow(Database &db, const QString &operatorId, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_operatorId(operatorId)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("商品调价"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *searchGroup = new QGroupBox(QStringLiteral("商品搜索"));
    m_searchColumn = named(new QComboBox, "fs");
    m_searchColumn->addItems({QStringLiteral("编号"), QStringLiteral("条码"), QStringLiteral("名称"),
                              QStringLiteral("简码"), QStringLiteral("分类")});
    // No search column is selected at first, so search only warns until the user picks one.
    m_searchColumn->setCurrentIndex(-1);
    m_keyword = named(new QLineEdit, "LEB1");
    auto *searchButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("搜"), this);
    auto *allButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("所有"), this);
    auto *searchRow = new QHBoxLayout(searchGroup);
    searchRow->addWidget(new QLabel(QStringLiteral("查询方式")));
    searchRow->addWidget(m_searchColumn);
    searchRow->addWidget(new QLabel(QStringLiteral("关键字")));
    searchRow->addWidget(m_keyword, 1);
    searchRow->addWidget(searchButton);
    searchRow->addWidget(allButton);

    // The column order here must match the cell order built in showGoods.
    m_model = new StringGridModel({QStringLiteral("商品编号"), QStringLiteral("商品条码"), QStringLiteral("商品名称"),
                                   QStringLiteral("简码"), QStringLiteral("分类"), QStringLiteral("采购单价"),
                                   QStringLiteral("零售价")},
                                  this);
    m_grid = listView("DBGrid1", m_model, this);
    setColumnWidths(m_grid, kColumnWidths, {5, 6});

    auto *kindGroup = named(new QGroupBox(QStringLiteral("调价类型")), "TJLX");
    m_cost = new QRadioButton(QStringLiteral("采购单价"));
    m_retail = new QRadioButton(QStringLiteral("零售价"));
    m_cost->setChecked(true);
    auto *kindRow = new QHBoxLayout(kindGroup);
    kindRow->addWidget(m_cost);
    kindRow->addWidget(m_retail);

    m_currentPrice = named(new QLineEdit, "CSDJ");
    m_currentPrice->setReadOnly(true);
    m_newPrice = digitsAndPoints(named(new QLineEdit, "TZDJ"));
    auto *adjustButton = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("调整"), this);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(kindGroup);
    priceRow->addWidget(new QLabel(QStringLiteral("初始单价")));
    priceRow->addWidget(m_currentPrice);
    priceRow->addWidget(new QLabel(QStringLiteral("调整单价")));
    priceRow->addWidget(m_newPrice);
    priceRow->addWidget(adjustButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(searchGroup);
    layout->addWidget(m_grid, 1);
    layout->addLayout(priceRow);
    resize(603, 444);

    connect(searchButton, &QPushButton::clicked, this, &PriceAdjustmentWindow::search);
    connect(allButton, &QPushButton::clicked, this, &PriceAdjustmentWindow::showStock);
    connect(m_grid, &QTableView::doubleClicked, this, &PriceAdjustmentWindow::pickRow);
    // Both radio buttons share one handler; the clicked button is captured so its own label goes
    // into the warning.
    for (QRadioButton *choice : {m_cost, m_retail})
        connect(choice, &QRadioButton::clicked, this, [this, choice] { announceKind(choice); });
    connect(adjustButton, &QPushButton::clicked, this, &PriceAdjustmentWindow::adjust);
    LockTimer::watch(this);
}

void PriceAdjustmentWindow::open(QWidget *parent, Database &db, const Session &session)
{
    // When mayOpen refuses, no window is built.
    if (!CommandAccess::mayOpen(parent, session, QStringLiteral("M22"), QStringLiteral("商品调价")))
        return;
    // The window lives on the stack, and exec blocks until it is closed.
    PriceAdjustmentWindow window(db, session.userId, parent);
    window.load();
    window.exec();
}

void PriceAdjustmentWindow::load()
{
    // The query runs inside Messages::attempt; if it throws, showGoods is not reached and the grid
    // and m_shown keep their old rows.
    Messages::attempt(this, [this] { showGoods(m_service.catalogue()); });
}

void PriceAdjustmentWindow::showGoods(const QList<PricedGoods> &goods)
{
    // m_shown is replaced together with the grid rows, so row numbers from the view index into the
    // same list.
    m_shown = goods;
    QList<QStringList> rows;
    rows.reserve(goods.size());
    for (const PricedGoods &g : goods) {
        rows << QStringList{g.code,     g.barcode, g.name, g.shortCode, g.category, g.cost.toCurrencyText(),
                            g.retail.toCurrencyText()};
    }
    m_model->setRows(rows);
}

void PriceAdjustmentWindow::search()
{
    // The combo index is cast straight to PriceSearchColumn, so the five items must stay in that
    // enum's order.
    const int column = m_searchColumn->currentIndex();
    if (column < 0) {
        Messages::warning(this, kHint, QStringLiteral("请先选择查询方式"));
        return;
    }
    Messages::attempt(this, [this, column] {
        showGoods(m_service.searchCatalogue(PriceSearchColumn(column), m_keyword->text()));
    });
}

void PriceAdjustmentWindow::showStock()
{
    Messages::attempt(this, [this] { showGoods(m_service.inStock()); });
}

void PriceAdjustmentWindow::pickRow(const QModelIndex &index)
{
    // No row is picked without a price kind (kindChosen warns first), and an index past m_shown is
    // ignored.
    if (!kindChosen() || index.row() >= m_shown.size())
        return;
    m_chosen = m_shown.at(index.row());
    // The current box shows the picked item's price for the checked kind, as plain text.
    m_currentPrice->setText(m_chosen->price(kind()).toPlainText());
}

void PriceAdjustmentWindow::announceKind(QRadioButton *choice)
{
    Messages::warning(this, kHint, QStringLiteral("您即将调整的是:<%1>").arg(choice->text()));
    // Switching kind after a pick refreshes the current box with the item's other price.
    if (m_chosen)
        m_currentPrice->setText(m_chosen->price(kind()).toPlainText());
}

void PriceAdjustmentWindow::adjust()
{
    if (!kindChosen())
        return;
    // With no row picked, an empty code goes to the service; if attempt reports failure, the
    // fields and the pick stay as they were.
    if (!Messages::attempt(this, [this] { m_service.adjust(m_chosen ? m_chosen->code : QString(), kind(), m_newPrice->text(), m_operatorId); }))
        return;
    Messages::information(this, kHint, QStringLiteral("调价成功"));
    // The reload shows the whole catalogue, not the earlier search result or stock list.
    load();
    m_keyword->clear();
    m_currentPrice->clear();
    m_newPrice->clear();
    // With the pick cleared, switching kind no longer refills the current price until a row is
    // double-clicked again.
    m_chosen.reset();
}

bool PriceAdjustmentWindow::kindChosen()
{
    if (m_cost->isChecked() || m_retail->isChecked())
        return true;
    Messages::warning(this, kHint, QStringLiteral("请先选择调价类型"));
    return false;
}

PriceKind PriceAdjustmentWindow::kind() const
{
    // Any state other than retail checked counts as cost.
    return m_retail->isChecked() ? PriceKind::Retail : PriceKind::Cost;
}
