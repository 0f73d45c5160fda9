/*
 * Imports goods, customer or supplier records from a spreadsheet in stages. readTable finds the
 * title row and keeps the rows below it; matchTitles maps sheet columns to known fields; check
 * builds a preview marking each row as an add, an update or a refusal; and write stores that
 * preview. Goods go through GoodsCatalogService's rules and writer, and partners through
 * PartnerService's, with the helpers choosing by ImportKind. write stores nothing unless the
 * preview has no refusals, and does all its work in one transaction. The mapping holds indexes
 * into fields(), not record columns, and check translates them through Field::column.
 */
#include "masterdata/MasterDataImport.h"

#include "masterdata/GoodsCatalogService.h"
#include "masterdata/PartnerService.h"
#include "numbering/Numbering.h"
#include "pinyin/ShortCode.h"
#include "values/AppClock.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kCodeColumn = 0;   // the code leads goods and partner records alike
// Progress is reported every 500 stored rows and once more at the last row.
constexpr int kProgressStep = 500;

PartnerKind partnerKind(ImportKind kind)
{
    // Any kind other than Customers maps to Supplier; every caller uses it only on a partner
    // branch.
    return kind == ImportKind::Customers ? PartnerKind::Customer : PartnerKind::Supplier;
}

int recordWidth(ImportKind kind)
{
    return kind == ImportKind::Goods ? GoodsColumn::Count : PartnerFieldCount;
}

int nameColumn(ImportKind kind)
{
    return kind == ImportKind::Goods ? GoodsColumn::Name : int(PartnerField::Name);
}

int shortCodeColumn(ImportKind kind)
{
    return kind == ImportKind::Goods ? GoodsColumn::ShortCode : int(PartnerField::ShortCode);
}

QStringList exportTitles(ImportKind kind)
{
    return kind == ImportKind::Goods ? GoodsCatalogService::exportTitles()
                                     : PartnerService::exportTitles(partnerKind(kind));
}

NumberSeries codeSeries(ImportKind kind)
{
    return kind == ImportKind::Goods ? GoodsCatalogService::codeSeries()
                                     : PartnerService::codeSeries(partnerKind(kind));
}

MasterRowWriter writerFor(Database &db, ImportKind kind)
{
    return kind == ImportKind::Goods ? GoodsCatalogService::writer(db)
                                     : PartnerService::writer(db, partnerKind(kind));
}

GoodsItem goodsItem(const QStringList &t)
{
    // t must hold at least GoodsColumn::Count entries; check() builds texts at recordWidth to meet
    // that.
    return {t[GoodsColumn::Code],     t[GoodsColumn::Barcode], t[GoodsColumn::Name],   t[GoodsColumn::ShortCode],
            t[GoodsColumn::Category], t[GoodsColumn::Unit],    t[GoodsColumn::Size],   t[GoodsColumn::Cost],
            t[GoodsColumn::Retail],   t[GoodsColumn::Supplier], t[GoodsColumn::Remark]};
}

PartnerRecord partnerRecord(const QStringList &texts)
{
    PartnerRecord partner;
    // Copies the texts in order into the record's fixed array, so texts must be no longer than
    // that array.
    std::copy(texts.cbegin(), texts.cend(), partner.texts.begin());
    return partner;
}

// The values a checked row is stored with; the goods rules also turn the prices into amounts.
QStringList storedValues(ImportKind kind, const QStringList &texts)
{
    if (kind != ImportKind::Goods)
        return PartnerService::rowValues(partnerRecord(texts));
    const GoodsItem item = goodsItem(texts);
    // check() throws GoodsRefusal for a row that breaks the rules; write() only reaches this for
    // previews without refusals.
    return GoodsCatalogService::rowValues(item, GoodsCatalogService::check(item));
}

