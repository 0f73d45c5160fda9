/*
 * Lists all users in a grid and edits one user at a time in a detail box, through UserService.
 * Creating and changing each take two steps: a start button enables the detail box and gives way
 * to its save button, and that save sends detail() to the service and brings the start button
 * back. Double-clicking a grid row copies it into the detail box, and changing or removing then
 * acts on the id shown there. After each successful save or removal, the grid is reloaded from the
 * service. The operator's id goes with every create, update and remove.
 */
#include "app/windows/UserManagementWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/LockTimer.h"
#include "common/windows/Messages.h"
#include "grid/StringGridModel.h"
#include "session/Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The column order matches both the header list and the row that reload builds. rowDoubleClicked
// reads cells by these values.
enum Column { UserIdColumn, RoleColumn, NameColumn, SexColumn, DocumentColumn, DocumentNumberColumn, TelephoneColumn };

// The sex is stored as these texts. detail() writes kFemale whenever the male button is not
// checked.
const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");

// A field label with the red star of a required field.
QLabel *required(const QString &caption, QWidget *parent)
{
    // A QLabel renders this text as rich text, so the star appears in red.
    return new QLabel(caption + QStringLiteral("<font color=\"red\">*</font>"), parent);
}

}

// Only the operator's id is kept from the session.
UserManagementWindow::UserManagementWindow(Database &db, const Session &operatorSession, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_operatorId(operatorSession.userId)
    , m_model(new StringGridModel({QStringLiteral("用户ID"), QStringLiteral("用户权限"), QStringLiteral("用户姓名"),
                                   QStringLiteral("性别"), QStringLiteral("证件名称"), QStringLiteral("证件号"),
                                   QStringLiteral("联系电话")},
                                  this))
    , m_grid(listView("DBGrid1", m_model, this))
    , m_detail(new QGroupBox(QStringLiteral("详细信息"), this))
    , m_id(new QLineEdit(m_detail))
    , m_name(new QLineEdit(m_detail))
    , m_male(new QRadioButton(kMale, m_detail))
    , m_female(new QRadioButton(kFemale, m_detail))
    , m_role(new QComboBox(m_detail))
    , m_document(new QLineEdit(m_detail))
    , m_documentNumber(digitsOnly(new QLineEdit(m_detail)))
    , m_telephone(digitsOnly(new QLineEdit(m_detail)))
    , m_create(namedButton(QStringLiteral("tj"), QStringLiteral("创建"), this))
    , m_saveNew(namedButton(QStringLiteral("bc"), QStringLiteral("保存"), this))
    , m_change(namedButton(QStringLiteral("xg"), QStringLiteral("修改"), this))
    , m_saveChange(namedButton(QStringLiteral("bc2"), QStringLiteral("保存"), this))
{
    setObjectName(QStringLiteral("Tform7"));
    setWindowTitle(QStringLiteral("用户管理"));
    LockTimer::watch(this);

    auto *list = new QGroupBox(QStringLiteral("用户列表"), this);
    m_grid->horizontalHeader()->setDefaultSectionSize(72);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(list))->addWidget(m_grid);

    m_id->setObjectName(QStringLiteral("yhid"));
    // The id is never typed: it comes from the service when creating, and from the grid row when
    // changing.
    m_id->setReadOnly(true);
    m_name->setObjectName(QStringLiteral("yhxm"));
    m_male->setObjectName(QStringLiteral("n"));
    m_female->setObjectName(QStringLiteral("v"));
    m_male->setChecked(true);
    m_role->setObjectName(QStringLiteral("qx"));
    // The known roles only: a typed text would give a user no permission row.
    m_role->addItems({Session::OrdinaryRole, Session::AdminRole});
    // Index -1 leaves no role chosen, so currentText() is empty and detail() passes an empty role.
    m_role->setCurrentIndex(-1);
    m_document->setObjectName(QStringLiteral("ZJ"));
    m_documentNumber->setObjectName(QStringLiteral("ZJH"));
    m_telephone->setObjectName(QStringLiteral("TEL"));

    auto *sex = new QHBoxLayout;
    sex->addWidget(m_male);
    sex->addWidget(m_female);
    sex->addStretch();
    auto *form = new QFormLayout(m_detail);
    form->addRow(required(QStringLiteral("用户ID:"), m_detail), m_id);
    form->addRow(required(QStringLiteral("姓名:"), m_detail), m_name);
    form->addRow(QStringLiteral("性别:"), sex);
    form->addRow(required(QStringLiteral("权限:"), m_detail), m_role);
    form->addRow(QStringLiteral("证件名称:"), m_document);
    form->addRow(QStringLiteral("证件号码:"), m_documentNumber);
    form->addRow(QStringLiteral("联系电话:"), m_telephone);
    // The details stay disabled until a start button is pressed.
    m_detail->setEnabled(false);

    auto *remove = namedButton(QStringLiteral("sc"), QStringLiteral("删除"), this);
    auto *quit = namedButton(QStringLiteral("BitBtn4"), QStringLiteral("退出"), this);
    // Each save button appears only while its step is in progress.
    m_saveNew->hide();
    m_saveChange->hide();
    auto *right = new QVBoxLayout;
    right->addWidget(m_detail);
    right->addStretch();
    right->addLayout(buttonRow({m_create, m_saveNew, m_change, m_saveChange, remove, quit}));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(list, 2);
    layout->addLayout(right, 1);
    resize(1040, 420);

    connect(m_create, &QPushButton::clicked, this, &UserManagementWindow::startCreating);
    connect(m_saveNew, &QPushButton::clicked, this, &UserManagementWindow::saveNew);
    connect(m_grid, &QTableView::doubleClicked, this, &UserManagementWindow::rowDoubleClicked);
    connect(m_change, &QPushButton::clicked, this, &UserManagementWindow::startChanging);
    connect(m_saveChange, &QPushButton::clicked, this, &UserManagementWindow::saveChange);
    connect(remove, &QPushButton::clicked, this, &UserManagementWindow::removeUser);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    reload();
}

