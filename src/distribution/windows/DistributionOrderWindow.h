#pragma once

#include "common/session/Session.h"
#include "distribution/DistributionOrderService.h"
#include "documents/DocumentService.h"

#include <QDialog>

class Database;
class DocumentLineEntry;
class PrintDatabase;
class QComboBox;
class QDateEdit;
class QLineEdit;

// 商品配送 (TForm31, 配送管理 → 新增订单): scans goods in stock into the
// lines of a distribution order and saves them unaudited. The window stays
// open after a save, ready for the next order under the next number.
class DistributionOrderWindow : public QDialog
{
    Q_OBJECT

public:
    DistributionOrderWindow(Database &db, PrintDatabase &printDb, const Session &session, QWidget *parent = nullptr);

    // Creates the window with a proposed number and shows it maximised and
    // modally; nothing opens after a message when the number cannot be drawn.
    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session);

    // Proposes the number; false after a message.
    bool load();
    void save();

private:
    DistributionOrder typedOrder() const;
    void exportLines();
    void print();

    PrintDatabase &m_printDb;
    Session m_session;
    DocumentService m_goods;
    DistributionOrderService m_service;

    QLineEdit *m_number;
    QComboBox *m_courier;
    QDateEdit *m_orderDate;
    QDateEdit *m_deliveryDate;
    QLineEdit *m_receiver;
    DocumentLineEntry *m_lines = nullptr;
};
