#pragma once

class Workspace;

// 库存明细 (M11), 库存编辑 (M13), 商品调价 (M22), 库存核对 (kchd, permitted
// with 库存明细), and the stock-warning pop-up that 库存预警 (M12), 显示预警
// with its menu item 库存商品 and the warning timer after login ask the main
// window for.
void wireStockCommands(Workspace &workspace);
