/*
 * Declares every account-set table as data and turns that data into SQL that creates, extends and
 * upgrades a database. buildTables assembles the TableDef list once, using small helpers that
 * stamp out shapes several tables share. tables() caches the list, and table() searches it by
 * name. apply walks the list in order: it creates absent tables or adds absent columns, then
 * creates the indexes and rewrites the one-row version mark in XT_BB. upgrade checks that mark and
 * runs apply and upgradeRows in one transaction; upgradeRows applies the row changes of each
 * version in a fixed order.
 */
#include "schema/Schema.h"

#include "db/Database.h"
#include "documents/ReturnService.h"
#include "oplog/OperationLog.h"
#include "schema/PartnerColumns.h"
#include "stock/StockLedger.h"
#include "values/AsciiForms.h"

#include <QSqlRecord>

#include <algorithm>

namespace {

using T = ColumnType;

// Each helper pairs a name with a ColumnType and leaves since at 1; the SQL type text is chosen
// later, when the current driver maps the type in createTable or addMissingColumns.
ColumnDef text(const QString &name) { return {name, T::Text}; }
ColumnDef money(const QString &name) { return {name, T::Money}; }
ColumnDef quantity(const QString &name) { return {name, T::Quantity}; }
ColumnDef date(const QString &name) { return {name, T::DateText}; }

// Builds Text columns in the order the names are given, which becomes their column order in the
// created table.
QList<ColumnDef> texts(const QStringList &names)
{
    QList<ColumnDef> list;
    for (const QString &n : names)
        list << text(n);
    return list;
}

// The key that names exactly one line of a line table, so a correction or a
// delete touches that line and no other with the same number and goods.
ColumnDef rowKey() { return {QStringLiteral("ID"), T::Identity}; }

// From this version on, barcodes are stored in ASCII.
constexpr int kAsciiBarcodesVersion = 3;

// The order of an IndexDef's columns is the order of the index key, so {SP_NM, RQ} serves lookups
// by name and then date, not by date alone.
IndexDef unique(const QStringList &columns) { return {columns, true}; }
IndexDef index(const QStringList &columns) { return {columns, false}; }

// Customers and suppliers share fifteen columns under their own prefix.
TableDef partnerTable(const QString &table, const QString &prefix)
{
    // Walks PartnerField from 0 to PartnerFieldCount - 1, so with the prefix KH_ the columns run
    // KH_ID, KH_NM, KH_LX … KH_JM in the enum's order.
    QStringList names;
    for (int field = 0; field < PartnerFieldCount; ++field)
        names << prefix + partnerSuffix(PartnerField(field));
    // The code is unique within each table; the name is indexed for lookups, but two partners may
    // share it.
    return {table, texts(names), {unique({prefix + QStringLiteral("ID")}), index({prefix + QStringLiteral("NM")})}};
}

// A definition list: its value, a remark, and an identity for in-place editing.
TableDef definitionTable(const QString &table, const QString &valueColumn)
{
    // The remark column's name is fixed, so all nine definition lists share it and only the value
    // column differs.
    return {table, {text(valueColumn), text(QStringLiteral("备注")), {QStringLiteral("ID"), T::Identity}}, {}};
}

// The shared goods columns, in the order the stock table and both register tables declare them;
// SP_JCXXB uses the same names in its own order.
const QStringList kGoodsFields = {QStringLiteral("SP_TM"), QStringLiteral("SP_BH"), QStringLiteral("SP_NM"),
                                  QStringLiteral("SP_JM"), QStringLiteral("SP_DL"), QStringLiteral("SP_GG"),
                                  QStringLiteral("SP_DW")};

// Receipt and delivery lines: same shape, their own number, quantity,
// amount and partner column names.
TableDef registerTable(const QString &table, const QString &number, const QString &qty,
                       const QString &amount, const QString &partner)
{
    // The document number comes first, then the goods columns in kGoodsFields order, then the
    // prices, this table's quantity, amount and partner, and the row key last.
    QList<ColumnDef> cols{text(number)};
    cols << texts(kGoodsFields);
    cols << money(QStringLiteral("SP_GJDJ")) << money(QStringLiteral("SP_LSJ")) << quantity(qty) << money(amount)
         << text(partner) << date(QStringLiteral("RQ")) << date(QStringLiteral("RDRQ")) << text(QStringLiteral("JBR"))
         << text(QStringLiteral("CZY")) << text(QStringLiteral("BZ")) << text(QStringLiteral("ZT")) << rowKey();
    // From version 4 on: a month's register by entry date, one goods item's
    // lines by date, the ranking by category and date, and the ranking over
    // all dates read from the index alone, in name order, without touching
    // a million table rows.
    return {table, cols,
            {index({number}), index({QStringLiteral("SP_TM")}), index({QStringLiteral("RQ")}),
             index({QStringLiteral("RDRQ")}), index({QStringLiteral("SP_NM"), QStringLiteral("RQ")}),
             index({QStringLiteral("SP_DL"), QStringLiteral("RQ")}),
             index({QStringLiteral("SP_NM"), QStringLiteral("SP_TM"), qty, amount})}};
}

// Purchase and sales returns: one row per returned line, each its own number.
TableDef returnTable(const QString &table, const QString &source, const QString &partner,
                     const QString &price, const QString &qty, const QString &amount, bool withSalesDate)
{
    // The returned register's number goes in `source`, for example CG_BH for purchase returns;
    // every column is text except the price, quantity, amount, dates and keys.
    QList<ColumnDef> cols{text(QStringLiteral("TH_BH")), text(source)};
    // Only six goods fields are stored: unlike the registers, return tables have no SP_BH column.
    for (const char *f : {"SP_NM", "SP_TM", "SP_JM", "SP_DL", "SP_GG", "SP_DW"})
        cols << text(QLatin1String(f));
    cols << text(partner) << money(price) << quantity(qty) << money(amount) << text(QStringLiteral("JBR"))
         << date(QStringLiteral("RQ")) << date(QStringLiteral("RDRQ")) << text(QStringLiteral("BZ"))
         << text(QStringLiteral("ZT")) << text(QStringLiteral("CZY")) << text(QStringLiteral("DJZT"));
    // Only the sales return table passes true and gets SP_XSRQ; CG_THB has no such column.
    if (withSalesDate)
        cols << date(QStringLiteral("SP_XSRQ"));
    // The row key of the register line returned against (来源行).
    cols << ColumnDef{QStringLiteral("LY_ID"), T::Quantity, Schema::ReturnSourceKeysVersion};
    cols << rowKey();
    // TH_BH is unique, so each returned line has its own number. LY_ID is indexed so the returns
    // made against one register line can be found.
    return {table, cols,
            {unique({QStringLiteral("TH_BH")}), index({source}), index({QStringLiteral("RQ")}),
             index({QStringLiteral("DJZT")}), index({QStringLiteral("RDRQ")}), index({QStringLiteral("LY_ID")})}};
}

// The order here is the order in which apply creates or extends the tables.
QList<TableDef> buildTables()
{
    QList<TableDef> t;

    // XT_BB holds the schema version; apply leaves exactly one row in it, and isFinished treats
    // that row as the mark of a completed account set.
    t << TableDef{QStringLiteral("XT_BB"), {quantity(QStringLiteral("BBH"))}, {}};

    // The database fills ztsj (CreatedAt) when a row is inserted; both the code and the name of an
    // account set are unique.
    t << TableDef{QStringLiteral("ZTXXB"),
                  {text(QStringLiteral("ZTBH")), text(QStringLiteral("ZTNM")), {QStringLiteral("ztsj"), T::CreatedAt}},
                  {unique({QStringLiteral("ZTBH")}), unique({QStringLiteral("ZTNM")})}};

    QList<ColumnDef> users = texts({QStringLiteral("USER_ID"), QStringLiteral("USER_NM"), QStringLiteral("USER_PWD"),
                                    QStringLiteral("USER_QS"), QStringLiteral("USER_SEX"), QStringLiteral("USER_ZJ"),
                                    QStringLiteral("USER_ZJH"), QStringLiteral("USER_TEL")});
    // drzt is a Flag column, so it starts false.
    users << ColumnDef{QStringLiteral("drzt"), T::Flag};
    t << TableDef{QStringLiteral("USER_XX"), users, {unique({QStringLiteral("USER_ID")})}};

    QList<ColumnDef> permissions{text(QStringLiteral("USER_ID"))};
    // This 49 must equal PermissionRow::ColumnCount: PermissionRow::insert writes N1 through N49
    // and refuses any other number of flags.
    for (int i = 1; i <= 49; ++i)
        permissions << ColumnDef{QStringLiteral("N%1").arg(i), T::Flag};
    // One permission row per user, keyed uniquely by USER_ID, the same key USER_XX uses.
    t << TableDef{QStringLiteral("QSLB"), permissions, {unique({QStringLiteral("USER_ID")})}};

    // The unique key on 编码类型 allows only one numbering rule for each number type.
    t << TableDef{QStringLiteral("BH_ZDY"),
                  texts({QStringLiteral("系统编号"), QStringLiteral("编码名称"), QStringLiteral("编码类型")}),
                  {unique({QStringLiteral("编码类型")})}};

    // Numbers taken by saved records and documents, one row per number type
    // and number: the unique key stops two workstations saving the same number.
    t << TableDef{QStringLiteral("BH_SYB"), texts({QStringLiteral("编码类型"), QStringLiteral("编号")}),
                  {unique({QStringLiteral("编码类型"), QStringLiteral("编号")})}};

    QList<ColumnDef> goods = texts({QStringLiteral("SP_BH"), QStringLiteral("SP_TM"), QStringLiteral("SP_NM"),
                                    QStringLiteral("SP_JM"), QStringLiteral("SP_DL"), QStringLiteral("SP_DW"),
                                    QStringLiteral("SP_GG")});
    goods << money(QStringLiteral("SP_GJDJ")) << money(QStringLiteral("SP_LSJ")) << text(QStringLiteral("SP_GYS"))
          << text(QStringLiteral("BZ"));
    // SP_BH is the unique goods code; the barcode, name and short code are indexed but may repeat.
    t << TableDef{QStringLiteral("SP_JCXXB"), goods,
                  {unique({QStringLiteral("SP_BH")}), index({QStringLiteral("SP_TM")}), index({QStringLiteral("SP_NM")}),
                   index({QStringLiteral("SP_JM")})}};

    // The two partner tables get identical suffixes and indexes and differ only in table name and
    // prefix.
    t << partnerTable(QStringLiteral("KH_XXB"), QStringLiteral("KH_"));
    t << partnerTable(QStringLiteral("GYS_XXB"), QStringLiteral("GYS_"));

    // The staff table uses Chinese column names, with the staff number 职员编号 unique.
    t << TableDef{QStringLiteral("RY_XXB"),
                  texts({QStringLiteral("职员编号"), QStringLiteral("姓名"), QStringLiteral("简码"), QStringLiteral("部门"),
                         QStringLiteral("职位"), QStringLiteral("联系电话"), QStringLiteral("EMAIL"), QStringLiteral("备注")}),
                  {unique({QStringLiteral("职员编号")})}};

    // Nine lists of the same three-column shape, each with its own value column name.
    t << definitionTable(QStringLiteral("DY_SPDW"), QStringLiteral("商品单位定义"))
      << definitionTable(QStringLiteral("DY_SPCK"), QStringLiteral("商品仓库定义"))
      << definitionTable(QStringLiteral("DY_SPFL"), QStringLiteral("商品分类定义"))
      << definitionTable(QStringLiteral("DY_FKFS"), QStringLiteral("付款方式定义"))
      << definitionTable(QStringLiteral("DY_SPGG"), QStringLiteral("商品规格定义"))
      << definitionTable(QStringLiteral("DY_KH"), QStringLiteral("客户定义"))
      << definitionTable(QStringLiteral("DY_GYS"), QStringLiteral("供应商定义"))
      << definitionTable(QStringLiteral("DY_WLDW"), QStringLiteral("往来单位定义"))
      << definitionTable(QStringLiteral("DY_KHYH"), QStringLiteral("开户银行定义"));

    QList<ColumnDef> stock;
    stock << texts(kGoodsFields);
    stock << quantity(QStringLiteral("SP_GJSL")) << money(QStringLiteral("SP_GJDJ")) << money(QStringLiteral("SP_LSJ"))
          << money(QStringLiteral("SP_CGJE")) << text(QStringLiteral("SP_GYS")) << text(QStringLiteral("JBR"))
          << date(QStringLiteral("RQ")) << date(QStringLiteral("RDRQ")) << text(QStringLiteral("BZ"));
    // In SP_XXB the barcode, not the goods code, is unique, so each barcode has exactly one stock
    // row; SP_GJSL is indexed for queries that filter or sort by quantity.
    t << TableDef{QStringLiteral("SP_XXB"), stock,
                  {unique({QStringLiteral("SP_TM")}), index({QStringLiteral("SP_BH")}), index({QStringLiteral("SP_DL")}),
                   index({QStringLiteral("SP_GJSL")})}};

    // Order lines take one row per goods item, and the lines of one order share PS_DDH, so that
    // column gets a plain index rather than a unique one.
    QList<ColumnDef> orders = texts({QStringLiteral("PS_DDH"), QStringLiteral("LX"), QStringLiteral("DDZT")});
    orders << date(QStringLiteral("DDRQ"));
    orders << texts({QStringLiteral("GK"), QStringLiteral("JBR"), QStringLiteral("JSFS"), QStringLiteral("CZY"),
                     QStringLiteral("BZ"), QStringLiteral("SP_TM"), QStringLiteral("SP_BH"), QStringLiteral("SP_JM"),
                     QStringLiteral("SP_DL"), QStringLiteral("SP_GG"), QStringLiteral("SP_DW"), QStringLiteral("SP_MC")});
    orders << money(QStringLiteral("SP_GJDJ")) << money(QStringLiteral("SP_LSJ")) << quantity(QStringLiteral("SP_SL"))
           << money(QStringLiteral("ZJE")) << rowKey();
    // The (LX, DDZT) index serves filters on order kind and state together, and on kind alone.
    t << TableDef{QStringLiteral("SP_DDB"), orders,
                  {index({QStringLiteral("PS_DDH")}), index({QStringLiteral("LX"), QStringLiteral("DDZT")}),
                   index({QStringLiteral("DDRQ")})}};

    // The purchase and sales registers share one shape and differ only in column names, for
    // example RK_BH and SP_GJSL here against SP_XSBH and SP_XSSL for sales.
    t << registerTable(QStringLiteral("SP_CGB"), QStringLiteral("RK_BH"), QStringLiteral("SP_GJSL"),
                       QStringLiteral("SP_CGJE"), QStringLiteral("SP_GYS"));
    t << registerTable(QStringLiteral("SP_XSB"), QStringLiteral("SP_XSBH"), QStringLiteral("SP_XSSL"),
                       QStringLiteral("SP_XSJE"), QStringLiteral("SP_KH"));

    // Purchase returns are priced by SP_GJDJ and have no sales date; sales returns use SP_XSDJ and
    // add SP_XSRQ.
    t << returnTable(QStringLiteral("CG_THB"), QStringLiteral("CG_BH"), QStringLiteral("SP_GYS"),
                     QStringLiteral("SP_GJDJ"), QStringLiteral("SP_THSL"), QStringLiteral("SP_THJE"), false);
    t << returnTable(QStringLiteral("XS_THB"), QStringLiteral("XS_BH"), QStringLiteral("SP_KH"),
                     QStringLiteral("SP_XSDJ"), QStringLiteral("SP_XSSL"), QStringLiteral("SP_XSJE"), true);

    // Distribution lines share PS_DDH across one delivery, like order lines, and carry only the
    // retail price.
    QList<ColumnDef> distribution{text(QStringLiteral("PS_DDH")), text(QStringLiteral("PSY")),
                                  date(QStringLiteral("DDRQ")), date(QStringLiteral("PS_RQ")),
                                  text(QStringLiteral("PS_DZ")), text(QStringLiteral("DDZT")), text(QStringLiteral("BZ"))};
    distribution << texts({QStringLiteral("SP_TM"), QStringLiteral("SP_BH"), QStringLiteral("SP_MC"),
                           QStringLiteral("SP_JM"), QStringLiteral("SP_DL"), QStringLiteral("SP_GG"),
                           QStringLiteral("SP_DW")});
    distribution << money(QStringLiteral("SP_LSJ")) << quantity(QStringLiteral("SP_SL")) << money(QStringLiteral("ZJE"))
                 << text(QStringLiteral("CZY")) << rowKey();
    t << TableDef{QStringLiteral("SP_PSB"), distribution,
                  {index({QStringLiteral("PS_DDH")}), index({QStringLiteral("DDZT")}), index({QStringLiteral("DDRQ")})}};

    // The names here are lower case; table() still finds this table case-insensitively, and the
    // unique tm lets each barcode appear only once.
    t << TableDef{QStringLiteral("zdyps"),
                  {text(QStringLiteral("tm")), quantity(QStringLiteral("sl")), money(QStringLiteral("je")),
                   date(QStringLiteral("rq")), text(QStringLiteral("zt")), text(QStringLiteral("bz")),
                   text(QStringLiteral("jbr")), date(QStringLiteral("psrq")), rowKey()},
                  {unique({QStringLiteral("tm")}), index({QStringLiteral("zt")}), index({QStringLiteral("rq")}),
                   index({QStringLiteral("psrq")})}};

    // Income and expense entries: a number is unique only within its 类型, so the same number may
    // appear under two types.
    t << TableDef{QStringLiteral("CZ_SZB"),
                  {text(QStringLiteral("编号")), text(QStringLiteral("收付款项目")), money(QStringLiteral("金额")),
                   text(QStringLiteral("收付款方式")), text(QStringLiteral("收付单位")), text(QStringLiteral("经手人")),
                   text(QStringLiteral("类型")), text(QStringLiteral("操作员")), date(QStringLiteral("收付款日期")),
                   date(QStringLiteral("录单日期")), text(QStringLiteral("说明")), text(QStringLiteral("ZT")), rowKey()},
                  {unique({QStringLiteral("类型"), QStringLiteral("编号")}), index({QStringLiteral("收付款日期")})}};

    // The stock ledger: every change of a stock row's quantity or value, one
    // row each. The barcode index carries the sums, so the stock check reads
    // it without touching the table; a document's movements are found by
    // its number, a day's by their time.
    t << TableDef{StockLedger::Table,
                  {rowKey(), text(QStringLiteral("SJ")), text(QStringLiteral("CZY")), text(QStringLiteral("GZZ")),
                   text(QStringLiteral("LX")), text(QStringLiteral("DJBH")), quantity(QStringLiteral("HH")),
                   text(QStringLiteral("SP_TM")), quantity(QStringLiteral("SL")), {QStringLiteral("JE"), T::Fen},
                   quantity(QStringLiteral("DJSL"))},
                  {index({QStringLiteral("SP_TM"), QStringLiteral("SL"), QStringLiteral("JE"), QStringLiteral("DJSL")}),
                   index({QStringLiteral("DJBH")}), index({QStringLiteral("SJ")})},
                  Schema::StockLedgerVersion};

    // The operation log: listed by time, and filtered by operator.
    t << TableDef{OperationLog::Table,
                  {rowKey(), text(QStringLiteral("SJ")), text(QStringLiteral("CZY")), text(QStringLiteral("GZZ")),
                   text(QStringLiteral("CZLX")), text(QStringLiteral("BM")), text(QStringLiteral("GJZ")),
                   text(QStringLiteral("NR"))},
                  {index({QStringLiteral("SJ")}), index({QStringLiteral("CZY")})},
                  Schema::OperationLogVersion};
    return t;
}

// Names follow each index's position in its TableDef, counting from 1, so the third index of
// SP_XSB is ix_sp_xsb_3. Moving an index renames the ones after it, and CREATE INDEX IF NOT EXISTS
// skips any name already present, whatever its columns.
QString indexName(const TableDef &table, int position)
{
    return QStringLiteral("ix_%1_%2").arg(table.name.toLower()).arg(position + 1);
}

// apply calls this only for a table that is absent, so every declared column goes in, including
// those whose since is later than 1.
void createTable(Database &db, const TableDef &table)
{
    QStringList columns;
    // Each column becomes 'name type', with the type text supplied by the current backend's
    // driver.
    for (const ColumnDef &c : table.columns)
        columns << c.name + QLatin1Char(' ') + db.driver().columnType(c.type);
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table.name, columns.join(QStringLiteral(", "))));
}

