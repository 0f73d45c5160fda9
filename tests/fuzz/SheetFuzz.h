#pragma once

// One input to each reader of the import: the sheet XML of a workbook and a
// CSV file. A refusal (UserError) is an answer; anything else that escapes,
// a crash or a hang is a fault. Shared by the bounded loop in the tests and
// by the libFuzzer targets.

#include "UserError.h"
#include "masterdata/SheetFile.h"

#include <QByteArray>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace SheetFuzz {

// Every row handed over stays inside the sheet; checks what a caller relies on.
inline bool rowsInBounds(const SheetFile::Row &row, int previousLine)
{
    return row.line > previousLine && row.line >= 1 && row.cells.size() <= SheetFile::kLastColumn;
}

// What one input came to: whether every row was sound, and how many rows
// were read before the end or a refusal.
struct Outcome
{
    bool sound = true;
    int rows = 0;
};

// Runs one reader over one input, checking each row it hands over.
template<typename Read>
Outcome readChecked(const uint8_t *data, size_t size, int lastLine, const Read &read)
{
    int previous = 0;
    Outcome outcome;
    try {
        read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
             [&](const SheetFile::Sheet &, SheetFile::Row &&row) {
                 outcome.sound = outcome.sound && rowsInBounds(row, previous) && row.line <= lastLine;
                 previous = row.line;
                 ++outcome.rows;
                 return true;
             });
    } catch (const UserError &) {
    }
    return outcome;
}

inline Outcome sheetXml(const uint8_t *data, size_t size)
{
    return readChecked(data, size, SheetFile::kLastRow, [](const QByteArray &bytes, const SheetFile::RowSink &take) {
        SheetFile::parseSheetXml(bytes, take);
    });
}

// A CSV file may hold more rows than a sheet.
inline Outcome csv(const uint8_t *data, size_t size)
{
    return readChecked(data, size, INT_MAX, [](const QByteArray &bytes, const SheetFile::RowSink &take) {
        SheetFile::parseCsv(bytes, take);
    });
}

}
