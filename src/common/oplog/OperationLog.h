#pragma once

#include "grid/PagedGridModel.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class Database;

// The operations the log records, as its 操作 column and the window's
// filter name them: the names the program's own menus and buttons use.
namespace LoggedAction {
inline const QString Audit = QStringLiteral("审核");
inline const QString Cancel = QStringLiteral("撤销");
inline const QString Reversal = QStringLiteral("反审核");
inline const QString Correction = QStringLiteral("更正");
inline const QString Deletion = QStringLiteral("删除");
inline const QString StockEdit = QStringLiteral("库存编辑");
inline const QString PriceAdjustment = QStringLiteral("商品调价");
inline const QString MonthEndClosing = QStringLiteral("月末结账");
inline const QString Restore = QStringLiteral("数据还原");
inline const QString Initialisation = QStringLiteral("数据初始化");
inline const QString UserCreated = QStringLiteral("创建用户");
inline const QString UserChanged = QStringLiteral("修改用户");
inline const QString UserDeleted = QStringLiteral("删除用户");
inline const QString PasswordChanged = QStringLiteral("修改密码");
inline const QString PermissionsChanged = QStringLiteral("修改权限");
inline const QString AccountSetCreated = QStringLiteral("帐套创建");
inline const QString AccountSetDeleted = QStringLiteral("帐套删除");

// Every action, in the order the window's filter offers them.
const QStringList &all();
}

// Which log rows a listing shows: entries from `from` to `to` (both days
// included), of one operator and one action. An invalid date leaves its end
// of the range open; an empty user or action matches every one.
struct LogFilter
{
    QDate from;
    QDate to;
    QString user;
    QString action;
};

// Positions of the listing's columns.
namespace LogColumn {
enum { Time, User, Workstation, Action, Table, Key, Detail, Count };
}

// The operation log (操作日志, table CZ_RZB): one row per audit, reversal,
// cancel, correction, deletion, stock edit, price adjustment, month-end
// closing, restore, initialisation, user and permission change and
// account-set creation or deletion. A row is written by the transaction that
// makes the change, so a change is logged exactly when it stays: a refused or
// rolled-back write leaves no row. Each row holds the application clock's
// time, the operator, the workstation, the action, the table and key of
// what changed and a short "before → after" text.
class OperationLog
{
public:
    static const QString Table;

    // Writes one row; call it inside the transaction that makes the change
    // (the account set's own, on `db`), after the change has succeeded:
    //
    //     Transaction transaction(m_db);
    //     ... the change, refusing by throwing ...
    //     OperationLog::record(m_db, operatorId, LoggedAction::Audit, info.table, number,
    //                          OperationLog::change(NotAudited, Audited));
    //     transaction.commit();
    static void record(Database &db, const QString &operatorId, const QString &action, const QString &table,
                       const QString &key, const QString &detail);

    // "before → after".
    static QString change(const QString &before, const QString &after);
    // "label before → after", or nothing when the two are equal; several
    // joined with "；" make one detail text.
    static QString fieldChange(const QString &label, const QString &before, const QString &after);
    static QString joined(const QStringList &parts);

    explicit OperationLog(Database &db) : m_db(db) {}

    static QStringList titles();
    // The rows of the filter in the order they were written, cells as
    // LogColumn orders them, read page by page.
    std::unique_ptr<RowPager> list(const LogFilter &filter);
    // Every operator the log names, for the window's filter.
    QStringList users();

private:
    Database &m_db;
};
