#include "masterdata/GoodsCatalogService.h"

#include "db/Database.h"
#include "values/AsciiForms.h"
#include "values/Money.h"

#include <optional>

namespace {

const QString kRequired = QStringLiteral("所填项不能为空，请确认");
const QString kRequiredCaption = QStringLiteral("错误");
const QString kPriceCaption = QStringLiteral("金额错误");

// The table's columns in grid order; GoodsColumn indexes both.
const QStringList &columnNames()
{
    static const QStringList names{"SP_BH", "SP_TM",   "SP_NM", "SP_JM",  "SP_DL", "SP_DW",
                                   "SP_GG", "SP_GJDJ", "SP_LSJ", "SP_GYS", "BZ"};
    return names;
}

// The key filter lets several points through; such a price is refused by name.
Money price(const QString &text, const QString &field)
{
    const std::optional<Money> amount = Money::parse(text);
    if (!amount || amount->isNegative())
        throw GoodsRefusal(QStringLiteral("%1格式不正确，请确认").arg(field), kPriceCaption);
    return *amount;
}

QString currencyCell(const QVariant &value)
{
    return value.isNull() ? QString() : moneyFromSql(value).toCurrencyText();
}

}

GoodsCatalogService::GoodsCatalogService(Database &db)
    : m_db(db)
{
}

const QStringList &GoodsCatalogService::gridTitles()
{
    static const QStringList titles{"商品编号", "商品条码", "商品名称", "拼音简码", "商品分类", "单位",
                                    "商品规格", "采购单价", "零售价",   "供应商",   "说明"};
    return titles;
}

NumberSeries GoodsCatalogService::codeSeries()
{
    return NumberSeries::masterData(QStringLiteral("SP_BH"), QStringLiteral("SP_JCXXB"), QStringLiteral("商品编号"));
}

QList<QStringList> GoodsCatalogService::gridRows()
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT %1 FROM SP_JCXXB ORDER BY SP_BH")
                                    .arg(columnNames().join(QStringLiteral(", "))));
    QList<QStringList> rows;
    while (query.next()) {
        QStringList cells;
        cells.reserve(GoodsColumn::Count);
        for (int column = 0; column < GoodsColumn::Count; ++column) {
            const QVariant value = query.value(column);
            cells << (column == GoodsColumn::Cost || column == GoodsColumn::Retail ? currencyCell(value)
                                                                                    : value.toString());
        }
        rows << cells;
    }
    return rows;
}

GoodsCounts GoodsCatalogService::counts()
{
    // Counted as the distinct values are listed, so goods without a category
    // make one more kind.
    return {m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SP_JCXXB")).toLongLong(),
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT SP_DL FROM SP_JCXXB) kinds"))
                .toLongLong()};
}

QString GoodsCatalogService::nextCode(const QDate &today)
{
    return Numbering(m_db).next(codeSeries(), today);
}

QString GoodsCatalogService::save(const GoodsItem &item, CodeOrigin origin)
{
    for (const QString *field : {&item.code, &item.name, &item.category, &item.size, &item.cost, &item.retail,
                                 &item.supplier})
        if (field->isEmpty())
            throw GoodsRefusal(kRequired, kRequiredCaption);
    const Money cost = price(item.cost, QStringLiteral("成本价"));
    const Money retail = price(item.retail, QStringLiteral("零售价"));
    if (cost > retail)
        throw GoodsRefusal(QStringLiteral("零售价格不能小于购进价格，请确认"), kPriceCaption);

    Transaction transaction(m_db);
    const QString code = origin == CodeOrigin::Proposed ? Numbering(m_db).claim(codeSeries(), item.code) : item.code;
    // Scanners compare the barcode as ASCII, whatever mode typed it here.
    const QStringList values{code,          toAsciiForms(item.barcode), item.name,          item.shortCode,
                             item.category, item.unit,                  item.size,          cost.toPlainText(),
                             retail.toPlainText(), item.supplier,       item.remark};
    SqlParams params;
    QStringList assignments;
    QStringList placeholders;
    for (int column = 0; column < GoodsColumn::Count; ++column) {
        const QString placeholder = QStringLiteral(":v%1").arg(column);
        params.insert(placeholder, values.at(column));
        placeholders << placeholder;
        if (column != GoodsColumn::Code)
            assignments << columnNames().at(column) + QStringLiteral(" = ") + placeholder;
    }
    const QString key = placeholders.at(GoodsColumn::Code);
    if (m_db.execAffected(QStringLiteral("UPDATE SP_JCXXB SET %1 WHERE SP_BH = %2")
                              .arg(assignments.join(QStringLiteral(", ")), key),
                          params)
        == 0) {
        m_db.exec(QStringLiteral("INSERT INTO SP_JCXXB (%1) VALUES (%2)")
                      .arg(columnNames().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                  params);
    }
    transaction.commit();
    return code;
}

void GoodsCatalogService::remove(const QString &code)
{
    m_db.exec(QStringLiteral("DELETE FROM SP_JCXXB WHERE SP_BH = :A"), {{QStringLiteral(":A"), code}});
}

QString GoodsCatalogService::openedStatus(const GoodsCounts &counts)
{
    return QStringLiteral("系统信息:      共计商品记录数为：%1  种 , 其中共有  %2  类 ！")
        .arg(counts.goods)
        .arg(counts.categories);
}

QString GoodsCatalogService::savedStatus(const GoodsCounts &counts)
{
    return QStringLiteral("系统信息:      共计商品记录数为：%1  件 , 共有  %2  种类 ！")
        .arg(counts.goods)
        .arg(counts.categories);
}
