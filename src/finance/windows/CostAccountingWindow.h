#pragma once

#include "common/session/Session.h"
#include "finance/CostAccountingService.h"

#include <QDialog>

#include <optional>

class PrintDatabase;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class StringGridModel;

// 成本核算 (m48): the cost of purchases, the cost of goods sold or the value
// of stock over a date range, for all goods or one category.
class CostAccountingWindow : public QDialog
{
    Q_OBJECT

public:
    CostAccountingWindow(Database &db, PrintDatabase &printDb, const Session &session, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session);

    void chooseKind(CostKind kind);
    void account();

private:
    void exportList();
    void print();

    PrintDatabase &m_printDb;
    Session m_session;
    CostAccountingService m_service;
    std::optional<CostKind> m_kind;
    StringGridModel *m_model;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_category;
    QButtonGroup *m_kinds;
    QList<QLabel *> m_panels;
};
