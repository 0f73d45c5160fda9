#pragma once

#include "common/session/Session.h"
#include "registers/StatisticsService.h"

#include <QDialog>

#include <functional>
#include <memory>

class PagedGridModel;
class PrintDatabase;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// 采购统计 (M20) and 销售统计 (M31): the receipt or delivery lines of one goods
// name over a date range with their total quantity and cost or revenue.
class StatisticsWindow : public QDialog
{
    Q_OBJECT

public:
    StatisticsWindow(Database &db, PrintDatabase &printDb, const Session &session, StatisticsKind kind,
                     QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                     StatisticsKind kind);

    // Fills the name list and lists every line; call before showing.
    void load();

private:
    void showStatistics();
    void listAll();
    void listMonth();
    void exportList();
    void print();
    void list(const std::function<std::unique_ptr<RowPager>()> &listing);

    PrintDatabase &m_printDb;
    Session m_session;
    StatisticsKind m_kind;
    StatisticsService m_service;
    PagedGridModel *m_model;
    QComboBox *m_name;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_goods;
    QLineEdit *m_partner;
    QLineEdit *m_category;
    QLineEdit *m_firstDay;
    QLineEdit *m_lastDay;
    QLineEdit *m_salePrice;
    QLineEdit *m_costPrice;
    QLineEdit *m_quantity;
    QLineEdit *m_cost;
    QLineEdit *m_revenue;
    QList<QLabel *> m_panels;
};
