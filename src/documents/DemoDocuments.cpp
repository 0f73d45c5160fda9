/*
 * Generates demonstration purchase receipts and sales deliveries in one transaction. add first
 * makes sure the catalogue has barcoded goods, then draws a shuffled pool of them. It takes
 * supplier and customer names from the database, falling back to built-in lists. A Generator then
 * writes receipts first and deliveries second, spreading the requested lines evenly over the last
 * kDays days and claiming document numbers day by day. Lines go through a batching LineWriter,
 * while net stock per pool index builds up in m_stock. writeStock finally turns that map into
 * stock rows and one ledger movement per goods item.
 */
#include "documents/DemoDocuments.h"

#include "db/Database.h"
#include "documents/DocumentService.h"
#include "masterdata/DemoGoods.h"
#include "numbering/Numbering.h"
#include "stock/StockLedger.h"
#include "values/AppClock.h"
#include "values/DateText.h"
#include "values/Money.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {

// Documents fall on the 730 days from today minus 730 up to yesterday; d runs from 0 to 729.
constexpr int kDays = 730;
// A document gets 1 to 15 lines, or fewer when less than that remains for its day.
constexpr int kMostLinesPerDocument = 15;
// Rows per multi-row INSERT; a remainder smaller than this is written once by flush.
constexpr int kRowsPerStatement = 100;
// Progress is reported every 10,000 lines and once more at the last line.
constexpr qint64 kProgressStep = 10000;

// Used only when the database's own customer table yields no names.
const QStringList kCustomers{"华联超市", "百佳便利店", "新华书店文具部", "东方大酒店", "阳光小学",
                             "恒丰物业公司", "宏达机电厂", "明珠商场", "四季餐饮公司", "福满多批发部"};
const QStringList kSuppliers{"华东纸业有限公司", "广州白云贸易公司", "北京长城文具厂", "上海东方食品批发部"};
const QStringList kStaff{"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊"};

// A catalogue item as a purchase line carries it: the cost is the unit
// price, the retail price the other one.
struct Goods
{
    // Goods fields as DocumentLine holds them, with unitPrice as the cost and otherPrice as the
    // retail price.
    DocumentLine line;
    QString supplier;
};

// One register: its table and the columns that differ between receipts and
// deliveries, the partners its documents name and the quantities of a line.
struct Side
{
    DocumentKind kind;
    QString table;
    QString number;
    QString quantity;
    QString amount;
    QString partner;
    QStringList partners;
    // fewest and most bound a line's quantity inclusively: 20 to 200 for receipts, 1 to 30 for
    // deliveries.
    int fewest;
    int most;
};

// Collects the first column of every row, trimmed, skipping values that are blank after trimming.
QStringList values(Database &db, const QString &sql)
{
    QStringList found;
    QSqlQuery rows = db.exec(sql);
    while (rows.next())
        if (const QString value = rows.value(0).toString().trimmed(); !value.isEmpty())
            found << value;
    return found;
}

QStringList orElse(const QStringList &found, const QStringList &fallback)
{
    return found.isEmpty() ? fallback : found;
}

// A few hundred goods with barcodes, picked the same way for the same seed.
QList<Goods> goodsPool(Database &db, QRandomGenerator &random)
{
    QList<Goods> all;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJDJ, SP_LSJ, "
                                            "SP_GYS FROM SP_JCXXB WHERE COALESCE(SP_TM, '') <> '' ORDER BY SP_BH"));
    while (rows.next())
        all << Goods{{rows.value(0).toString().trimmed(), rows.value(1).toString(), rows.value(2).toString(),
                      rows.value(3).toString(), rows.value(4).toString(), rows.value(5).toString(),
                      rows.value(6).toString(), moneyFromSql(rows.value(7)), moneyFromSql(rows.value(8))},
                     rows.value(9).toString()};
    // A Fisher–Yates shuffle driven by the seeded generator. Taking mid(0, GoodsPool) then keeps
    // at most 300 goods, or all of them when there are fewer.
    for (qsizetype i = all.size() - 1; i > 0; --i)
        std::swap(all[i], all[random.bounded(qint64(i + 1))]);
    return all.mid(0, DemoDocuments::GoodsPool);
}

