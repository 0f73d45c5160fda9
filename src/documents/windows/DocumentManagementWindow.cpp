/*
 * Lists the documents of one ManagedKind in an upper grid and the goods lines of the chosen one in
 * a lower grid, with buttons to audit, reverse, cancel, export, print or start a new document.
 * showDocuments reads the rows through the service into m_documents and the upper model, each row
 * prefixed by its 1-based number. Changing the current row loads that document's lines through
 * showLines. Each action takes chosenRow, calls the service inside Messages::attempt, and then,
 * depending on the outcome, updates both m_documents and the grid cell through setStatus, or
 * rereads the list with the last filter when the document has gone. Starting a new document opens
 * the matching entry window and then closes this dialog.
 */
#include "documents/windows/DocumentManagementWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "distribution/windows/DistributionOrderWindow.h"
#include "documents/windows/DocumentEntryParts.h"
#include "documents/windows/DocumentEntryWindow.h"
#include "documents/windows/OrderEntryWindow.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Grid columns: the list's row number comes first, so cell c of a document
// row is column c + 1.
constexpr int kFirstCellColumn = 1;
// The status cell's column in the upper grid, shifted by one because of the row number.
constexpr int kStatusColumn = StatusCell + kFirstCellColumn;
// Both are hidden in the line grid. Column 11 holds otherPrice, the twelfth cell of a row built in
// showLines. Column 12 has a title but no cell.
constexpr int kOtherPriceColumn = 11;
constexpr int kSpareColumn = 12;

// The remark box starts with this hint. cancel passes the box's text as it stands, so the hint
// itself is sent when the box was left untouched.
const QString kRemarkHint = QStringLiteral("如需撤单请在此处填写说明。。。。。。。。。。。。");
const QString kInfo = QStringLiteral("提示");

// The search column chosen last stays chosen for later openings.
int g_searchColumn = 0;

// Kinds that deliver stock or have no stock effect report the order-audit text, and every other
// kind the general one; successCaption uses the same test.
QString successText(const ManagedKindInfo &info)
{
    return info.effect == StockEffect::Delivery || info.effect == StockEffect::None ? QStringLiteral("订单审核成功")
                                                                                     : QStringLiteral("信息操作成功");
}

QString successCaption(const ManagedKindInfo &info)
{
    return info.effect == StockEffect::Delivery || info.effect == StockEffect::None ? kInfo : QStringLiteral("提示B");
}

}

