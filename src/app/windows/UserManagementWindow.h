/*
 * Declares the user-management dialog. It holds a UserService built over the given Database, a
 * grid with its StringGridModel, and a group of detail fields for one user. The private methods
 * behind each button work on those fields and on that model.
 */
#pragma once

#include "app/UserService.h"

#include <QDialog>

// Forward declarations are enough because the members are only pointers, so files that include
// this header do not pull in the widget headers.
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class StringGridModel;

// 用户管理, opened by 创建用户 (M1): lists the users of the account set and
// creates, changes and deletes them.
class UserManagementWindow : public QDialog
{
    Q_OBJECT

public:
    UserManagementWindow(Database &db, const Session &operatorSession, QWidget *parent = nullptr);

private:
    void startCreating();
    void saveNew();
    void rowDoubleClicked(const QModelIndex &index);
    void startChanging();
    void saveChange();
    void removeUser();

    void reload();
    UserRecord detail() const;
    void clearDetail(bool withId);
    void setEditing(QPushButton *save, bool editing);
    void drawUserId();

    UserService m_service;
    QString m_operatorId;
    StringGridModel *m_model;
    QTableView *m_grid;
    QGroupBox *m_detail;
    QLineEdit *m_id;
    QLineEdit *m_name;
    QRadioButton *m_male;
    QRadioButton *m_female;
    QComboBox *m_role;
    QLineEdit *m_document;
    QLineEdit *m_documentNumber;
    QLineEdit *m_telephone;
    QPushButton *m_create;
    QPushButton *m_saveNew;
    QPushButton *m_change;
    QPushButton *m_saveChange;
};