// The windows' rules for everything but the code; the refusal's text, or empty.
QString refusalOf(ImportKind kind, const QStringList &texts)
{
    try {
        if (kind == ImportKind::Goods)
            GoodsCatalogService::check(goodsItem(texts));
        else
            PartnerService::check(partnerRecord(texts));
    } catch (const UserError &refusal) {
        // Catching UserError also covers GoodsRefusal, which derives from it; other exception
        // types pass through.
        return refusal.message();
    }
    return {};
}

// What keeps a row from being read as the sheet shows it: bytes that are
// no text (a NUL would cut the stored text short), or a formula of an
// imported column without a result to read.
QString readingRefusal(const QStringList &cells, const QList<int> &formulasWithoutResult, const QList<int> &mapping)
{
    for (const QString &cell : cells) {
        if (cell.contains(QChar(0)))
            return QStringLiteral("含有空字符（NUL），文件已损坏，请检查");
        if (cell.contains(QChar(SheetFile::kUndecodable)))
            return QStringLiteral("含有无法识别的字符，文件的编码不对或已损坏，请检查");
    }
    // A formula matters only in a column the mapping imports. value(column, -1) treats a column
    // beyond the mapping as unmapped.
    for (const int column : formulasWithoutResult)
        if (mapping.value(column, -1) >= 0)
            return QStringLiteral("%1 列是公式，文件中没有保存可用的计算结果，请在表格程序中重新计算并保存后再导入")
                .arg(SheetFile::columnName(column));
    return {};
}

}

MasterDataImport::MasterDataImport(Database &db, ImportKind kind)
    : m_db(db)
    , m_kind(kind)
{
}

QString MasterDataImport::kindWord(ImportKind kind)
{
    return kind == ImportKind::Goods ? QStringLiteral("商品") : PartnerService::kindWord(partnerKind(kind));
}

QList<MasterDataImport::Field> MasterDataImport::fields(ImportKind kind)
{
    const QStringList exported = exportTitles(kind);
    QList<Field> fields;
    for (int column = 0; column < exported.size(); ++column) {
        // The short code is always worked out from the name.
        if (column == shortCodeColumn(kind))
            continue;
        // Goods fields also accept the grid's title where it differs from the exported one, as for
        // the unit column, so either heading matches.
        Field field{column, {exported.at(column)}};
        if (kind == ImportKind::Goods && GoodsCatalogService::gridTitles().at(column) != exported.at(column))
            field.titles << GoodsCatalogService::gridTitles().at(column);
        fields << field;
    }
    return fields;
}

QList<int> MasterDataImport::matchTitles(ImportKind kind, const QStringList &titles, const QList<bool> &hidden)
{
    const QList<Field> known = fields(kind);
    // Columns start unmapped (-1); taken keeps each field to a single column.
    QList<int> mapping(titles.size(), -1);
    QSet<int> taken;
    // Visible columns first: a hidden one only fills what no visible column does.
    for (const bool hiddenPass : {false, true}) {
        for (qsizetype column = 0; column < titles.size(); ++column) {
            // hidden.value() gives false beyond the end of the list, so such columns count as
            // visible.
            if (hidden.value(column) != hiddenPass)
                continue;
            const QString title = titles.at(column).trimmed();
            for (int f = 0; f < known.size(); ++f) {
                // Titles are compared trimmed and case-insensitively. The first column to match a
                // field wins, so a repeated title leaves later copies at -1.
                if (!taken.contains(f) && known.at(f).titles.contains(title, Qt::CaseInsensitive)) {
                    taken.insert(f);
                    mapping[column] = f;
                    break;
                }
            }
        }
    }
    return mapping;
}

