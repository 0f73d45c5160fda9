/*
 * Registers purchase and sales returns against audited receipt or delivery lines. returnKind maps
 * each kind to its tables and columns, and every query below is built from that mapping.
 * sourceLine loads one audited line together with what is still returnable from it. save runs
 * saveOnce through m_db.retrying. saveOnce validates the lines, holds their source rows in
 * ascending key order, checks each quantity again, claims consecutive return numbers, inserts one
 * row per line and commits. keyOldLines and unkeyedLines give LY_ID keys to older return rows and
 * count the rows still without one.
 */
#include "documents/ReturnService.h"

#include "db/Database.h"
#include "documents/DocumentService.h"
#include "values/DateText.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kNotAudited = QStringLiteral("未审核");
const QString kCancelled = QStringLiteral("已撤销");
const QString kAudited = QStringLiteral("已审核");
// Until its audit a receipt or delivery keeps only its number in the detail
// table; the audited lines are the rows that name goods.
const QString kAuditedLine = QStringLiteral("SP_TM <> ''");
const QString kRequired = QStringLiteral("*号项为必填项，不能为空,且表格数据内不能为空");

ReturnKindInfo info(const char *caption, bool purchase, const char *numberType, const char *table,
                    const char *source, const char *partner, const char *price, const char *quantity,
                    const char *refund, const char *sourceTable, const char *sourceNumber,
                    const char *sourceQuantity, const char *sourcePrice)
{
    // The number series for each kind is built from the return table's TH_BH column, the table
    // name and the number-type caption.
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
    // Characters 3 to 10 of the number are read as the day. A number that is too short or not in
    // this shape yields an invalid QDate, which numberAfter turns into a NumberingError.
    return QDate::fromString(number.mid(2, 8), QStringLiteral("yyyyMMdd"));
}

}

const ReturnKindInfo &returnKind(ReturnKind kind)
{
    // Both mappings are function-local statics, so they are built once on first use. Any kind
    // other than Purchase is given the sales mapping.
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
    // An invalid day is rejected here rather than being passed to Numbering::following.
    if (!day.isValid())
        throw NumberingError(QStringLiteral("退货编号“%1”不符合编号格式，无法生成下一行的编号").arg(number));
    return Numbering::following(returnKind(kind).numbers, QString(), number, day);
}

std::optional<qint64> ReturnService::holdSource(Database &db, ReturnKind kind, ReturnSource &source)
{
    // Rewriting a column with its own value changes nothing but holds the
    // rows until commit (PostgreSQL; SQLite writes one transaction at a
    // time anyway), and reads them as the last committed change left them.
    const ReturnKindInfo &info = returnKind(kind);
    // A keyed source locks exactly one row and reads its number and goods name back into source.
    // That is why source is taken by non-const reference.
    if (source.lineId > 0) {
        QSqlQuery held = db.exec(QStringLiteral("UPDATE %1 SET ZT = ZT WHERE ID = :id AND %2 RETURNING %3, SP_NM, %4")
                                     .arg(info.sourceTable, kAuditedLine, info.sourceNumberColumn,
                                          info.sourceQuantityColumn),
                                 {{QStringLiteral(":id"), source.lineId}});
        // No row comes back when the ID no longer exists or the row no longer carries a barcode,
        // meaning it is not an audited line.
        if (!held.next())
            return std::nullopt;
        source.number = held.value(0).toString();
        source.name = held.value(1).toString();
        return held.value(2).toLongLong();
    }
    // An unkeyed source locks every audited row with that number and goods name.
    QSqlQuery held = db.exec(QStringLiteral("UPDATE %1 SET ZT = ZT WHERE %2 = :n AND SP_NM = :nm AND %3 RETURNING %4")
                                 .arg(info.sourceTable, info.sourceNumberColumn, kAuditedLine, info.sourceQuantityColumn),
                             {{QStringLiteral(":n"), source.number}, {QStringLiteral(":nm"), source.name}});
    std::optional<qint64> quantity;
    // The quantities of all matching rows are summed, for example rows of 3 and 4 give 7. The
    // optional stays empty, and the result is nullopt, only when no row matched.
    while (held.next())
        quantity = quantity.value_or(0) + held.value(0).toLongLong();
    return quantity;
}

