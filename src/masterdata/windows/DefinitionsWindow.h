#pragma once

#include "masterdata/DefinitionListService.h"

#include <QDialog>

#include <memory>

class Database;
class DefinitionListModel;
class NumberingRuleModel;
class NumberingRuleService;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolButton;
struct StockWarningSettings;

// 基本信息定义: opened from the menu 基础信息 for one definition list
// (商品单位定义 … 开户银行定义), the numbering rules (单号编码定义) or the
// stock warning (库存预警定义); the opener's mode shows one of three groups.
class DefinitionsWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { DefinitionList, NumberingRules, StockWarning };

    DefinitionsWindow(Database &db, Mode mode, QWidget *parent = nullptr);
    ~DefinitionsWindow() override;

    // M5H … M13H
    static void openDefinitionList(QWidget *parent, Database &db, DefinitionTable table);
    // M14H
    static void openNumberingRules(QWidget *parent, Database &db);
    // N40H
    static void openStockWarning(QWidget *parent, Database &db);

    // What the openers set before showing the window; one list per window.
    void showDefinitionList(DefinitionTable table);
    void showNumberingRules();
    void showStockWarning(const StockWarningSettings &settings);

    void done(int result) override;

private:
    QGroupBox *buildListGroup();
    QGroupBox *buildRulesGroup();
    QGroupBox *buildWarningGroup();

    // Definitions list
    void moveTo(int row);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void insertRow();
    void deleteRow();
    void updateNavigator();

    // Numbering rules
    void kindChosen();
    void prefixEdited(const QString &prefix);
    void addOrCancel();
    void ruleChosen(const QModelIndex &index);
    void changeOrCancel();
    void saveRule();
    void deleteRule();
    void reloadRules();
    void setRuleButtons(bool add, bool change, bool remove, bool save);
    void openPrefixForAdding();

    // Stock warning
    void saveWarning();

    Database &m_db;

    QGroupBox *m_listGroup;
    QTableView *m_listGrid;
    DefinitionListModel *m_listModel = nullptr;
    QList<QToolButton *> m_navigator;

    QGroupBox *m_rulesGroup;
    std::unique_ptr<NumberingRuleService> m_rules;
    NumberingRuleModel *m_rulesModel;
    QLineEdit *m_systemNumber;
    QLineEdit *m_prefix;
    QComboBox *m_kind;
    QPushButton *m_add;
    QPushButton *m_change;
    QPushButton *m_delete;
    QPushButton *m_save;
    QTableView *m_rulesGrid;
    QStatusBar *m_status;

    QGroupBox *m_warningGroup;
    QLineEdit *m_floor;
    QCheckBox *m_popUp;
};
