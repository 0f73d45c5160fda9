#pragma once

#include "common/session/Session.h"
#include "documents/DocumentAuditService.h"

#include <QDialog>

class Database;
class PrintDatabase;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class StringGridModel;

// 单据管理 (TForm32), opened by the 单据管理 menu for one document kind:
// lists the kind's documents, shows the lines of the chosen one, and audits,
// reverses or cancels it.
class DocumentManagementWindow : public QDialog
{
    Q_OBJECT

public:
    DocumentManagementWindow(Database &db, PrintDatabase &printDb, const Session &session, ManagedKind kind,
                             QWidget *parent = nullptr);

    // Creates the window, lists the unaudited documents and shows it modally.
    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session, ManagedKind kind);

    // Fills the list; false after a message when the database failed.
    bool showDocuments(const DocumentFilter &filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines();
    void audit();
    void reverse();
    void cancel();
    void newDocument();
    void showToday();
    void search();
    void exportLines();
    void print();
    // The chosen list row, or -1 when the list shows no document.
    int chosenRow() const;
    // The chosen document's list cells while its lines are shown, else null.
    const QStringList *shownDocument() const;
    void setStatus(int row, const QString &status);

    Database &m_db;
    PrintDatabase &m_printDb;
    const Session &m_session;
    ManagedKind m_kind;
    DocumentAuditService m_service;
    QList<QStringList> m_documents;
    // What the list shows, so that it can be read again.
    DocumentFilter m_shownFilter;

    QTableView *m_documentGrid;
    StringGridModel *m_documentModel;
    StringGridModel *m_lineModel;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_searchColumn;
    QLineEdit *m_keyword;
    QLineEdit *m_remark;
    QLabel *m_statusPanel;
};
