#pragma once

#include "stock/PriceAdjustmentService.h"

#include <QDialog>

#include <optional>

class Database;
struct Session;
class QComboBox;
class QLineEdit;
class QModelIndex;
class QRadioButton;
class QTableView;
class StringGridModel;

// 商品调价: opened by 商品调价 in the menu 采购管理 and in the stock list; sets a
// new purchase or retail price of one goods item in the catalogue and in stock.
class PriceAdjustmentWindow : public QDialog
{
    Q_OBJECT

public:
    // Adjustments are logged under `operatorId`.
    PriceAdjustmentWindow(Database &db, const QString &operatorId, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, const Session &session);

    // Shows the catalogue, as on opening.
    void load();

private:
    void showGoods(const QList<PricedGoods> &goods);
    void search();
    void showStock();
    void pickRow(const QModelIndex &index);
    void announceKind(QRadioButton *choice);
    void adjust();
    PriceKind kind() const;
    // False after "请先选择调价类型" when neither price is chosen.
    bool kindChosen();

    PriceAdjustmentService m_service;
    QString m_operatorId;
    QList<PricedGoods> m_shown;
    // The goods item the next adjustment changes; none until a row is picked.
    std::optional<PricedGoods> m_chosen;

    QComboBox *m_searchColumn;
    QLineEdit *m_keyword;
    QTableView *m_grid;
    StringGridModel *m_model;
    QRadioButton *m_cost;
    QRadioButton *m_retail;
    QLineEdit *m_currentPrice;
    QLineEdit *m_newPrice;
};