DocumentManagementWindow::DocumentManagementWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                                   ManagedKind kind, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_printDb(printDb)
    , m_session(session)
    , m_kind(kind)
    , m_service(db)
{
    const ManagedKindInfo &info = managedKind(kind);
    setObjectName(QStringLiteral("TForm32"));
    setWindowTitle(QStringLiteral("单据管理"));
    // Drops the help button from the title bar and adds a maximize button for the two grids.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    resize(1000, 680);

    // A blank title for the row number, then the kind's titles, padded with blanks to at least
    // eight columns. For example, five list titles give six, and two blanks are then added.
    QStringList documentTitles{QString()};
    documentTitles << info.listTitles;
    while (documentTitles.size() < 8)
        documentTitles << QString();
    m_documentModel = new StringGridModel(documentTitles, this);
    m_documentGrid = listView("bg1", m_documentModel, this);
    auto *documentGroup = named(new QGroupBox(info.name), "ddlx");
    (new QVBoxLayout(documentGroup))->addWidget(m_documentGrid);

    m_lineModel = new StringGridModel(
        {QString(), QStringLiteral("商品条码"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
         QStringLiteral("商品简码"), QStringLiteral("商品分类"), QStringLiteral("商品规格"), QStringLiteral("商品单位"),
         QStringLiteral("商品单价"), QStringLiteral("商品数量"), QStringLiteral("商品总额"), QString(), QString()},
        this);
    auto *lineGridView = listView("bg2", m_lineModel, this);
    lineGridView->setColumnHidden(kOtherPriceColumn, true);
    lineGridView->setColumnHidden(kSpareColumn, true);
    auto *lineGroup = new QGroupBox(QStringLiteral("商品明细"));
    (new QVBoxLayout(lineGroup))->addWidget(lineGridView);

    auto *newDocument = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("开单"), this);
    // Enabled exactly for the cases newDocument can open: a kind with an entry kind, or
    // distribution orders.
    newDocument->setEnabled(info.entryKind.has_value() || kind == ManagedKind::DistributionOrder);
    auto *auditButton = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("审核"), this);
    auto *reverseButton = namedButton(QStringLiteral("reverseButton"), QStringLiteral("反审核"), this);
    auto *cancelButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("撤单"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("导出"), this);
    auto *printButton = namedButton(QStringLiteral("BitBtn5"), QStringLiteral("打印"), this);
    auto *showAll = namedButton(QStringLiteral("BitBtn8"), QStringLiteral("显示所有"), this);
    auto *today = namedButton(QStringLiteral("BitBtn9"), QStringLiteral("今日单据"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn7"), QStringLiteral("退出"), this);
    auto *searchButton = namedButton(QStringLiteral("BitBtn6"), QStringLiteral("查询"), this);

    const QDate now = AppClock::today();
    // The search range defaults to the first of the current month through today.
    m_from = dateField("BRQ", QDate(now.year(), now.month(), 1));
    m_to = dateField("ERQ", now);
    m_searchColumn = named(new QComboBox, "CXFS");
    for (const SearchColumn &column : info.searchColumns)
        m_searchColumn->addItem(column.label);
    // qBound keeps the saved choice inside this kind's list; for example, a saved 3 with only two
    // search columns becomes 1.
    m_searchColumn->setCurrentIndex(qBound(0, g_searchColumn, m_searchColumn->count() - 1));
    m_keyword = named(new QLineEdit, "GJZ");
    m_remark = named(new QLineEdit(kRemarkHint), "sm");
    // The filter selects the hint when the box gets focus; see eventFilter.
    m_remark->installEventFilter(this);

    auto *operations = new QGroupBox(QStringLiteral("操作功能"));
    auto *rows = new QVBoxLayout(operations);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {newDocument, auditButton, reverseButton, cancelButton, exportButton, printButton, showAll, today, quit})
        buttons->addWidget(button);
    buttons->addStretch();
    rows->addLayout(buttons);
    auto *controls = new QGridLayout;
    rows->addLayout(controls);
    controls->addWidget(new QLabel(QStringLiteral("开始日期")), 0, 0);
    controls->addWidget(m_from, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("结束日期")), 0, 2);
    controls->addWidget(m_to, 0, 3);
    controls->addWidget(new QLabel(QStringLiteral("查询方式")), 0, 4);
    controls->addWidget(m_searchColumn, 0, 5);
    controls->addWidget(new QLabel(QStringLiteral("关键字")), 0, 6);
    controls->addWidget(m_keyword, 0, 7);
    controls->addWidget(searchButton, 0, 8);
    controls->addWidget(new QLabel(QStringLiteral("说明")), 1, 0);
    controls->addWidget(m_remark, 1, 1, 1, 8);

    auto *status = named(new QStatusBar, "StatusBar1");
    // A single panel, which showLines fills with the chosen document's summary.
    m_statusPanel = statusPanels(status, 1).at(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(operations);
    layout->addWidget(documentGroup, 3);
    layout->addWidget(lineGroup, 2);
    layout->addWidget(status);

    // Each change of the current row reloads the lower grid, including the resets in
    // showDocuments.
    connect(m_documentGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DocumentManagementWindow::showLines);
    // Index -1 occurs while the combo is empty and is not saved, so an earlier choice is not lost.
    connect(m_searchColumn, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            g_searchColumn = index;
    });
    connect(newDocument, &QPushButton::clicked, this, &DocumentManagementWindow::newDocument);
    connect(auditButton, &QPushButton::clicked, this, &DocumentManagementWindow::audit);
    connect(reverseButton, &QPushButton::clicked, this, &DocumentManagementWindow::reverse);
    connect(cancelButton, &QPushButton::clicked, this, &DocumentManagementWindow::cancel);
    connect(exportButton, &QPushButton::clicked, this, &DocumentManagementWindow::exportLines);
    connect(printButton, &QPushButton::clicked, this, &DocumentManagementWindow::print);
    // Rereads every document of the kind, without date or keyword.
    connect(showAll, &QPushButton::clicked, this, [this] { showDocuments({DocumentFilter::All}); });
    connect(today, &QPushButton::clicked, this, &DocumentManagementWindow::showToday);
    connect(searchButton, &QPushButton::clicked, this, &DocumentManagementWindow::search);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    LockTimer::watch(this);
}

void DocumentManagementWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                                    ManagedKind kind)
{
    DocumentManagementWindow window(db, printDb, session, kind, parent);
    // The dialog opens only if the first read, with a default filter, succeeds; otherwise the call
    // returns without showing it.
    if (window.showDocuments({}))
        window.exec();
}

bool DocumentManagementWindow::showDocuments(const DocumentFilter &filter)
{
    // The filter is stored before the read, so rereads after a vanished document use it even if
    // this read fails. Both grids and the cache are emptied first, so a failed read leaves them
    // blank.
    m_shownFilter = filter;
    m_documents.clear();
    m_documentModel->reset();
    m_lineModel->reset();
    return Messages::attempt(this, [&] {
        m_documents = m_service.documents(m_kind, filter);
        QList<QStringList> rows;
        for (int i = 0; i < m_documents.size(); ++i)
            rows << (QStringList{QString::number(i + 1)} << m_documents.at(i));
        m_documentModel->setRows(rows);
    });
}

void DocumentManagementWindow::showToday()
{
    // Today's documents only: a one-day filter starting at today's date.
    DocumentFilter filter{DocumentFilter::OneDay};
    filter.from = AppClock::today();
    showDocuments(filter);
}

void DocumentManagementWindow::search()
{
    DocumentFilter filter{DocumentFilter::Search};
    filter.from = m_from->date();
    filter.to = m_to->date();
    // The index follows the order of info.searchColumns, the order the combo was filled in.
    filter.searchColumn = m_searchColumn->currentIndex();
    filter.keyword = m_keyword->text();
    showDocuments(filter);
}

int DocumentManagementWindow::chosenRow() const
{
    // Returns -1 when there is no current row or it lies beyond the cached documents.
    const int row = m_documentGrid->currentIndex().row();
    return row >= 0 && row < m_documents.size() ? row : -1;
}

void DocumentManagementWindow::showLines()
{
    // The lower grid is cleared first, so it stays blank when nothing is chosen, the read fails,
    // or the document has no lines.
    m_lineModel->reset();
    const int row = chosenRow();
    if (row < 0)
        return;
    const QString number = m_documents.at(row).at(NumberCell);
    QList<ManagedLine> lines;
    if (!Messages::attempt(this, [&] { lines = m_service.lines(m_kind, number); }) || lines.isEmpty())
        return;
    QList<QStringList> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const ManagedLine &l = lines.at(i);
        // Twelve cells per row: the row number, ten shown values, and otherPrice, which goes into
        // the hidden column 11.
        rows << QStringList{QString::number(i + 1), l.barcode,  l.codeOrSource,
                            l.name,                 l.shortCode, l.category,
                            l.size,                 l.unit,      l.unitPrice.toPlainText(),
                            QString::number(l.quantity), l.amount.toCurrencyText(), l.otherPrice};
    }
    m_lineModel->setRows(rows);
    m_statusPanel->setText(DocumentAuditService::summaryText(number, lines));
}

void DocumentManagementWindow::setStatus(int row, const QString &status)
{
    // An empty status leaves the row as it is, so a status read that yields nothing does not blank
    // the cell.
    if (status.isEmpty())
        return;
    // The cache and the grid cell are updated together, so later exports and prints see the same
    // status as the grid.
    m_documents[row][StatusCell] = status;
    m_documentModel->setText(row, kStatusColumn, status);
}

