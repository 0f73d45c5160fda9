/*
 * Fills a new account set with its schema, administrator, numbering rules and starter definition
 * lists, all inside one transaction that apply opens. prefixes gives each number type its default
 * prefix for BH_ZDY, and definitionSeeds lists the tables and values the definition windows start
 * with. apply also writes the account-set-created row to the operation log in the same
 * transaction, so a failure at any step leaves neither the data nor its log row.
 */
#include "schema/AccountSetTemplate.h"

#include "config/DataConfig.h"
#include "db/Database.h"
#include "oplog/OperationLog.h"
#include "schema/PermissionRow.h"
#include "schema/Schema.h"
#include "security/PasswordHash.h"
#include "session/Session.h"

#include <QHash>
#include <QStringList>

namespace {

const QHash<QString, QString> &prefixes()
{
    // Every default except GYS has two characters.
    static const QHash<QString, QString> map = {
        {QStringLiteral("用户编号"), QStringLiteral("YH")},     {QStringLiteral("采购编号"), QStringLiteral("CG")},
        {QStringLiteral("销售编号"), QStringLiteral("XS")},     {QStringLiteral("商品编号"), QStringLiteral("SP")},
        {QStringLiteral("采购退货编号"), QStringLiteral("CT")}, {QStringLiteral("销售退货编号"), QStringLiteral("XT")},
        {QStringLiteral("客户编号"), QStringLiteral("KH")},     {QStringLiteral("职员编号"), QStringLiteral("ZY")},
        {QStringLiteral("供应商编号"), QStringLiteral("GYS")},  {QStringLiteral("销售收入编号"), QStringLiteral("SR")},
        {QStringLiteral("采购付款编号"), QStringLiteral("FK")}, {QStringLiteral("其他收入编号"), QStringLiteral("QR")},
        {QStringLiteral("其他支出编号"), QStringLiteral("QZ")}, {QStringLiteral("配送编号"), QStringLiteral("PS")},
        {QStringLiteral("采购订单编号"), QStringLiteral("CD")}, {QStringLiteral("销售订单编号"), QStringLiteral("XD")},
    };
    return map;
}

struct DefinitionSeed
{
    QString table;
    QString column;
    QStringList values;
};

// Each seed names a definition table, its one value column and the values inserted there, in list
// order.
const QList<DefinitionSeed> &definitionSeeds()
{
    static const QList<DefinitionSeed> seeds = {
        {QStringLiteral("DY_SPDW"), QStringLiteral("商品单位定义"),
         {QStringLiteral("个"), QStringLiteral("件"), QStringLiteral("箱"), QStringLiteral("包"), QStringLiteral("瓶"),
          QStringLiteral("袋"), QStringLiteral("盒"), QStringLiteral("台"), QStringLiteral("千克")}},
        {QStringLiteral("DY_SPCK"), QStringLiteral("商品仓库定义"), {QStringLiteral("主仓库")}},
        {QStringLiteral("DY_SPFL"), QStringLiteral("商品分类定义"),
         {QStringLiteral("食品"), QStringLiteral("饮料"), QStringLiteral("日用品"), QStringLiteral("文具"),
          QStringLiteral("电器"), QStringLiteral("其他")}},
        {QStringLiteral("DY_FKFS"), QStringLiteral("付款方式定义"),
         {QStringLiteral("现金"), QStringLiteral("银行转账"), QStringLiteral("微信支付"), QStringLiteral("支付宝"),
          QStringLiteral("支票")}},
        {QStringLiteral("DY_SPGG"), QStringLiteral("商品规格定义"),
         {QStringLiteral("标准"), QStringLiteral("大号"), QStringLiteral("中号"), QStringLiteral("小号")}},
        {QStringLiteral("DY_KH"), QStringLiteral("客户定义"),
         {QStringLiteral("零售客户"), QStringLiteral("批发客户"), QStringLiteral("会员客户")}},
        {QStringLiteral("DY_GYS"), QStringLiteral("供应商定义"),
         {QStringLiteral("生产厂家"), QStringLiteral("批发商"), QStringLiteral("代理商")}},
        {QStringLiteral("DY_WLDW"), QStringLiteral("往来单位定义"), {QStringLiteral("客户"), QStringLiteral("供应商")}},
        {QStringLiteral("DY_KHYH"), QStringLiteral("开户银行定义"),
         {QStringLiteral("中国工商银行"), QStringLiteral("中国农业银行"), QStringLiteral("中国银行"),
          QStringLiteral("中国建设银行"), QStringLiteral("交通银行")}},
    };
    return seeds;
}

void insertNumberingRules(Database &db)
{
    const QStringList types = Schema::numberTypes();
    for (int i = 0; i < types.size(); ++i) {
        // System numbers are the type's position padded to three digits, "001" for the first; a
        // type missing from prefixes gets an empty prefix.
        db.exec(QStringLiteral("INSERT INTO BH_ZDY (系统编号, 编码名称, 编码类型) VALUES (:no, :prefix, :type)"),
                {{QStringLiteral(":no"), QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral(":prefix"), AccountSetTemplate::defaultPrefix(types.at(i))},
                 {QStringLiteral(":type"), types.at(i)}});
    }
}

void insertDefinitions(Database &db)
{
    for (const DefinitionSeed &seed : definitionSeeds()) {
        // Table and column names come from the fixed list above, never from input.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:v)").arg(seed.table, seed.column);
        for (const QString &value : seed.values)
            db.exec(sql, {{QStringLiteral(":v"), value}});
    }
}

}

namespace AccountSetTemplate {

QString defaultPrefix(const QString &numberType)
{
    // Empty for an unknown number type.
    return prefixes().value(numberType);
}

void insertAdministrator(Database &db, const QString &password, const QList<bool> &permissions)
{
    db.exec(QStringLiteral("INSERT INTO USER_XX (USER_ID, USER_NM, USER_PWD, USER_QS, drzt) "
                           "VALUES (:id, :nm, :pwd, :qs, :drzt)"),
            {{QStringLiteral(":id"), AdminUserId},
             {QStringLiteral(":nm"), AdminUserName},
             {QStringLiteral(":pwd"), PasswordHash::hash(password)},
             {QStringLiteral(":qs"), Session::AdminRole},
             {QStringLiteral(":drzt"), false}});
    // Inserted after USER_XX so the permission row follows its user within the same transaction.
    PermissionRow::insert(db, AdminUserId, permissions);
}

void apply(Database &db, bool systemAccountSet, const QString &adminPassword, const QString &creatorId)
{
    // commit is reached only when every step below has succeeded, so a throw leaves the account
    // set without a half-finished schema.
    Transaction transaction(db);
    Schema::apply(db);
    if (systemAccountSet) {
        // Only the system account set records itself in ZTXXB.
        db.exec(QStringLiteral("INSERT INTO ZTXXB (ZTBH, ZTNM) VALUES (:code, :name)"),
                {{QStringLiteral(":code"), DataConfig::SystemAccountSet},
                 {QStringLiteral(":name"), SystemAccountSetName}});
    }
    // The administrator of a new account set gets every permission column set.
    insertAdministrator(db, adminPassword, QList<bool>(PermissionRow::ColumnCount, true));
    insertNumberingRules(db);
    insertDefinitions(db);
    // Logged on the account set's own connection and transaction, with the account set as the key.
    OperationLog::record(db, creatorId, LoggedAction::AccountSetCreated, QStringLiteral("ZTXXB"), db.accountSet(),
                         OperationLog::change(QString(), QStringLiteral("新帐套")));
    transaction.commit();
}

}
