/*
 * Runs the stock check and shows its result. load() reads the differing rows and the barcodes that
 * several goods share inside one Messages::attempt. Each differing row fills a grid line with the
 * service's cells plus a column naming which comparison failed, and a verdict line above the grid
 * sums up the outcome. open() builds the window, loads once and runs it modally; 重新核对 calls load()
 * again, and 导出 writes the grid exactly as shown.
 */
#include "stock/windows/StockCheckWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "reports/windows/ReportOutput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The service's columns, then which comparison failed.
QStringList gridTitles()
{
    return StockCheckService::titles() << QStringLiteral("差异");
}

// Names each comparison that failed: a row failing both gives both phrases joined by "；", and a
// row failing neither gives an empty string.
QString disagreement(const StockDifference &difference)
{
    QStringList parts;
    if (difference.ledgerDiffers())
        parts << QStringLiteral("库存与流水不符");
    if (difference.registersDiffer())
        parts << QStringLiteral("流水与单据不符");
    return parts.join(QStringLiteral("；"));
}

// 库存金额 and 流水金额.
const QList<int> kMoneyColumns{2, 4};
const QList<int> kColumnWidths{110, 70, 90, 70, 90, 100, 70, 180};

}

StockCheckWindow::StockCheckWindow(Database &db, QWidget *parent)
    : QDialog(parent)
    , m_check(db)
    , m_goods(db)
{
    setObjectName(QStringLiteral("TFormKCHD"));
    setWindowTitle(QStringLiteral("库存核对"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    m_verdict = named(new QLabel, "jg");
    m_verdict->setWordWrap(true);
    QFont verdictFont = m_verdict->font();
    verdictFont.setBold(true);
    m_verdict->setFont(verdictFont);
    m_model = new StringGridModel(gridTitles(), this);
    m_grid = listView("bg", m_model, this);
    setColumnWidths(m_grid, kColumnWidths, kMoneyColumns);
    m_shared = named(new QLabel, "gytm");
    m_shared->setWordWrap(true);
    m_shared->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_shared->setStyleSheet(QStringLiteral("color: #a00000"));
    m_shared->hide();

    auto *again = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("重新核对"), this);
    m_export = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("导出"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("退出"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_verdict);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_shared);
    layout->addLayout(buttonRow({again, m_export, quit}));
    resize(900, 520);

    connect(again, &QPushButton::clicked, this, &StockCheckWindow::load);
    connect(m_export, &QPushButton::clicked, this, &StockCheckWindow::exportGrid);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    LockTimer::watch(this);
}

void StockCheckWindow::open(QWidget *parent, Database &db)
{
    StockCheckWindow window(db, parent);
    window.load();
    window.exec();
}

QString StockCheckWindow::agreementText()
{
    return QStringLiteral("库存、流水与登记表一致");
}

void StockCheckWindow::load()
{
    QList<StockDifference> differences;
    QList<SharedBarcode> shared;
    // Both reads share one attempt, so `checked` is false when either one fails; whatever rows
    // were read by then are still put in the grid below.
    const bool checked = Messages::attempt(this, [&] {
        differences = m_check.differences();
        shared = m_goods.sharedBarcodes();
    });
    QList<QStringList> rows;
    for (const StockDifference &difference : std::as_const(differences))
        rows << (StockCheckService::cells(difference) << disagreement(difference));
    m_model->setRows(rows);
    // Export is offered only while the grid has at least one row, so a check that found nothing
    // cannot produce an empty sheet.
    m_export->setEnabled(!rows.isEmpty());
    // Failure is tested first, so an empty list after a failed read is never reported as
    // agreement; otherwise the count of differing rows goes to the service's text.
    if (!checked)
        m_verdict->setText(QStringLiteral("核对未能完成"));
    else if (differences.isEmpty())
        m_verdict->setText(agreementText());
    else
        m_verdict->setText(StockCheckService::differencesText(int(differences.size())));
    // The text is cleared as well as hidden, so a rerun that finds no shared barcodes leaves
    // nothing from the previous run.
    m_shared->setText(shared.isEmpty() ? QString() : GoodsCatalogService::sharedBarcodesText(shared));
    m_shared->setVisible(!shared.isEmpty());
}

void StockCheckWindow::exportGrid()
{
    SpreadsheetLayout layout;
    layout.sheetName = QStringLiteral("库存核对");
    layout.caption = QStringLiteral("库存核对");
    layout.copyGridTitles = true;
    // copyGridTitles carries the service's titles and the extra 差异 column into the sheet.
    ReportOutput::exportGrid(this, *m_model, layout);
}
