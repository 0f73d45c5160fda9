/*
 * A modal dialog that records finance entries of one FinanceKind and lists that kind's stored
 * entries below the form. open builds the window, load fills the payment-method choices, proposes
 * a number and lists the rows, and then exec runs the dialog. save gathers the fields into a
 * FinanceEntry and hands it to FinanceEntryService. On success it relists the rows and proposes
 * the next number. Service failures are shown as message boxes and leave the typed fields in
 * place. Export and print both work from the grid model as it was last listed.
 */
#include "finance/windows/FinanceEntryWindow.h"

#include "common/grid/StringGridModel.h"
#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "documents/windows/DocumentEntryParts.h"
#include "reports/windows/ReportOutput.h"
#include "values/AppClock.h"
#include "values/DateText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using C = FinanceEntryService::Column;

// Returns the same edit so it can wrap a field inside the constructor's member initialisers.
QLineEdit *readOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    return edit;
}

// The captions of the fields that must be filled carry a red mark.
QLabel *requiredCaption(const QString &caption)
{
    // Rich text is needed so the appended mark is drawn in red instead of being shown with its
    // tags.
    auto *label = new QLabel(caption + QStringLiteral("<font color=red>※</font>"));
    label->setTextFormat(Qt::RichText);
    return label;
}

}

FinanceEntryWindow::FinanceEntryWindow(Database &db, PrintDatabase &printDb, const Session &session,
                                       FinanceKind kind, QWidget *parent)
    : QDialog(parent)
    , m_printDb(printDb)
    , m_kind(kind)
    , m_service(db)
    , m_model(new StringGridModel(this))
    , m_group(named(new QGroupBox(financeKind(kind).name), "GroupBox2"))
    , m_number(readOnly(asciiOnly(named(new QLineEdit, "bh"))))
    , m_item(named(new QLineEdit, "xm"))
    , m_amount(digitsAndPoints(named(new QLineEdit, "je")))
    , m_method(editableList("fs"))
    , m_party(named(new QLineEdit, "dw"))
    , m_paidOn(dateField("sfrq", AppClock::today()))
    , m_handler(named(new QLineEdit, "jsr"))
    , m_operator(readOnly(named(new QLineEdit(session.userId), "czy")))
    , m_enteredOn(readOnly(named(new QLineEdit(DateText::day(AppClock::today())), "rq")))
    , m_remark(named(new QLineEdit, "sm"))
    , m_kindField(readOnly(named(new QLineEdit(financeKind(kind).name), "lx")))
{
    setObjectName(QStringLiteral("TForm16"));
    setWindowTitle(QStringLiteral("财务录入"));
    // Removes the help button from the dialog's frame and adds a maximise button.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    m_paidOn->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    LockTimer::watch(this);

    auto *save = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("完成"), this);
    auto *exportButton = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this);
    auto *printButton = namedButton(QStringLiteral("BitBtn3"), QStringLiteral("打印"), this);
    auto *back = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("返回"), this);

    auto *fields = new QGridLayout(m_group);
    // Each logical column takes two grid columns, caption then field: place(1, 2, …) puts the
    // caption in grid column 4 and the field in column 5.
    const auto place = [fields](int row, int column, QLabel *caption, QWidget *field) {
        fields->addWidget(caption, row, column * 2);
        fields->addWidget(field, row, column * 2 + 1);
    };
    place(0, 0, new QLabel(QStringLiteral("编号")), m_number);
    place(0, 1, requiredCaption(QStringLiteral("收支项目")), m_item);
    place(0, 2, requiredCaption(QStringLiteral("金额")), m_amount);
    place(1, 0, new QLabel(QStringLiteral("收支方式")), m_method);
    place(1, 1, requiredCaption(QStringLiteral("收支单位")), m_party);
    place(1, 2, new QLabel(QStringLiteral("收支日期")), m_paidOn);
    place(2, 0, requiredCaption(QStringLiteral("经手人")), m_handler);
    place(2, 1, requiredCaption(QStringLiteral("操作员")), m_operator);
    place(2, 2, new QLabel(QStringLiteral("录单日期")), m_enteredOn);
    place(3, 0, requiredCaption(QStringLiteral("收支类型")), m_kindField);
    fields->addWidget(new QLabel(QStringLiteral("说明")), 3, 2);
    // The remark's caption sits in grid column 2, and its field spans columns 3 to 5, to the end
    // of the row.
    fields->addWidget(m_remark, 3, 3, 1, 3);

    m_model->setTitles({QStringLiteral("编号"), QStringLiteral("收支款项目"), QStringLiteral("金额"),
                        QStringLiteral("收支方式"), QStringLiteral("收支单位"), QStringLiteral("经手人"),
                        QStringLiteral("收支类型"), QStringLiteral("操作员"), QStringLiteral("收支款日期"),
                        QStringLiteral("录单日期"), QStringLiteral("说明")});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolRow({save, exportButton, printButton, back}));
    layout->addWidget(m_group);
    layout->addWidget(listView("bg", m_model, this), 1);

    connect(save, &QPushButton::clicked, this, &FinanceEntryWindow::save);
    connect(exportButton, &QPushButton::clicked, this, &FinanceEntryWindow::exportList);
    connect(printButton, &QPushButton::clicked, this, &FinanceEntryWindow::print);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void FinanceEntryWindow::open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                              FinanceKind kind)
{
    // The window lives on the stack: exec blocks until it is closed, and the window is destroyed
    // when open returns.
    FinanceEntryWindow window(db, printDb, session, kind, parent);
    window.load();
    window.exec();
}

