/*
 * Keeps the staff table RY_XXB, whose column names double as grid titles, so a field's enum value,
 * column index and :f parameter number coincide. Reads select all columns in field order, sorted
 * by code. add claims a code and inserts inside one transaction, save issues one upsert keyed on
 * the code, and remove deletes by code.
 */
#include "masterdata/StaffService.h"

#include "masterdata/TextSearch.h"
#include "numbering/Numbering.h"
#include "values/AppClock.h"
#include "values/AsciiForms.h"

namespace {

const QString kTable = QStringLiteral("RY_XXB");

// Field 3 gives ":f3"; write() and fieldParams() share it, so the placeholders and the bound names
// agree.
QString param(int field)
{
    return QStringLiteral(":f%1").arg(field);
}

// storedText writes a null text as an empty one, never as NULL.
SqlParams fieldParams(const StaffRecord &member)
{
    SqlParams params;
    for (int field = 0; field < StaffRecord::FieldCount; ++field)
        params.insert(param(field), storedText(member.texts[size_t(field)]));
    return params;
}

// A code of only spaces counts as empty.
void requireCode(const StaffRecord &member)
{
    if (member[StaffField::Code].trimmed().isEmpty())
        throw UserError(QStringLiteral("职员编号为空，请先点击“添加”或双击表中的职员"), QStringLiteral("提示"));
}

}

StaffService::StaffService(Database &db)
    : m_db(db)
{
}

const QStringList &StaffService::columns()
{
    // Kept in StaffField's order: records are read and written by position, so a reordered name
    // would put texts into the wrong columns.
    static const QStringList names{QStringLiteral("职员编号"), QStringLiteral("姓名"), QStringLiteral("简码"),
                                   QStringLiteral("部门"),     QStringLiteral("职位"), QStringLiteral("联系电话"),
                                   QStringLiteral("EMAIL"),    QStringLiteral("备注")};
    return names;
}

const QStringList &StaffService::searchColumns()
{
    // Position is 4, so mid(0, 5) keeps code, name, short code, department and position.
    static const QStringList names = columns().mid(0, int(StaffField::Position) + 1);
    return names;
}

NumberSeries StaffService::series()
{
    return NumberSeries::masterData(columns().at(int(StaffField::Code)), kTable, QStringLiteral("职员编号"));
}

QList<StaffRecord> StaffService::read(const QString &condition, const SqlParams &params)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns().join(QStringLiteral(", ")), kTable);
    // The condition comes from TextSearch, with the typed values bound through params.
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + columns().at(int(StaffField::Code));
    return readTextRecords<StaffRecord>(m_db, sql, params);
}

QList<StaffRecord> StaffService::all()
{
    return read();
}

QList<StaffRecord> StaffService::search(const QString &column, const QString &keyword)
{
    // The search box can be typed into; only a listed column reaches the SQL.
    if (!searchColumns().contains(column))
        throw UserError(QStringLiteral("查询类别只能选择：") + searchColumns().join(QStringLiteral("、")),
                        QStringLiteral("提示"));
    // Codes and short codes are stored in ASCII; names keep what was typed.
    const bool asciiColumn = column == columns().at(int(StaffField::Code))
                             || column == columns().at(int(StaffField::ShortCode));
    // contains() also requires a non-empty column, so an empty keyword lists only members that
    // have a value there.
    const TextCondition condition = TextSearch::contains(column, asciiColumn ? toAsciiForms(keyword) : keyword);
    return read(condition.sql, condition.params);
}

QString StaffService::proposeCode()
{
    return Numbering(m_db).next(series(), AppClock::today());
}

void StaffService::write(const StaffRecord &member, bool replaceExisting)
{
    QStringList names;
    QStringList values;
    QStringList assignments;
    // The code is left out of the update list because it is the conflict target; field 1 adds "姓名
    // = excluded.姓名".
    for (int field = 0; field < StaffRecord::FieldCount; ++field) {
        names << columns().at(field);
        values << param(field);
        if (field != int(StaffField::Code))
            assignments << QStringLiteral("%1 = excluded.%1").arg(columns().at(field));
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(kTable, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // One statement, so two workstations saving one code at once cannot both add it.
    if (replaceExisting)
        sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                   .arg(columns().at(int(StaffField::Code)), assignments.join(QStringLiteral(", ")));
    m_db.exec(sql, fieldParams(member));
}

QString StaffService::add(StaffRecord member)
{
    requireCode(member);
    // commit() is reached only when both the claim and the insert succeed.
    Transaction transaction(m_db);
    // The claimed code may differ from the typed one; it is the one stored and returned.
    member[StaffField::Code] = Numbering(m_db).claim(series(), member[StaffField::Code]);
    write(member, false);
    transaction.commit();
    return member[StaffField::Code];
}

void StaffService::save(const StaffRecord &member)
{
    requireCode(member);
    // A code that no row holds yet is inserted here without being claimed from the numbering
    // series.
    write(member, true);
}

void StaffService::remove(const QString &code)
{
    m_db.exec(QStringLiteral("DELETE FROM RY_XXB WHERE 职员编号 = :a"), {{QStringLiteral(":a"), code}});
}
