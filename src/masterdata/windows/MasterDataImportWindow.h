#pragma once

#include "masterdata/MasterDataImport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class StringGridModel;

// 导入: opened by the 导入 buttons of 商品信息维护 and 客户/供应商资料管理.
// Reads goods, customers or suppliers from an .xlsx or .csv file, lets the
// user say which field each column fills, shows what becomes of every row
// and imports them all at once.
class MasterDataImportWindow : public QDialog
{
    Q_OBJECT

public:
    MasterDataImportWindow(Database &db, ImportKind kind, QWidget *parent = nullptr);

    // Shows the window modally; true when rows were imported.
    static bool open(QWidget *parent, Database &db, ImportKind kind);

    // Reads the file, matches its titles and checks its rows; false after a
    // message when the file cannot be read.
    bool loadFile(const QString &path);

private:
    void chooseFile();
    // One line per column of the title row: its letter and title, and the field it fills.
    void showColumns();
    QList<int> chosenMapping() const;
    // Checks the rows against the current mapping and shows the result.
    void checkRows();
    void importRows();

    Database &m_db;
    ImportKind m_kind;
    MasterDataImport m_import;
    MasterDataImport::Table m_table;
    MasterDataImport::Preview m_preview;

    QLineEdit *m_path;
    QTableWidget *m_columns;
    QCheckBox *m_updateExisting;
    QTableView *m_grid;
    StringGridModel *m_model;
    QLabel *m_summary;
    QLabel *m_source;   // the sheet read and the row its titles are in
    QPushButton *m_importButton;
};
