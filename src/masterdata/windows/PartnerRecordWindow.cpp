/*
 * Builds the dialog for one customer or supplier, used to add one, change one or only look at one.
 * The kind picks a set of object names, labels, title texts and button settings from the tables
 * below. The mode picks the title, the button words and whether the fields are locked. buildTab
 * makes the controls and stores them in m_fields by PartnerField, and setField, fields() and
 * loadChoices all reach them through that array. The name edit drives the short-code field, and
 * save hands the gathered PartnerRecord to PartnerService.
 */
#include "masterdata/windows/PartnerRecordWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "pinyin/ShortCode.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each field's control on the customer page and on the supplier page.
struct FieldControl
{
    const char *customerName;
    const char *supplierName;
    const char *customerLabel;
    const char *supplierLabel;
};

// Indexed by int(PartnerField), so the entries must follow the enum's order. The customer and
// supplier labels differ in the first three entries only.
const FieldControl kControls[PartnerFieldCount] = {
    {"KHBH", "bh", "客户编号", "供应商编号"},
    {"KHMC", "mc", "客户名称", " 名称"},
    {"KHLX", "gyslx", "客户类型", "供应商类型"},
    {"KHLXR", "lxr", "联系人", "联系人"},
    {"KHLXDH", "LXDH", "联系电话", "联系电话"},
    {"KHLXDZ", "LXDZ", "联系地址", "联系地址"},
    {"KHYB", "YB", "邮编", "邮编"},
    {"KHCZ", "CZ", "传真", "传真"},
    {"KHKHYH", "KHYH", "开户银行", "开户银行"},
    {"KHYHZH", "yhzh", "银行帐号", "银行帐号"},
    {"KHWZ", "GSWZ", "公司网址", "公司网址"},
    {"KHYX", "YX", "邮箱", "邮箱"},
    {"KHSH", "SH", "税号", "税号"},
    {"KHBZ", "BZ", "备注", "备注"},
    {"khjm", "gysjm", "拼音简码", "拼音简码"},
};

// Each page's frame, title and buttons.
struct PageControls
{
    const char *group;
    const char *title;
    const char *save;
    const char *cancel;
    bool saveIsDefault;
    // Indexed by int(Mode): Add, then Change, then View.
    QString titles[3];   // by Mode
};

// Both pages are built once, on first use. Any kind other than Customer gets the supplier page.
// saveIsDefault is passed as namedButton's fourth argument for the save button.
const PageControls &pageOf(PartnerKind kind)
{
    static const PageControls customer{"kh", "lb", "BitBtn3", "BitBtn4", false,
                                       {QStringLiteral("【新客户信息添加】"), QStringLiteral("客户信息修改"),
                                        QStringLiteral("客户信息 ")}};
    static const PageControls supplier{"gys", "Label1", "BitBtn1", "BitBtn2", true,
                                       {QStringLiteral("【供应商信息添加】"), QStringLiteral("供应商信息修改"),
                                        QStringLiteral("供应商信息 ")}};
    return kind == PartnerKind::Customer ? customer : supplier;
}

// These two fields become editable combo boxes and every other field becomes a line edit.
// setField, fields() and the casts in buildPage rely on that split.
bool isChoice(PartnerField field)
{
    return field == PartnerField::Kind || field == PartnerField::Bank;
}

// These fields go through digitsOnly; the next check gives account and tax number asciiOnly.
bool isDigitsOnly(PartnerField field)
{
    return field == PartnerField::Phone || field == PartnerField::Postcode || field == PartnerField::Fax;
}

// Bank account and tax numbers hold letters and signs besides digits.
bool isAsciiCode(PartnerField field)
{
    return field == PartnerField::Account || field == PartnerField::TaxNumber;
}

// A wide field's control spans four grid columns and takes a line to itself.
bool isWide(PartnerField field)
{
    return field == PartnerField::Name || field == PartnerField::Address || field == PartnerField::Remark
           || field == PartnerField::WebSite;
}

// The code comes from the numbering and the short code from the name.
bool isDerived(PartnerField field)
{
    // Derived fields are read-only and never get the red mark, even when PartnerService requires
    // them.
    return field == PartnerField::Code || field == PartnerField::ShortCode;
}

// Made without a parent; adding it to the tab's grid layout makes the tab its parent.
QLabel *requiredMark()
{
    auto *mark = new QLabel(QStringLiteral("※"));
    mark->setStyleSheet(QStringLiteral("color: red;"));
    return mark;
}

}

