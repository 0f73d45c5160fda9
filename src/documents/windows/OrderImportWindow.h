#pragma once

#include "documents/DocumentService.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTableView;
class StringGridModel;

// 订单导入, opened by 导入订单 in the receipt and delivery window: lists the
// audited orders of the matching kind and hands the chosen one's lines back.
// It writes nothing; the order changes only when the document is saved.
class OrderImportWindow : public QDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        OrderSummary order;
        QList<DocumentLine> lines;
    };

    // `kind` is the receipt or delivery being entered.
    OrderImportWindow(DocumentService &service, DocumentKind kind, QWidget *parent = nullptr);

    // Fills the order list; false after a message when the database failed.
    bool load();
    const std::optional<Choice> &choice() const { return m_choice; }

private:
    void showLines();
    void choose();

    DocumentService &m_service;
    DocumentKind m_kind;
    QList<OrderSummary> m_orders;
    QList<DocumentLine> m_lines;
    std::optional<Choice> m_choice;

    QTableView *m_orderGrid;
    StringGridModel *m_orderModel;
    StringGridModel *m_lineModel;
    QPushButton *m_choose;
};
