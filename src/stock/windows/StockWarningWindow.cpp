/*
 * Shows a frameless pop-up that stays on top and lists the goods that StockService::shortGoods
 * returns for the threshold passed in. open() first asks CommandAccess about M12, then loads the
 * rows and runs the window modally. On showing, the window places itself just below the screen's
 * bottom edge at the right, and a timer raises it a few pixels per tick until it rests. m_rows
 * keeps the loaded rows in grid order, so a double-click can find a row's barcode and read that
 * row again for the details box. The check box stores whether the pop-up appears after login.
 */
#include "stock/windows/StockWarningWindow.h"
#include "common/windows/CommandAccess.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/WindowSizing.h"
#include "common/windows/Messages.h"
#include "masterdata/StockWarningSettings.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pop-up rises until its top reaches this line.
constexpr int kRestingTop = 455;
// Pixels per tick. With a screen 1080 high, the top starts at 1080 and moves 157 times to 452, the
// first value at or above the line (1080 − 4·157).
constexpr int kStep = 4;
const QList<int> kColumnWidths{85, 91, 86, 75};

}

StockWarningWindow::StockWarningWindow(Database &db, qint64 threshold, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_threshold(threshold)
{
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(QStringLiteral("库存量预警"));
    // Frameless and stay-on-top, so the list stays visible over other windows until 知道了 closes it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Raised);
    m_caption = named(new QLabel, "Label1");
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color: navy"));
    m_model = new StringGridModel({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品分类"),
                                   QStringLiteral("库存量")},
                                  this);
    m_grid = listView("bg", m_model, this);
    m_grid->setToolTip(QStringLiteral("双击查看详细信息"));
    setColumnWidths(m_grid, kColumnWidths);
    auto *close = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("知道了"), this);
    auto *dontRemind = named(new QCheckBox(QStringLiteral("以后不再提示")), "CheckBox1");

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(close);
    bottom->addWidget(new QLabel(QStringLiteral("<双击查看详细信息>")), 1);
    bottom->addWidget(dontRemind);
    auto *inside = new QVBoxLayout(bevel);
    inside->addWidget(m_caption);
    inside->addWidget(m_grid, 1);
    inside->addLayout(bottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bevel);
    // The size is fixed before the window is shown, so showEvent can place it from width() alone.
    setFixedSize(362, 239);

    m_slide = named(new QTimer(this), "Timer1");
    m_slide->setInterval(1);
    connect(m_slide, &QTimer::timeout, this, &StockWarningWindow::slide);
    connect(m_grid, &QTableView::doubleClicked, this, &StockWarningWindow::showDetails);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(dontRemind, &QCheckBox::clicked, this, &StockWarningWindow::setPopUpAfterLogin);
}

void StockWarningWindow::open(QWidget *parent, Database &db, const Session &session, qint64 threshold)
{
    // Every caller that opens the pop-up through open(), the login timer included, is stopped here
    // when M12 is not permitted.
    if (!CommandAccess::mayOpen(parent, session, QStringLiteral("M12"), QStringLiteral("库存预警")))
        return;
    StockWarningWindow window(db, threshold, parent);
    window.load();
    window.exec();
}

void StockWarningWindow::load()
{
    // The list is emptied first, so a failed read leaves no rows and the caption counts 0.
    m_rows.clear();
    Messages::attempt(this, [this] { m_rows = m_service.shortGoods(m_threshold); });
    QList<QStringList> cells;
    for (const StockRow &row : m_rows)
        cells << QStringList{row.code, row.name, row.category, QString::number(row.quantity)};
    m_model->setRows(cells);
    m_caption->setText(QStringLiteral("以下%1件商品库存量不足,请及时补充").arg(m_rows.size()));
}

void StockWarningWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This uses the whole screen geometry rather than the available area, so the window starts
    // fully below the bottom edge, 2 px in from the right edge.
    const QRect screenArea = screen()->geometry();
    move(screenArea.width() - width() - 2, screenArea.height());
    m_slide->start();
}

void StockWarningWindow::slide()
{
    // Once the top is at or above kRestingTop, the timer stops and the window stays where it is.
    if (y() > kRestingTop)
        move(x(), y() - kStep);
    else
        m_slide->stop();
}

void StockWarningWindow::showDetails(const QModelIndex &index)
{
    // This guards against an index past the loaded rows before m_rows.at() is used.
    if (index.row() >= m_rows.size())
        return;
    std::optional<StockRow> row;
    // The row is read again by barcode, so the box shows the current stock rather than the loaded
    // copy; when the read fails, no box is shown.
    if (!Messages::attempt(this, [&] { row = m_service.byBarcode(m_rows.at(index.row()).barcode); }))
        return;
    // A row gone meanwhile shows the labels with empty values.
    const StockRow shown = row.value_or(StockRow{});
    // `found` blanks the price and quantity of a vanished row instead of showing the empty row's
    // own numbers.
    const bool found = row.has_value();
    const QStringList lines{
        QStringLiteral("商品名称：  ") + shown.name,
        QStringLiteral("商品编号：  ") + shown.code,
        QStringLiteral("商品条码：  ") + shown.barcode,
        QStringLiteral("商品简码：  ") + shown.shortCode,
        QStringLiteral("商品分类：  ") + shown.category,
        QStringLiteral("商品规格：  ") + shown.size,
        QStringLiteral("商品单位：  ") + shown.unit,
        QStringLiteral("商品单价：  ") + (found ? shown.cost.toCurrencyText() : QString()),
        QStringLiteral("库存数量：  ") + (found ? QString::number(shown.quantity) : QString()),
        QStringLiteral("最后进货时间：  ") + shown.date,
    };
    Messages::information(this, QStringLiteral("预警详细信息"), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void StockWarningWindow::setPopUpAfterLogin(bool dontRemind)
{
    // The box asks "don't remind", so its state is stored inverted: ticking it writes false for
    // the after-login pop-up.
    Messages::attempt(this, [dontRemind] { StockWarningSettings::writePopUpAfterLogin(!dontRemind); });
}
