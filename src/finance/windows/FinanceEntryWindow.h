#pragma once

#include "common/session/Session.h"
#include "finance/FinanceEntryService.h"

#include <QDialog>

class PrintDatabase;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class StringGridModel;

// 财务录入: receipts from customers (M43), payments to suppliers (M44), other
// income (M45) and other expenses (M46). Appends rows of one kind and lists them.
class FinanceEntryWindow : public QDialog
{
    Q_OBJECT

public:
    FinanceEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, FinanceKind kind,
                       QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                     FinanceKind kind);

    // Lists the kind's rows and proposes the number; a missing numbering rule
    // is said here and leaves the number empty.
    void load();
    void save();

private:
    void listEntries();
    void proposeNumber();
    void exportList();
    void print();

    PrintDatabase &m_printDb;
    FinanceKind m_kind;
    FinanceEntryService m_service;
    StringGridModel *m_model;

    QGroupBox *m_group;
    QLineEdit *m_number;
    QLineEdit *m_item;
    QLineEdit *m_amount;
    QComboBox *m_method;
    QLineEdit *m_party;
    QDateEdit *m_paidOn;
    QLineEdit *m_handler;
    QLineEdit *m_operator;
    QLineEdit *m_enteredOn;
    QLineEdit *m_remark;
    QLineEdit *m_kindField;
};
