#pragma once

#include "documents/windows/DocumentWindow.h"

class QLabel;

// 单据录入: a purchase receipt or a sales delivery (m15, M25, and 开单 in
// document management), entered directly or from an audited order, saved
// unaudited with its number reserved.
class DocumentEntryWindow : public DocumentWindow
{
    Q_OBJECT

public:
    DocumentEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                        QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                     DocumentKind kind)
    {
        openModal<DocumentEntryWindow>(parent, db, printDb, session, kind);
    }

    void save();
    // 导入订单: the order import window, then its lines here in order mode.
    void importOrder();
    // The chosen order's lines replace this window's; partner, person,
    // barcode and quantity are locked until the window is cleared.
    void applyImport(const OrderSummary &order, const QList<DocumentLine> &lines);

protected:
    QString partner() const override;
    void setPartner(const QString &name) override;

private:
    void clearAll();
    void setOrderMode(const QString &orderNumber);

    QString m_importedOrder;
    QLineEdit *m_partner;
    QLineEdit *m_remark;
    QLineEdit *m_barcode;
    QLineEdit *m_quantity;
    QList<QLabel *> m_panels;
};