// buildPage reads m_service and m_mode, which are both set before the body runs.
PartnerRecordWindow::PartnerRecordWindow(Database &db, PartnerKind kind, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_service(db, kind)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildPage());
    setMinimumWidth(560);

    LockTimer::watch(this);
}

// The tabs are built before the View lock and the name connection, because both read controls that
// buildTab stores in m_fields.
QWidget *PartnerRecordWindow::buildPage()
{
    const PageControls &page = pageOf(m_service.kind());
    auto *group = named(new QGroupBox, page.group);
    auto *title = named(new QLabel(page.titles[int(m_mode)]), page.title);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto *tabs = named(new QTabWidget, "PageControl1");
    using F = PartnerField;
    // The two tabs together must name every PartnerField. The View lock, fields() and setField
    // walk all of m_fields, and a field left out would stay null.
    tabs->addTab(buildTab({F::Code, F::ShortCode, F::Name, F::Kind, F::Contact, F::Phone, F::Postcode, F::Fax,
                           F::Address}),
                 QStringLiteral("基本信息"));
    tabs->addTab(buildTab({F::Bank, F::Account, F::TaxNumber, F::Email, F::WebSite, F::Remark}),
                 QStringLiteral("其他信息"));

    auto *saveButton = namedButton(QLatin1String(page.save),
                         m_mode == Mode::Add ? QStringLiteral("添加") : QStringLiteral("保存"), this,
                         page.saveIsDefault);
    auto *cancelButton = namedButton(QLatin1String(page.cancel),
                           m_mode == Mode::View ? QStringLiteral("退出") : QStringLiteral("放弃"), this);
    // Looking at a partner changes nothing.
    if (m_mode == Mode::View) {
        // Line edits become read-only rather than disabled, so their text can still be selected.
        // Combo boxes are disabled.
        saveButton->setEnabled(false);
        for (QWidget *field : m_fields) {
            if (auto *edit = qobject_cast<QLineEdit *>(field))
                edit->setReadOnly(true);
            else
                field->setEnabled(false);
        }
    }
    connect(saveButton, &QPushButton::clicked, this, &PartnerRecordWindow::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Name and ShortCode are line edits per isChoice, so the static casts hold. Any change to the
    // name recomputes the short code, including the one made by setField in prepareRecord.
    auto *name = static_cast<QLineEdit *>(m_fields[size_t(F::Name)]);
    auto *shortCodeField = static_cast<QLineEdit *>(m_fields[size_t(F::ShortCode)]);
    connect(name, &QLineEdit::textChanged, shortCodeField,
            [shortCodeField](const QString &text) { shortCodeField->setText(shortCode(text)); });

    auto *layout = new QVBoxLayout(group);
    layout->addWidget(title);
    layout->addWidget(tabs);
    layout->addLayout(buttonRow({saveButton, cancelButton}));
    return group;
}

// Two fields side by side per line, a wide field on a line of its own; the
// red mark stands beside every field the save requires.
QWidget *PartnerRecordWindow::buildTab(std::initializer_list<PartnerField> fields)
{
    // Each half-line uses three grid columns: label at c, control at c+1 and mark at c+2, with the
    // second half starting at 3. On the first tab, Code and ShortCode share row 0. Name is wide
    // and takes row 1, with its control across columns 1–4 and any mark at 5. Address is wide and
    // arrives at column 3, so it moves down to a fresh row first.
    const bool customer = m_service.kind() == PartnerKind::Customer;
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    int row = 0;
    int column = 0;
    for (PartnerField field : fields) {
        const FieldControl &names = kControls[int(field)];
        const char *name = customer ? names.customerName : names.supplierName;
        QWidget *control;
        if (isChoice(field)) {
            auto *box = named(new QComboBox, name);
            box->setEditable(true);
            control = box;
        } else {
            auto *edit = named(new QLineEdit, name);
            edit->setReadOnly(isDerived(field));
            if (isDigitsOnly(field))
                digitsOnly(edit);
            else if (isAsciiCode(field))
                asciiOnly(edit);
            control = edit;
        }
        m_fields[size_t(field)] = control;

        if (isWide(field) && column > 0) {
            ++row;
            column = 0;
        }
        auto *label = new QLabel(QString::fromUtf8(customer ? names.customerLabel : names.supplierLabel));
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1, 1, isWide(field) ? 4 : 1);
        if (PartnerService::isRequired(field) && !isDerived(field))
            grid->addWidget(requiredMark(), row, isWide(field) ? 5 : column + 2);
        if (isWide(field) || column > 0) {
            ++row;
            column = 0;
        } else {
            column = 3;
        }
    }
    // A stretching row below the last field keeps the fields at the top of the tab.
    grid->setRowStretch(row + 1, 1);
    return tab;
}

