#include "app/StockDeskApp.h"

#include "app/Permissions.h"

#include "ProgramFolder.h"
#include "admin/AccountSetService.h"
#include "admin/windows/AdminCommands.h"
#include "app/windows/DateWindow.h"
#include "app/windows/LockWindow.h"
#include "app/windows/LoginWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PasswordWindow.h"
#include "app/windows/PermissionWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/SplashWindow.h"
#include "app/windows/UserManagementWindow.h"
#include "common/windows/Messages.h"
#include "common/windows/PleaseWaitWindow.h"
#include "common/windows/WindowSizing.h"
#include "config/DataConfig.h"
#include "documents/windows/DocumentCommands.h"
#include "stock/windows/StockCommands.h"
#include "db/Database.h"
#include "distribution/windows/DistributionCommands.h"
#include "feedback/windows/FeedbackWindow.h"
#include "finance/windows/FinanceCommands.h"
#include "masterdata/DefinitionListService.h"
#include "masterdata/windows/DefinitionsWindow.h"
#include "masterdata/windows/GoodsCatalogWindow.h"
#include "masterdata/windows/PartnerListWindow.h"
#include "masterdata/windows/PartnerRecordWindow.h"
#include "masterdata/windows/StaffWindow.h"
#include "registers/windows/RegisterCommands.h"
#include "reports/PrintDatabase.h"
#include "values/AppClock.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>

StockDeskApp::StockDeskApp(int splashMilliseconds)
    : m_splashMilliseconds(splashMilliseconds)
    , m_settings(ConnectionSettings::fromDataConfig())
    , m_startup(AppConfig::readStartup())
    , m_login(m_settings)
{
}

StockDeskApp::~StockDeskApp() = default;

bool StockDeskApp::start()
{
    QApplication::setWindowIcon(QIcon(ProgramFolder::file(QStringLiteral("ico/admin.ico"))));
    PleaseWaitWindow::showWhileWritesWait();
    // A fresh installation on the embedded default needs no set-up: its
    // system account set is made from the template at the first start.
    if (m_settings.backend == ConnectionSettings::Backend::Sqlite) {
        try {
            AccountSetService(m_settings).ensureSystemAccountSet(AppConfig::defaultPassword());
        } catch (const UserError &) {
            // The login reports an unusable data folder as a missing connection.
        }
    }

    m_main = std::make_unique<MainWindow>();
    m_main->setStartupSettings(m_startup);
    wireMainWindow();

    SplashWindow splash(nullptr, m_splashMilliseconds);
    splash.showAndWait();
    if (!logIn(nullptr))
        return false;
    openMaximised(m_main.get());
    m_main->show();
    return true;
}

bool StockDeskApp::logIn(QWidget *parent)
{
    LoginWindow login(m_login, AppConfig::defaultPassword(), parent);
    if (!login.loadAccountSets() || login.exec() != QDialog::Accepted)
        return false;

    const LoginService::Result &result = login.loginResult();
    try {
        m_db = std::make_unique<Database>(m_settings, result.session.accountSetCode);
        m_db->setSessionUser(result.session.userId);
    } catch (const DbError &error) {
        // The connection went away right after the check: give the login
        // back rather than leave the operator marked as logged in.
        Messages::error(parent, QStringLiteral("错误"), error.message());
        try {
            m_login.clearStuckLogin({result.session.accountSetCode, result.session.accountSetName, {}},
                                    result.session.userId);
        } catch (const DbError &) {
            // Unreachable too: "清除异常缓存" remains for the next login.
        }
        return logIn(parent);
    }
    AppClock::alignTo(result.serverTime);
    // No permission row is no permission, not every one.
    Session session = result.session;
    session.permissions = result.permissions.value_or(Permissions::none());
    m_main->setSession(session);
    m_main->applyPermissions(session.permissions);
    m_main->startAfterLogin(AppConfig::warningPopupEnabled());
    if (m_startup.dateWindow) {
        DateWindow dates(m_main.get());
        connect(&dates, &DateWindow::todayBannerReady, m_main.get(), &MainWindow::setDateBanner);
        dates.exec();
    }
    return true;
}