void DocumentManagementWindow::audit()
{
    const ManagedKindInfo &info = managedKind(m_kind);
    const int row = chosenRow();
    if (row < 0) {
        // Without a chosen row, the empty-data message appears only for kinds that affect stock;
        // other kinds return silently.
        if (info.effect != StockEffect::None)
            Messages::information(this, QStringLiteral("错误"), QStringLiteral("数据为空，审核失败"));
        return;
    }
    const QString number = m_documents.at(row).at(NumberCell);
    // The initial value is read only if attempt succeeds; a failed call returns before the switch.
    AuditOutcome outcome = AuditOutcome::Empty;
    if (!Messages::attempt(this, [&] { outcome = m_service.audit(m_kind, number, m_session.userId, AppClock::today()); }))
        return;
    switch (outcome) {
    case AuditOutcome::Audited:
        setStatus(row, DocumentAuditService::Audited);
        Messages::information(this, successCaption(info), successText(info));
        break;
    case AuditOutcome::AlreadyAudited:
        // An audit already made elsewhere still marks the row as audited, bringing the list up to
        // date.
        setStatus(row, DocumentAuditService::Audited);
        Messages::information(this, kInfo, QStringLiteral("订单已经审核，无需再审核"));
        break;
    case AuditOutcome::NotAuditable:
        // Cancelled or processed, perhaps elsewhere: the list shows it now.
        Messages::attempt(this, [&] { setStatus(row, m_service.status(m_kind, number)); });
        break;
    case AuditOutcome::Empty:
        Messages::information(this, QStringLiteral("错误"), QStringLiteral("数据为空，审核失败"));
        break;
    }
}

void DocumentManagementWindow::reverse()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    const QString number = m_documents.at(row).at(NumberCell);
    const ManagedKindInfo &info = managedKind(m_kind);
    // The confirmation says whether stock will be restored: kinds without a stock effect only
    // mention the status.
    const QString effect = info.effect == StockEffect::None
                               ? QStringLiteral("单据将回到未审核状态。")
                               : QStringLiteral("库存将退回审核前的数量，单据回到未审核状态。");
    if (!Messages::askYesNo(this, kInfo, QStringLiteral("您确定要反审核单据“%1”吗？%2").arg(number, effect),
                            QMessageBox::Question))
        return;
    ReversalOutcome outcome = ReversalOutcome::Missing;
    if (!Messages::attempt(this, [&] { outcome = m_service.reverse(m_kind, number, m_session.userId); }))
        return;
    switch (outcome) {
    case ReversalOutcome::Reversed:
        setStatus(row, DocumentAuditService::NotAudited);
        Messages::information(this, kInfo, QStringLiteral("反审核成功"));
        break;
    // The current status is read back and shown both in the row and in the message, so the
    // operator can see why reversal was refused.
    case ReversalOutcome::NotAudited: {
        QString now;
        if (!Messages::attempt(this, [&] { now = m_service.status(m_kind, number); }))
            return;
        setStatus(row, now);
        Messages::information(this, kInfo, QStringLiteral("单据当前状态为“%1”，只有已审核的单据才能反审核").arg(now));
        break;
    }
    case ReversalOutcome::Missing:
        Messages::information(this, kInfo, QStringLiteral("订单“%1”已不存在，可能已在其他工作站删除").arg(number));
        // Rereads the list with the filter last shown, so the vanished document drops out and the
        // rows are renumbered.
        showDocuments(DocumentFilter(m_shownFilter));
        break;
    }
}

