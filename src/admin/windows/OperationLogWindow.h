#pragma once

#include "oplog/OperationLog.h"

#include <QDialog>

class Database;
class PagedGridModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;

// 操作日志, opened by 操作日志 (czrz) in 系统维护, for administrators only (the
// main window refuses the command to others): lists the operation log by
// date range, operator and action, and exports the listing.
class OperationLogWindow : public QDialog
{
    Q_OBJECT

public:
    explicit OperationLogWindow(Database &db, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db);

    // Fills the operator filter and lists today's entries.
    void load();

private:
    void list();
    void exportList();

    Database &m_db;
    OperationLog m_log;
    PagedGridModel *m_model;
    QTableView *m_grid;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_user;
    QComboBox *m_action;
    QLabel *m_count;
};