MasterDataImport::Table MasterDataImport::readTable(ImportKind kind, const QString &path)
{
    // A caption, a date line or a note may stand above the titles.
    constexpr int kTitleSearch = 10;
    Table table;
    QList<SheetFile::Row> head;
    // A row holding a formula without a result is not blank, so it is kept and refused later.
    const auto isBlank = [](const SheetFile::Row &row) {
        return std::all_of(row.cells.cbegin(), row.cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); })
               && row.formulasWithoutResult.isEmpty();
    };
    // Cells and formula flags beyond the title width are dropped, so untitled columns never reach
    // the mapping.
    const auto keep = [&table](SheetFile::Row &&row) {
        const qsizetype width = table.titles.size();
        if (row.cells.size() > width)
            row.cells.resize(width);
        row.formulasWithoutResult.removeIf([width](int column) { return column >= width; });
        table.rows << TableRow{row.line, row.cells, std::move(row.formulasWithoutResult)};
    };
    const auto chooseTitles = [&](const SheetFile::Sheet &sheet) {
        // The row with the most mapped titles wins, and ties go to the earliest row. With no match
        // at all, the first non-blank row is taken.
        int best = 0;
        qsizetype bestMatches = 0;
        for (int r = 0; r < head.size(); ++r) {
            QList<bool> hidden;
            for (int column = 0; column < head.at(r).cells.size(); ++column)
                hidden << sheet.columnHidden(column);
            const QList<int> mapping = matchTitles(kind, head.at(r).cells, hidden);
            const qsizetype matches = mapping.size() - mapping.count(-1);
            if (matches > bestMatches) {
                best = r;
                bestMatches = matches;
            }
        }
        table.titleLine = head.at(best).line;
        table.titles = head.at(best).cells;
        for (int column = 0; column < table.titles.size(); ++column)
            table.hidden << sheet.columnHidden(column);
        // Rows already buffered below the chosen title become data; rows above it are dropped.
        for (int r = best + 1; r < head.size(); ++r)
            keep(std::move(head[r]));
        head.clear();
    };
    const SheetFile::Sheet sheet = SheetFile::readRows(path, [&](const SheetFile::Sheet &sheet, SheetFile::Row &&row) {
        // titleLine stays 0 until titles are chosen, so it marks the reading phase. After that,
        // every row is kept, blank ones included.
        if (table.titleLine > 0) {
            keep(std::move(row));
        } else if (!isBlank(row)) {
            head << std::move(row);
            // Up to ten non-blank rows are buffered before the title row is chosen.
            if (head.size() == kTitleSearch)
                chooseTitles(sheet);
        }
        return true;
    });
    table.sheet = sheet.name;
    // A sheet with fewer than ten non-blank rows gets its titles chosen here, after the reading
    // ends.
    if (table.titleLine == 0 && !head.isEmpty())
        chooseTitles(sheet);
    table.rows.squeeze();
    return table;
}

QString MasterDataImport::columnLabel(const Table &table, int column)
{
    return QStringLiteral("%1（%2 列%3）")
        .arg(table.titles.value(column).trimmed(), SheetFile::columnName(column),
             table.hidden.value(column) ? QStringLiteral("，隐藏") : QString());
}

QString MasterDataImport::noRowsMessage(const Table &table)
{
    const QString where = table.sheet.isEmpty() ? QStringLiteral("文件") : QStringLiteral("工作表“%1”").arg(table.sheet);
    // No title row means the sheet had no non-blank row at all.
    if (table.titleLine == 0)
        return QStringLiteral("文件中没有数据行：%1是空的").arg(where);
    QStringList titles;
    for (const QString &title : table.titles)
        if (!title.trimmed().isEmpty())
            titles << title.trimmed();
    constexpr int kShownTitles = 8;
    // For example, eleven non-empty titles show as the first eight followed by an ellipsis.
    if (titles.size() > kShownTitles)
        titles = titles.mid(0, kShownTitles) << QStringLiteral("…");
    return QStringLiteral("文件中没有数据行：%1第 %2 行是标题（%3），其下没有数据")
        .arg(where)
        .arg(table.titleLine)
        .arg(titles.join(QStringLiteral("、")));
}

QStringList MasterDataImport::previewTitles(ImportKind kind)
{
    return QStringList{QStringLiteral("行号"), QStringLiteral("处理结果")} + exportTitles(kind);
}