void DocumentManagementWindow::cancel()
{
    // The question comes before the selection check: with no row chosen, answering Yes does
    // nothing.
    if (!Messages::askYesNo(this, kInfo, QStringLiteral("您确定要撤销此单吗？"), QMessageBox::Information))
        return;
    const int row = chosenRow();
    if (row < 0)
        return;
    const QString number = m_documents.at(row).at(NumberCell);
    CancelOutcome outcome = CancelOutcome::Missing;
    // The remark box's text is passed to the service with the cancel request.
    if (!Messages::attempt(this, [&] { outcome = m_service.cancel(m_kind, number, m_remark->text()); }))
        return;
    switch (outcome) {
    case CancelOutcome::Cancelled:
        setStatus(row, DocumentAuditService::Cancelled);
        Messages::information(this, kInfo, QStringLiteral("订单撤销成功"));
        break;
    case CancelOutcome::AlreadyCancelled:
        setStatus(row, DocumentAuditService::Cancelled);
        Messages::information(this, kInfo, QStringLiteral("订单已经撤销，无法操作"));
        break;
    case CancelOutcome::NotCancellable: {
        QString now;
        if (!Messages::attempt(this, [&] { now = m_service.status(m_kind, number); }))
            return;
        setStatus(row, now);
        // The message depends on the status read back: audited documents get their own wording,
        // any other status the already-handled one.
        Messages::information(this, kInfo,
                              now == DocumentAuditService::Audited ? QStringLiteral("订单已经审核，无法撤销")
                                                                   : QStringLiteral("订单已经处理，无法撤销"));
        break;
    }
    case CancelOutcome::Missing:
        // Deleted at another workstation since the list was read.
        Messages::information(this, kInfo, QStringLiteral("订单“%1”已不存在，可能已在其他工作站删除").arg(number));
        showDocuments(DocumentFilter(m_shownFilter));
        break;
    }
}

void DocumentManagementWindow::newDocument()
{
    // Distribution orders have their own window. Like the other branches, this one closes this
    // dialog after open returns.
    if (m_kind == ManagedKind::DistributionOrder) {
        DistributionOrderWindow::open(this, m_db, m_printDb, m_session);
        accept();
        return;
    }
    const std::optional<DocumentKind> entry = managedKind(m_kind).entryKind;
    if (!entry)
        return;
    // Order kinds open the order entry window and the rest the receipt/delivery window; when open
    // returns, accept closes this dialog, and its list is not reread.
    if (documentKind(*entry).order)
        OrderEntryWindow::open(this, m_db, m_printDb, m_session, *entry);
    else
        DocumentEntryWindow::open(this, m_db, m_printDb, m_session, *entry);
    accept();
}

const QStringList *DocumentManagementWindow::shownDocument() const
{
    const int row = chosenRow();
    // Null when no document is chosen or its lines are not showing, so export and print always
    // have lines to work with.
    return row < 0 || m_lineModel->isBlank() ? nullptr : &m_documents.at(row);
}

void DocumentManagementWindow::exportLines()
{
    const QStringList *cells = shownDocument();
    if (!cells)
        return;
    const ManagedKindInfo &info = managedKind(m_kind);
    // The header cells go number, partner, person, date, as documentSheet expects. The status
    // comes from the document's cached cell, so it reflects any setStatus made since the read.
    ReportOutput::exportGrid(this, *m_lineModel,
                             documentSheet(info.name + QStringLiteral("信息表"), QStringLiteral("经办人"),
                                           {cells->at(NumberCell), cells->at(info.partnerCell), cells->at(PersonCell),
                                            cells->at(DateCell)},
                                           cells->at(StatusCell)));
}

void DocumentManagementWindow::print()
{
    const QStringList *cells = shownDocument();
    if (!cells)
        return;
    const ManagedKindInfo &info = managedKind(m_kind);
    // Prints under the same report name as the entry windows, passing the kind's name and purchase
    // flag instead of a DocumentKind.
    ReportOutput::print(this, m_printDb, *m_lineModel,
                        PrintRequest{QStringLiteral("cgrk"),
                                     printParameters(m_session, info.name, info.purchase, cells->at(PersonCell),
                                                     cells->at(info.partnerCell), QStringLiteral("单据号："),
                                                     cells->at(NumberCell)),
                                     {}});
}

// Deferred through the event loop, because the click that gives the box focus would otherwise
// place the cursor and undo the selection. The event is always passed on, never consumed.
bool DocumentManagementWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While the remark still holds its hint, entering the box selects it all
    // so that typing replaces it.
    if (watched == m_remark && event->type() == QEvent::FocusIn && m_remark->text() == kRemarkHint)
        QTimer::singleShot(0, m_remark, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}