void UserManagementWindow::reload()
{
    try {
        QList<QStringList> rows;
        // Each row is built in Column order.
        for (const UserRecord &u : m_service.users())
            rows << QStringList{u.userId, u.role, u.name, u.sex, u.idDocument, u.idNumber, u.telephone};
        m_model->setRows(std::move(rows));
        m_grid->resizeColumnsToContents();
    } catch (const UserError &e) {
        // On an error the grid keeps its previous rows.
        Messages::error(this, e.caption(), e.message());
    }
}

UserRecord UserManagementWindow::detail() const
{
    // Builds a record from the detail box, with the fields in the same order reload reads from a
    // UserRecord.
    return {m_id->text(),       m_role->currentText(),           m_name->text(), m_male->isChecked() ? kMale : kFemale,
            m_document->text(), m_documentNumber->text(), m_telephone->text()};
}

void UserManagementWindow::clearDetail(bool withId)
{
    // withId false keeps the id on show; the role and sex choices are never cleared here.
    if (withId)
        m_id->clear();
    for (QLineEdit *edit : {m_name, m_document, m_documentNumber, m_telephone})
        edit->clear();
}

// While a save button is shown it stands in place of its start button.
void UserManagementWindow::setEditing(QPushButton *save, bool editing)
{
    // Any button other than m_saveNew is treated as the change pair, so it swaps with m_change.
    QPushButton *start = save == m_saveNew ? m_create : m_change;
    start->setVisible(!editing);
    save->setVisible(editing);
}

void UserManagementWindow::drawUserId()
{
    try {
        // A failure leaves the id field as it was, which is empty after startCreating.
        m_id->setText(m_service.proposeUserId());
    } catch (const UserError &e) {
        Messages::warning(this, e.caption(), e.message());
    }
}

