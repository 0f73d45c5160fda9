#pragma once

#include <QDialog>

class QRadioButton;

// 岚舟软件数据连接测试: the first window of the data connection tool, where
// the operator says whether this computer is the server or a client before
// the maintenance window opens.
class ConnectionKindWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ConnectionKindWindow(QWidget *parent = nullptr);

private:
    void serverToggled(bool checked);
    void next();

    QRadioButton *m_server;
    QRadioButton *m_client;
};
