#pragma once

#include "common/session/Session.h"
#include "documents/DocumentService.h"
#include "reports/LookupService.h"

#include <QDialog>

class DocumentLineEntry;
class PrintDatabase;
class QComboBox;
class QDateEdit;
class QLineEdit;

// What the order window and the receipt/delivery window share: the kind and
// its service, the number, person and date fields, the goods lines, and the
// partner pick, save, export and print built on them.
class DocumentWindow : public QDialog
{
    Q_OBJECT

public:
    // The window of type W with a proposed number, modal; nothing opens after
    // a message when the number or the lists cannot be read.
    template<typename W>
    static void openModal(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                          DocumentKind kind)
    {
        if (!mayEnter(parent, session, kind))
            return;
        W window(db, printDb, session, kind, parent);
        if (window.load())
            window.exec();
    }

    // Whether the user holds the permission of the kind's entry command
    // (采购订单 M14, 采购入库单 m15, 销售订单 M24, 销售出库单 M25); says so when not.
    static bool mayEnter(QWidget *parent, const Session &session, DocumentKind kind);

    // Fills the drop-downs and proposes the number; false after a message.
    bool load();

protected:
    DocumentWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                   QWidget *parent);

    virtual QString partner() const = 0;
    virtual void setPartner(const QString &name) = 0;
    // Lists beyond the person list that the window fills on loading.
    virtual void fillLists() {}

    // The header as typed: number, partner, person, date and operator.
    DocumentHeader typedHeader() const;
    // Saves; on success the window closes, on a refusal it stays with its lines.
    void saveAndClose(const DocumentHeader &header);
    void pickPartner(LookupKind purchaseLookup, LookupKind salesLookup);
    void exportLines(const QString &sheetName, const QString &personTitle);
    void print(const QString &report, const QString &numberCaption);

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    DocumentKind m_kind;
    DocumentService m_service;

    QLineEdit *m_number;
    QComboBox *m_person;
    QDateEdit *m_date;
    QLineEdit *m_operator;
    DocumentLineEntry *m_lines = nullptr;
};
