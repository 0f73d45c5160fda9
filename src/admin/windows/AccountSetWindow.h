#pragma once

#include "admin/AccountSetService.h"

#include <QDialog>

class QLineEdit;
class QModelIndex;
class QTableView;
class StringGridModel;

// 帐套管理 (TForm13), opened by 帐套创建 (N77) and 帐套编辑 (N78) in the system
// account set: lists the account sets, creates one from the template and
// deletes one chosen from the list.
class AccountSetWindow : public QDialog
{
    Q_OBJECT

public:
    // `inUseCode` is the account set of the running login, which stays;
    // creations and deletions are logged under `operatorId`.
    AccountSetWindow(const ConnectionSettings &settings, const QString &inUseCode, const QString &operatorId,
                     QWidget *parent = nullptr);

    // exec() gives this when the program has to end at once.
    static constexpr int EndProgram = 2;

    // True when the program has to end at once.
    static bool open(QWidget *parent, const ConnectionSettings &settings, const QString &inUseCode,
                     const QString &operatorId);

    // Reads ZTXXB into the list.
    void reload();

private:
    void rowDoubleClicked(const QModelIndex &index);
    void create();
    void remove();

    AccountSetService m_service;
    QString m_inUseCode;
    QString m_operatorId;
    StringGridModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_name;
    QLineEdit *m_code;
};