// Lines are written many rows to a statement: one round trip per hundred
// lines instead of one per line.
class LineWriter
{
public:
    // The column order must match the value order Generator::write builds: 17 columns per row.
    LineWriter(Database &db, const Side &side)
        : m_db(db)
    {
        m_columns = QStringList{side.number, "SP_TM", "SP_BH", "SP_NM", "SP_JM", "SP_DL", "SP_GG", "SP_DW", "SP_GJDJ",
                                "SP_LSJ", side.quantity, side.amount, side.partner, "RQ", "RDRQ", "JBR", "CZY"};
        // Full batches reuse this one prepared statement. flush prepares a shorter statement for
        // the remainder.
        m_full = m_db.prepare(statement(side.table, kRowsPerStatement));
        m_table = side.table;
    }

    void add(QVariantList row)
    {
        m_pending << row;
        // A batch is written as soon as it reaches exactly 100 rows. For example, 250 lines give
        // two full writes here and one 50-row write in flush.
        if (m_pending.size() == kRowsPerStatement)
            write(m_full);
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        QSqlQuery rest = m_db.prepare(statement(m_table, int(m_pending.size())));
        write(rest);
    }

private:
    QString statement(const QString &table, int rows) const
    {
        // One "(?,?,…)" group per row, repeated rows times. Full batches have 17 × 100 = 1700
        // positional placeholders.
        const QString row = QStringLiteral("(%1)").arg(QStringList(m_columns.size(), QStringLiteral("?")).join(','));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(table, m_columns.join(QStringLiteral(", ")), QStringList(rows, row).join(','));
    }

    void write(QSqlQuery &query)
    {
        // Values bind positionally, row after row, in the order they were added.
        int position = 0;
        for (const QVariantList &row : std::as_const(m_pending))
            for (const QVariant &value : row)
                query.bindValue(position++, value);
        // On failure the pending rows are kept and the DbError escapes add or flush, ending the
        // generation.
        if (!query.exec())
            throw DbError(query.lastError().text(), query.lastError());
        m_pending.clear();
    }

    Database &m_db;
    QStringList m_columns;
    QString m_table;
    QSqlQuery m_full;
    QList<QVariantList> m_pending;
};

class Generator
{
public:
    Generator(Database &db, QRandomGenerator &random, QList<Goods> pool, qint64 total,
              const DemoDocuments::Progress &progress)
        : m_db(db), m_random(random), m_pool(std::move(pool)), m_total(total), m_progress(progress)
    {
        // Staff names come from the staff table, and operator ids from the user table; each falls
        // back to a fixed list when the query yields nothing.
        m_staff = orElse(values(db, QStringLiteral("SELECT 姓名 FROM RY_XXB ORDER BY 职员编号")), kStaff);
        m_operators = orElse(values(db, QStringLiteral("SELECT USER_ID FROM USER_XX ORDER BY USER_ID")),
                             {QStringLiteral("YH0001")});
    }

