#pragma once

#include "masterdata/StaffService.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class StringGridModel;

// 职员维护, opened maximised by 职员管理 (N81): the staff list, its search,
// and adding, changing and deleting staff members.
class StaffWindow : public QDialog
{
    Q_OBJECT

public:
    explicit StaffWindow(Database &db, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db);

    // Shows the whole staff list.
    void reload();

private:
    void startAdding();
    void startChanging();
    void save();
    // Writes the fields; false after a message when refused.
    bool store();
    void removeCurrent();
    void search();
    void rowDoubleClicked(const QModelIndex &index);

    QLineEdit *field(StaffField which) const { return m_fields[size_t(which)]; }
    // The fields an operator types into, the code and the short code excepted.
    void setTyping(bool editable, bool withEmail);
    void clearTyped();
    void setButtons(bool others, bool save);
    void showStaff(const QList<StaffRecord> &staff);

    StaffService m_service;
    StringGridModel *m_model;
    QTableView *m_grid;
    std::array<QLineEdit *, StaffRecord::FieldCount> m_fields{};
    QComboBox *m_searchColumn;
    QLineEdit *m_keyword;
    QPushButton *m_add;
    QPushButton *m_change;
    QPushButton *m_delete;
    QPushButton *m_save;
    // After "添加" the save adds under a newly drawn code; otherwise it
    // changes the row of the shown code.
    bool m_adding = false;
};
