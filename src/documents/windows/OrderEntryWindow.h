#pragma once

#include "common/session/Session.h"
#include "documents/DocumentService.h"

#include <QDialog>

class DocumentLineEntry;
class PrintDatabase;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// 采购订单 / 销售订单 (M14, M24, and 开单 in document management): records an
// order's goods lines and saves them unaudited.
class OrderEntryWindow : public QDialog
{
    Q_OBJECT

public:
    OrderEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                     QWidget *parent = nullptr);

    // The window with a proposed number, modal; false after a message when
    // no number can be proposed.
    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                     DocumentKind kind);

    // Fills the drop-downs and proposes the number; false after a message.
    bool load();

    void save();

private:
    void pickPartner();
    void exportLines();
    void print();

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    DocumentKind m_kind;
    DocumentService m_service;

    QLabel *m_title;
    QLineEdit *m_number;
    QComboBox *m_partner;
    QComboBox *m_person;
    QDateEdit *m_date;
    QComboBox *m_settlement;
    QLineEdit *m_operator;
    DocumentLineEntry *m_lines;
};
