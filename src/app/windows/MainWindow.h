#pragma once

#include "config/AppConfig.h"
#include "session/Session.h"

#include <QHash>
#include <QList>
#include <QMainWindow>

#include <functional>

class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;
class QWidget;

// The hub of stockdesk (TForm1): menus, the tool bar, the side panel of grouped
// buttons, the status bar with the operator, and the clock, stock-warning and
// lock timers. It runs no database work itself: commands that open working
// windows go to handlers, and flows that need the database are signals for the
// application controller.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int PermissionCount = 49;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setSession(const Session &session);
    const Session &session() const { return m_session; }
    void setStartupSettings(const StartupSettings &settings);
    // The settings read at start, for the subsystems that use them (the
    // stock-warning threshold).
    const StartupSettings &startupSettings() const { return m_settings; }

    // After each login: the lock countdown starts when automatic locking is on,
    // and the stock-warning pop-up comes 1.5 s later when warningPopup is set.
    void startAfterLogin(bool warningPopup);
    // When the operator leaves (log in again): no lock or pop-up until the
    // next login starts them.
    void stopAfterLogout();
    // Stops the lock countdown and starts it again with its full interval when
    // automatic locking is on.
    void restartLockTimer();

    // The 49 commands of a user's permission row, M1 ... M49 in order; a
    // command that heads a submenu is represented by the submenu's action.
    QList<QAction *> permissionCommands() const;
    // Enables and shows command i exactly when flags[i] is set (missing flags
    // count as off).
    void applyPermissions(const QList<bool> &flags);

    // Status panel 10: the date line written by the date window.
    void setDateBanner(const QString &text);

    // Commands only administrators may run (操作日志): shown to them alone,
    // and refused to anyone else whichever way they are triggered.
    static bool isAdminCommand(const QString &commandName);

    // A menu command by its object name ("M5", "m15", "N2"), or nullptr.
    QAction *command(const QString &objectName) const;
    // What a command opens, for commands whose windows live elsewhere. The
    // account-set commands N77 and N78 run their handler only in the system
    // account set.
    void setCommandHandler(const QString &objectName, std::function<void()> handler);

public slots:
    // Ends the program after the controller has done its exit work, without
    // asking again.
    void closeWithoutAsking();

signals:
    void exitConfirmed();
    void loginAgainRequested();
    void onlineUpdateRequested();
    void feedbackRequested();
    void lockRequested();
    void stockWarningRequested();
    // The first showing is complete (pictures, caption, welcome question).
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct PicturedButton
    {
        QToolButton *button;
        QString file;
    };

    void buildMenus();
    QWidget *buildToolBar();
    QWidget *buildSidePanel();
    void buildStatusBar();
    void buildTimers();
    void setPanelText(int panel, const QString &text);
    void wireCommands();

    // A picture-above-caption button whose picture bmp/<picture>.png comes at
    // the first showing (none when picture is 0).
    QToolButton *addPicturedButton(QWidget *parent, const char *name, const char *caption,
                                   const QString &pictureFile, QSize size);
    void forwardTo(QToolButton *button, const QString &commandName);
    void runHandler(const QString &commandName);
    void runAccountSetCommand(const QString &commandName);
    void startTool(AppConfig::DesktopTool tool);
    void openHelp();
    void openWebSite();
    void showAbout();

    void openGroup(int group);
    void toggleSidePanel();
    void loadPictures();
    void finishFirstShowing();
    void showClock();
    void requestLock();
    void requestStockWarning();

    Session m_session;
    StartupSettings m_settings;
    QHash<QString, QAction *> m_commands;
    QHash<QString, std::function<void()>> m_handlers;
    QList<PicturedButton> m_pictured;
    QList<QScrollArea *> m_groups;
    QList<QLabel *> m_panels;
    QWidget *m_sidePanel = nullptr;
    QToolButton *m_collapse = nullptr;
    QTimer *m_clockTimer = nullptr;
    QTimer *m_warningTimer = nullptr;
    QTimer *m_lockTimer = nullptr;
    bool m_shown = false;
    bool m_closeConfirmed = false;
};