void StockDeskApp::wireMainWindow()
{
    connect(m_main.get(), &MainWindow::exitConfirmed, this, &StockDeskApp::exitProgram);
    connect(m_main.get(), &MainWindow::loginAgainRequested, this, &StockDeskApp::logInAgain);
    connect(m_main.get(), &MainWindow::onlineUpdateRequested, this, &StockDeskApp::startOnlineUpdate);
    connect(m_main.get(), &MainWindow::feedbackRequested, this,
            [this] { FeedbackWindow::openCard(m_main.get()); });
    connect(m_main.get(), &MainWindow::firstShown, this, &StockDeskApp::openPrintDatabase);
    connect(m_main.get(), &MainWindow::lockRequested, this, &StockDeskApp::lock);

    // 用户管理 and 系统设置.
    m_main->setCommandHandler(QStringLiteral("M1"), [this] { UserManagementWindow(*m_db, m_main->session(), m_main.get()).exec(); });
    m_main->setCommandHandler(QStringLiteral("M2"),
                              [this] { PasswordWindow(*m_db, m_main->session(), m_main.get()).exec(); });
    m_main->setCommandHandler(QStringLiteral("M3"),
                              [this] { PermissionWindow(*m_db, m_main->session(), m_main.get()).exec(); });
    m_main->setCommandHandler(QStringLiteral("M5"),
                              [this] { SettingsWindow(m_startup, m_main->session(), m_main.get()).exec(); });

    // 基础信息: the nine definition lists (M5H … M13H in menu order), the
    // numbering rules and the stock-warning threshold.
    const QList<DefinitionList> &lists = DefinitionListService::lists();
    for (int i = 0; i < lists.size(); ++i) {
        const DefinitionTable table = lists.at(i).which;
        m_main->setCommandHandler(QStringLiteral("M%1H").arg(5 + i), [this, table] {
            DefinitionsWindow::openDefinitionList(m_main.get(), *m_db, table);
        });
    }
    m_main->setCommandHandler(QStringLiteral("M14H"),
                              [this] { DefinitionsWindow::openNumberingRules(m_main.get(), *m_db); });
    m_main->setCommandHandler(QStringLiteral("N34H"), [this] {
        // Opened at the first showing; a command that comes sooner opens it here.
        openPrintDatabase();
        GoodsCatalogWindow::open(m_main.get(), *m_db, *m_printDb, m_main->session());
    });
    m_main->setCommandHandler(QStringLiteral("N40H"),
                              [this] { DefinitionsWindow::openStockWarning(m_main.get(), *m_db); });

    // 信息管理: staff, and the customers and suppliers.
    m_main->setCommandHandler(QStringLiteral("N81"), [this] { StaffWindow::open(m_main.get(), *m_db); });
    const auto addPartner = [this](PartnerKind kind) {
        return [this, kind] { PartnerRecordWindow::openForAdding(m_main.get(), *m_db, kind); };
    };
    m_main->setCommandHandler(QStringLiteral("N16"), addPartner(PartnerKind::Customer));
    m_main->setCommandHandler(QStringLiteral("N23"), addPartner(PartnerKind::Supplier));
    const auto listPartners = [this](PartnerKind kind, PartnerListWindow::Opening opening) {
        return [this, kind, opening] {
            // Opened at the first showing; a command that comes sooner opens it here.
            openPrintDatabase();
            PartnerListWindow::open(m_main.get(), *m_db, *m_printDb, kind, opening);
        };
    };
    m_main->setCommandHandler(QStringLiteral("N18"),
                              listPartners(PartnerKind::Customer, PartnerListWindow::Opening::ListAll));
    m_main->setCommandHandler(QStringLiteral("N24"),
                              listPartners(PartnerKind::Supplier, PartnerListWindow::Opening::ListAll));
    m_main->setCommandHandler(QStringLiteral("N20"),
                              listPartners(PartnerKind::Customer, PartnerListWindow::Opening::Empty));

    wireDocumentCommands(*this);
    wireStockCommands(*this);
    wireFinanceCommands(*this);
    wireAdminCommands(*this);
    wireDistributionCommands(*this);
    wireRegisterCommands(*this);
}

PrintDatabase &StockDeskApp::printDatabase()
{
    openPrintDatabase();
    return *m_printDb;
}

void StockDeskApp::lock()
{
    if (!m_db)
        return;
    LockWindow lockWindow(*m_db, m_main->session(), m_main.get());
    if (lockWindow.exec() != LockWindow::EndProgram)
        return;
    // The lock window has cleared the login flag; datacfg.ini keeps this
    // login's account set, and there is no exit question. The lock may have
    // come from inside a working window: close those too. The connection
    // stays until they have unwound, and goes with the program.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
    m_main->closeWithoutAsking();
}

void StockDeskApp::openPrintDatabase()
{
    if (m_printDb)
        return;
    m_printDb = std::make_unique<PrintDatabase>();
    if (!m_printDb->open())
        Messages::warning(m_main.get(), QStringLiteral("错误"), m_printDb->lastError());
}

void StockDeskApp::leaveAccountSet()
{
    if (!m_db)
        return;
    try {
        LoginService::clearLoginFlag(*m_db, m_main->session().userId);
    } catch (const DbError &error) {
        Messages::error(m_main.get(), QStringLiteral("错误"), error.message());
    }
    m_db.reset();
    m_main->stopAfterLogout();
}

void StockDeskApp::exitProgram()
{
    if (m_startup.backupOnExit && m_db)
        offerBackupOnExit(*this);
    leaveAccountSet();
    DataConfig::setAccountSet(DataConfig::SystemAccountSet);
    m_main->closeWithoutAsking();
}

void StockDeskApp::logInAgain()
{
    leaveAccountSet();
    if (!logIn(m_main.get())) {
        // "退出" in this login ends the program; nobody is logged in any more.
        m_main->closeWithoutAsking();
    }
}

void StockDeskApp::startOnlineUpdate()
{
    DataConfig::setAccountSet(DataConfig::SystemAccountSet);
    leaveAccountSet();
    if (!QProcess::startDetached(ProgramFolder::file(QStringLiteral("liveupdate")), {}, ProgramFolder::path()))
        Messages::warning(m_main.get(), QStringLiteral("错误"), QStringLiteral("加载失败"));
    m_main->closeWithoutAsking();
}
