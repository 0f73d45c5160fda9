#pragma once

#include "documents/windows/DocumentWindow.h"

class QComboBox;

// 采购订单 / 销售订单 (M14, M24, and 开单 in document management): records an
// order's goods lines and saves them unaudited.
class OrderEntryWindow : public DocumentWindow
{
    Q_OBJECT

public:
    OrderEntryWindow(Database &db, PrintDatabase &printDb, const Session &session, DocumentKind kind,
                     QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session,
                     DocumentKind kind)
    {
        openModal<OrderEntryWindow>(parent, db, printDb, session, kind);
    }

    void save();

protected:
    QString partner() const override;
    void setPartner(const QString &name) override;
    void fillLists() override;

private:
    QComboBox *m_partner;
    QComboBox *m_settlement;
};
