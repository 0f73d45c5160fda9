#pragma once

class Workspace;

// 采购订单 (M14), 采购入库单 (m15), 销售订单 (M24), 销售出库单 (M25), from the
// menus, the tool bar and the side panel.
void wireDocumentCommands(Workspace &workspace);
