/*
 * A modal dialog for entering distribution orders: header fields for number, courier, receiver and
 * two dates sit above a line grid. A DocumentLineEntry fills that grid from barcode and quantity
 * input. open checks access, then load proposes a number, then the window is shown maximised. save
 * passes the typed header and the draft lines to DistributionOrderService, then clears the lines
 * and proposes the next number, keeping the rest of the header. Export and print read the header
 * fields and the grid model as they stand at the click.
 */
#include "distribution/windows/DistributionOrderWindow.h"
#include "common/windows/CommandAccess.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "common/windows/WindowSizing.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentLineEntry.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Index 12 is the untitled last column: column 0 is blank, the eleven captions fill 1 to 11, and
// the trailing title fills 12.
constexpr int kOtherPriceColumn = 12;   // hidden: the stock's cost, not part of the order
// Written as the status cell of every exported row, since this window saves orders unaudited.
const QString kNotAudited = QStringLiteral("未审核");

// Both order and delivery dates start at the application's today and show in the long
// year-month-day form.
QDateEdit *longDateField(const char *name)
{
    auto *field = dateField(name, AppClock::today());
    field->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return field;
}

}

DistributionOrderWindow::DistributionOrderWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_printDb(printDb)
    , m_session(session)
    , m_goods(db)
    , m_service(db)
    , m_number(asciiOnly(named(new QLineEdit, "dd")))
    , m_courier(editableList("pxy"))
    , m_orderDate(longDateField("ddrq"))
    , m_deliveryDate(longDateField("pxrq"))
    , m_receiver(named(new QLineEdit, "dz"))
{
    setObjectName(QStringLiteral("TForm31"));
    setWindowTitle(QStringLiteral("商品配送"));
    // Drops the context-help button and adds a maximise button, keeping every other flag the
    // dialog already has.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    auto *exportButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this);
    auto *printButton = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("打印"), this);
    auto *remove = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("删除"), this);
    auto *saveButton = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);

    auto *barcode = asciiOnly(named(new QLineEdit, "tm"));
    auto *pickGoods = pickerButton(QStringLiteral("Button1"), QStringLiteral("..."), this);
    auto *quantity = quantityField("SL");
    auto *hint = named(new QLabel(QStringLiteral("提示：输入条码后请按回车键进行确认")), "Label6");
    hint->setStyleSheet(QStringLiteral("color: red"));

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("订单号")), 0, 0);
    header->addWidget(m_number, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("配送员")), 0, 2);
    header->addWidget(m_courier, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("配送单位")), 0, 4);
    header->addWidget(m_receiver, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("订单日期")), 1, 0);
    header->addWidget(m_orderDate, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("配送时间")), 1, 2);
    header->addWidget(m_deliveryDate, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("商品条码")), 2, 0);
    header->addLayout(withButton(barcode, pickGoods), 2, 1);
    header->addWidget(new QLabel(QStringLiteral("请输入数量")), 2, 2);
    header->addWidget(quantity, 2, 3);
    header->addWidget(hint, 2, 4, 1, 2);

    // The blank first title lines up column 0, and each caption is padded with four leading spaces
    // before it goes into the header.
    QStringList titles{QString()};
    for (const char *caption : {"条码", "编号", "名称", "简码", "分类", "规格", "单位", "单价", "数量", "总额", "操作员"})
        titles << QStringLiteral("    ") + QString::fromUtf8(caption);
    titles << QString();
    auto *grid = lineGrid("bg", titles, this);
    grid->setColumnHidden(kOtherPriceColumn, true);
    setColumnWidths(grid, {23, 85, 76, 148, 87, 87, 80, 65, 110, 83, 131, 113}, {8, 10});

    auto *status = named(new QStatusBar, "StatusBar1");
    // Two panels; both go to the line entry, and the first is widened to at least 255 pixels.
    const QList<QLabel *> panels = statusPanels(status, 2);
    panels.at(0)->setMinimumWidth(255);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolRow({exportButton, printButton, remove, saveButton, quit}));
    layout->addWidget(titleLabel("Label1", QStringLiteral("商品配送订单")));
    layout->addLayout(header);
    layout->addWidget(grid, 1);
    layout->addWidget(status);

    LineEntryTexts texts;
    texts.duplicateBarcode = {QMessageBox::Information, QStringLiteral("错误"), QStringLiteral("此商品已经存在，请重新输入")};
    texts.quantityWithoutGoods = QStringLiteral("请先按回车确认后再输入数量");
    texts.quantityMissing = QStringLiteral("请输入数量");
    // The line entry owns barcode lookup, quantity entry, the grid and both status panels. The
    // window reaches the lines only through draft(), model(), clear() and printLines().
    m_lines = new DocumentLineEntry(m_goods, DistributionGoods, {barcode, quantity, grid, panels.at(0), panels.at(1)},
                                    texts, {session.userId}, this);

    connect(pickGoods, &QPushButton::clicked, m_lines, &DocumentLineEntry::pickGoods);
    connect(exportButton, &QPushButton::clicked, this, &DistributionOrderWindow::exportLines);
    connect(printButton, &QPushButton::clicked, this, &DistributionOrderWindow::print);
    connect(remove, &QPushButton::clicked, m_lines, &DocumentLineEntry::deleteLine);
    connect(saveButton, &QPushButton::clicked, this, &DistributionOrderWindow::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

void DistributionOrderWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session)
{
    // Access is checked before anything is built, so a refused command creates no window and
    // touches no database.
    if (!CommandAccess::mayOpen(parent, session, QStringLiteral("M33"), QStringLiteral("新增配送订单")))
        return;
    DistributionOrderWindow window(db, printDb, session, parent);
    // A failed number proposal has already shown its message; the window is destroyed at the end
    // of scope without ever being shown.
    if (!window.load())
        return;
    openMaximised(&window);
    // exec blocks until the dialog closes, which keeps the stack-held window alive for its whole
    // use.
    window.exec();
}

