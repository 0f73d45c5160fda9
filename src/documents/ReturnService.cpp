#include "documents/ReturnService.h"

#include "db/Database.h"
#include "documents/DocumentService.h"
#include "values/DateText.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

const QString kNotAudited = QStringLiteral("未审核");
const QString kCancelled = QStringLiteral("已撤销");
// Until its audit a receipt or delivery keeps only its number in the detail
// table; the audited lines are the rows that name goods.
const QString kAuditedLine = QStringLiteral("SP_TM <> ''");
const QString kRequired = QStringLiteral("*号项为必填项，不能为空,且表格数据内不能为空");

ReturnKindInfo info(const char *caption, bool purchase, const char *numberType, const char *table,
                    const char *source, const char *partner, const char *price, const char *quantity,
                    const char *refund, const char *sourceTable, const char *sourceNumber,
                    const char *sourceQuantity, const char *sourcePrice)
{
    return {QString::fromUtf8(caption),
            purchase,
            NumberSeries::document(QStringLiteral("TH_BH"), QLatin1String(table), QString::fromUtf8(numberType)),
            QLatin1String(table),
            QLatin1String(source),
            QLatin1String(partner),
            QLatin1String(price),
            QLatin1String(quantity),
            QLatin1String(refund),
            QLatin1String(sourceTable),
            QLatin1String(sourceNumber),
            QLatin1String(sourceQuantity),
            QLatin1String(sourcePrice)};
}

// Document numbers: two-letter prefix, yyyyMMdd, four-digit sequence.
QDate dayOf(const QString &number)
{
    return QDate::fromString(number.mid(2, 8), QStringLiteral("yyyyMMdd"));
}

}

const ReturnKindInfo &returnKind(ReturnKind kind)
{
    static const ReturnKindInfo purchase = info("采购退货登记", true, "采购退货编号", "CG_THB", "CG_BH", "SP_GYS",
                                                "SP_GJDJ", "SP_THSL", "SP_THJE", "SP_CGB", "RK_BH", "SP_GJSL",
                                                "SP_GJDJ");
    static const ReturnKindInfo sales = info("销售退货登记", false, "销售退货编号", "XS_THB", "XS_BH", "SP_KH",
                                             "SP_XSDJ", "SP_XSSL", "SP_XSJE", "SP_XSB", "SP_XSBH", "SP_XSSL",
                                             "SP_LSJ");
    return kind == ReturnKind::Purchase ? purchase : sales;
}

ReturnService::ReturnService(Database &db)
    : m_db(db)
{
}

QString ReturnService::duplicateText()
{
    return QStringLiteral("该单号已经存在，请不要重复输入");
}

QString ReturnService::quantityText()
{
    return QStringLiteral("当前输入数量不正确，请重新输入");
}

QString ReturnService::proposeNumber(ReturnKind kind, const QDate &today)
{
    return Numbering(m_db).next(returnKind(kind).numbers, today);
}

QString ReturnService::numberAfter(ReturnKind kind, const QString &number)
{
    const QDate day = dayOf(number);
    if (!day.isValid())
        throw NumberingError(QStringLiteral("退货编号“%1”不符合编号格式，无法生成下一行的编号").arg(number));
    return Numbering::following(returnKind(kind).numbers, QString(), number, day);
}

qint64 ReturnService::stillReturnable(const ReturnKindInfo &info, const QString &sourceNumber, const QString &name)
{
    // A line is named by its number and goods name, as returns record it; a
    // document holding the same name twice is returned against as one line.
    const SqlParams key{{QStringLiteral(":n"), sourceNumber}, {QStringLiteral(":nm"), name}};
    const qint64 received =
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 = :n AND SP_NM = :nm AND %4")
                        .arg(info.sourceQuantityColumn, info.sourceTable, info.sourceNumberColumn, kAuditedLine),
                    key)
            .toLongLong();
    SqlParams earlier = key;
    earlier.insert(QStringLiteral(":cancelled"), kCancelled);
    const qint64 returned =
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 = :n AND SP_NM = :nm "
                                   "AND (DJZT IS NULL OR DJZT <> :cancelled)")
                        .arg(info.quantityColumn, info.table, info.sourceColumn),
                    earlier)
            .toLongLong();
    return received - returned;
}

