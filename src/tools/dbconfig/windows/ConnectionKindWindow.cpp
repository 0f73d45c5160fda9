/*
 * Asks whether this computer is the server or a client, then opens the maintenance window modally
 * with that choice. Picking the server option warns that it is meant for the server computer only.
 * An EndProgram result from the maintenance window rejects this dialog too, so that window's quit
 * button ends the whole tool; any other result returns here for another choice.
 */
#include "tools/dbconfig/windows/ConnectionKindWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "tools/dbconfig/windows/DataMaintenanceWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kHintCaption = QStringLiteral("提示");
}

ConnectionKindWindow::ConnectionKindWindow(QWidget *parent)
    : QDialog(parent)
    , m_server(named(new QRadioButton(QStringLiteral("服务端连接配置"), this), "xjpz0"))
    , m_client(named(new QRadioButton(QStringLiteral("客户端连接配置"), this), "xjpz1"))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("岚舟软件数据连接测试"));
    // Room for the whole title in the window's frame.
    setMinimumWidth(360);

    auto *group = named(new QGroupBox(QStringLiteral("数据测试"), this), "xjpz");
    auto *items = new QHBoxLayout(group);
    items->addWidget(m_server);
    items->addWidget(m_client);

    auto *nextButton = namedButton(QStringLiteral("Button1"), QStringLiteral("下一步"), this, true);
    auto *close = namedButton(QStringLiteral("Button2"), QStringLiteral("关闭"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({nextButton, close}));

    connect(m_server, &QRadioButton::toggled, this, &ConnectionKindWindow::serverToggled);
    connect(nextButton, &QPushButton::clicked, this, &ConnectionKindWindow::next);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// toggled also fires when the option is cleared; only checking it warns.
void ConnectionKindWindow::serverToggled(bool checked)
{
    if (checked)
        Messages::warning(this, kHintCaption, QStringLiteral("此功能仅用于服务端电脑"));
}

void ConnectionKindWindow::next()
{
    // Neither option is checked when the window opens, so a choice must be made first.
    if (!m_server->isChecked() && !m_client->isChecked()) {
        Messages::warning(this, kHintCaption, QStringLiteral("请选择配置类型"));
        return;
    }
    DataMaintenanceWindow maintenance(m_server->isChecked(), this);
    if (maintenance.exec() == DataMaintenanceWindow::EndProgram)
        reject();
}
