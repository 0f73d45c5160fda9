#pragma once

#include "finance/FinanceSummaryService.h"

#include <QDialog>

#include <functional>

class Database;
class PrintDatabase;
class QDateEdit;
class QLabel;
class QTableView;
class StringGridModel;

// 财务汇总 (M47): the receipts and payments of a period with their total,
// expenses and income; the month of today on opening.
class FinanceSummaryWindow : public QDialog
{
    Q_OBJECT

public:
    FinanceSummaryWindow(Database &db, PrintDatabase &printDb, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb);

    void showCurrentMonth();
    void showAll();
    void showEnteredBetween();
    void showDetails(int row);

private:
    void present(const std::function<FinanceSummary()> &read);
    void exportList();
    void print();

    PrintDatabase &m_printDb;
    FinanceSummaryService m_service;
    StringGridModel *m_model;
    QTableView *m_view;
    QList<qint64> m_ids;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QList<QLabel *> m_panels;
};
