#pragma once

#include "masterdata/MasterRowWriter.h"
#include "masterdata/TextRecord.h"
#include "schema/PartnerColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class PartnerKind { Customer, Supplier };

struct NumberSeries;

using PartnerRecord = TextRecord<PartnerField, PartnerFieldCount>;

// Customers and suppliers: one service for both tables, which differ only in
// their name and column prefix. Refusals are thrown as UserError with the text
// to show.
class PartnerService
{
public:
    // The columns the list window searches in, in the order it offers them.
    enum class SearchBy { Code, ShortCode, Name, Contact, Phone };

    PartnerService(Database &db, PartnerKind kind);

    PartnerKind kind() const { return m_kind; }
    // "客户" or "供应商", the word the windows put before their titles.
    static QString kindWord(PartnerKind kind);
    static PartnerField searchField(SearchBy by);
    // Row 1 of the exported sheet, in field order; an import recognises these titles.
    static QStringList exportTitles(PartnerKind kind);

    // The numbers the kind's codes are drawn from.
    static NumberSeries codeSeries(PartnerKind kind);

    QList<PartnerRecord> all();
    QList<PartnerRecord> search(SearchBy by, const QString &text, bool fuzzy);
    // Throws when the partner no longer exists.
    PartnerRecord record(const QString &code);

    // The code shown in a new record. Throws NumberingError.
    QString proposeCode();
    // Saves a new partner under the proposed code or, when another
    // workstation saved that code meanwhile, under the next free one, which
    // is returned.
    QString add(PartnerRecord partner);
    // Rewrites every field but the code; throws when the partner is gone.
    void change(const PartnerRecord &partner);
    void remove(const QString &code);

    // The choices of the kind and bank drop-downs.
    QStringList kinds();
    QStringList banks();

    // Name, contact person and telephone are required besides the code.
    static bool isRequired(PartnerField field);
    // The rules every stored partner meets, its code aside. Throws UserError.
    static void check(const PartnerRecord &partner);
    // The kind's table with every field's column, the code first, and a
    // partner's values for them.
    static MasterRowWriter writer(Database &db, PartnerKind kind);
    static QStringList rowValues(const PartnerRecord &partner);

private:
    QString table() const;
    QString column(PartnerField field) const;
    QString columnList() const;
    QList<PartnerRecord> read(const QString &condition = {}, const SqlParams &params = {});

    Database &m_db;
    PartnerKind m_kind;
};