QString MasterDataImport::result(const Row &row)
{
    const QString code = row.texts.value(kCodeColumn);
    switch (row.action) {
    case Action::Add:
        // An empty code means write() will draw one from the series.
        return code.isEmpty() ? QStringLiteral("新增（自动编号）") : QStringLiteral("新增 ") + code;
    case Action::Update:
        return QStringLiteral("更新 ") + code;
    case Action::Refused:
        break;
    }
    // Refused falls through to the row's refusal text.
    return row.refusal;
}

QStringList MasterDataImport::previewRow(ImportKind kind, const Row &row)
{
    // texts holds recordWidth entries; mid keeps those that have an export title.
    return QStringList{QString::number(row.line), result(row)} + row.texts.mid(0, int(exportTitles(kind).size()));
}

MasterDataImport::Preview MasterDataImport::check(const Table &table, const QList<int> &mapping,
                                                  bool updateExisting)
{
    const QList<Field> known = fields(m_kind);
    // Stored codes are read once for the whole check.
    const QSet<QString> stored = writerFor(m_db, m_kind).keys();
    QHash<QString, int> firstLine;
    QString numberingProblem;
    bool numberingTried = false;
    Preview preview;
    preview.rows.reserve(table.rows.size());
    for (const TableRow &source : table.rows) {
        const QStringList cells = source.cells;
        Row row;
        row.line = source.line;
        // Every field starts as an empty string, so unmapped fields are empty rather than missing.
        QStringList texts(recordWidth(m_kind), QStringLiteral(""));
        const QString unreadable = readingRefusal(cells, source.formulasWithoutResult, mapping);
        // A row with a reading refusal is never treated as blank, so its problem shows in the
        // preview. Otherwise, a row whose imported cells are all empty is skipped.
        bool blank = unreadable.isEmpty();
        for (int c = 0; c < mapping.size(); ++c) {
            // Entries of -1, and any index outside fields(), are not imported.
            if (mapping.at(c) < 0 || mapping.at(c) >= known.size())
                continue;
            const QString text = cells.value(c).trimmed();
            texts[known.at(mapping.at(c)).column] = text;
            blank = blank && text.isEmpty();
        }
        if (blank)
            continue;
        // The short code is always recomputed from the name, whatever the sheet held.
        texts[shortCodeColumn(m_kind)] = shortCode(texts.at(nameColumn(m_kind)));
        row.texts = texts;

        const QString code = row.texts.at(kCodeColumn);
        // A reading problem takes precedence over the rule checks.
        row.refusal = unreadable.isEmpty() ? refusalOf(m_kind, texts) : unreadable;
        if (code.isEmpty()) {
            // The numbering is probed once per check, and the drawn code is discarded. Only a
            // NumberingError is kept, and it goes to every numberless row that has no other
            // refusal.
            if (!numberingTried) {
                numberingTried = true;
                try {
                    Numbering(m_db).next(codeSeries(m_kind), AppClock::today());
                } catch (const NumberingError &error) {
                    numberingProblem = error.message();
                }
            }
            if (row.refusal.isEmpty())
                row.refusal = numberingProblem;
        } else if (const auto earlier = firstLine.constFind(code); earlier != firstLine.cend()) {
            if (row.refusal.isEmpty())
                row.refusal = QStringLiteral("编号与第 %1 行重复").arg(*earlier);
        } else {
            firstLine.insert(code, row.line);
            // Only a code already in the table becomes an update, and it is refused unless
            // updateExisting allows overwriting.
            if (stored.contains(code)) {
                row.action = Action::Update;
                if (!updateExisting && row.refusal.isEmpty())
                    row.refusal = QStringLiteral("编号已存在（选择“更新已有记录”可覆盖）");
            }
        }
        preview.rows << row;
    }
    // Barcodes are checked after all rows are built, since they compare rows with each other and
    // with the table.
    if (m_kind == ImportKind::Goods)
        checkBarcodes(preview.rows, updateExisting);
    for (Row &row : preview.rows) {
        // A refusal from any step turns the row into Refused and counts it.
        if (!row.refusal.isEmpty()) {
            row.action = Action::Refused;
            ++preview.refused;
        }
    }
    return preview;
}

