#pragma once

#include <QDate>
#include <QString>

#include "UserError.h"

class Database;

// Which numbers a record or document draws from.
struct NumberSeries
{
    enum class Form {
        // Prefix + running sequence of at least four digits. After 9999 the
        // sequence simply grows: YH9999 is followed by YH10000.
        MasterData,
        // Two-character prefix + yyyyMMdd + four-digit daily sequence. A day
        // holds at most 9999 documents of one kind; the next one is refused
        // with a message rather than given a number that breaks the format.
        Document,
    };

    Form form = Form::MasterData;
    QString keyColumn;
    QString table;
    QString numberType;     // one of the sixteen types of BH_ZDY
    QString filterColumn;   // documents numbered per kind or category
    QString filterValue;

    static NumberSeries masterData(const QString &keyColumn, const QString &table, const QString &numberType);
    // Numbered over the whole table.
    static NumberSeries document(const QString &keyColumn, const QString &table, const QString &numberType);
    // Numbered separately per value of a kind column (LX) or category column (类型).
    static NumberSeries documentPer(const QString &keyColumn, const QString &table, const QString &numberType,
                                    const QString &filterColumn, const QString &filterValue);
};

// A number cannot be drawn; the text is meant for the user.
class NumberingError : public UserError
{
public:
    using UserError::UserError;
};

// Proposes numbers by looking at the largest number stored, and claims them
// when a record is saved. Proposing reserves nothing; claiming inside the
// save's transaction is what keeps two workstations from saving one number.
class Numbering
{
public:
    explicit Numbering(Database &db);

    // The number to show in a new record's number field. Throws NumberingError.
    QString next(const NumberSeries &series, const QDate &today);

    // Claims `proposed` for the series inside the caller's transaction; when
    // another workstation took it, claims the following free one. Returns the
    // number claimed, which the caller saves its rows under.
    QString claim(const NumberSeries &series, const QString &proposed);

    // The number after `number` in its series' format. Throws NumberingError
    // when the number does not follow the format or the sequence is used up.
    static QString following(const NumberSeries &series, const QString &prefix, const QString &number,
                             const QDate &today);

    // The prefix the numbering rules give a number type; empty when none is set.
    QString prefixOf(const QString &numberType);

private:
    QString largestStored(const NumberSeries &series, const QString &prefix);
    bool storedInTable(const NumberSeries &series, const QString &number);

    Database &m_db;
};
