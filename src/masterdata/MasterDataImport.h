#pragma once

#include "UserError.h"
#include "masterdata/PackedStrings.h"
#include "masterdata/SheetFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Database;

enum class ImportKind { Goods, Customers, Suppliers };

// The user stopped an import before it committed; nothing was written.
class ImportCancelled : public UserError
{
public:
    ImportCancelled() : UserError(QStringLiteral("导入已取消，没有写入任何记录"), QStringLiteral("提示")) {}
};

// Goods, customers or suppliers read from a spreadsheet or CSV file into the
// catalogue or partner table. Every row meets the rules of the windows that
// keep those records; the rows go in together or not at all.
class MasterDataImport
{
public:
    // A field a file column can fill: its position in the stored record
    // (GoodsColumn or PartnerField) and the titles it is known by, the
    // export's own title first.
    struct Field
    {
        int column;
        QStringList titles;
    };

    enum class Action { Add, Update, Refused };

    struct Row
    {
        int line = 0;          // the row's number in the file or sheet
        PackedStrings texts;   // the record's fields in stored order, short code from the name
        Action action = Action::Add;
        QString refusal;
    };

    struct Preview
    {
        QList<Row> rows;
        int refused = 0;
    };

    // Told how many rows are written; returning false cancels the import
    // before it commits.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    MasterDataImport(Database &db, ImportKind kind);

    // The rows of a file as the import reads them: the title row is the one
    // among the first rows that bears the most known titles (a merged
    // caption above it is left out), the rows under it are the records.
    struct TableRow
    {
        int line = 0;                       // in the file or sheet, from 1
        PackedStrings cells;                // cut to the titles' width
        QList<int> formulasWithoutResult;   // as SheetFile::Row
    };
    struct Table
    {
        QString sheet;               // the worksheet read; empty for a CSV file
        int titleLine = 0;           // 0 when the file holds nothing at all
        QStringList titles;
        QList<bool> hidden;          // per title: the column is hidden in the sheet
        QList<TableRow> rows;
    };

    // "商品", "客户" or "供应商".
    static QString kindWord(ImportKind kind);
    static QList<Field> fields(ImportKind kind);
    // For each title of the title row the index in fields() that its column
    // fills, or -1 when no field bears that title. A hidden column is only
    // matched when no visible one bears the same field's title.
    static QList<int> matchTitles(ImportKind kind, const QStringList &titles, const QList<bool> &hidden = {});

    // Reads the file; throws UserError when it cannot be read.
    static Table readTable(ImportKind kind, const QString &path);
    // The column as the user knows it: "零售价（B 列）", "零售价（C 列，隐藏）".
    static QString columnLabel(const Table &table, int column);
    // Why there is nothing to import, saying what the file held.
    static QString noRowsMessage(const Table &table);

    // The preview's titles and one row of it: line, result, then the record as exported.
    static QStringList previewTitles(ImportKind kind);
    static QStringList previewRow(ImportKind kind, const Row &row);
    // What becomes of one row: "新增 SP0001", "更新 SP0001" or the reason it is refused.
    static QString result(const Row &row);

    // Reads every row under the title row through the column mapping
    // (matchTitles' form) and checks it; writes nothing. With
    // `updateExisting` a row whose code is stored rewrites that record,
    // otherwise it is refused. Rows without a code get one from the numbering.
    // A row the file could not give as it shows (NUL bytes, bytes that are
    // no text, a formula without a result) is refused with its line.
    Preview check(const Table &table, const QList<int> &mapping, bool updateExisting);

    // Writes a preview without refusals in one transaction; returns the
    // number of rows written. Throws UserError when a row was refused,
    // ImportCancelled, NumberingError, DbError; nothing is written then.
    int write(const Preview &preview, const Progress &progress = {});

private:
    // A barcode belongs to one goods item: refuses rows whose barcode an
    // earlier row or another stored item has.
    void checkBarcodes(QList<Row> &rows, bool updateExisting);

    Database &m_db;
    ImportKind m_kind;
};
