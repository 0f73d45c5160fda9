/*
 * Declares the model behind the user grid. It keeps its own copy of the records and offers row
 * access, so the window can map a clicked row back to its record.
 */
#pragma once

#include "app/UserService.h"

#include <QAbstractTableModel>

// The read-only user list of 用户管理, one row per user.
class UserTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // ColumnCount comes last, so its value is the number of real columns (7). The order must match
    // the titles in headerData.
    enum Column { UserId, Role, Name, Sex, IdDocument, IdNumber, Telephone, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setUsers(QList<UserRecord> users);
    // The reference is only good until the next setUsers replaces the list.
    const UserRecord &user(int row) const { return m_users.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<UserRecord> m_users;
};