qint64 ReturnService::returnedAgainst(Database &db, ReturnKind kind, const ReturnSource &source, Counted counted,
                                      const QString &except)
{
    const ReturnKindInfo &info = returnKind(kind);
    // Returns saved before lines were keyed name their source by number and
    // goods name; they count against every line they may mean.
    const QString unkeyed = QStringLiteral("(LY_ID IS NULL AND %1 = :n AND SP_NM = :nm)").arg(info.sourceColumn);
    SqlParams params{{QStringLiteral(":n"), source.number}, {QStringLiteral(":nm"), source.name}};
    QString which;
    // A keyed source also counts older unkeyed returns that carry its number and name, because
    // such a return may refer to this line.
    if (source.lineId > 0) {
        which = QStringLiteral("(LY_ID = :id OR %1)").arg(unkeyed);
        params.insert(QStringLiteral(":id"), source.lineId);
    } else {
        // An unkeyed source also counts keyed returns whose LY_ID points at any audited line with
        // the same number and name.
        which = QStringLiteral("(%1 OR LY_ID IN (SELECT ID FROM %2 WHERE %3 = :n2 AND SP_NM = :nm2 AND %4))")
                    .arg(unkeyed, info.sourceTable, info.sourceNumberColumn, kAuditedLine);
        params.insert(QStringLiteral(":n2"), source.number);
        params.insert(QStringLiteral(":nm2"), source.name);
    }
    QString state;
    if (counted == Counted::Audited) {
        state = QStringLiteral("DJZT = :state");
        params.insert(QStringLiteral(":state"), kAudited);
    } else {
        // NULL is tested separately because in SQL the comparison NULL <> value is not true.
        // Without that test, rows with no state would drop out of the count.
        state = QStringLiteral("(DJZT IS NULL OR DJZT <> :state)");
        params.insert(QStringLiteral(":state"), kCancelled);
    }
    // COALESCE makes the result 0, not NULL, when no return matches.
    QString sql = QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 AND %4")
                      .arg(info.quantityColumn, info.table, which, state);
    // An empty except excludes nothing. Otherwise the return with that TH_BH is left out of the
    // sum.
    if (!except.isEmpty()) {
        sql += QStringLiteral(" AND TH_BH <> :except");
        params.insert(QStringLiteral(":except"), except);
    }
    return db.scalar(sql, params).toLongLong();
}

std::optional<SoldCost> ReturnService::soldCost(Database &db, const ReturnSource &source, const QString &barcode)
{
    // The keyed lookup uses only the row ID and ignores barcode. The unkeyed lookup takes the
    // earliest delivery row carrying that number and barcode.
    QSqlQuery found = source.lineId > 0
        ? db.exec(QStringLiteral("SELECT SP_GJDJ, SP_BH FROM SP_XSB WHERE ID = :id"), {{QStringLiteral(":id"), source.lineId}})
        : db.exec(QStringLiteral("SELECT SP_GJDJ, SP_BH FROM SP_XSB WHERE SP_XSBH = :src AND SP_TM = :tm ORDER BY ID LIMIT 1"),
                  {{QStringLiteral(":src"), source.number}, {QStringLiteral(":tm"), barcode}});
    if (!found.next()) {
        // As a fallback the catalogue row with this barcode and the lowest SP_BH is used, and
        // nullopt is returned only when the catalogue has none either.
        found = db.exec(QStringLiteral("SELECT SP_GJDJ, SP_BH FROM SP_JCXXB WHERE SP_TM = :tm ORDER BY SP_BH LIMIT 1"),
                        {{QStringLiteral(":tm"), barcode}});
        if (!found.next())
            return std::nullopt;
    }
    return SoldCost{moneyFromSql(found.value(0)), found.value(1)};
}

void ReturnService::keyOldLines(Database &db)
{
    for (ReturnKind kind : {ReturnKind::Purchase, ReturnKind::Sales}) {
        const ReturnKindInfo &info = returnKind(kind);
        // Only goods rows are matched, which the non-empty barcode test selects. Placeholder rows
        // holding just a number never count as a match.
        const QString matching = QStringLiteral("FROM %1 s WHERE s.%2 = %3.%4 AND s.SP_NM = %3.SP_NM AND COALESCE(s.SP_TM, '') <> ''")
                                     .arg(info.sourceTable, info.sourceNumberColumn, info.table, info.sourceColumn);
        // The COUNT(*) = 1 test keeps a return whose number and name fit several lines unkeyed,
        // and MIN then simply picks that single match. Rows already keyed are not touched, so
        // running this again changes nothing.
        db.exec(QStringLiteral("UPDATE %1 SET LY_ID = (SELECT MIN(s.ID) %2) WHERE LY_ID IS NULL AND (SELECT COUNT(*) %2) = 1")
                    .arg(info.table, matching));
    }
}

