#pragma once

#include "common/session/Session.h"
#include "documents/ReturnDraft.h"

#include <QDialog>

class PrintDatabase;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class StringGridModel;

// 退货登记 (M18 采购退货单, M29 销售退货单): goods sent back to suppliers or
// taken back from customers, each line against an audited receipt or delivery
// line, saved unaudited with one return number per line.
class ReturnWindow : public QDialog
{
    Q_OBJECT

public:
    ReturnWindow(Database &db, PrintDatabase &printDb, const Session &session, ReturnKind kind,
                 QWidget *parent = nullptr);

    static void open(QWidget *parent, Database &db, PrintDatabase &printDb, const Session &session, ReturnKind kind);

    // Proposes the first line's number; false after a message.
    bool load();

    void addLine();
    void deleteLine();
    void save();
    // The look-up of audited lines; the pick goes into `row`.
    void pickSource(int row);
    void pickHandler();
    // The quantity as typed into a line's cell; returns what the cell shows
    // after the check ("0" when refused, the refusal's box following once
    // the key is handled).
    QString typeQuantity(int row, const QString &typed);
    bool quantityEditable(int row) const { return m_draft.hasLine(row); }

private:
    void takeSource(int row, qint64 sourceLine);
    void showRows(int selectRow);
    void showRow(int row);
    // The refunds together, in the status bar.
    void showTotal();
    int currentRow() const;
    void exportLines();
    void print();
    // 明细: the matching return register.
    void openRegister();

    Database &m_db;
    PrintDatabase &m_printDb;
    Session m_session;
    ReturnKind m_kind;
    ReturnService m_service;
    ReturnDraft m_draft;

    QLineEdit *m_person;
    QDateEdit *m_returnDate;
    QLineEdit *m_entryDate;
    QLineEdit *m_remark;
    StringGridModel *m_model;
    QTableView *m_grid;
    QList<QLabel *> m_panels;
};
