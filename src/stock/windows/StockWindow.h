#pragma once

#include "common/session/Session.h"
#include "stock/StockService.h"

#include <QDialog>

class Database;
class PrintDatabase;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QTableView;
class StringGridModel;

// 库存管理查询: opened by 库存明细 (query) and 库存编辑 (editing) in the menu
// 库存管理; lists, searches and values the stock, and in editing mode opens
// the correction of one stock row.
class StockWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Query, Editing };

    StockWindow(Database &db, PrintDatabase &printDb, const Session &session, Mode mode, QWidget *parent = nullptr);

    // The window maximised and modal.
    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session, Mode mode);

    // Categories, the whole stock's figures and every row, as on opening.
    void load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSearch();
    QWidget *buildAnalysis();

    // Reads every stock row into the grid and the whole-stock figures.
    void showAllGoods();
    void showRows(const QList<StockRow> &rows);
    void showCategory(QListWidgetItem *item);
    void showGoods(const QModelIndex &index);
    void chooseSearchColumn(int column);
    void search();
    void pickDate(QCalendarWidget *calendar);
    void resetKeywordColour();
    void resetLowerBlock();
    void adjustPrices();
    void editRow();
    void exportGrid();
    void print();

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    StockService m_service;
    QList<StockRow> m_shown;

    QPushButton *m_edit;
    QListWidget *m_categories;
    QTableView *m_grid;
    StringGridModel *m_model;
    QComboBox *m_searchColumn;
    QLineEdit *m_keyword;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QCheckBox *m_period;
    QCheckBox *m_fuzzy;
    QCalendarWidget *m_fromCalendar;
    QCalendarWidget *m_toCalendar;

    QLabel *m_kinds;
    QLabel *m_totalQuantity;
    QLabel *m_categoryCount;
    QLabel *m_cost;
    QLabel *m_retailValue;
    QLabel *m_profit;
    QLabel *m_lowerCaption;
    QLabel *m_lowerKinds;
    QLabel *m_lowerQuantity;
    QLabel *m_lowerRetailValue;
    QLabel *m_lowerCost;
    QLabel *m_lowerProfit;
    QLabel *m_lowerDate;
};
