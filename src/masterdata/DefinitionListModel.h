#pragma once

#include "masterdata/DefinitionListService.h"

#include <QAbstractTableModel>

// A definition table edited in place, as a data-bound grid edits it: a new
// or changed row is written back when the cursor leaves it (submitRow), a new
// row left empty is dropped, a deleted row is removed at once. Database
// failures throw DbError and leave the row as it was typed.
class DefinitionListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    DefinitionListModel(Database &db, DefinitionTable table, QObject *parent = nullptr);

    DefinitionTable table() const { return m_table; }
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // An empty, not yet stored row before `row` (at the end when row == rowCount()).
    void insertEmptyRow(int row);
    void deleteRow(int row);
    // The cursor leaves `row`.
    void submitRow(int row);
    // Every row still being typed, when the window closes.
    void submitAll();

private:
    struct Row
    {
        DefinitionRow stored;
        bool changed = false;
    };

    void dropRow(int row);
    // Inserts or updates; returns the row's ID.
    qint64 store(const DefinitionRow &row);

    Database &m_db;
    DefinitionListService m_service;
    DefinitionTable m_table;
    QStringList m_columns;
    QList<Row> m_rows;
    // A view moves its cursor off a row that is being removed; that row is not stored.
    bool m_removing = false;
};