qint64 ReturnService::unkeyedLines(Database &db)
{
    qint64 count = 0;
    for (ReturnKind kind : {ReturnKind::Purchase, ReturnKind::Sales})
        count += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LY_ID IS NULL").arg(returnKind(kind).table))
                     .toLongLong();
    return count;
}

QString ReturnService::unkeyedLinesText(qint64 count)
{
    return QStringLiteral("有%1条退货记录无法对应到唯一的采购或销售明细行（单号和商品名称对应不到或对应到多行），"
                          "这些记录仍按单号和商品名称计算可退数量")
        .arg(count);
}

std::optional<ReturnLine> ReturnService::sourceLine(ReturnKind kind, qint64 lineId)
{
    const ReturnKindInfo &info = returnKind(kind);
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT SP_NM, SP_TM, SP_JM, SP_DL, %1, SP_GG, SP_DW, %2, %3, %4 FROM %5 WHERE ID = :id AND %6")
            .arg(info.partnerColumn, info.sourcePriceColumn, info.sourceNumberColumn, info.sourceQuantityColumn,
                 info.sourceTable, kAuditedLine),
        {{QStringLiteral(":id"), lineId}});
    if (!query.next())
        return std::nullopt;
    ReturnLine line;
    line.sourceLine = lineId;
    line.name = query.value(0).toString();
    line.barcode = query.value(1).toString();
    // The barcode check runs before the remaining fields are read, so whatever requireBarcode does
    // with a line without one happens before any further reads.
    DocumentService::requireBarcode(line.barcode, line.name);
    line.shortCode = query.value(2).toString();
    line.category = query.value(3).toString();
    line.partner = query.value(4).toString();
    line.size = query.value(5).toString();
    line.unit = query.value(6).toString();
    line.unitPrice = moneyFromSql(query.value(7));
    line.sourceNumber = query.value(8).toString();
    const qint64 quantity = query.value(9).toLongLong();
    // The read is closed before returnedAgainst issues its own query on the same database.
    query.finish();
    const ReturnSource source{lineId, line.sourceNumber, line.name};
    // The result can be negative when earlier returns took back more than the line now holds.
    // saveOnce shows such a value as 0.
    line.returnable = quantity - returnedAgainst(m_db, kind, source, Counted::NotCancelled);
    return line;
}

std::optional<qint64> ReturnService::lockReturnable(ReturnKind kind, const ReturnLine &line)
{
    // A second workstation returning against the same line waits here and
    // then counts this return among the earlier ones.
    ReturnSource source{line.sourceLine, line.sourceNumber, line.name};
    const std::optional<qint64> quantity = holdSource(m_db, kind, source);
    if (!quantity)
        return std::nullopt;
    // This count runs inside the same transaction as the hold, so returns committed by another
    // workstation before the hold are included.
    return *quantity - returnedAgainst(m_db, kind, source, Counted::NotCancelled);
}

