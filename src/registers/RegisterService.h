#pragma once

#include "grid/PagedGridModel.h"
#include "stock/RegisterLineStock.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Database;

// The four detail registers: the lines that audited receipts, deliveries and
// returns left in SP_CGB, SP_XSB, CG_THB and XS_THB.
enum class RegisterKind { Purchases, Sales, PurchaseReturns, SalesReturns };

// The columns a register search looks in, in the order of its drop-down
// ("编号", "名称", "类型", "经办人").
enum class RegisterField { Number, Name, Category, Handler };

// Which lines a register lists.
struct RegisterScope
{
    enum class Kind { Month, All, Search };

    Kind kind = Kind::All;
    QDate dayInMonth;        // Month: any day of the month
    RegisterField field = RegisterField::Number;
    QString keyword;         // Search: found anywhere in the field
    QString from;            // Search: date texts "yyyy-MM-dd", both ends included
    QString to;

    // The lines entered (RDRQ) in the month of the given day.
    static RegisterScope month(const QDate &dayInMonth);
    static RegisterScope all();
    // The lines whose field holds the keyword and whose document date (entry
    // date in the return registers) lies from..to.
    static RegisterScope search(RegisterField field, const QString &keyword, const QString &from, const QString &to);
};

// One register line, read for the detail panel.
struct RegisterLine
{
    qint64 id = 0;
    QString number;        // RK_BH, SP_XSBH or TH_BH
    QString name;
    QString shortCode;
    QString category;
    QString size;
    QString unit;
    QString price;         // in the currency format
    QString quantity;
    QString partner;
    QString amount;        // in the currency format
    QString entryDate;     // RDRQ
    QString documentDate;  // RQ
    QString handler;
    QString operatorId;    // CZY
    QString remark;        // BZ
};

// Lists, reads and deletes register lines. Every line is named by its row
// key ID; the grids keep it in a hidden last column.
class RegisterService
{
public:
    explicit RegisterService(Database &db) : m_db(db) {}

    // The grid's titles, with the never-filled columns the grid keeps and
    // the hidden row-key column last.
    static QStringList gridTitles(RegisterKind kind);
    // The position of the hidden row-key column.
    static int rowKeyColumn(RegisterKind kind);
    // The table the register reads.
    static QString table(RegisterKind kind);
    // Returns lines moved stock when they were audited; a deleted line would
    // leave the stock wrong, so they cannot be deleted here.
    static bool canDelete(RegisterKind kind);

    // The listing in row-key order, cells as the grid shows them (amounts in
    // the currency format), read page by page.
    std::unique_ptr<RowPager> list(RegisterKind kind, const RegisterScope &scope);

    // The line with this row key; nullopt when it is gone.
    std::optional<RegisterLine> line(RegisterKind kind, qint64 id);

    // What remove() would do to stock, for the window to ask first; nullopt
    // when it moves none (see RegisterLineStock).
    std::optional<PlannedStockChange> plannedRemoval(RegisterKind kind, qint64 id);

    // Deletes exactly that line in one transaction, moving back the stock
    // its audit moved (删除, recorded under `operatorId`); false when it is
    // gone. The deletion is logged too. Throws ClosedRecordError when its month is closed, UserError
    // while returns not cancelled take back from it or when the stock
    // would leave its range. Only registers that canDelete() take it.
    bool remove(RegisterKind kind, qint64 id, const QString &operatorId);

    // The correction's name for the register's table.
    static CorrectionTable correctionTable(RegisterKind kind);

private:
    Database &m_db;
};
