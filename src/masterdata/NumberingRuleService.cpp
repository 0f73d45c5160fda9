/*
 * Keeps the BH_ZDY table of numbering rules. It reads the rules sorted and derives a type's system
 * number from the type's place in Schema::numberTypes(). Before add() or change() writes, it
 * checks the prefix's length and that no rule uses it yet. Every refusal is a NumberingRuleError,
 * and its reason decides whether it shows as an error or a warning.
 */
#include "masterdata/NumberingRuleService.h"

#include "db/Database.h"
#include "schema/Schema.h"

namespace {

constexpr int kMinPrefixLength = 2;
constexpr int kPrefixLength = 2;
constexpr int kSupplierPrefixLength = 3;
const QString kSupplierType = QStringLiteral("供应商编号");
const QString kFailedCaption = QStringLiteral("保存失败");
const QString kRefusedCaption = QStringLiteral("出错");
const QString kRuleExists = QStringLiteral("记录已经存在，不允许重复添加");

using Reason = NumberingRuleError::Reason;

// A rule's key: the system number is bound as :a and the number type as :b, shared by the lookup,
// insert, update and delete statements.
SqlParams ruleKey(const QString &systemNumber, const QString &numberType)
{
    return {{QStringLiteral(":a"), systemNumber}, {QStringLiteral(":b"), numberType}};
}

}

NumberingRuleService::NumberingRuleService(Database &db)
    : m_db(db)
{
}

QList<NumberingRule> NumberingRuleService::rules()
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT 系统编号, 编码名称, 编码类型 FROM BH_ZDY ORDER BY 系统编号, 编码类型"));
    QList<NumberingRule> result;
    while (query.next())
        result << NumberingRule{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
    return result;
}

QString NumberingRuleService::systemNumber(const QString &numberType)
{
    const qsizetype position = Schema::numberTypes().indexOf(numberType);
    // The place from 0 becomes a three-digit number from 1: the first type gives "001", the
    // twelfth "012".
    return position < 0 ? QString() : QStringLiteral("%1").arg(position + 1, 3, 10, QLatin1Char('0'));
}

int NumberingRuleService::maxPrefixLength(const QString &numberType)
{
    return numberType == kSupplierType ? kSupplierPrefixLength : kPrefixLength;
}

bool NumberingRuleService::prefixInUse(const QString &prefix)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM BH_ZDY WHERE 编码名称 = :p"), {{QStringLiteral(":p"), prefix}})
               .toInt()
           > 0;
}

void NumberingRuleService::checkPrefix(const QString &numberType, const QString &prefix)
{
    // The checks run in this order, so a prefix that is too short and also in use reports its
    // length. Example: "A" is refused as incomplete, and so is any prefix for a type missing from
    // Schema::numberTypes().
    if (prefix.isEmpty() || systemNumber(numberType).isEmpty() || prefix.size() < kMinPrefixLength)
        throw NumberingRuleError(Reason::Incomplete, QStringLiteral("信息输入不完全或编码长度不足2位,请重输入"),
                                 kFailedCaption);
    // The edit stops typing at the limit; this guards a kind changed after typing.
    if (prefix.size() > maxPrefixLength(numberType))
        throw NumberingRuleError(Reason::Incomplete,
                                 QStringLiteral("%1的编码长度不能超过%2位,请重输入")
                                     .arg(numberType)
                                     .arg(maxPrefixLength(numberType)),
                                 kFailedCaption);
    // Counts every stored rule, the one passed to change() included, so giving a rule the prefix
    // it already has is refused as in use.
    if (prefixInUse(prefix))
        throw NumberingRuleError(Reason::PrefixInUse, QStringLiteral("该编码已经存在，请更换"), kRefusedCaption);
}

NumberingRule NumberingRuleService::add(const QString &numberType, const QString &prefix)
{
    checkPrefix(numberType, prefix);
    const NumberingRule rule{systemNumber(numberType), prefix, numberType};
    // One rule per type: a stored row with the same system number and type refuses the add before
    // any insert is tried.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM BH_ZDY WHERE 系统编号 = :a AND 编码类型 = :b"),
                    ruleKey(rule.systemNumber, rule.numberType))
            .toInt()
        > 0)
        throw NumberingRuleError(Reason::RuleExists, kRuleExists, kRefusedCaption);
    SqlParams params = ruleKey(rule.systemNumber, rule.numberType);
    params.insert(QStringLiteral(":p"), prefix);
    try {
        m_db.exec(QStringLiteral("INSERT INTO BH_ZDY (系统编号, 编码名称, 编码类型) VALUES (:a, :p, :b)"), params);
    } catch (const DbError &error) {
        // Another workstation added the same type since the check.
        if (m_db.isUniqueViolation(error))
            throw NumberingRuleError(Reason::RuleExists, kRuleExists, kRefusedCaption);
        throw;
    }
    return rule;
}

void NumberingRuleService::change(const NumberingRule &rule)
{
    checkPrefix(rule.numberType, rule.prefix);
    SqlParams params = ruleKey(rule.systemNumber, rule.numberType);
    params.insert(QStringLiteral(":p"), rule.prefix);
    m_db.exec(QStringLiteral("UPDATE BH_ZDY SET 编码名称 = :p WHERE 系统编号 = :a AND 编码类型 = :b"), params);
}

bool NumberingRuleService::remove(const NumberingRule &rule)
{
    // The delete's affected-row count tells whether a rule under this key existed.
    return m_db.execAffected(QStringLiteral("DELETE FROM BH_ZDY WHERE 系统编号 = :a AND 编码类型 = :b"),
                             ruleKey(rule.systemNumber, rule.numberType))
           > 0;
}