// SQLite cannot add a key column to a table that holds rows, so the table is
// built again under its own name with the rows copied across, keeping their order.
void rebuildWithIdentity(Database &db, const TableDef &table, const QStringList &kept)
{
    const QString scratch = table.name + QStringLiteral("_rebuild");
    // A scratch table left by an earlier attempt would make the plain CREATE TABLE below fail, so
    // it is dropped first.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(scratch));
    QStringList columns;
    for (const ColumnDef &c : table.columns)
        columns << c.name + QLatin1Char(' ') + db.driver().columnType(c.type);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(scratch, columns.join(QStringLiteral(", "))));
    const QString list = kept.join(QStringLiteral(", "));
    // Only the kept columns are copied, in rowid order. The identity column is not in the list, so
    // the copied rows take whatever value the new table gives that column on insert.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(scratch, list, table.name));
    // Dropping the old table also drops its indexes; apply runs createIndexes right after this and
    // builds them again under the same names.
    db.exec(QStringLiteral("DROP TABLE %1").arg(table.name));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(scratch, table.name));
}

// Compares the stored columns with the declaration by name: a declared column already present is
// kept, and any other is added, except an identity column on SQLite, which waits for a full
// rebuild.
void addMissingColumns(Database &db, const TableDef &table)
{
    const QSqlRecord existing = db.record(table.name);
    QStringList kept;
    bool identityMissing = false;
    for (const ColumnDef &c : table.columns) {
        // Stored columns that the declaration lacks are not examined here, and a rebuild leaves
        // them out of the new table.
        if (existing.indexOf(c.name) >= 0) {
            kept << c.name;
        } else if (c.type == ColumnType::Identity
                   && db.driver().backend() == ConnectionSettings::Backend::Sqlite) {
            // The loop goes on, so every other missing column is added by ALTER TABLE before the
            // rebuild.
            identityMissing = true;
        } else {
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(table.name, c.name, db.driver().columnType(c.type)));
            // A column just added is kept as well, so a rebuild copies it together with the older
            // ones.
            kept << c.name;
        }
    }
    // At most one rebuild per table, after every other column is in place.
    if (identityMissing)
        rebuildWithIdentity(db, table, kept);
}

