#pragma once

#include "common/session/Session.h"
#include "masterdata/GoodsCatalogService.h"

#include <QDialog>

class Database;
class PrintDatabase;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStatusBar;
class QTableView;
class PagedGridModel;

// 商品信息维护: opened by 商品信息定义 in the menu 基础信息; keeps the goods
// catalogue (add, change, delete, import, export, print).
class GoodsCatalogWindow : public QDialog
{
    Q_OBJECT

public:
    GoodsCatalogWindow(Database &db, PrintDatabase &printDb, const Session &session, QWidget *parent = nullptr);

    // N34H: the window maximised and modal.
    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session);

    // Fills the grid and the status line, as on opening.
    void load();

private:
    QGroupBox *buildEditGroup();
    QGroupBox *buildGridGroup();

    void pickRow(const QModelIndex &index);
    void add();
    void change();
    void save();
    void remove();
    void pickSupplier();
    void importGoods();
    void exportGrid();
    void print();

    // Refills the grid with its first page; false after a message when the
    // database failed.
    bool reloadGrid();
    // Reads the rows not shown yet, for print and export; false after a message.
    bool readWholeGrid();
    void showCounts(bool afterSave);
    void refillChoices();
    void clearFields();
    GoodsItem typedItem() const;

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    GoodsCatalogService m_service;
    // Set by 添加 for the code it proposed, cleared when a row is picked.
    bool m_codeProposed = false;

    QPushButton *m_save;
    QGroupBox *m_edit;
    QLineEdit *m_code;
    QLineEdit *m_barcode;
    QLineEdit *m_name;
    QLineEdit *m_shortCode;
    QComboBox *m_category;
    QComboBox *m_unit;
    QComboBox *m_size;
    QLineEdit *m_cost;
    QLineEdit *m_retail;
    QLineEdit *m_supplier;
    QLineEdit *m_remark;
    QTableView *m_grid;
    PagedGridModel *m_model;
    QStatusBar *m_status;
};