void FinanceEntryWindow::load()
{
    // If the methods cannot be read, the failure is reported and the load goes on without them.
    Messages::attempt(this, [this] { fillList(m_method, m_service.paymentMethods()); });
    proposeNumber();
    listEntries();
}

void FinanceEntryWindow::proposeNumber()
{
    m_number->clear();
    // Clearing first means a failed proposal leaves the field empty instead of holding the
    // previous number.
    Messages::attempt(this, [this] { m_number->setText(m_service.proposeNumber(m_kind, AppClock::today())); });
}

void FinanceEntryWindow::listEntries()
{
    Messages::attempt(this, [this] {
        const QList<QStringList> rows = m_service.entries(m_kind);
        // An empty result leaves the grid's rows as they were.
        if (!rows.isEmpty())
            m_model->setRows(rows);
    });
    // Resets the form for the next entry: method, item, amount, party and remark are cleared,
    // while handler and both dates keep their values; the number is replaced separately by
    // proposeNumber.
    m_method->setCurrentIndex(-1);
    m_method->setEditText(QString());
    for (QLineEdit *field : {m_item, m_amount, m_party, m_remark})
        field->clear();
}

void FinanceEntryWindow::save()
{
    FinanceEntry entry;
    entry.number = m_number->text();
    entry.item = m_item->text();
    entry.amount = m_amount->text();
    entry.method = m_method->currentText();
    entry.party = m_party->text();
    entry.paidOn = m_paidOn->date();
    entry.handler = m_handler->text();
    entry.operatorId = m_operator->text();
    // Entered when saved, not when the window opened (perhaps the day before).
    entry.enteredOn = AppClock::today();
    // The shown entry date is updated too, so the form matches what is stored.
    m_enteredOn->setText(DateText::day(entry.enteredOn));
    entry.remark = m_remark->text();
    try {
        // A refusal from the service is shown as a warning and any other user error as an error;
        // in both cases the method returns with the form untouched, so the entry can be corrected
        // and saved again.
        m_service.save(m_kind, entry);
    } catch (const FinanceRefusal &refusal) {
        Messages::warning(this, refusal.caption(), refusal.message());
        return;
    } catch (const UserError &error) {
        Messages::error(this, error.caption(), error.message());
        return;
    }
    Messages::information(this, QStringLiteral("提示"), QStringLiteral("已成功提交信息"));
    // Only after a successful save is the list read again and a fresh number proposed for the next
    // entry.
    listEntries();
    proposeNumber();
}

void FinanceEntryWindow::exportList()
{
    SpreadsheetLayout layout;
    // The sheet takes its column titles from the grid model, and every column is 15 wide.
    layout.copyGridTitles = true;
    layout.columnWidth = 15;
    ReportOutput::exportGrid(this, *m_model, layout);
}

void FinanceEntryWindow::print()
{
    // Prints the grid's rows with the report layout named CWB and no extra named values.
    ReportOutput::print(this, m_printDb, *m_model, PrintRequest{QStringLiteral("CWB"), {}, {}});
}
