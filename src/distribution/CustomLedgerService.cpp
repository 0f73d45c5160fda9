/*
 * Keeps the zdyps barcode ledger, where each record moves from in stock to awaiting audit to
 * audited. Every status UPDATE names the status it expects in its WHERE clause, so a record
 * another workstation has already moved is left alone and shows up as zero affected rows. Every
 * barcode passes through barcodeOf before it is bound, so lookups, inserts and updates all compare
 * the same ASCII, trimmed form. The list operations run their statements inside one Transaction
 * and commit only after the last line has run. find and awaitingAudit share first(), while search
 * and stockListing return whole lists.
 */
#include "distribution/CustomLedgerService.h"

#include "UserError.h"
#include "grid/SqlRowPager.h"
#include "masterdata/TextSearch.h"
#include "values/AsciiForms.h"
#include "values/DateText.h"
#include "values/EntryLimits.h"

#include <QSet>

namespace {

// readRecord reads these columns by position, so a change to this order must be matched there.
const QString kColumns = QStringLiteral("tm, sl, je, rq, zt, bz, jbr, psrq");
const QString kHint = QStringLiteral("提示");

// Barcodes are stored and compared in ASCII, however they were typed.
QString barcodeOf(const QString &typed)
{
    return toAsciiForms(typed).trimmed();
}

// Index 0 is tm through index 7 psrq, in the order of kColumns.
CustomRecord readRecord(const QSqlQuery &row)
{
    CustomRecord record;
    record.barcode = row.value(0).toString();
    record.quantity = row.value(1).toLongLong();
    record.amount = moneyFromSql(row.value(2));
    record.receivedOn = row.value(3).toString();
    record.status = row.value(4).toString();
    record.remark = row.value(5).toString();
    record.salesperson = row.value(6).toString();
    record.handedOverOn = row.value(7).toString();
    return record;
}

// The search columns by their place in the list; amounts are searched in the
// form the backend writes them.
QString searchColumn(CustomSearchColumn column)
{
    switch (column) {
    case CustomSearchColumn::Barcode:
        return QStringLiteral("tm");
    case CustomSearchColumn::Salesperson:
        return QStringLiteral("jbr");
    case CustomSearchColumn::Status:
        return QStringLiteral("zt");
    case CustomSearchColumn::Amount:
        return QStringLiteral("CAST(je AS VARCHAR(40))");
    }
    // Reached only for a value outside the named cases; it falls back to the barcode column.
    return QStringLiteral("tm");
}

// The listing with its running line number in front, counted from the
// first row of the whole listing, whichever page is read.
class NumberedStockPager : public SqlRowPager
{
public:
    using SqlRowPager::SqlRowPager;

    // The number depends only on offset, not on earlier reads: a page read with offset 50 and
    // limit 25 is numbered 51 to 75, and that number becomes the first column.
    QList<QStringList> rows(qsizetype offset, qsizetype limit) override
    {
        QList<QStringList> page = SqlRowPager::rows(offset, limit);
        for (qsizetype i = 0; i < page.size(); ++i)
            page[i].prepend(QString::number(offset + i + 1));
        return page;
    }
};

}

CustomLedgerService::CustomLedgerService(Database &db)
    : m_db(db)
{
}

// condition is spliced into the SQL text, so callers pass fixed text with placeholders and put the
// values in params. ORDER BY ID makes the earliest stored row win when several match.
std::optional<CustomRecord> CustomLedgerService::first(const QString &condition, const SqlParams &params)
{
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM zdyps WHERE ") + condition + QStringLiteral(" ORDER BY ID"),
        params);
    if (!query.next())
        return std::nullopt;
    return readRecord(query);
}

std::optional<CustomRecord> CustomLedgerService::find(const QString &barcode)
{
    return first(QStringLiteral("tm = :tm"), {{QStringLiteral(":tm"), barcodeOf(barcode)}});
}

std::optional<CustomRecord> CustomLedgerService::awaitingAudit(const QString &barcode)
{
    return first(QStringLiteral("tm = :tm AND zt = :zt"),
                 {{QStringLiteral(":tm"), barcodeOf(barcode)}, {QStringLiteral(":zt"), CustomStatus::AwaitingAudit}});
}