void MasterDataImport::checkBarcodes(QList<Row> &rows, bool updateExisting)
{
    GoodsCatalogService catalogue(m_db);
    QHash<QString, BarcodeOwner> owners = catalogue.barcodeOwners();
    // Items the file rewrites give up their stored barcodes: two items may swap theirs.
    if (updateExisting) {
        // Codes of every previewed row count here, and their stored barcodes drop out of the owner
        // map. With 001 holding X and 002 holding Y, a file giving 001 Y and 002 X passes.
        QSet<QString> rewritten;
        for (const Row &row : rows)
            rewritten.insert(row.texts.at(kCodeColumn));
        owners.removeIf([&rewritten](QHash<QString, BarcodeOwner>::iterator owner) {
            return rewritten.contains(owner->code);
        });
    }
    QHash<QString, int> firstLine;
    for (Row &row : rows) {
        const QString barcode = GoodsCatalogService::storedBarcode(row.texts.at(GoodsColumn::Barcode));
        if (barcode.isEmpty())
            continue;
        QString refusal;
        // A barcode repeated in the file is refused on each later line, which points back to the
        // first.
        if (const auto earlier = firstLine.constFind(barcode); earlier != firstLine.cend()) {
            refusal = QStringLiteral("条码与第 %1 行重复").arg(*earlier);
        } else {
            firstLine.insert(barcode, row.line);
            // A stored owner is accepted only when it is the row's own item.
            if (const auto owner = owners.constFind(barcode);
                owner != owners.cend() && owner->code != row.texts.at(kCodeColumn))
                refusal = GoodsCatalogService::barcodeTakenText(barcode, *owner);
        }
        // An earlier refusal is kept; the barcode refusal only fills an empty one.
        if (row.refusal.isEmpty())
            row.refusal = refusal;
    }
}

int MasterDataImport::write(const Preview &preview, const Progress &progress)
{
    // One refused row blocks the whole import before anything is written.
    if (preview.refused > 0)
        throw UserError(QStringLiteral("有 %1 行未通过检查，没有导入任何记录").arg(preview.refused));
    const qint64 total = preview.rows.size();
    qint64 done = 0;
    // A false return from progress throws ImportCancelled before commit, so the transaction is
    // left uncommitted.
    const auto advance = [&] {
        ++done;
        if (progress && (done % kProgressStep == 0 || done == total) && !progress(done, total))
            throw ImportCancelled();
    };

    Transaction transaction(m_db);
    MasterRowWriter writer = writerFor(m_db, m_kind);
    QList<const Row *> numberless;
    // Rows with their own codes go first, so the codes drawn for the others step over them.
    for (const Row &row : preview.rows) {
        if (row.texts.at(kCodeColumn).isEmpty()) {
            numberless << &row;
            continue;
        }
        const QStringList values = storedValues(m_kind, row.texts);
        // An update falls back to an insert when no row with the code was found; added rows are
        // inserted directly.
        if (row.action != Action::Update || !writer.update(values))
            writer.insert(values);
        advance();
    }
    if (!numberless.isEmpty()) {
        const NumberSeries series = codeSeries(m_kind);
        const QDate today = AppClock::today();
        Numbering numbering(m_db);
        const QString prefix = numbering.prefixOf(series.numberType);
        // The first proposal is drawn after the coded rows are in, and claim() may move past a
        // taken code. The next proposal follows the code actually claimed.
        QString proposal = numbering.next(series, today);
        for (const Row *row : numberless) {
            QStringList texts = row->texts;
            texts[kCodeColumn] = numbering.claim(series, proposal);
            writer.insert(storedValues(m_kind, texts));
            proposal = Numbering::following(series, prefix, texts.at(kCodeColumn), today);
            advance();
        }
    }
    transaction.commit();
    // Counts every previewed row, updated and numbered rows alike.
    return int(total);
}
