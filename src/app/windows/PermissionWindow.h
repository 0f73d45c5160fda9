#pragma once

#include "app/UserService.h"

#include <QDialog>

class QGroupBox;
class QListView;
class QModelIndex;
class QStandardItemModel;

// 用户权限管理, opened by 系统授权 (M3): an administrator switches the 49
// menu commands of a user on and off; they apply at the user's next login.
class PermissionWindow : public QDialog
{
    Q_OBJECT

public:
    PermissionWindow(Database &db, const Session &session, QWidget *parent = nullptr);

private:
    void userClicked(const QModelIndex &index);
    void startEditing();
    void setRange(int first, int last, bool on);
    void save();
    QList<bool> flags() const;

    UserService m_service;
    Session m_session;
    QStandardItemModel *m_users;
    QStandardItemModel *m_lines;
    QListView *m_lineView;
    QGroupBox *m_quick;
    QString m_selectedUser;
};