void CustomLedgerService::receive(const QList<CustomReceipt> &lines)
{
    // Every check runs before the transaction opens, so a refused list writes nothing.
    if (lines.isEmpty())
        throw UserError(QStringLiteral("没有需要保存的入库信息，请先扫描商品条码"), kHint);
    // seen holds normalised barcodes, so two lines that differ only in the forms toAsciiForms
    // folds, or in surrounding spaces, count as the same barcode.
    QSet<QString> seen;
    for (const CustomReceipt &line : lines) {
        const QString barcode = barcodeOf(line.barcode);
        if (barcode.isEmpty())
            throw UserError(QStringLiteral("商品条码不能为空"), kHint);
        if (seen.contains(barcode))
            throw UserError(QStringLiteral("条码 %1：商品信息已经存在，请勿重复输入").arg(barcode), kHint);
        if (line.quantity > EntryLimits::MaxQuantity)
            throw UserError(QStringLiteral("条码 %1：").arg(barcode) + EntryLimits::quantityTooHigh(), kHint);
        seen.insert(barcode);
    }

    const QString takenText = QStringLiteral("条码 %1：该条码库存中已经存在，无法录入");
    Transaction transaction(m_db);
    // Prepared once and run again for each line with new bindings.
    QSqlQuery insert = m_db.prepare(QStringLiteral(
        "INSERT INTO zdyps (tm, sl, je, rq, zt, bz) VALUES (:tm, :sl, :je, :rq, :zt, :bz)"));
    for (const CustomReceipt &line : lines) {
        const QString barcode = barcodeOf(line.barcode);
        // An existing record is caught only through the backend's unique violation; any other
        // DbError is rethrown unchanged, and either way commit below is never reached.
        try {
            Database::run(insert, {{QStringLiteral(":tm"), barcode},
                                   {QStringLiteral(":sl"), line.quantity},
                                   {QStringLiteral(":je"), line.amount.toPlainText()},
                                   {QStringLiteral(":rq"), DateText::day(line.receivedOn)},
                                   {QStringLiteral(":zt"), CustomStatus::InStock},
                                   {QStringLiteral(":bz"), line.remark}});
        } catch (const DbError &error) {
            // The barcode is stored already, perhaps by another workstation a moment ago.
            if (m_db.isUniqueViolation(error))
                throw UserError(takenText.arg(barcode), kHint);
            throw;
        }
    }
    transaction.commit();
}

HandoverResult CustomLedgerService::handOver(const QList<CustomHandover> &lines, const QDate &date)
{
    if (lines.isEmpty())
        throw UserError(QStringLiteral("没有需要配送的信息，请先扫描商品条码"), kHint);
    HandoverResult result;
    Transaction transaction(m_db);
    // The zt = :current condition moves only records still in stock, so a second hand-over of the
    // same barcode changes nothing.
    QSqlQuery update = m_db.prepare(QStringLiteral(
        "UPDATE zdyps SET jbr = :jbr, zt = :next, psrq = :psrq WHERE tm = :tm AND zt = :current"));
    for (const CustomHandover &line : lines) {
        const QString barcode = barcodeOf(line.barcode);
        Database::run(update, {{QStringLiteral(":jbr"), line.salesperson},
                               {QStringLiteral(":next"), CustomStatus::AwaitingAudit},
                               {QStringLiteral(":psrq"), DateText::day(date)},
                               {QStringLiteral(":tm"), barcode},
                               {QStringLiteral(":current"), CustomStatus::InStock}});
        // With no row changed, find tells why: a record in another status goes to notInStock, no
        // record at all goes to missing. For example, an in-stock A is handed over, an already
        // awaiting B lands in notInStock, and an unknown C lands in missing.
        if (update.numRowsAffected() > 0)
            result.handedOver << barcode;
        else if (find(barcode))
            result.notInStock << barcode;
        else
            result.missing << barcode;
    }
    transaction.commit();
    return result;
}

