#pragma once

#include "distribution/CustomLedgerService.h"

#include <QDialog>

class PagedGridModel;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StringGridModel;

// The three steps of the custom barcode ledger in one window: 自定义入库
// (M23) receives scanned items into stock, 自定义配送 (M34) hands them to a
// salesperson, 自定义配送单 (M42) audits, searches and removes them.
class CustomLedgerWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Inbound, Distribution, Audit };

    CustomLedgerWindow(Database &db, Mode mode, QWidget *parent = nullptr);

    // Fills the salesperson list the hand-over step chooses from.
    void setSalespeople(const QStringList &names);

    static void open(QWidget *parent, Database &db, Mode mode);

private:
    QWidget *inboundPanel();
    QWidget *distributionPanel();
    QWidget *auditPanel();

    void scanInbound();
    void saveInbound();
    void selectInboundLine(int row);
    void browseStock(bool browsing);
    // The inbound grid shows the entered lines or the stored records.
    void showInGrid(QAbstractItemModel *model);
    void showStock();
    void exportInbound();

    void typeHandoverBarcode(const QString &text);
    void scanHandover();
    void completeHandover();
    void exportHandover();

    void searchRecords();
    void scanAudit();
    void auditLine();
    void auditAll();
    void removeRecord();
    void exportAudit();

    // A new line goes into the first row while that row holds no barcode,
    // else under the last; its number is its row's. Returns the row.
    static int addLine(StringGridModel *model, const QStringList &cells);
    void deleteLine(QTableView *view, StringGridModel *model);

    CustomLedgerService m_service;

    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_amount = nullptr;
    QDateEdit *m_receivedOn = nullptr;
    QLineEdit *m_remark = nullptr;
    QTableView *m_inboundGrid = nullptr;
    StringGridModel *m_inbound = nullptr;
    PagedGridModel *m_stock = nullptr;
    QLabel *m_inboundStatus = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_deleteInbound = nullptr;
    QCheckBox *m_browse = nullptr;
    QDateEdit *m_browseFrom = nullptr;
    QDateEdit *m_browseTo = nullptr;
    QCheckBox *m_allDates = nullptr;
    QPushButton *m_showStock = nullptr;

    QLineEdit *m_handoverBarcode = nullptr;
    QLineEdit *m_handoverQuantity = nullptr;
    QDateEdit *m_handoverDate = nullptr;
    QComboBox *m_salesperson = nullptr;
    QLineEdit *m_handoverStatus = nullptr;
    QTableView *m_handoverGrid = nullptr;
    StringGridModel *m_handover = nullptr;
    QLabel *m_handoverHint = nullptr;

    QComboBox *m_searchColumn = nullptr;
    QLineEdit *m_keyword = nullptr;
    QDateEdit *m_searchFrom = nullptr;
    QDateEdit *m_searchTo = nullptr;
    QCheckBox *m_period = nullptr;
    QLineEdit *m_auditBarcode = nullptr;
    QTableView *m_auditGrid = nullptr;
    StringGridModel *m_audit = nullptr;
};
