/*
 * Exposes a list of UserRecord values as a flat, read-only Qt table for a view. setUsers swaps the
 * whole list. The views then ask rowCount, columnCount, data and headerData. Each column in the
 * Column enum maps to one field of the record and to one header title.
 */
#include "app/windows/UserTableModel.h"

void UserTableModel::setUsers(QList<UserRecord> users)
{
    // Wrapping the swap in a model reset makes attached views drop their cached rows and indexes,
    // which the new list would make stale.
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

int UserTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means the view is asking for children of an item, and a flat table has none.
    return parent.isValid() ? 0 : int(m_users.size());
}

int UserTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserTableModel::data(const QModelIndex &index, int role) const
{
    // Only display text is supplied, so every other role, such as alignment or edit, gets an empty
    // QVariant.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const UserRecord &u = m_users.at(index.row());
    switch (index.column()) {
    case UserId: return u.userId;
    case Role: return u.role;
    case Name: return u.name;
    case Sex: return u.sex;
    case IdDocument: return u.idDocument;
    case IdNumber: return u.idNumber;
    case Telephone: return u.telephone;
    default: return {};
    }
}

QVariant UserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles{QStringLiteral("用户ID"),   QStringLiteral("用户权限"), QStringLiteral("用户姓名"),
                                    QStringLiteral("性别"),     QStringLiteral("证件名称"), QStringLiteral("证件号"),
                                    QStringLiteral("联系电话")};
    // There are seven titles in Column order, one per column. Vertical headers and out-of-range
    // sections fall back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return titles.at(section);
}
