#pragma once

class Workspace;

// 帐套创建 (N77), 帐套编辑 (N78), 数据备份(局域网) (M6), 数据还原(局域网) (M7),
// 数据初始化 (M8), 数据压缩(局域网) (M9) and 操作日志 (czrz).
void wireAdminCommands(Workspace &workspace);

// The backup window with only its backup group, as the exit offers it when
// backing up on exit is set; the program ends after it whatever it does.
void offerBackupOnExit(Workspace &workspace);