    void write(const Side &side, qint64 lines)
    {
        const NumberSeries &series = documentKind(side.kind).numbers;
        Numbering numbering(m_db);
        LineWriter writer(m_db, side);
        const QDate today = AppClock::today();
        const QDate first = today.addDays(-kDays);
        for (int d = 0; d < kDays; ++d) {
            const QDate day = first.addDays(d);
            const QString dayText = DateText::day(day);
            // This spreads the lines evenly and sums to exactly lines. With 1000 lines: day 0 gets
            // 1369/730… more precisely floor(1000/730)−0 = 1, day 1 gets floor(2000/730)−1 = 1,
            // day 2 gets floor(3000/730)−2 = 2.
            qint64 left = lines * (d + 1) / kDays - lines * d / kDays;
            if (left == 0)
                continue;
            // Each document claims a number starting from the day's proposal, and the next
            // proposal follows the number actually claimed.
            QString proposal = numbering.next(series, day);
            while (left > 0) {
                const QString number = numbering.claim(series, proposal);
                proposal = Numbering::following(series, QString(), number, day);
                // Bounds on the document size and the day's remainder keep the day's total exact.
                const qint64 size = std::min<qint64>(left, 1 + m_random.bounded(kMostLinesPerDocument));
                const QVariant partner = pick(side.partners);
                const QVariant person = pick(m_staff);
                const QVariant operatorId = pick(m_operators);
                // The entry date is 0 to 2 days after the document day but never after today.
                const QString entered = DateText::day(std::min(today, day.addDays(m_random.bounded(3))));
                for (qint64 n = 0; n < size; ++n) {
                    const bool receipt = side.kind == DocumentKind::PurchaseReceipt;
                    qint64 quantity = side.fewest + m_random.bounded(side.most - side.fewest + 1);
                    // Popular goods are drawn for both sides. Deliveries then move to the nearest
                    // item with stock and cap the quantity at that stock.
                    const int which = receipt ? popularGoods() : goodsInStock(popularGoods());
                    // When no item has stock, the drawn item is used with the full quantity, and
                    // its stock goes negative.
                    if (!receipt && m_stock.value(which) > 0)
                        quantity = std::min(quantity, m_stock.value(which));
                    const DocumentLine &g = m_pool.at(which).line;
                    m_stock[which] += receipt ? quantity : -quantity;
                    // Receipts are valued at cost and deliveries at the retail price, both as
                    // exact Money times the quantity.
                    const Money amount = (receipt ? g.unitPrice : g.otherPrice) * quantity;
                    writer.add({number, g.barcode, g.code, g.name, g.shortCode, g.category, g.size, g.unit,
                                g.unitPrice.toPlainText(), g.otherPrice.toPlainText(), quantity, amount.toPlainText(),
                                partner, dayText, entered, person, operatorId});
                    step();
                }
                left -= size;
            }
        }
        // Writes whatever remains below a full batch after the last day.
        writer.flush();
    }

    // Each goods item's stock row gets what its lines brought in and took
    // out, valued at its cost, and the ledger one movement for it: the net
    // of its lines, which all carry the same cost.
    void writeStock()
    {
        // On a conflict the quantity is added, and the value is recomputed from the new total at
        // this cost in fen. For example, 10 in stock plus 5 at 250 fen gives 15 × 250 / 100 =
        // 37.5.
        QSqlQuery stock = m_db.prepare(
            QStringLiteral(
                "INSERT INTO SP_XXB (SP_TM, SP_BH, SP_NM, SP_JM, SP_DL, SP_GG, SP_DW, SP_GJSL, SP_GJDJ, SP_LSJ, SP_CGJE, "
                "SP_GYS, RQ, RDRQ) VALUES (:tm, :bh, :nm, :jm, :dl, :gg, :dw, :sl, :gjdj, :lsj, :je, :gys, :rq, :rq2) "
                "ON CONFLICT (SP_TM) DO UPDATE SET SP_GJSL = COALESCE(SP_XXB.SP_GJSL, 0) + excluded.SP_GJSL, "
                "SP_CGJE = ((COALESCE(SP_XXB.SP_GJSL, 0) + excluded.SP_GJSL) * CAST(:costfen AS BIGINT)) / 100.0")
            + StockLedger::ReturningBalance);
        const QString today = DateText::day(AppClock::today());
        // Ledger movements are attributed to the first operator found, or to the fallback id.
        StockLedger ledger(m_db, m_operators.value(0));
        for (auto moved = m_stock.cbegin(); moved != m_stock.cend(); ++moved) {
            const DocumentLine &g = m_pool.at(moved.key()).line;
            const QString &supplier = m_pool.at(moved.key()).supplier;
            SqlParams params{{":tm", g.barcode},
                             {":bh", g.code},
                             {":nm", g.name},
                             {":jm", g.shortCode},
                             {":dl", g.category},
                             {":gg", g.size},
                             {":dw", g.unit},
                             {":sl", moved.value()},
                             {":gjdj", g.unitPrice.toPlainText()},
                             {":lsj", g.otherPrice.toPlainText()},
                             {":je", (g.unitPrice * moved.value()).toPlainText()},
                             {":gys", supplier},
                             {":rq", today},
                             {":rq2", today},
                             {":costfen", g.unitPrice.fen()}};
            // A copy with zero quantity and amount goes to the ledger alongside the real
            // parameters.
            SqlParams creating = params;
            creating.insert(":sl", 0);
            creating.insert(":je", QStringLiteral("0"));
            // A negative net is recorded as a delivery; a zero or positive net is recorded as a
            // receipt.
            ledger.apply(stock, params, g.barcode,
                         {moved.value() < 0 ? MovementKind::Delivery : MovementKind::Receipt, QString()}, creating);
        }
    }

