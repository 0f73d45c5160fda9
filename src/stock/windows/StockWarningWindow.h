#pragma once

#include "stock/StockService.h"

#include <QDialog>

class Database;
struct Session;
class QLabel;
class QModelIndex;
class QTableView;
class QTimer;
class StringGridModel;

// 库存量预警: slides up in the bottom right corner after login (when switched
// on), from 显示预警 and its menu item 库存商品, and from the command 库存预警;
// lists the goods at or below the warning threshold.
class StockWarningWindow : public QDialog
{
    Q_OBJECT

public:
    StockWarningWindow(Database &db, qint64 threshold, QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, const Session &session, qint64 threshold);

    void load();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void slide();
    void showDetails(const QModelIndex &index);
    void setPopUpAfterLogin(bool dontRemind);

    StockService m_service;
    qint64 m_threshold;
    QList<StockRow> m_rows;

    QLabel *m_caption;
    QTableView *m_grid;
    StringGridModel *m_model;
    QTimer *m_slide;
};
