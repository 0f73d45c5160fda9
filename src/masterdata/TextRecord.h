#pragma once

#include "db/Database.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <array>

// One master-data row: a text per field, reached by the field's enum. The
// fields' order is the order of the list that shows the row.
template<typename Field, int Count>
struct TextRecord
{
    static constexpr int FieldCount = Count;

    std::array<QString, Count> texts;

    QString &operator[](Field field) { return texts[size_t(field)]; }
    const QString &operator[](Field field) const { return texts[size_t(field)]; }

    // The first `columns` texts, as a list row.
    QStringList row(int columns = Count) const { return QStringList(texts.begin(), texts.begin() + columns); }
};

// The rows of a query whose result columns are the record's fields in order.
template<typename Record>
QList<Record> readTextRecords(Database &db, const QString &sql, const SqlParams &params)
{
    QSqlQuery query = db.exec(sql, params);
    QList<Record> records;
    while (query.next()) {
        Record record;
        for (int field = 0; field < Record::FieldCount; ++field)
            record.texts[size_t(field)] = query.value(field).toString();
        records << record;
    }
    return records;
}

// A field as it is written: an empty field is an empty text, never NULL.
inline QString storedText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