std::optional<ReturnLine> ReturnService::sourceLine(ReturnKind kind, const QString &sourceNumber,
                                                    const QString &name)
{
    const ReturnKindInfo &info = returnKind(kind);
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT SP_NM, SP_TM, SP_JM, SP_DL, %1, SP_GG, SP_DW, %2 FROM %3 "
                       "WHERE %4 = :n AND SP_NM = :nm AND %5 ORDER BY ID")
            .arg(info.partnerColumn, info.sourcePriceColumn, info.sourceTable, info.sourceNumberColumn, kAuditedLine),
        {{QStringLiteral(":n"), sourceNumber}, {QStringLiteral(":nm"), name}});
    if (!query.next())
        return std::nullopt;
    ReturnLine line;
    line.sourceNumber = sourceNumber;
    line.name = query.value(0).toString();
    line.barcode = query.value(1).toString();
    DocumentService::requireBarcode(line.barcode, line.name);
    line.shortCode = query.value(2).toString();
    line.category = query.value(3).toString();
    line.partner = query.value(4).toString();
    line.size = query.value(5).toString();
    line.unit = query.value(6).toString();
    line.unitPrice = moneyFromSql(query.value(7));
    line.returnable = stillReturnable(info, sourceNumber, line.name);
    return line;
}

std::optional<qint64> ReturnService::lockReturnable(const ReturnKindInfo &info, const ReturnLine &line)
{
    // Rewriting a column with its own value changes nothing but holds the rows
    // until commit (PostgreSQL; SQLite saves one at a time anyway), so a second
    // workstation returning against the same line waits here and then counts
    // this return among the earlier ones.
    const int held = m_db.execAffected(QStringLiteral("UPDATE %1 SET ZT = ZT WHERE %2 = :n AND SP_NM = :nm AND %3")
                                           .arg(info.sourceTable, info.sourceNumberColumn, kAuditedLine),
                                       {{QStringLiteral(":n"), line.sourceNumber}, {QStringLiteral(":nm"), line.name}});
    if (held == 0)
        return std::nullopt;
    return stillReturnable(info, line.sourceNumber, line.name);
}

QStringList ReturnService::claimNumbers(const ReturnKindInfo &info, const QString &first, int count)
{
    // A return's lines carry consecutive numbers. When a number in the run was
    // taken meanwhile, the run starts again after it; the numbers given up stay
    // unused.
    Numbering numbering(m_db);
    const QDate day = dayOf(first);
    QStringList numbers;
    QString wanted = first;
    while (numbers.size() < count) {
        const QString claimed = numbering.claim(info.numbers, wanted);
        if (claimed != wanted)
            numbers.clear();
        numbers << claimed;
        if (numbers.size() < count)
            wanted = Numbering::following(info.numbers, QString(), claimed, day);
    }
    return numbers;
}

QStringList ReturnService::save(ReturnKind kind, const ReturnHeader &header, const QList<ReturnLine> &lines)
{
    return m_db.retrying([&] { return saveOnce(kind, header, lines); });
}

