/*
 * Shows the backend choice and its boxes, filled at start from the data configuration, and lets
 * the operator set up, test or save that connection. backendChosen enables only the boxes the
 * chosen backend uses. Every button builds fresh settings from the boxes through typedSettings and
 * hands them to DataConnectionSetup, so an action always uses what is typed at that moment.
 * Results come back as DbError, UserError or an outcome and are shown in message boxes; quit
 * closes with EndProgram.
 */
#include "tools/dbconfig/windows/DataMaintenanceWindow.h"

#include "common/windows/Controls.h"
#include "common/windows/Messages.h"
#include "config/AppConfig.h"
#include "db/DbError.h"
#include "tools/dbconfig/DataConnectionSetup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kHintCaption = QStringLiteral("提示");
// The item order of the backend box.
enum BackendItem { SqliteItem, PostgresItem };
}

DataMaintenanceWindow::DataMaintenanceWindow(bool onServer, QWidget *parent)
    : QDialog(parent)
    , m_backend(named(new QComboBox(this), "sjk"))
    , m_dataFolder(named(new QLineEdit(QStringLiteral("data"), this), "sjml"))
    , m_address(asciiOnly(named(new QLineEdit(this), "IPDZ")))
    , m_port(digitsOnly(named(new QLineEdit(this), "dk")))
    , m_user(named(new QLineEdit(this), "yhm"))
    , m_password(named(new QLineEdit(this), "mm"))
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("岚舟软件数据维护工具"));

    m_backend->addItems({QStringLiteral("SQLite 本机数据文件"), QStringLiteral("PostgreSQL 数据库服务器")});
    m_dataFolder->setToolTip(QStringLiteral("数据文件所在的文件夹，相对路径从程序所在文件夹算起"));
    m_port->setPlaceholderText(QStringLiteral("5432"));
    // Five digits hold every port number up to 65535, and the box also takes digits only.
    m_port->setMaxLength(5);
    maskPassword(m_password, u'*');
    m_password->setToolTip(QStringLiteral("密码只保存在本机用户的 PostgreSQL 密码文件中"));

    auto *group = named(new QGroupBox(QStringLiteral("请输入服务器的IP地址"), this), "GroupBox1");
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("数据库"), m_backend);
    form->addRow(QStringLiteral("数据目录"), m_dataFolder);
    form->addRow(QStringLiteral("IP地址"), m_address);
    form->addRow(QStringLiteral("端口"), m_port);
    form->addRow(QStringLiteral("用户名"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);

    auto *configure = namedButton(QStringLiteral("zdpz"), QStringLiteral("首次使用自动配置"), this);
    auto *test = namedButton(QStringLiteral("Button2"), QStringLiteral("测试连接"), this);
    auto *save = namedButton(QStringLiteral("Button1"), QStringLiteral("保存设置"), this);
    auto *quit = namedButton(QStringLiteral("Button4"), QStringLiteral("退出"), this);
    // Only the server computer may make maindata; test and save stay available on clients.
    configure->setEnabled(onServer);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {configure, test, save, quit})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(m_backend, &QComboBox::currentIndexChanged, this, &DataMaintenanceWindow::backendChosen);
    connect(configure, &QPushButton::clicked, this, &DataMaintenanceWindow::configureAutomatically);
    connect(test, &QPushButton::clicked, this, &DataMaintenanceWindow::testConnection);
    connect(save, &QPushButton::clicked, this, &DataMaintenanceWindow::saveSettings);
    connect(quit, &QPushButton::clicked, this, [this] { done(EndProgram); });
    // showSettings calls backendChosen itself, so the boxes are enabled correctly even when the
    // combo's index does not change.
    showSettings(ConnectionSettings::fromDataConfig());
}