bool DistributionOrderWindow::load()
{
    // The number is proposed for the application's today, not for the order date in the field. A
    // thrown error becomes a message and a false result.
    return Messages::attempt(this, [this] { m_number->setText(m_service.proposeNumber(AppClock::today())); });
}

DistributionOrder DistributionOrderWindow::typedOrder() const
{
    // The values follow DistributionOrder's member order: number, courier, receiver, order date,
    // delivery date, operator.
    return {m_number->text(), m_courier->currentText(), m_receiver->text(), m_orderDate->date(),
            m_deliveryDate->date(), m_session.userId};
}

void DistributionOrderWindow::save()
{
    // On a refused or failed save the function returns here, leaving the lines and number as typed
    // so the user can correct and save again.
    if (!refusableSave(this, [this] { m_service.save(typedOrder(), m_lines->draft().lines()); }))
        return;
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("配送订单已经完成"));
    m_lines->clear();
    // The header stays for the next order to the same place; its number is
    // used now, so the next order gets the one after it.
    load();
}

void DistributionOrderWindow::exportLines()
{
    // Titles and columns pair by position: 14 titles, then 4 header cells, 8 grid columns and 2
    // more header cells.
    SpreadsheetLayout layout;
    layout.titles = QStringList{QStringLiteral("订单号"),   QStringLiteral("配送员"),   QStringLiteral("配送日期"),
                                QStringLiteral("订单日期"), QStringLiteral("商品条码"), QStringLiteral("商品编号"),
                                QStringLiteral("商品名称"), QStringLiteral("商品简码"), QStringLiteral("商品分类"),
                                QStringLiteral("商品单位"), QStringLiteral("商品规格"), QStringLiteral("商品零售价"),
                                QStringLiteral("配送地址"), QStringLiteral("订单状态")};
    layout.columns = {CellSource::text(m_number->text()), CellSource::text(m_courier->currentText()),
                      CellSource::text(DateText::day(m_deliveryDate->date())),
                      CellSource::text(DateText::day(m_orderDate->date()))};
    // The goods columns as the grid holds them, with the unit before the size (规格).
    for (int column : {1, 2, 3, 4, 5, 7, 6, 8})
        layout.columns << CellSource::column(column);
    layout.columns << CellSource::text(m_receiver->text()) << CellSource::text(kNotAudited);
    // The header cells repeat on every exported row, while the grid columns change from row to
    // row.
    ReportOutput::exportGrid(this, *m_lines->model(), layout);
}

void DistributionOrderWindow::print()
{
    // SPPSB names the print layout. Each key is paired with its label already joined to the
    // current header value.
    m_lines->printLines(m_printDb, QStringLiteral("SPPSB"),
                        {{QStringLiteral("czy"), QStringLiteral("操作员：") + m_session.userName},
                         {QStringLiteral("ddh"), QStringLiteral("订单号：") + m_number->text()},
                         {QStringLiteral("psdz"), QStringLiteral("配送地址：") + m_receiver->text()},
                         {QStringLiteral("psy"), QStringLiteral("配送员：") + m_courier->currentText()},
                         {QStringLiteral("djrq"), QStringLiteral("订单日期：") + DateText::day(m_orderDate->date())},
                         {QStringLiteral("pssj"), QStringLiteral("配送日期：") + DateText::day(m_deliveryDate->date())}});
}
