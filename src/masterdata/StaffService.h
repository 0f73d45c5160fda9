#pragma once

#include "masterdata/TextRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

struct NumberSeries;

// The columns of RY_XXB, in the order of the staff grid.
enum class StaffField { Code, Name, ShortCode, Department, Position, Telephone, Email, Remark };

using StaffRecord = TextRecord<StaffField, 8>;

// The staff list RY_XXB. Refusals are thrown as UserError with the text to show.
class StaffService
{
public:
    explicit StaffService(Database &db);

    // The column names, which are also the grid's titles.
    static const QStringList &columns();
    // The columns a search may look in, as the search box offers them.
    static const QStringList &searchColumns();

    QList<StaffRecord> all();
    // Rows whose column holds the keyword (letters in either case). A column
    // not in searchColumns() is refused.
    QList<StaffRecord> search(const QString &column, const QString &keyword);

    // The code shown after "添加". Throws NumberingError.
    QString proposeCode();
    // Saves a new staff member under the proposed code or, when another
    // workstation saved that code meanwhile, under the next free one, which
    // is returned.
    QString add(StaffRecord member);
    // Changes the row of the member's code, or adds it when there is none.
    void save(const StaffRecord &member);
    void remove(const QString &code);

private:
    QList<StaffRecord> read(const QString &condition = {}, const SqlParams &params = {});
    void write(const StaffRecord &member, bool replaceExisting);
    static NumberSeries series();

    Database &m_db;
};
