#pragma once

#include "masterdata/windows/PartnerRecordWindow.h"

#include <QDialog>

class PrintDatabase;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTableView;
class StringGridModel;

// 客户/供应商资料管理, opened by 客户修改 (N18), 供应商修改 (N24) and 客户删除
// (N20): lists the customers or the suppliers, searches them, and opens one
// to change or look at, deletes, imports, exports and prints.
class PartnerListWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Opening { ListAll, Empty };

    PartnerListWindow(Database &db, PrintDatabase &printDb, PartnerKind kind, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, PartnerKind kind, Opening opening);

    // 刷新表格
    void reload();
    // Empties the print table that this window's prints have filled.
    void done(int result) override;

private:
    void search();
    void openCurrent(PartnerRecordWindow::Mode mode);
    void removeCurrent();
    void addPartner();
    void importList();
    void exportList();
    void printList();

    void showPartners(const QList<PartnerRecord> &partners);
    // The row the grid's cursor stands on (the first when none was chosen);
    // -1 after a prompt when the list has no partner.
    int currentRow();

    Database &m_db;
    PrintDatabase &m_printDb;
    PartnerService m_service;
    StringGridModel *m_model;
    QTableView *m_grid;
    QButtonGroup *m_searchBy;
    QLineEdit *m_text;
    QCheckBox *m_fuzzy;
};
