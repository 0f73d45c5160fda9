/*
 * Generates demonstration goods rows from a seeded random generator, inserts them into SP_JCXXB
 * and registers each generated code in BH_SYB. Each row picks a kind from a fixed table, then a
 * brand and noun for the name, a unit, a size, a supplier, a price within the kind's range and a
 * barcode with a computed check digit. Codes continue the goods series: the first comes from
 * Numbering, and each later one steps forward from the previous code using the series prefix. All
 * rows go in through one transaction, committed only after the last insert succeeds.
 */
#include "masterdata/DemoGoods.h"

#include "db/Database.h"
#include "masterdata/GoodsCatalogService.h"
#include "numbering/Numbering.h"
#include "values/AppClock.h"
#include "pinyin/ShortCode.h"
#include "values/Money.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

// One category of generated goods; add() draws one entry from each list at random.
struct Kind
{
    const char *category;
    QStringList nouns;
    QStringList sizes;
    QStringList units;
    int cheapest;   // cost range in fen
    // Exclusive upper end: add() draws the cost as cheapest + bounded(dearest - cheapest), so
    // dearest itself is never reached.
    int dearest;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> all{
        {"纸品", {"复印纸", "打印纸", "便签纸", "卫生纸", "餐巾纸", "笔记本"}, {"A4", "A3", "B5", "70g", "80g"}, {"包", "箱", "本"}, 150, 9000},
        {"文具", {"签字笔", "圆珠笔", "铅笔", "订书机", "文件夹", "胶水", "橡皮"}, {"0.5mm", "0.7mm", "大号", "小号"}, {"支", "个", "盒"}, 50, 3500},
        {"饮料", {"矿泉水", "绿茶", "橙汁", "可乐", "酸奶", "咖啡"}, {"550ml", "1.5L", "250ml", "24瓶"}, {"瓶", "箱", "罐"}, 100, 8000},
        {"食品", {"饼干", "方便面", "大米", "面粉", "食用油", "挂面", "瓜子"}, {"500g", "1kg", "5kg", "袋装"}, {"袋", "包", "桶"}, 200, 15000},
        {"日用品", {"洗发水", "牙膏", "毛巾", "香皂", "洗衣粉", "拖把"}, {"400ml", "120g", "标准", "家庭装"}, {"瓶", "支", "条", "个"}, 300, 6000},
        {"五金", {"螺丝刀", "扳手", "电钻", "卷尺", "钳子", "锤子"}, {"8寸", "10寸", "5米", "套装"}, {"把", "套", "个"}, 500, 40000},
        {"电器", {"电水壶", "电饭煲", "吹风机", "台灯", "插线板", "电风扇"}, {"1.5L", "4L", "1200W", "三孔"}, {"台", "个"}, 2000, 60000},
    };
    return all;
}

const QStringList kBrands{"华光", "金鹰", "长城", "天虹", "东方", "美佳", "白云", "双喜", "红星", "绿源", "晨光", "海鸥"};
const QStringList kSuppliers{"华东纸业有限公司", "广州白云贸易公司", "北京长城文具厂", "上海东方食品批发部",
                             "深圳美佳电器有限公司", "杭州绿源饮料公司", "天津红星五金商行", "成都双喜日化公司"};

// A barcode under a Chinese GS1 prefix with its check digit.
QString barcode(QRandomGenerator &random)
{
    // The fixed prefix and one random digit, then nine more random digits, give the twelve data
    // digits.
    QString digits = QStringLiteral("69%1").arg(random.bounded(10));
    for (int i = 0; i < 9; ++i)
        digits += QChar(u'0' + random.bounded(10));
    // EAN-13 check: digits at even indexes weigh 1, odd indexes 3, and the check digit tops the
    // sum up to a multiple of ten. For 690000000000 the sum is 6 + 9·3 = 33, so the check digit is
    // (10 − 3) % 10 = 7; the outer % 10 turns a sum already ending in 0 into check digit 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

}

qint64 DemoGoods::add(Database &db, qint64 count, quint32 seed)
{
    // A fixed seed yields the same sequence of draws, so the same seed and count reproduce the
    // same goods.
    QRandomGenerator random(seed);
    Transaction transaction(db);
    const NumberSeries series = GoodsCatalogService::codeSeries();
    const QDate today = AppClock::today();
    // Read once, because following() needs the prefix for every code after the first.
    const QString prefix = db.scalar(QStringLiteral("SELECT 编码名称 FROM BH_ZDY WHERE 编码类型 = :t"),
                                     {{QStringLiteral(":t"), series.numberType}})
                               .toString()
                               .trimmed();
    // Throws here, before any row is written, when the numbering is not set up.
    QString code = Numbering(db).next(series, today);
    QSqlQuery goods(db.connection());
    goods.prepare(QStringLiteral("INSERT INTO SP_JCXXB (SP_BH, SP_TM, SP_NM, SP_JM, SP_DL, SP_DW, SP_GG, SP_GJDJ, "
                                 "SP_LSJ, SP_GYS, BZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery taken(db.connection());
    // A code already registered as taken is skipped rather than failing the batch.
    taken.prepare(QStringLiteral("INSERT INTO BH_SYB (编码类型, 编号) VALUES (?, ?) ON CONFLICT DO NOTHING"));
    for (qint64 n = 0; n < count; ++n) {
        if (n > 0)
            code = Numbering::following(series, prefix, code, today);
        const Kind &kind = kinds().at(random.bounded(int(kinds().size())));
        const QString name = kBrands.at(random.bounded(int(kBrands.size())))
                             + kind.nouns.at(random.bounded(int(kind.nouns.size())));
        // Cost lies in [cheapest, dearest) fen. Retail adds a markup of 10 to 49 percent, using
        // integer division: for example, 150 fen at 110 gives 165 fen.
        const Money cost = Money::fromFen(kind.cheapest + random.bounded(kind.dearest - kind.cheapest));
        const Money retail = Money::fromFen(cost.fen() * (110 + random.bounded(40)) / 100);
        const QVariantList values{code,
                                  barcode(random),
                                  name,
                                  shortCode(name),
                                  QString::fromUtf8(kind.category),
                                  kind.units.at(random.bounded(int(kind.units.size()))),
                                  kind.sizes.at(random.bounded(int(kind.sizes.size()))),
                                  cost.toPlainText(),
                                  retail.toPlainText(),
                                  kSuppliers.at(random.bounded(int(kSuppliers.size()))),
                                  QString()};
        for (int i = 0; i < values.size(); ++i)
            goods.bindValue(i, values.at(i));
        taken.bindValue(0, series.numberType);
        taken.bindValue(1, code);
        // A failed insert throws before commit, so commit is reached only when every row went in.
        if (!goods.exec())
            throw DbError(goods.lastError().text(), goods.lastError());
        if (!taken.exec())
            throw DbError(taken.lastError().text(), taken.lastError());
    }
    transaction.commit();
    return count;
}
