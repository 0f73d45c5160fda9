/*
 * Shows the rules NumberingRuleService reads as a flat, display-only table with one row per rule;
 * reload() fills it and refreshes it.
 */
#include "masterdata/NumberingRuleModel.h"

NumberingRuleModel::NumberingRuleModel(Database &db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_service(db)
{
}

void NumberingRuleModel::reload()
{
    // The rules are read before the reset begins, so a failing query throws while the model still
    // shows its old rows.
    const QList<NumberingRule> rules = m_service.rules();
    beginResetModel();
    m_rules = rules;
    endResetModel();
}

int NumberingRuleModel::rowCount(const QModelIndex &parent) const
{
    // A table model has no child rows, so any valid parent gets zero rows and, below, zero
    // columns.
    return parent.isValid() ? 0 : int(m_rules.size());
}

int NumberingRuleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NumberingRuleModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const NumberingRule &rule = m_rules.at(index.row());
    switch (index.column()) {
    case SystemNumberColumn:
        return rule.systemNumber;
    case PrefixColumn:
        return rule.prefix;
    case TypeColumn:
        return rule.numberType;
    }
    return {};
}

QVariant NumberingRuleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SystemNumberColumn:
        return QStringLiteral("系统编号");
    case PrefixColumn:
        return QStringLiteral("编码名称");
    case TypeColumn:
        return QStringLiteral("编码类型");
    }
    return {};
}