QStringList ReturnService::saveOnce(ReturnKind kind, const ReturnHeader &header, const QList<ReturnLine> &lines)
{
    const ReturnKindInfo &info = returnKind(kind);
    if (header.person.trimmed().isEmpty() || lines.isEmpty())
        throw ReturnRefusal(kRequired, QStringLiteral("提示"));
    QSet<QPair<QString, QString>> sources;
    for (int i = 0; i < lines.size(); ++i) {
        const ReturnLine &line = lines.at(i);
        if (line.sourceNumber.isEmpty())
            throw ReturnRefusal(kRequired, QStringLiteral("提示"));
        // A line that returns nothing would still use up a return number.
        if (line.quantity <= 0)
            throw ReturnRefusal(QStringLiteral("第%1行商品“%2”的退货数量为0，请输入数量后再保存").arg(i + 1).arg(line.name),
                                QStringLiteral("提示"));
        const QPair<QString, QString> source{line.sourceNumber, line.name};
        if (sources.contains(source))
            throw ReturnRefusal(duplicateText(), QStringLiteral("出错"));
        sources.insert(source);
    }

    Transaction transaction(m_db);
    // Held in one fixed order, so two returns over the same lines never wait
    // on each other crosswise.
    QList<int> order;
    for (int i = 0; i < lines.size(); ++i)
        order << i;
    std::sort(order.begin(), order.end(), [&lines](int a, int b) {
        return std::tie(lines.at(a).sourceNumber, lines.at(a).name) < std::tie(lines.at(b).sourceNumber, lines.at(b).name);
    });
    for (int i : order) {
        const ReturnLine &line = lines.at(i);
        const std::optional<qint64> returnable = lockReturnable(info, line);
        if (!returnable)
            throw ReturnRefusal(QStringLiteral("第%1行的单号“%2”中已没有商品“%3”，请重新选择")
                                    .arg(i + 1)
                                    .arg(line.sourceNumber, line.name),
                                QStringLiteral("出错"));
        if (line.quantity > *returnable)
            throw ReturnRefusal(QStringLiteral("第%1行商品“%2”最多还能退%3，%4")
                                    .arg(i + 1)
                                    .arg(line.name)
                                    .arg(std::max<qint64>(*returnable, 0))
                                    .arg(quantityText()),
                                QStringLiteral("出错"));
    }

    const QStringList numbers = claimNumbers(info, header.firstNumber, int(lines.size()));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (TH_BH, %2, SP_NM, SP_TM, SP_JM, SP_DL, %3, SP_GG, SP_DW, %4, %5, %6, JBR, RQ, "
                       "RDRQ, BZ, ZT, CZY, DJZT) VALUES (:th, :src, :nm, :tm, :jm, :dl, :partner, :gg, :dw, :price, "
                       ":qty, :refund, :jbr, :rq, :rdrq, :bz, '0', :czy, :state)")
            .arg(info.table, info.sourceColumn, info.partnerColumn, info.priceColumn, info.quantityColumn,
                 info.refundColumn);
    SqlParams params{{QStringLiteral(":jbr"), header.person.trimmed()},
                     {QStringLiteral(":rq"), DateText::day(header.returnDate)},
                     {QStringLiteral(":rdrq"), DateText::day(header.entryDate)},
                     {QStringLiteral(":bz"), header.remark},
                     {QStringLiteral(":czy"), header.operatorId},
                     {QStringLiteral(":state"), kNotAudited}};
    for (int i = 0; i < lines.size(); ++i) {
        const ReturnLine &line = lines.at(i);
        params.insert(QStringLiteral(":th"), numbers.at(i));
        params.insert(QStringLiteral(":src"), line.sourceNumber);
        params.insert(QStringLiteral(":nm"), line.name);
        params.insert(QStringLiteral(":tm"), line.barcode);
        params.insert(QStringLiteral(":jm"), line.shortCode);
        params.insert(QStringLiteral(":dl"), line.category);
        params.insert(QStringLiteral(":partner"), line.partner);
        params.insert(QStringLiteral(":gg"), line.size);
        params.insert(QStringLiteral(":dw"), line.unit);
        params.insert(QStringLiteral(":price"), line.unitPrice.toPlainText());
        params.insert(QStringLiteral(":qty"), line.quantity);
        params.insert(QStringLiteral(":refund"), line.refund().toPlainText());
        m_db.exec(insert, params);
    }
    transaction.commit();
    return numbers;
}
