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

// 单据录入: a purchase receipt or a sales delivery (m15, M25, and 开单 in
// document management), entered directly or from an audited order, saved
// unaudited with its number reserved.
class DocumentEntryWindow : public QDialog
{
    Q_OBJECT

public:
    DocumentEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                        QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                     DocumentKind kind);

    // Fills the person list and proposes the number; false after a message.
    bool load();

    void save();
    // 导入订单: the order import window, then its lines here in order mode.
    void importOrder();
    // The chosen order's lines replace this window's; partner, person,
    // barcode and quantity are locked until the window is cleared.
    void applyImport(const OrderSummary &order, const QList<DocumentLine> &lines);

private:
    void pickPartner();
    void clearAll();
    void setOrderMode(const QString &orderNumber);
    void exportLines();
    void print();

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    DocumentKind m_kind;
    DocumentService m_service;
    QString m_importedOrder;

    QLineEdit *m_number;
    QComboBox *m_person;
    QDateEdit *m_date;
    QLineEdit *m_operator;
    QLineEdit *m_partner;
    QLineEdit *m_remark;
    QLineEdit *m_barcode;
    QLineEdit *m_quantity;
    QList<QLabel *> m_panels;
    DocumentLineEntry *m_lines;
};
