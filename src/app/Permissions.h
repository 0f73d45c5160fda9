#pragma once

#include "schema/PermissionRow.h"

#include <QList>
#include <QString>
#include <QStringList>

// The 49 permission flags of QSLB (N1 … N49): line i − 1 of the permission
// editor is column Ni. Every place that names a line or a run of lines reads
// it from here.
namespace Permissions {

constexpr int Count = PermissionRow::ColumnCount;

// Line numbers (0-based) that the editor never changes: 数据库压缩 and 月末结账
// stay as stored.
constexpr int CompactionLine = 8;
constexpr int MonthEndLine = 9;
inline bool isLocked(int line) { return line == CompactionLine || line == MonthEndLine; }

// The name of each line in the editor, in column order.
const QStringList &editorNames();

// A quick-selection box of the editor: checking or unchecking it sets or
// clears lines first … last (inclusive).
struct QuickSelection
{
    QString objectName;
    QString caption;
    int first;
    int last;
};
const QList<QuickSelection> &quickSelections();

// The initial row of a new user of the role; nothing granted for any other
// text. A user without a row has no permission at all: none() is what
// the program applies then.
QList<bool> initialFlags(const QString &role);
inline QList<bool> none() { return QList<bool>(Count, false); }

}