CustomLedgerService::AuditResult CustomLedgerService::audit(const QString &barcode, const QString &remark)
{
    const QString code = barcodeOf(barcode);
    // A single audit runs as one statement without a Transaction.
    const int changed = m_db.execAffected(
        QStringLiteral("UPDATE zdyps SET zt = :next, bz = :bz WHERE tm = :tm AND zt = :current"),
        {{QStringLiteral(":next"), CustomStatus::Audited},
         {QStringLiteral(":bz"), remark},
         {QStringLiteral(":tm"), code},
         {QStringLiteral(":current"), CustomStatus::AwaitingAudit}});
    if (changed > 0)
        return AuditResult::Audited;
    // When nothing changed, the record's current status picks the answer: Audited gives
    // AlreadyAudited; a missing record or one in any other status gives NotAuditable.
    const std::optional<CustomRecord> record = find(code);
    return record && record->status == CustomStatus::Audited ? AuditResult::AlreadyAudited
                                                             : AuditResult::NotAuditable;
}

// Unlike receive and handOver, an empty list throws nothing and returns an empty list.
QStringList CustomLedgerService::auditAll(const QList<CustomRemark> &lines)
{
    QStringList audited;
    Transaction transaction(m_db);
    QSqlQuery update = m_db.prepare(
        QStringLiteral("UPDATE zdyps SET zt = :next, bz = :bz WHERE tm = :tm AND zt = :current"));
    for (const CustomRemark &line : lines) {
        const QString barcode = barcodeOf(line.barcode);
        Database::run(update, {{QStringLiteral(":next"), CustomStatus::Audited},
                               {QStringLiteral(":bz"), line.remark},
                               {QStringLiteral(":tm"), barcode},
                               {QStringLiteral(":current"), CustomStatus::AwaitingAudit}});
        // Lines whose record is not awaiting audit are skipped silently; only barcodes that
        // actually changed are returned.
        if (update.numRowsAffected() > 0)
            audited << barcode;
    }
    transaction.commit();
    return audited;
}

bool CustomLedgerService::remove(const QString &barcode)
{
    // Deletes every row with that barcode; the result is true when at least one row went.
    return m_db.execAffected(QStringLiteral("DELETE FROM zdyps WHERE tm = :tm"),
                             {{QStringLiteral(":tm"), barcodeOf(barcode)}})
           > 0;
}

QList<CustomRecord> CustomLedgerService::search(const CustomSearch &search)
{
    // Barcodes and amounts are typed like codes; names and statuses as they are.
    const bool codeLike = search.column == CustomSearchColumn::Barcode || search.column == CustomSearchColumn::Amount;
    // The keyword is folded to ASCII only for barcode and amount searches, matching how those
    // columns are stored.
    TextCondition condition = TextSearch::contains(searchColumn(search.column),
                                                   codeLike ? toAsciiForms(search.keyword) : search.keyword);
    if (search.period) {
        // Both ends are inclusive, and the bounds are added to the condition's SQL and to its
        // params together.
        condition.sql += QStringLiteral(" AND psrq >= :from AND psrq <= :to");
        condition.params.insert(QStringLiteral(":from"), DateText::day(search.from));
        condition.params.insert(QStringLiteral(":to"), DateText::day(search.to));
    }
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM zdyps WHERE ")
                                    + condition.sql + QStringLiteral(" ORDER BY ID"),
                                condition.params);
    QList<CustomRecord> records;
    while (query.next())
        records << readRecord(query);
    return records;
}

std::unique_ptr<RowPager> CustomLedgerService::stockListing(bool allDates, const QDate &from, const QDate &to)
{
    SqlRowPager::Listing listing{QStringLiteral("tm, sl, je, rq, bz"), QStringLiteral("zdyps"), QString(), {},
                                 QStringLiteral("ID")};
    // With allDates the where clause and params stay empty, so every record is listed.
    if (!allDates) {
        listing.where = QStringLiteral("rq >= :from AND rq <= :to");
        listing.params = {{QStringLiteral(":from"), DateText::day(from)}, {QStringLiteral(":to"), DateText::day(to)}};
    }
    // The mapper yields five texts per row; NumberedStockPager puts the line number in front as
    // the sixth.
    return std::make_unique<NumberedStockPager>(m_db, std::move(listing), [](const QSqlQuery &row) {
        return QStringList{row.value(0).toString(), row.value(1).toString(),
                           moneyFromSql(row.value(2)).toPlainText(), row.value(3).toString(),
                           row.value(4).toString()};
    });
}