void DataMaintenanceWindow::showSettings(const ConnectionSettings &settings)
{
    // A workstation that is set up already opens with what it uses, so a
    // test or a change starts from there rather than from blank boxes.
    if (settings.backend == ConnectionSettings::Backend::Postgres) {
        m_backend->setCurrentIndex(PostgresItem);
        m_address->setText(settings.host());
        // The port box is filled only when the address names a port: "db1:5433" shows 5433, while
        // "db1" leaves the box empty with 5432 as placeholder.
        if (settings.address.contains(QLatin1Char(':')))
            m_port->setText(QString::number(settings.port()));
        m_user->setText(settings.user);
    } else if (settings.backend == ConnectionSettings::Backend::Sqlite) {
        m_backend->setCurrentIndex(SqliteItem);
        m_dataFolder->setText(settings.address);
    }
    // A backend the file names wrongly shows nothing: its address means
    // neither a server nor a folder for certain.
    backendChosen();
}

bool DataMaintenanceWindow::postgresChosen() const
{
    // Compares with the combo's item order, so the items added in the constructor must keep that
    // order.
    return m_backend->currentIndex() == PostgresItem;
}

void DataMaintenanceWindow::backendChosen()
{
    const bool server = postgresChosen();
    m_dataFolder->setEnabled(!server);
    for (QLineEdit *edit : {m_address, m_port, m_user, m_password})
        edit->setEnabled(server);
}

ConnectionSettings DataMaintenanceWindow::typedSettings() const
{
    // Only the boxes of the chosen backend are read; the other boxes' text is ignored.
    if (postgresChosen())
        return DataConnectionSetup::postgres(m_address->text(), m_port->text(), m_user->text(), m_password->text());
    return DataConnectionSetup::sqlite(m_dataFolder->text());
}

void DataMaintenanceWindow::configureAutomatically()
{
    Messages::warning(this, QStringLiteral("温馨提示"),
                      QStringLiteral("此功能用于第一次配置程序连接且只能运行在服务端电脑上使用，对其他客户端电脑不起作用"));
    // maindata's administrator gets the default password of config.ini.
    if (Messages::configFileMissing(this)) {
        done(EndProgram);
        return;
    }
    // Set in the try block; the catch returns, so the switch never reads it unset.
    DataConnectionSetup::Outcome outcome;
    try {
        // A DbError here means the server could not be reached or maindata could not be made
        // there. It is shown and nothing else happens.
        outcome = DataConnectionSetup(typedSettings()).configure(AppConfig::defaultPassword());
    } catch (const DbError &error) {
        Messages::error(this, QStringLiteral("错误"), error.message());
        return;
    }
    switch (outcome) {
    case DataConnectionSetup::Outcome::AddressMissing:
        Messages::information(this, kHintCaption, QStringLiteral("请先输入服务器IP地址 "));
        return;
    case DataConnectionSetup::Outcome::Refused:
        Messages::show(this, QMessageBox::Question, QStringLiteral("失败"),
                       QStringLiteral("配置失败：服务器上已经有数据库 maindata，之前已经自动配置过。"
                                      "其他电脑请用“测试连接”和“保存设置”连接它"));
        return;
    case DataConnectionSetup::Outcome::Configured:
        Messages::information(this, QStringLiteral("操作成功"), QStringLiteral("自动配置完成"));
        return;
    }
}

void DataMaintenanceWindow::testConnection()
{
    // Each test builds new settings, so nothing from an earlier test or save carries over.
    const QString problem = DataConnectionSetup(typedSettings()).connectionProblem();
    if (problem.isEmpty())
        Messages::information(this, kHintCaption, QStringLiteral("连接成功"));
    else
        Messages::warning(this, kHintCaption, QStringLiteral("连接失败：") + problem);
}

void DataMaintenanceWindow::saveSettings()
{
    // Tried first, so a mistyped password is found now rather than at every
    // counter's next start; a server that is not set up yet may still be
    // recorded on purpose.
    const DataConnectionSetup setup(typedSettings());
    // An empty problem saves at once; otherwise saving goes on only when the operator answers yes.
    if (const QString problem = setup.connectionProblem(); !problem.isEmpty()
        && !Messages::askYesNo(this, kHintCaption,
                               QStringLiteral("连接失败：") + problem + QStringLiteral("\n仍然保存这些设置吗？"),
                               QMessageBox::Warning))
        return;
    try {
        setup.save();
    } catch (const UserError &error) {
        // UserError carries its own caption, so the box title comes from the error.
        Messages::error(this, error.caption(), error.message());
        return;
    }
    Messages::information(this, kHintCaption, QStringLiteral("保存成功"));
}
