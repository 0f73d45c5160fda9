#pragma once

#include "reports/LookupService.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class StringGridModel;

// What a pick hands back to the opener: the picked list row (without "序号")
// and, in the goods and return modes, the whole record behind it.
struct LookupPick
{
    QStringList row;
    QVariantMap record;
};

// "综合查询": the one look-up window. The opener chooses the list by its
// kind and receives the picked row through onPick; the window then closes.
class LookupWindow : public QDialog
{
    Q_OBJECT

public:
    using PickHandler = std::function<void(const LookupPick &)>;

    LookupWindow(Database &db, LookupKind kind, PickHandler onPick, QWidget *parent = nullptr);

    void search();
    void pick();

private:
    void fill(const QList<QStringList> &rows);

    LookupService m_service;
    const LookupMode &m_mode;
    PickHandler m_onPick;
    QList<QStringList> m_rows;

    QGroupBox *m_group;
    QLineEdit *m_keyword;
    QPushButton *m_search;
    QPushButton *m_pick;
    StringGridModel *m_model;
    QTableView *m_grid;
};