    qint64 written() const { return m_written; }

private:
    QVariant pick(const QStringList &list) { return list.at(m_random.bounded(int(list.size()))); }

    // A few goods sell far more than the rest, as in a real shop, so the
    // ranking has a clear head and a long tail.
    int popularGoods()
    {
        // Squaring a uniform draw skews the index toward the front. With 300 goods, every u below
        // 0.5 lands in the first 75, so half the draws hit a quarter of the pool.
        const double u = m_random.generateDouble();
        // Since u is below 1 the product stays below the size, and min only guards the last index.
        return std::min(int(m_pool.size()) - 1, int(m_pool.size() * u * u));
    }

    // A delivery takes goods that are in stock: the drawn item, or the next
    // one that has some; the drawn item when none has.
    int goodsInStock(int drawn) const
    {
        // Searches forward from the drawn index and wraps around, so every item is checked once.
        for (int i = 0; i < m_pool.size(); ++i) {
            const int which = int((drawn + i) % m_pool.size());
            if (m_stock.value(which) > 0)
                return which;
        }
        return drawn;
    }

    void step()
    {
        ++m_written;
        // Nothing is called when no callback was given.
        if (m_progress && (m_written % kProgressStep == 0 || m_written == m_total))
            m_progress(m_written, m_total);
    }

    Database &m_db;
    QRandomGenerator &m_random;
    QList<Goods> m_pool;
    qint64 m_total;
    const DemoDocuments::Progress &m_progress;
    QStringList m_staff;
    QStringList m_operators;
    QHash<int, qint64> m_stock;
    qint64 m_written = 0;
};

}

qint64 DemoDocuments::add(Database &db, qint64 receiptLines, qint64 deliveryLines, const Progress &progress,
                          quint32 seed)
{
    // Nothing is generated, and the database is not touched, when no lines are asked for.
    if (receiptLines + deliveryLines <= 0)
        return 0;
    // Demonstration goods are added before the transaction opens, and only when no catalogue row
    // has a barcode.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_JCXXB WHERE COALESCE(SP_TM, '') <> ''")).toLongLong() == 0)
        DemoGoods::add(db, GoodsPool, seed);
    // One seeded generator drives the shuffle and every later draw, so the order of draws decides
    // the data.
    QRandomGenerator random(seed);
    Transaction transaction(db);
    QList<Goods> pool = goodsPool(db, random);
    // Pool suppliers are collected in pool order without repeats.
    QStringList supplierNames;
    for (const Goods &g : pool)
        if (!g.supplier.isEmpty() && !supplierNames.contains(g.supplier))
            supplierNames << g.supplier;
    // Supplier names come from the supplier table first, then from the pool's goods, then from the
    // built-in list.
    const QStringList suppliers =
        orElse(values(db, QStringLiteral("SELECT GYS_NM FROM GYS_XXB ORDER BY GYS_ID")), orElse(supplierNames, kSuppliers));
    const QStringList customers = orElse(values(db, QStringLiteral("SELECT KH_NM FROM KH_XXB ORDER BY KH_ID")), kCustomers);

    Generator generator(db, random, std::move(pool), receiptLines + deliveryLines, progress);
    // Receipts go first so that deliveries find stock to take from.
    generator.write({DocumentKind::PurchaseReceipt, "SP_CGB", "RK_BH", "SP_GJSL", "SP_CGJE", "SP_GYS", suppliers, 20, 200},
                    receiptLines);
    generator.write({DocumentKind::SalesDelivery, "SP_XSB", "SP_XSBH", "SP_XSSL", "SP_XSJE", "SP_KH", customers, 1, 30},
                    deliveryLines);
    // Stock rows are written once, after both sides, from the accumulated net per goods item.
    generator.writeStock();
    transaction.commit();
    return generator.written();
}
