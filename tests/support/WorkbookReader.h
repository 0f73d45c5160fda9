#pragma once

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// Reads a workbook back the way another program would: sheet names, title,
// first column width, and every cell with its stored type.
inline QJsonObject readBack(const QString &path)
{
    static const char *script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(json.dumps({
  "sheets": wb.sheetnames, "title": wb.properties.title,
  "widthA": ws.column_dimensions["A"].width,
  "rows": [[{"v": c.value, "t": c.data_type} for c in row] for row in ws.iter_rows()]}))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The texts of one sheet row as readBack() returns it.
inline QStringList texts(const QJsonArray &row)
{
    QStringList list;
    for (const QJsonValue &cell : row) {
        const QJsonValue v = cell.toObject()["v"];
        list << (v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toString());
    }
    return list;
}
