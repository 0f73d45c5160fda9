#pragma once

#include "masterdata/NumberingRuleService.h"

#include <QAbstractTableModel>

// The numbering rules as the editor lists them; read-only, since every
// change goes through the checks of NumberingRuleService.
class NumberingRuleModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SystemNumberColumn, PrefixColumn, TypeColumn, ColumnCount };

    explicit NumberingRuleModel(Database &db, QObject *parent = nullptr);

    void reload();
    NumberingRule rule(int row) const { return m_rules.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    NumberingRuleService m_service;
    QList<NumberingRule> m_rules;
};
