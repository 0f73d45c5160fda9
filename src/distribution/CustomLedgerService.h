#pragma once

#include "db/Database.h"
#include "grid/PagedGridModel.h"
#include "values/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The custom barcode ledger (table zdyps): one record per barcoded item, apart
// from the goods catalogue and the stock. A record is received into stock,
// handed to a salesperson and then audited; each step moves it on only from
// the status before it, so two workstations can never take the same record
// the same step twice.
namespace CustomStatus {
inline const QString InStock = QStringLiteral("库存");
inline const QString AwaitingAudit = QStringLiteral("未审核");
inline const QString Audited = QStringLiteral("已审核");
}

struct CustomRecord
{
    QString barcode;
    qint64 quantity = 0;
    Money amount;
    QString receivedOn;   // yyyy-MM-dd
    QString status;
    QString remark;
    QString salesperson;
    QString handedOverOn; // yyyy-MM-dd, empty until handed over
};

// One scanned item of an inbound list.
struct CustomReceipt
{
    QString barcode;
    qint64 quantity = 0;
    Money amount;
    QDate receivedOn;
    QString remark;
};

struct CustomHandover
{
    QString barcode;
    QString salesperson;
};

// What a hand-over did with each line: lines whose record went away, or left
// stock through another workstation, in the meantime are named, not lost.
struct HandoverResult
{
    QStringList handedOver;
    QStringList missing;
    QStringList notInStock;
};

// The columns the audit search offers, in the order of its list.
enum class CustomSearchColumn { Barcode, Salesperson, Status, Amount };

struct CustomSearch
{
    CustomSearchColumn column = CustomSearchColumn::Barcode;
    QString keyword;
    // Limits the search to records handed over between from and to.
    bool period = false;
    QDate from;
    QDate to;
};

struct CustomRemark
{
    QString barcode;
    QString remark;
};

class CustomLedgerService
{
public:
    enum class AuditResult { Audited, AlreadyAudited, NotAuditable };

    explicit CustomLedgerService(Database &db);

    std::optional<CustomRecord> find(const QString &barcode);
    // The record when it waits for audit.
    std::optional<CustomRecord> awaitingAudit(const QString &barcode);

    // Stores the list in one go with status "库存"; throws UserError for an
    // empty list, a barcode twice in it, or a barcode that has a record.
    void receive(const QList<CustomReceipt> &lines);
    // Hands every line still in stock to its salesperson, in one go; throws
    // UserError for an empty list.
    HandoverResult handOver(const QList<CustomHandover> &lines, const QDate &date);
    // Audits a record that waits for audit, keeping the remark given.
    AuditResult audit(const QString &barcode, const QString &remark);
    // Audits every record of the list that still waits for audit, in one go;
    // returns the barcodes audited.
    QStringList auditAll(const QList<CustomRemark> &lines);
    // Removes the barcode's record whatever its status; false when there was none.
    bool remove(const QString &barcode);

    QList<CustomRecord> search(const CustomSearch &search);
    // Every record, or those received between from and to, as the inbound
    // grid shows them (line number, barcode, quantity, amount, date, remark),
    // read page by page.
    std::unique_ptr<RowPager> stockListing(bool allDates, const QDate &from, const QDate &to);

private:
    std::optional<CustomRecord> first(const QString &condition, const SqlParams &params);

    Database &m_db;
};
