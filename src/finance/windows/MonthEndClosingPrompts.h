#pragma once

#include "finance/MonthEndClosing.h"

class QWidget;

// The month-end closing commands of 系统维护 / 月末结账: the last-day check,
// the question, the closing and the report of its totals, all as message boxes.
namespace MonthEndClosingPrompts {

// 采购月结 (N27), 销售月结 (N28), 采购退货月结 (N31), 销售退货月结 (N32),
// logged under `operatorId`.
void closeRegister(QWidget *parent, Database &db, ClosingKind kind, const QString &operatorId);
// 财务月结 (N29).
void closeFinance(QWidget *parent, Database &db, const QString &operatorId);

}
