/*
 * Holds the fixed tables of the permission editor: the line names in QSLB column order, the
 * quick-selection ranges and the starting flags for a new user. The two lists are function-local
 * statics. Each is built once on its first call and returned by reference.
 */
#include "app/Permissions.h"

#include "session/Session.h"

namespace Permissions {

const QStringList &editorNames()
{
    // Forty-nine names, where index i − 1 names column Ni; for example, index 8 is 数据库压缩 (N9,
    // CompactionLine) and index 9 is 月末结账 (N10, MonthEndLine).
    static const QStringList names = {
        QStringLiteral("创建用户"),     QStringLiteral("密码修改"),     QStringLiteral("系统授权"),
        QStringLiteral("基础信息定义"), QStringLiteral("系统设置"),     QStringLiteral("数据库备份"),
        QStringLiteral("数据库还原"),   QStringLiteral("数据库初始化"), QStringLiteral("数据库压缩"),
        QStringLiteral("月末结账"),     QStringLiteral("库存明细"),     QStringLiteral("库存预警"),
        QStringLiteral("库存编辑"),     QStringLiteral("采购订单"),     QStringLiteral("采购入库单"),
        QStringLiteral("采购明细"),     QStringLiteral("采购编辑"),     QStringLiteral("采购退货单"),
        QStringLiteral("采购退货明细"), QStringLiteral("采购统计"),     QStringLiteral("供应商管理"),
        QStringLiteral("商品调价"),     QStringLiteral("自定义入库"),   QStringLiteral("销售订单"),
        QStringLiteral("销售出库单"),   QStringLiteral("销售明细"),     QStringLiteral("销售编辑"),
        QStringLiteral("销售排行"),     QStringLiteral("销售退货单"),   QStringLiteral("销售退货明细"),
        QStringLiteral("销售统计"),     QStringLiteral("客户管理"),     QStringLiteral("配送单"),
        QStringLiteral("自定义配送"),   QStringLiteral("采购订单审核"), QStringLiteral("销售订单审核"),
        QStringLiteral("配送订单审核"), QStringLiteral("采购退货单审核"), QStringLiteral("采购入库单审核"),
        QStringLiteral("销售出库单审核"), QStringLiteral("销售退货单审核"), QStringLiteral("自定义配送审核"),
        QStringLiteral("销售收款"),     QStringLiteral("采购付款"),     QStringLiteral("其他收入"),
        QStringLiteral("其他支出"),     QStringLiteral("财务汇总"),     QStringLiteral("成本核算"),
        QStringLiteral("信息管理"),
    };
    return names;
}

const QList<QuickSelection> &quickSelections()
{
    // Lines 8, 9 and 48 have no quick selection.
    static const QList<QuickSelection> selections = {
        {QStringLiteral("CheckBox1"), QStringLiteral("用户管理(全选) "), 0, 2},
        {QStringLiteral("CheckBox2"), QStringLiteral("基础信息(全选) "), 3, 3},
        {QStringLiteral("CheckBox3"), QStringLiteral("系统维护(全选) "), 4, 7},
        {QStringLiteral("CheckBox4"), QStringLiteral("库存管理(全选)"), 10, 12},
        {QStringLiteral("CheckBox8"), QStringLiteral("采购管理(全选) "), 13, 22},
        {QStringLiteral("CheckBox7"), QStringLiteral("销售管理(全选)"), 23, 31},
        {QStringLiteral("CheckBox5"), QStringLiteral("配送管理(全选) "), 32, 33},
        {QStringLiteral("CheckBox6"), QStringLiteral("单据管理(全选) "), 34, 41},
        {QStringLiteral("CheckBox9"), QStringLiteral("财务管理(全选) "), 42, 47},
    };
    return selections;
}

QList<bool> initialFlags(const QString &role)
{
    // All Count flags start false, so a role other than Session::AdminRole ends with only N2 set.
    QList<bool> flags(Count, false);
    // N2 (密码修改) for everyone; an administrator also manages users (N1) and grants permissions (N3).
    flags[1] = true;
    // An exact text comparison: any other spelling of the role gets the non-administrator row.
    if (role == Session::AdminRole)
        flags[0] = flags[2] = true;
    return flags;
}

}
