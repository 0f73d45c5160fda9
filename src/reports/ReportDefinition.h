#pragma once

#include "reports/PrintDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A report file, report/<stem>.json in the program folder: which print table
// it reads, its title, the fields it prints as columns, and the parameters
// the window hands over with where they appear on paper.
struct ReportDefinition
{
    enum class Kind {
        Text,
        Number,     // right-aligned, not summed (prices)
        Quantity,   // right-aligned, summed as whole numbers
        Amount,     // right-aligned, summed exactly as money
    };
    enum class Place {
        Title,      // replaces the report's title when given
        Header,     // under the title on every page
        End,        // under the totals on the last page
    };
    struct Column
    {
        QString field;
        QString title;
        double widthMm = 20;
        Kind kind = Kind::Text;
        int gridColumn = -1;   // the grid column the window fills it from; -1: none
    };
    struct Parameter
    {
        QString name;
        QString label;   // printed before the value
        Place place = Place::Header;
    };

    QString stem;
    QString table;
    QString connection;
    QString title;
    QList<Column> columns;
    QList<Parameter> parameters;

    QStringList fields() const;
    // The grid-to-field mapping the report file states for its usual window.
    QList<FieldSource> gridSources() const;
    double totalWidthMm() const;

    static QString fileFor(const QString &stem);
    // Reads and checks a report file; on failure says why in error.
    static std::optional<ReportDefinition> load(const QString &stem, QString *error);
    static std::optional<ReportDefinition> fromJson(const QString &stem, const QByteArray &json,
                                                    QString *error);
};
