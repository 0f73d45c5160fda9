#pragma once

class Workspace;

// 财务管理: 销售收款 (M43), 采购付款 (M44), 其他收入 (M45), 其他支出 (M46),
// 财务汇总 (M47), 成本核算 (m48); and the month-end closing of 系统维护
// (N27, N28, N29, N31, N32).
void wireFinanceCommands(Workspace &workspace);
