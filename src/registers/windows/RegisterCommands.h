#pragma once

class Workspace;

// The detail registers, the statistics and the sales ranking of 采购管理 and 销售管理.
void wireRegisterCommands(Workspace &workspace);
