/*
 * Lets an administrator view and edit the permission row of any user. The users and the permission
 * lines sit in two list models whose items carry check marks. Clicking a user marks that user
 * alone and loads its stored flags into the lines. The line list and the quick-selection boxes
 * stay disabled until startEditing passes UserService::requirePermissionEditor. save then collects
 * the check states in line order and hands them, with the clicked user, to the service.
 */
#include "app/windows/PermissionWindow.h"

#include "app/Permissions.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// A read-only field showing one fact about the current operator.
QLineEdit *readOnly(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// Items are enabled and selectable but not user-checkable, so their mark is visible and only code
// changes it. userClicked marks the user rows this way.
QStandardItem *checkItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    return item;
}

}

PermissionWindow::PermissionWindow(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent)
    , m_service(db)
    , m_session(session)
    , m_users(new QStandardItemModel(this))
    , m_lines(new QStandardItemModel(this))
    , m_lineView(new QListView(this))
    , m_quick(new QGroupBox(QStringLiteral("主要功能便捷选项"), this))
{
    setObjectName(QStringLiteral("TForm21"));
    setWindowTitle(QStringLiteral("用户权限管理"));

    auto *who = new QFormLayout;
    who->addRow(QStringLiteral("当前操作员 "), readOnly(QStringLiteral("czy"), session.userId, this));
    who->addRow(QStringLiteral("操作权限 "), readOnly(QStringLiteral("qx"), session.role, this));
    who->addRow(QStringLiteral("姓名 "), readOnly(QStringLiteral("xm"), session.userName, this));

    auto *userView = new QListView(this);
    userView->setObjectName(QStringLiteral("yhlb"));
    userView->setModel(m_users);
    userView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    try {
        for (const UserRecord &u : m_service.users())
            m_users->appendRow(checkItem(u.userId));
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
    }

    m_lineView->setObjectName(QStringLiteral("zgr"));
    m_lineView->setModel(m_lines);
    m_lineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineView->setEnabled(false);
    for (const QString &name : Permissions::editorNames()) {
        QStandardItem *line = checkItem(name);
        // Only permission lines can be checked by clicking, and only once the view is enabled.
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        m_lines->appendRow(line);
    }

    m_quick->setObjectName(QStringLiteral("bjxx"));
    m_quick->setEnabled(false);
    auto *quickLayout = new QGridLayout(m_quick);
    const QList<Permissions::QuickSelection> &selections = Permissions::quickSelections();
    // The quick boxes are placed three to a row: box 4 lands at row 1, column 1.
    for (int i = 0; i < selections.size(); ++i) {
        const Permissions::QuickSelection &s = selections.at(i);
        auto *box = new QCheckBox(s.caption, m_quick);
        box->setObjectName(s.objectName);
        quickLayout->addWidget(box, i / 3, i % 3);
        // s is captured by value, so each box keeps its own range. Turning a box on checks lines
        // first through last; turning it off unchecks them, even lines that another box also
        // covers.
        connect(box, &QCheckBox::toggled, this, [this, s](bool on) { setRange(s.first, s.last, on); });
    }

    auto *edit = namedButton(QStringLiteral("BitBtn1"), QStringLiteral("修改权限"), this);
    auto *save = namedButton(QStringLiteral("BitBtn2"), QStringLiteral("保存修改"), this);

    auto *lists = new QHBoxLayout;
    lists->addWidget(userView, 1);
    lists->addWidget(m_lineView, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(who);
    layout->addLayout(lists, 1);
    layout->addWidget(m_quick);
    layout->addLayout(buttonRow({edit, save}));
    resize(560, 620);

    connect(userView, &QListView::clicked, this, &PermissionWindow::userClicked);
    connect(edit, &QPushButton::clicked, this, &PermissionWindow::startEditing);
    connect(save, &QPushButton::clicked, this, &PermissionWindow::save);
}

void PermissionWindow::userClicked(const QModelIndex &index)
{
    // Works like a radio group: only the clicked row is marked, and every other user row is
    // cleared.
    for (int row = 0; row < m_users->rowCount(); ++row)
        m_users->item(row)->setData(row == index.row() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // Stays an empty string until the first click; save passes whatever is held here.
    m_selectedUser = m_users->item(index.row())->text();
    std::optional<QList<bool>> stored;
    try {
        // The result is empty when the user has no stored permission row.
        stored = m_service.permissions(m_selectedUser);
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
        return;
    }
    // A user without a row keeps the marks of the previous one.
    if (!stored)
        return;
    // The stored row must hold at least Permissions::Count flags, one per line in order.
    for (int line = 0; line < Permissions::Count; ++line)
        m_lines->item(line)->setData(stored->at(line) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void PermissionWindow::startEditing()
{
    try {
        // A UserError from this check shows its message, and the lists stay disabled.
        UserService::requirePermissionEditor(m_session);
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
        return;
    }
    // Locked lines lose their enabled and checkable flags and turn grey. They keep their current
    // mark, but clicking can no longer change it.
    for (int line = 0; line < Permissions::Count; ++line)
        if (Permissions::isLocked(line)) {
            m_lines->item(line)->setFlags(Qt::ItemIsSelectable);
            m_lines->item(line)->setForeground(QColor(Qt::gray));
        }
    m_lineView->setEnabled(true);
    m_quick->setEnabled(true);
}

void PermissionWindow::setRange(int first, int last, bool on)
{
    for (int line = first; line <= last; ++line)
        m_lines->item(line)->setData(on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QList<bool> PermissionWindow::flags() const
{
    QList<bool> result;
    // Only Qt::Checked counts as set; any other state gives false.
    for (int line = 0; line < Permissions::Count; ++line)
        result << (m_lines->item(line)->data(Qt::CheckStateRole).toInt() == Qt::Checked);
    return result;
}

void PermissionWindow::save()
{
    bool saved = false;
    try {
        // saved stays false when the service returns false or throws; only true gives the success
        // message.
        saved = m_service.savePermissions(m_session, m_selectedUser, flags());
    } catch (const UserError &e) {
        Messages::error(this, e.caption(), e.message());
    }
    if (saved)
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("权限设定成功"));
    // The dialog closes in every case, including after an error or a refused save.
    accept();
}
