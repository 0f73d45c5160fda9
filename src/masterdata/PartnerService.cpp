/*
 * Reads and writes customers or suppliers, taking table, column prefix, number type and kind list
 * from PartnerKind through tablesOf(). Each column is named by the prefix plus the field's suffix,
 * so one field order serves listing, search, the row writer and saves. Codes come from the
 * numbering: proposeCode() asks for the next one, while add() claims one inside a transaction.
 * Saves first pass requireComplete(), and a record that has vanished surfaces as UserError.
 */
#include "masterdata/PartnerService.h"

#include "masterdata/DefinitionListService.h"
#include "masterdata/TextSearch.h"
#include "numbering/Numbering.h"
#include "values/AppClock.h"
#include "values/AsciiForms.h"

namespace {

struct KindTables
{
    QString table;
    QString prefix;
    QString numberType;
    DefinitionTable kinds;
};

const KindTables &tablesOf(PartnerKind kind)
{
    // Built once on first call; any kind other than Customer gets the supplier tables.
    static const KindTables customers{QStringLiteral("KH_XXB"), QStringLiteral("KH_"), QStringLiteral("客户编号"),
                                      DefinitionTable::CustomerKinds};
    static const KindTables suppliers{QStringLiteral("GYS_XXB"), QStringLiteral("GYS_"), QStringLiteral("供应商编号"),
                                      DefinitionTable::SupplierKinds};
    return kind == PartnerKind::Customer ? customers : suppliers;
}

const QString kIncomplete = QStringLiteral("打\"*\"号为必填项,不能为空,请核对");
const QString kGone = QStringLiteral("该记录已不存在，可能已被其他工作站删除，请刷新表格");

void requireComplete(const PartnerRecord &partner)
{
    // The code is checked here and not in check(), which leaves it out, so a record whose code is
    // still blank passes check() alone.
    if (partner[PartnerField::Code].trimmed().isEmpty())
        throw UserError(kIncomplete);
    PartnerService::check(partner);
}

}

PartnerService::PartnerService(Database &db, PartnerKind kind)
    : m_db(db)
    , m_kind(kind)
{
}

QString PartnerService::kindWord(PartnerKind kind)
{
    return kind == PartnerKind::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
}

PartnerField PartnerService::searchField(SearchBy by)
{
    switch (by) {
    case SearchBy::Code: return PartnerField::Code;
    case SearchBy::ShortCode: return PartnerField::ShortCode;
    case SearchBy::Name: return PartnerField::Name;
    case SearchBy::Contact: return PartnerField::Contact;
    case SearchBy::Phone: return PartnerField::Phone;
    }
    // Reached only for a value outside the enum; it falls back to the code column.
    return PartnerField::Code;
}

bool PartnerService::isRequired(PartnerField field)
{
    return field == PartnerField::Code || field == PartnerField::Name || field == PartnerField::Contact
           || field == PartnerField::Phone;
}

void PartnerService::check(const PartnerRecord &partner)
{
    for (int field = 0; field < PartnerFieldCount; ++field) {
        // Every required field but the code must hold more than spaces. The first blank one throws
        // the same message, whichever field it is.
        if (PartnerField(field) != PartnerField::Code && isRequired(PartnerField(field))
            && partner.texts[size_t(field)].trimmed().isEmpty())
            throw UserError(kIncomplete);
    }
}

QStringList PartnerService::exportTitles(PartnerKind kind)
{
    const QString word = kindWord(kind);
    return {word + QStringLiteral("编号"), word + QStringLiteral("名称"), word + QStringLiteral("类型"),
            QStringLiteral("联系人"),     QStringLiteral("电话"),       QStringLiteral("联系地址"),
            QStringLiteral("邮编"),       QStringLiteral("传真"),       QStringLiteral("开户银行"),
            QStringLiteral("银行帐号"),   QStringLiteral("网址"),       QStringLiteral("EMAIL"),
            QStringLiteral("税号"),       QStringLiteral("备注")};
}

