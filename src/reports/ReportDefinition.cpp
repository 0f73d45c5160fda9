/*
 * Reads a report file from report/<stem>.json in the program folder and turns it into a
 * ReportDefinition that has been checked against the print database's table list. load guards the
 * stem and the file access, then hands the bytes to fromJson, which does all parsing and checking.
 * Every failure returns nullopt, and refuse writes the message only when an error pointer is
 * given. Columns keep the order they have in the file, and fields() and gridSources() follow that
 * same order.
 */
#include "reports/ReportDefinition.h"

#include "ProgramFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// Compares the name with each literal exactly and case-sensitively, in list order; an unknown name
// gives nullopt, which the callers treat as invalid.
template <typename Enum>
std::optional<Enum> lookup(const QString &name, std::initializer_list<std::pair<const char *, Enum>> names)
{
    for (const auto &[text, value] : names)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

std::optional<ReportDefinition> refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}
}

QStringList ReportDefinition::fields() const
{
    QStringList list;
    for (const Column &c : columns)
        list << c.field;
    return list;
}

// Columns without a "from" key carry -1 and are left out. For example, columns a (from 0), b (no
// from) and c (from 3) give {a ← grid column 0, c ← grid column 3}.
QList<FieldSource> ReportDefinition::gridSources() const
{
    QList<FieldSource> sources;
    for (const Column &c : columns)
        if (c.gridColumn >= 0)
            sources << FieldSource{c.field, CellSource::column(c.gridColumn)};
    return sources;
}

// fromJson refuses widths of zero or less, so a loaded definition always has a positive total.
double ReportDefinition::totalWidthMm() const
{
    double sum = 0;
    for (const Column &c : columns)
        sum += c.widthMm;
    return sum;
}

QString ReportDefinition::fileFor(const QString &stem)
{
    return ProgramFolder::file(QStringLiteral("report/%1.json").arg(stem));
}

std::optional<ReportDefinition> ReportDefinition::load(const QString &stem, QString *error)
{
    // The stem becomes part of a path: letters, digits and underscores only.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The pattern refuses an empty stem and any dot or slash, so "../x" or "a.b" never reaches the
    // path.
    if (!plainName.match(stem).hasMatch())
        return refuse(error, QStringLiteral("报表名称无效：%1").arg(stem));
    QFile file(fileFor(stem));
    // Existence is checked before opening so that a missing file and an unreadable one get
    // different messages.
    if (!file.exists())
        return refuse(error, QStringLiteral("找不到报表文件：%1").arg(file.fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("无法读取报表文件：%1\n%2").arg(file.fileName(), file.errorString()));
    return fromJson(stem, file.readAll(), error);
}

std::optional<ReportDefinition> ReportDefinition::fromJson(const QString &stem, const QByteArray &json,
                                                           QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    const QString where = QStringLiteral("报表文件 %1 有误：").arg(stem);
    // Both unparsable text and valid JSON whose top level is not an object stop here.
    if (!document.isObject())
        return refuse(error, where + parseError.errorString());
    const QJsonObject root = document.object();

    ReportDefinition report;
    report.stem = stem;
    // Missing keys read as empty strings, and an empty table name must still match a print table.
    report.table = root.value(QLatin1String("table")).toString();
    report.connection = root.value(QLatin1String("connection")).toString();
    report.title = root.value(QLatin1String("title")).toString();
    // The pointer refers into the static list from tables(), so it stays valid after this function
    // returns.
    const PrintDatabase::Table *table = PrintDatabase::table(report.table);
    if (!table)
        return refuse(error, where + QStringLiteral("没有打印表 %1").arg(report.table));

    for (const QJsonValue &value : root.value(QLatin1String("columns")).toArray()) {
        const QJsonObject o = value.toObject();
        Column column;
        column.field = o.value(QLatin1String("field")).toString();
        column.title = o.value(QLatin1String("title")).toString();
        // The column's default of 20 mm stays when "width" is missing or not a number.
        column.widthMm = o.value(QLatin1String("width")).toDouble(column.widthMm);
        column.gridColumn = o.value(QLatin1String("from")).toInt(-1);
        // A missing "kind" counts as "text"; a misspelt one gives nullopt and is refused below.
        const auto kind = lookup<Kind>(o.value(QLatin1String("kind")).toString(QStringLiteral("text")),
                                       {{"text", Kind::Text}, {"number", Kind::Number},
                                        {"quantity", Kind::Quantity}, {"amount", Kind::Amount}});
        // The first bad column stops the whole load. Duplicate field names are not checked.
        if (!table->columns.contains(column.field))
            return refuse(error, where + QStringLiteral("打印表 %1 没有字段 %2").arg(report.table, column.field));
        if (!kind || column.widthMm <= 0)
            return refuse(error, where + QStringLiteral("字段 %1 的类型或宽度无效").arg(column.field));
        column.kind = *kind;
        report.columns << column;
    }
    // Refused both when "columns" is absent and when it is an empty array.
    if (report.columns.isEmpty())
        return refuse(error, where + QStringLiteral("没有任何字段"));

    // Parameters are optional: a missing array leaves the list empty, and a missing "place" counts
    // as header.
    for (const QJsonValue &value : root.value(QLatin1String("parameters")).toArray()) {
        const QJsonObject o = value.toObject();
        const auto place = lookup<Place>(o.value(QLatin1String("place")).toString(QStringLiteral("header")),
                                         {{"title", Place::Title}, {"header", Place::Header}, {"end", Place::End}});
        const QString name = o.value(QLatin1String("name")).toString();
        if (name.isEmpty() || !place)
            return refuse(error, where + QStringLiteral("参数 %1 无效").arg(name));
        report.parameters << Parameter{name, o.value(QLatin1String("label")).toString(), *place};
    }
    return report;
}