void createIndexes(Database &db, const TableDef &table)
{
    // Each index is created only if its name is absent; an index that already exists is left as it
    // is.
    for (int i = 0; i < table.indexes.size(); ++i) {
        const IndexDef &ix = table.indexes.at(i);
        db.exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                    .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), indexName(table, i), table.name,
                         ix.columns.join(QStringLiteral(", "))));
    }
}

// True only for a unique index on exactly this one column; a unique index over several columns
// that includes it does not count.
bool isUniqueColumn(const TableDef &table, const QString &column)
{
    return std::any_of(table.indexes.cbegin(), table.indexes.cend(),
                       [&column](const IndexDef &ix) { return ix.unique && ix.columns == QStringList{column}; });
}

// Barcodes typed in full-width mode before such input was read as ASCII are
// stored once in their ASCII form, so a scanner's code finds them. Where the
// column is unique and the ASCII barcode already has its own row, both rows
// stay as they are rather than one being lost.
void storeBarcodesAsAscii(Database &db)
{
    // Scans the columns of every declared table and converts only those named SP_TM or tm.
    for (const TableDef &table : Schema::tables()) {
        for (const QString &column : table.columnNames()) {
            if (column != QLatin1String("SP_TM") && column != QLatin1String("tm"))
                continue;
            const bool unique = isUniqueColumn(table, column);
            // All distinct stored barcodes are read into `changes` before any UPDATE runs, so no
            // update alters the results still being read.
            QSqlQuery stored = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table.name));
            QList<std::pair<QString, QString>> changes;
            while (stored.next()) {
                const QString barcode = stored.value(0).toString();
                const QString ascii = toAsciiForms(barcode);
                if (ascii != barcode)
                    changes.append({barcode, ascii});
            }
            for (const auto &[barcode, ascii] : changes) {
                const SqlParams params{{QStringLiteral(":ascii"), ascii}, {QStringLiteral(":stored"), barcode}};
                const QString taken = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ascii").arg(table.name, column);
                // The check runs before each update, so earlier updates count. If two stored
                // barcodes share one ASCII form in a unique column, the first is rewritten; the
                // second finds that form taken and stays as stored.
                if (unique && db.scalar(taken, {{QStringLiteral(":ascii"), ascii}}).toLongLong() > 0)
                    continue;
                // In a column without a unique index, every row holding the stored barcode is
                // rewritten at once.
                db.exec(QStringLiteral("UPDATE %1 SET %2 = :ascii WHERE %2 = :stored").arg(table.name, column), params);
            }
        }
    }
}

}

