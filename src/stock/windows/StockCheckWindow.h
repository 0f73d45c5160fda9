#pragma once

#include "masterdata/GoodsCatalogService.h"
#include "stock/StockCheckService.h"

#include <QDialog>

class Database;
class QLabel;
class QPushButton;
class QTableView;
class StringGridModel;

// 库存核对: opened by 库存核对 in the menu 库存管理. Lists every barcode whose
// stock row disagrees with its ledger movements or its audited register
// lines, and the barcodes that several goods share; exports the list.
class StockCheckWindow : public QDialog
{
    Q_OBJECT

public:
    explicit StockCheckWindow(Database &db, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db);

    // Runs the check and shows what it found.
    void load();

    // The line over the list once the check found nothing to report.
    static QString agreementText();

private:
    void exportGrid();

    StockCheckService m_check;
    GoodsCatalogService m_goods;

    QLabel *m_verdict;
    QLabel *m_shared;
    QTableView *m_grid;
    StringGridModel *m_model;
    QPushButton *m_export;
};
