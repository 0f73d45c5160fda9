/*
 * Runs the month-end closing commands through message boxes. Each command first checks that today
 * is the last day of the month and asks the user to confirm. It then closes through
 * MonthEndClosing and reports the resulting totals. A refusal at either check, or a failed
 * closing, ends the command before any report is shown.
 */
#include "finance/windows/MonthEndClosingPrompts.h"

#include "common/windows/Messages.h"
#include "values/AppClock.h"

namespace {

const QString kReportCaption = QStringLiteral("提示");
const QString kConfirmLine = QStringLiteral("月底结账请点击确定");

// The two fixed lines of a register's report: the prefix placed before its total and the hint
// about where to look for details.
struct RegisterTexts
{
    const char *totalPrefix;
    const char *detailsHint;
};

const RegisterTexts &registerTexts(ClosingKind kind)
{
    static const RegisterTexts texts[] = {
        {"本月采购总额为：￥", "如要查看明细请到采购明细中查询"},
        {"本月销售总额为：￥", "如要查看明细请到销售明细中查询"},
        {"本月采购退款总额为：￥", "如要查看明细请到采购退款明细中查询"},
        {"本月销售退款总额为：￥", "如要查看明细请到销售退款明细中查询"},
    };
    // The entry is picked by the kind's integer value, so the entries must stay in ClosingKind's
    // order.
    return texts[int(kind)];
}

// The last-day check and the question every closing starts with.
bool mayClose(QWidget *parent)
{
    if (!MonthEndClosing::isLastDayOfMonth(AppClock::today())) {
        Messages::warning(parent, QStringLiteral("操作失败"), QStringLiteral("今天不是本月的最后一天，请到月末再操作"));
        return false;
    }
    // True only when the user confirms; cancelling ends the command before anything is closed.
    return Messages::askOkCancel(parent, QStringLiteral("警告"),
                                 QStringLiteral("月结账后的数据将无法修改或删除，只供查询，您是否要对本月进行月结账"));
}

// The report's answer changes nothing: the month is closed by then.
void report(QWidget *parent, const QStringList &lines)
{
    Messages::show(parent, QMessageBox::Warning, kReportCaption, lines.join(QLatin1Char('\n')),
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

}

void MonthEndClosingPrompts::closeRegister(QWidget *parent, Database &db, ClosingKind kind, const QString &operatorId)
{
    if (!mayClose(parent))
        return;
    Money total;
    // attempt returns false when the closing fails; the error has already been shown there, and no
    // report follows.
    if (!Messages::attempt(parent, [&] { total = MonthEndClosing(db).closeRegister(kind, AppClock::today(), operatorId); }))
        return;
    const RegisterTexts &texts = registerTexts(kind);
    // The report has three lines: the total in yuan after its prefix, the details hint, and the
    // confirmation line.
    report(parent, {QString::fromUtf8(texts.totalPrefix) + total.toShortText() + QStringLiteral("元"),
                    QString::fromUtf8(texts.detailsHint), kConfirmLine});
    Messages::plain(parent, total.toShortText());
}

void MonthEndClosingPrompts::closeFinance(QWidget *parent, Database &db, const QString &operatorId)
{
    if (!mayClose(parent))
        return;
    FinanceClosing closing;
    if (!Messages::attempt(parent, [&] { closing = MonthEndClosing(db).closeFinance(AppClock::today(), operatorId); }))
        return;
    // Receipts and payments are reported on separate lines, followed by where to find the details
    // and the confirmation line.
    report(parent, {QStringLiteral("本月收款总额为：￥") + closing.receipts.toShortText() + QStringLiteral("元"),
                    QStringLiteral("本月付款总额为：￥") + closing.payments.toShortText() + QStringLiteral("元"),
                    QStringLiteral("如要查看明细请到财务汇总中查询"), kConfirmLine});
}
