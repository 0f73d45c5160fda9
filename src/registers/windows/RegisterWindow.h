#pragma once

#include "common/session/Session.h"
#include "registers/RegisterService.h"

#include <QDialog>

class Database;
class PagedGridModel;
class PrintDatabase;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

// 信息管理: the detail registers, opened by 采购明细, 销售明细, the two
// 数据编辑 commands (which may pass a line to the correction window) and the
// two return registers; lists a month, everything or a search, shows one
// line, deletes one purchase or sales line, prints and exports.
class RegisterWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Purchases, PurchaseEditing, Sales, SalesEditing, PurchaseReturns, SalesReturns };

    RegisterWindow(Database &db, PrintDatabase &printDb, const Session &session, Mode mode,
                   QWidget *parent = nullptr);

    // The current month's lines in the window, maximised and modal.
    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session, Mode mode);

    // The categories of the panel and the current month's lines.
    void load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSearch();
    QGroupBox *buildPanel();

    void list(const RegisterScope &scope);
    void showMonth();
    void showAll();
    void search();
    void showLine(const QModelIndex &index);
    void correctLine();
    void deleteLine();
    // Asks when deleting the line moves stock; true to go on.
    bool confirmStockChange(qint64 id);
    void enterDocument();
    void exportGrid();
    void print();
    qint64 rowKey(int row) const;

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    Mode m_mode;
    RegisterKind m_kind;
    RegisterService m_service;
    // The line double-clicked into the panel; 0 before any.
    qint64 m_pickedId = 0;

    PagedGridModel *m_model;
    QTableView *m_grid;
    QLabel *m_count;
    QLabel *m_hint;
    QComboBox *m_field;
    QLineEdit *m_keyword;
    QDateEdit *m_from;
    QDateEdit *m_to;

    QLineEdit *m_number;
    QLineEdit *m_name;
    QLineEdit *m_shortCode;
    QComboBox *m_category;
    QLineEdit *m_size;
    QLineEdit *m_unit;
    QLineEdit *m_price;
    QLineEdit *m_quantity;
    QLineEdit *m_partner;
    QLineEdit *m_amount;
    QLineEdit *m_entryDate;
    QLineEdit *m_documentDate;
    QLineEdit *m_handler;
    QLineEdit *m_operator;
    QLineEdit *m_remark;
};
