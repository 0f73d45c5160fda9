#pragma once

class Workspace;

// The 配送管理 commands and the custom-record commands of 采购管理 and 单据管理.
void wireDistributionCommands(Workspace &workspace);