// Both lists are fetched before either box is touched, so if either query fails both boxes stay
// empty.
void PartnerRecordWindow::loadChoices()
{
    Messages::attempt(this, [this] {
        const QStringList kinds = m_service.kinds();
        const QStringList banks = m_service.banks();
        for (auto [field, choices] : {std::pair{PartnerField::Kind, kinds}, std::pair{PartnerField::Bank, banks}}) {
            auto *box = static_cast<QComboBox *>(m_fields[size_t(field)]);
            box->addItems(choices);
            // Index -1 leaves the box blank instead of showing the first choice.
            box->setCurrentIndex(-1);
        }
    });
}

// The choices must be loaded before anything is written into the combo boxes.
void PartnerRecordWindow::prepareNew()
{
    loadChoices();
    // Without a numbering rule the code stays empty, so the save is refused.
    Messages::attempt(this, [this] { setField(PartnerField::Code, m_service.proposeCode()); });
}

void PartnerRecordWindow::prepareRecord(const PartnerRecord &partner)
{
    // This must run before the fields are set: its setCurrentIndex(-1) would otherwise blank the
    // stored type and bank.
    loadChoices();
    // The stored short code comes after the name, whose change recomputes it.
    for (int field = 0; field < PartnerFieldCount; ++field)
        setField(PartnerField(field), partner.texts[size_t(field)]);
}

// On an editable combo box, setCurrentText puts the text in the edit even when it is not among the
// choices.
void PartnerRecordWindow::setField(PartnerField field, const QString &text)
{
    if (auto *box = qobject_cast<QComboBox *>(m_fields[size_t(field)]))
        box->setCurrentText(text);
    else
        static_cast<QLineEdit *>(m_fields[size_t(field)])->setText(text);
}

// Reads every control, including the read-only code and short code.
PartnerRecord PartnerRecordWindow::fields() const
{
    PartnerRecord partner;
    for (int field = 0; field < PartnerFieldCount; ++field) {
        QWidget *control = m_fields[size_t(field)];
        if (auto *box = qobject_cast<QComboBox *>(control))
            partner.texts[size_t(field)] = box->currentText();
        else
            partner.texts[size_t(field)] = static_cast<QLineEdit *>(control)->text();
    }
    return partner;
}

// Adding returns the code actually stored, while changing returns nothing, so saved stays empty.
// When they differ, e.g. 0012 shown and 0013 stored, the field is updated and the message names
// both. On failure the window stays open for another try.
void PartnerRecordWindow::save()
{
    const PartnerRecord partner = fields();
    QString saved;
    const bool done = Messages::attempt(this, [&] {
        if (m_mode == Mode::Add)
            saved = m_service.add(partner);
        else
            m_service.change(partner);
    });
    if (!done)
        return;
    QString text = QStringLiteral("信息操作成功");
    if (!saved.isEmpty() && saved != partner[PartnerField::Code]) {
        setField(PartnerField::Code, saved);
        text += QStringLiteral("\n编号%1已被其他工作站使用，本记录已保存为%2").arg(partner[PartnerField::Code], saved);
    }
    Messages::information(this, QStringLiteral("提示"), text);
    accept();
}

// Nothing is returned, so the opener cannot tell whether a partner was added.
void PartnerRecordWindow::openForAdding(QWidget *parent, Database &db, PartnerKind kind)
{
    PartnerRecordWindow window(db, kind, Mode::Add, parent);
    window.prepareNew();
    window.exec();
}

// The stored partner is read with a temporary service before any window exists, and a failed read
// returns nullopt without showing one. After an accepted save, the result is the window's own
// field texts, not a fresh read.
std::optional<PartnerRecord> PartnerRecordWindow::openRecord(QWidget *parent, Database &db, PartnerKind kind,
                                                             const QString &code, Mode mode)
{
    PartnerRecord stored;
    if (!Messages::attempt(parent, [&] { stored = PartnerService(db, kind).record(code); }))
        return std::nullopt;
    PartnerRecordWindow window(db, kind, mode, parent);
    window.prepareRecord(stored);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.fields();
}