void UserManagementWindow::startCreating()
{
    setEditing(m_saveNew, true);
    clearDetail(true);
    m_role->setCurrentIndex(-1);
    // Changing stays disabled until the next double-click on a row.
    m_change->setEnabled(false);
    m_detail->setEnabled(true);
    drawUserId();
}

void UserManagementWindow::saveNew()
{
    UserService::Created created;
    try {
        created = m_service.create(detail(), m_operatorId);
    } catch (const DuplicateUserIdError &e) {
        Messages::warning(this, e.caption(), e.message());
        drawUserId();
        return;
    } catch (const UserError &e) {
        Messages::warning(this, e.caption(), e.message());
        // Any other error keeps the entries and the save button for correction.
        return;
    }
    m_detail->setEnabled(false);
    // The id the service actually used replaces the proposed one.
    m_id->setText(created.userId);
    Messages::information(this, QStringLiteral("系统"),
                          QStringLiteral("信息保存成功\n此用户初始密码为") + created.initialPassword
                              + QStringLiteral("\n请到密码修改中更改密码"));
    setEditing(m_saveNew, false);
    // The new user's id stays on show; the other text fields are cleared.
    clearDetail(false);
    reload();
}

void UserManagementWindow::rowDoubleClicked(const QModelIndex &index)
{
    // Invalid indexes and a blank model are ignored.
    if (!index.isValid() || m_model->isBlank())
        return;
    const auto cell = [this, row = index.row()](Column column) { return m_model->text(row, column); };
    m_id->setText(cell(UserIdColumn));
    m_name->setText(cell(NameColumn));
    (cell(SexColumn) == kMale ? m_male : m_female)->setChecked(true);
    // A role text saved before the box took known roles only shows as none chosen.
    m_role->setCurrentIndex(m_role->findText(cell(RoleColumn)));
    m_document->setText(cell(DocumentColumn));
    m_documentNumber->setText(cell(DocumentNumberColumn));
    m_telephone->setText(cell(TelephoneColumn));
    // A pending creation's buttons give way: the create button returns and its save button is
    // hidden.
    setEditing(m_saveNew, false);
    m_change->setEnabled(true);
}

void UserManagementWindow::startChanging()
{
    // An empty id means no row has been double-clicked yet.
    if (m_id->text().isEmpty()) {
        Messages::warning(this, QStringLiteral("出错"), QStringLiteral("请双击表中记录再进行操作"));
        return;
    }
    m_detail->setEnabled(true);
    setEditing(m_saveChange, true);
    // Creating is disabled while a change is in progress.
    m_create->setEnabled(false);
}

void UserManagementWindow::saveChange()
{
    // The buttons are restored before the service call, so a failed update ends change mode with
    // the edits left in the disabled box.
    m_detail->setEnabled(false);
    setEditing(m_saveChange, false);
    m_create->setEnabled(true);
    try {
        m_service.update(detail(), m_operatorId);
    } catch (const UserError &e) {
        Messages::warning(this, e.caption(), e.message());
        return;
    }
    Messages::information(this, QStringLiteral("提示"),
                          QStringLiteral("信息保存成功,\n如要修改密码请到密码修改中更改密码"));
    reload();
    // The id stays, so a change can start again on the same user. The name is cleared, so
    // removeUser asks for a new double-click.
    clearDetail(false);
}

void UserManagementWindow::removeUser()
{
    // Both the id and the name must be filled, which only a double-clicked row does.
    if (m_id->text().isEmpty() || m_name->text().isEmpty()) {
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("请先双击表格内的记录进行选择"));
        return;
    }
    if (!Messages::askYesNo(this, QStringLiteral("警告"), QStringLiteral("您确定要删除该用户吗?"), QMessageBox::Warning))
        return;
    // The user shown in the details goes, whichever row the grid points at.
    try {
        // The service gets the operator's id and the id of the user to remove.
        m_service.remove(m_operatorId, m_id->text());
    } catch (const UserError &e) {
        Messages::warning(this, e.caption(), e.message());
        return;
    }
    // Everything is cleared, including the id of the removed user.
    clearDetail(true);
    reload();
}
