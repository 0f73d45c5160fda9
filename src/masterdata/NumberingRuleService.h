#pragma once

#include "UserError.h"

#include <QList>
#include <QString>

class Database;

// One row of BH_ZDY: the prefix from which the numbers of one type are built.
struct NumberingRule
{
    QString systemNumber;   // 系统编号, "001" … "016"
    QString prefix;         // 编码名称
    QString numberType;     // 编码类型
};

// A save refused by a rule check, with the text and caption to show.
class NumberingRuleError : public UserError
{
public:
    enum class Reason {
        Incomplete,    // no type, or a prefix too short or too long: shown as an error
        PrefixInUse,   // shown as a warning
        RuleExists,    // shown as a warning
    };

    NumberingRuleError(Reason reason, const QString &message, const QString &caption)
        : UserError(message, caption), m_reason(reason)
    {
    }
    Reason reason() const { return m_reason; }
    bool isWarning() const { return m_reason != Reason::Incomplete; }

private:
    Reason m_reason;
};

// Edits the numbering rules: one rule per number type, no two rules with the
// same prefix, prefixes of two characters (three for suppliers).
class NumberingRuleService
{
public:
    explicit NumberingRuleService(Database &db);

    QList<NumberingRule> rules();   // by system number

    // "001" … "016" from the type's place in the list; empty for an unknown type.
    static QString systemNumber(const QString &numberType);
    static int maxPrefixLength(const QString &numberType);

    // True when any rule has this prefix, the rule being changed included.
    bool prefixInUse(const QString &prefix);

    // Adds the rule of a type that has none yet. Throws NumberingRuleError.
    NumberingRule add(const QString &numberType, const QString &prefix);
    // Gives the rule (found by system number and type) a new prefix.
    // Throws NumberingRuleError.
    void change(const NumberingRule &rule);
    // False when no such rule is stored.
    bool remove(const NumberingRule &rule);

private:
    void checkPrefix(const QString &numberType, const QString &prefix);

    Database &m_db;
};
