#pragma once

#include "stock/RecordCorrectionService.h"

#include <QDialog>

class Database;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// 数据修改: opened by 商品编辑 of the stock list for one stock row, and by the
// detail registers' edit modes for one document line; corrects that one row.
class RecordCorrectionWindow : public QDialog
{
    Q_OBJECT

public:
    // `operatorId` is who corrects: the stock ledger records it.
    RecordCorrectionWindow(Database &db, const CorrectionKey &key, const QString &operatorId, QWidget *parent = nullptr);

    // Loads the row and shows the window modally; a row that is gone is
    // reported instead.
    static void open(QWidget *parent, Database &db, const CorrectionKey &key, const QString &operatorId);

    // Fills the fields from the stored row; false when it is gone.
    bool load();

private:
    QGroupBox *buildFields();
    void recomputeAmount(bool priceChanged);
    void save();

    Database &m_db;
    CorrectionKey m_key;
    QString m_operator;
    RecordCorrectionService m_service;
    // The row as loaded: a save changes it only while it still holds this.
    CorrectionRecord m_loaded;
    // The stored unit price, which the amount follows.
    Money m_price;

    QGroupBox *m_group;
    QLineEdit *m_keyField;
    QLineEdit *m_name;
    QLineEdit *m_shortCode;
    QComboBox *m_category;
    QComboBox *m_size;
    QComboBox *m_unit;
    QLineEdit *m_priceField;
    QLineEdit *m_quantity;
    QLineEdit *m_amount;
    QLineEdit *m_handler;
    QLabel *m_handlerLabel;
    QLineEdit *m_entryDate;
    QLabel *m_entryDateLabel;
    QLineEdit *m_changeDate;
    QLineEdit *m_partner;
    QLineEdit *m_remark;
};