QStringList ReturnService::claimNumbers(const ReturnKindInfo &info, const QString &first, int count)
{
    // A return's lines carry consecutive numbers. When a number in the run was
    // taken meanwhile, the run starts again after it; the numbers given up stay
    // unused.
    Numbering numbering(m_db);
    // Every number in the run keeps the first number's day.
    const QDate day = dayOf(first);
    QStringList numbers;
    QString wanted = first;
    while (numbers.size() < count) {
        const QString claimed = numbering.claim(info.numbers, wanted);
        // A break in the run starts it over. For example, wanting N, N+1 and N+2 and receiving M
        // instead of N+1 discards N and continues with M, M+1 and M+2.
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
    // A blank or whitespace-only person, or an empty line list, is refused before any database
    // work is done.
    if (header.person.trimmed().isEmpty() || lines.isEmpty())
        throw ReturnRefusal(kRequired, QStringLiteral("提示"));
    QSet<qint64> sources;
    for (int i = 0; i < lines.size(); ++i) {
        const ReturnLine &line = lines.at(i);
        // A line without a positive source key was never picked. It is refused with the same
        // required-fields text as the header check.
        if (line.sourceLine <= 0)
            throw ReturnRefusal(kRequired, QStringLiteral("提示"));
        // A line that returns nothing would still use up a return number.
        if (line.quantity <= 0)
            throw ReturnRefusal(QStringLiteral("第%1行商品“%2”的退货数量为0，请输入数量后再保存").arg(i + 1).arg(line.name),
                                QStringLiteral("提示"));
        // Duplicates are refused here as well as in the draft, because the set catches two lines
        // holding the same source even if they came from anywhere else.
        if (sources.contains(line.sourceLine))
            throw ReturnRefusal(duplicateText(), QStringLiteral("出错"));
        sources.insert(line.sourceLine);
    }

    // The transaction is committed only after every insert has run, so a refusal thrown below
    // never reaches the commit.
    Transaction transaction(m_db);
    // Held in one fixed order, so two returns over the same lines never wait
    // on each other crosswise.
    QList<int> order;
    for (int i = 0; i < lines.size(); ++i)
        order << i;
    // Only the locking order is sorted. Row numbers in the messages still use i + 1, which is the
    // line's position in the grid.
    std::sort(order.begin(), order.end(),
              [&lines](int a, int b) { return lines.at(a).sourceLine < lines.at(b).sourceLine; });
    for (int i : order) {
        const ReturnLine &line = lines.at(i);
        const std::optional<qint64> returnable = lockReturnable(kind, line);
        if (!returnable)
            throw ReturnRefusal(QStringLiteral("第%1行的单号“%2”中已没有商品“%3”，请重新选择")
                                    .arg(i + 1)
                                    .arg(line.sourceNumber, line.name),
                                QStringLiteral("出错"));
        // The check uses the returnable amount read under the hold, not the one held by the line
        // since it was picked.
        if (line.quantity > *returnable)
            throw ReturnRefusal(QStringLiteral("第%1行商品“%2”最多还能退%3，%4")
                                    .arg(i + 1)
                                    .arg(line.name)
                                    .arg(std::max<qint64>(*returnable, 0))
                                    .arg(quantityText()),
                                QStringLiteral("出错"));
    }

    // Numbers are claimed only after all checks have passed, so a refused save uses none of them.
    const QStringList numbers = claimNumbers(info, header.firstNumber, int(lines.size()));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (TH_BH, %2, SP_NM, SP_TM, SP_JM, SP_DL, %3, SP_GG, SP_DW, %4, %5, %6, JBR, RQ, "
                       "RDRQ, BZ, ZT, CZY, DJZT, LY_ID) VALUES (:th, :src, :nm, :tm, :jm, :dl, :partner, :gg, :dw, :price, "
                       ":qty, :refund, :jbr, :rq, :rdrq, :bz, '0', :czy, :state, :source)")
            .arg(info.table, info.sourceColumn, info.partnerColumn, info.priceColumn, info.quantityColumn,
                 info.refundColumn);
    // The header values are set once and shared by every row. Each row is stored in the
    // not-audited state with ZT set to '0'.
    SqlParams params{{QStringLiteral(":jbr"), header.person.trimmed()},
                     {QStringLiteral(":rq"), DateText::day(header.returnDate)},
                     {QStringLiteral(":rdrq"), DateText::day(header.entryDate)},
                     {QStringLiteral(":bz"), header.remark},
                     {QStringLiteral(":czy"), header.operatorId},
                     {QStringLiteral(":state"), kNotAudited}};
    for (int i = 0; i < lines.size(); ++i) {
        const ReturnLine &line = lines.at(i);
        // The per-line values are set again on each pass before the same insert runs. Line i gets
        // numbers.at(i), so the numbers follow line order.
        params.insert(QStringLiteral(":th"), numbers.at(i));
        params.insert(QStringLiteral(":src"), line.sourceNumber);
        params.insert(QStringLiteral(":source"), line.sourceLine);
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
    // The returned numbers match the lines in order and start at the first number actually
    // claimed, which may be later than header.firstNumber.
    return numbers;
}