MasterRowWriter PartnerService::writer(Database &db, PartnerKind kind)
{
    const KindTables &t = tablesOf(kind);
    QStringList columns;
    // The columns follow field order, and MasterRowWriter keys on the first one, so the code must
    // be the first field for update() to find its row. Example: a customer column is "KH_"
    // followed by the field's suffix.
    for (int field = 0; field < PartnerFieldCount; ++field)
        columns << t.prefix + partnerSuffix(PartnerField(field));
    return MasterRowWriter(db, t.table, columns);
}

QStringList PartnerService::rowValues(const PartnerRecord &partner)
{
    return partner.row();
}

QString PartnerService::table() const
{
    return tablesOf(m_kind).table;
}

QString PartnerService::column(PartnerField field) const
{
    return tablesOf(m_kind).prefix + partnerSuffix(field);
}

QString PartnerService::columnList() const
{
    QStringList columns;
    for (int field = 0; field < PartnerFieldCount; ++field)
        columns << column(PartnerField(field));
    return columns.join(QStringLiteral(", "));
}

QList<PartnerRecord> PartnerService::read(const QString &condition, const SqlParams &params)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columnList(), table());
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // Results are always sorted by code, whatever the condition.
    sql += QStringLiteral(" ORDER BY ") + column(PartnerField::Code);
    return readTextRecords<PartnerRecord>(m_db, sql, params);
}

QList<PartnerRecord> PartnerService::all()
{
    return read();
}

QList<PartnerRecord> PartnerService::search(SearchBy by, const QString &text, bool fuzzy)
{
    const QString searched = column(searchField(by));
    // Codes, short codes and phone numbers are stored in ASCII; names keep what was typed.
    const bool asciiColumn = by == SearchBy::Code || by == SearchBy::ShortCode || by == SearchBy::Phone;
    const QString typed = asciiColumn ? toAsciiForms(text) : text;
    // A fuzzy search matches the text anywhere in the column; otherwise the whole stored value
    // must equal it.
    const TextCondition condition = fuzzy ? TextSearch::contains(searched, typed) : TextSearch::equals(searched, typed);
    return read(condition.sql, condition.params);
}

PartnerRecord PartnerService::record(const QString &code)
{
    const QList<PartnerRecord> found =
        read(QStringLiteral("%1 = :A").arg(column(PartnerField::Code)), {{QStringLiteral(":A"), code}});
    // No row under the code gives the same message change() uses for a record that has gone.
    if (found.isEmpty())
        throw UserError(kGone);
    return found.first();
}

NumberSeries PartnerService::codeSeries(PartnerKind kind)
{
    const KindTables &t = tablesOf(kind);
    return NumberSeries::masterData(t.prefix + partnerSuffix(PartnerField::Code), t.table, t.numberType);
}

QString PartnerService::proposeCode()
{
    // Uses next(), while add() uses claim(), so the code shown here is only what add() starts
    // from.
    return Numbering(m_db).next(codeSeries(m_kind), AppClock::today());
}

QString PartnerService::add(PartnerRecord partner)
{
    // Checked before the transaction opens, so an incomplete record never reaches the numbering.
    requireComplete(partner);
    Transaction transaction(m_db);
    // claim() may return a different code than the one given; the returned code is what is stored
    // and what add() returns.
    partner[PartnerField::Code] = Numbering(m_db).claim(codeSeries(m_kind), partner[PartnerField::Code]);
    writer(m_db, m_kind).insert(rowValues(partner));
    // Commit comes only after the insert, so a throw from claim() or insert() leaves it uncalled.
    transaction.commit();
    return partner[PartnerField::Code];
}

void PartnerService::change(const PartnerRecord &partner)
{
    requireComplete(partner);
    // update() matches by code and returns false when no row has it, which is reported as gone.
    if (!writer(m_db, m_kind).update(rowValues(partner)))
        throw UserError(kGone);
}

void PartnerService::remove(const QString &code)
{
    // Deleting a code that is not stored is not reported; the statement just affects no row.
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :a").arg(table(), column(PartnerField::Code)),
              {{QStringLiteral(":a"), code}});
}

QStringList PartnerService::kinds()
{
    // The kind list comes from the kind's own definition table, while the bank list below is one
    // table shared by both kinds.
    return DefinitionListService(m_db).values(tablesOf(m_kind).kinds);
}

QStringList PartnerService::banks()
{
    return DefinitionListService(m_db).values(DefinitionTable::Banks);
}