// Returns the names in declaration order, the order storeBarcodesAsAscii scans them.
QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

namespace Schema {

const QList<TableDef> &tables()
{
    // Built on the first call; the returned reference, and the pointers table() hands out into it,
    // stay valid for the rest of the program.
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef *table(const QString &name)
{
    // Returns the first match by case-insensitive name, so 'sp_xsb' finds SP_XSB; an unknown name
    // gives nullptr.
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// AccountSetTemplate::defaultPrefix is declared to follow this order, so the position of each
// entry matters.
QStringList numberTypes()
{
    return {QStringLiteral("用户编号"),     QStringLiteral("采购编号"),     QStringLiteral("销售编号"),
            QStringLiteral("商品编号"),     QStringLiteral("采购退货编号"), QStringLiteral("销售退货编号"),
            QStringLiteral("客户编号"),     QStringLiteral("职员编号"),     QStringLiteral("供应商编号"),
            QStringLiteral("销售收入编号"), QStringLiteral("采购付款编号"), QStringLiteral("其他收入编号"),
            QStringLiteral("其他支出编号"), QStringLiteral("配送编号"),     QStringLiteral("采购订单编号"),
            QStringLiteral("销售订单编号")};
}

int storedVersion(Database &db)
{
    // A database without XT_BB reads as version 0, so passing this value to upgradeRows runs every
    // row step.
    if (!db.hasTable(QStringLiteral("XT_BB")))
        return 0;
    // Taking the maximum means that several rows still yield the newest version.
    return db.scalar(QStringLiteral("SELECT max(BBH) FROM XT_BB")).toInt();
}

void apply(Database &db)
{
    // Tables are visited in declaration order; a table that exists keeps its rows and only gains
    // what it lacks.
    for (const TableDef &table : tables()) {
        if (db.hasTable(table.name))
            addMissingColumns(db, table);
        else
            createTable(db, table);
        // Indexes are created after the columns, since an index may name a column added just
        // above.
        createIndexes(db, table);
    }
    // The old mark is cleared before the new one is written, leaving exactly one row, holding
    // CurrentVersion, for isFinished and storedVersion to read.
    db.exec(QStringLiteral("DELETE FROM XT_BB"));
    db.exec(QStringLiteral("INSERT INTO XT_BB (BBH) VALUES (:v)"), {{QStringLiteral(":v"), CurrentVersion}});
}

bool isFinished(Database &db)
{
    // The table alone is not enough: without its row, the account set counts as unfinished.
    return db.hasTable(QStringLiteral("XT_BB")) && db.scalar(QStringLiteral("SELECT count(*) FROM XT_BB")).toInt() > 0;
}

void upgrade(Database &db)
{
    // Tables made here would turn an interrupted creation into a
    // finished-looking account set with nobody to log in.
    if (!isFinished(db))
        throw DbError(QStringLiteral("帐套“%1”没有建成：请重新创建它").arg(db.accountSet()));
    // For example, with stored version 4, apply brings the tables to version 7, then
    // upgradeRows(4) opens the stock ledger and keys the old return lines but skips the barcode
    // step.
    const int stored = storedVersion(db);
    // A database that is already current, or that records a newer version, is left untouched.
    if (stored >= CurrentVersion)
        return;
    // The structure changes and the row changes share one transaction, committed only after both
    // have run.
    Transaction transaction(db);
    apply(db);
    upgradeRows(db, stored);
    transaction.commit();
}

void upgradeRows(Database &db, int fromVersion)
{
    // Each step runs when the source version is older than the version that brought it. Version 4
    // brought only indexes and version 7 an empty table, so neither has a row step.
    if (fromVersion < kAsciiBarcodesVersion)
        storeBarcodesAsAscii(db);
    // After the barcodes, so the opening names each row by its ASCII barcode.
    if (fromVersion < StockLedgerVersion)
        StockLedger::open(db);
    // Runs after apply has added LY_ID to the return tables, and fills the source keys of return
    // lines from older databases.
    if (fromVersion < ReturnSourceKeysVersion)
        ReturnService::keyOldLines(db);
}

}
