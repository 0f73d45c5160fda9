#pragma once

#include "config/IniFile.h"

#include <QString>
#include <QUrl>

// The start-up copies of config.ini: read once when the main window is created.
// Later changes to the file take effect at the next start.
struct StartupSettings
{
    bool autoLock = false;      // RJSZ/ZDSD
    QString lockMinutes;        // RJSZ/SDSJ
    bool autoBackup = false;    // RJSZ/ZDBF
    QString backupMinutes;      // RJSZ/BFSJ
    bool backupOnExit = false;  // RJSZ/TCBF
    bool autostart = false;     // RJSZ/KJYX
    bool keepLogin = false;     // RJSZ/BCDL
    bool dateWindow = false;    // RJSZ/RQSZ
    QString warningFloor = QStringLiteral("0"); // XTSZ/YJSL
    QString keptAccountSet;     // BCDL/DLZT
    QString keptUser;           // BCDL/DLYH
    QString keptRole;           // BCDL/DLQX
    QString keptLoginString;    // BCDL/DLZFC
    QString feedbackState;      // USERINFO/TJZT

    bool feedbackSent() const { return feedbackState == QLatin1String("ok"); }
    // Interval of the automatic lock; 0 when it is off or has no minutes, so
    // the lock timer never starts.
    int lockIntervalMs() const;
};

// config.ini in the program folder: per-workstation behaviour of stockdesk.
class AppConfig
{
public:
    enum WriteMode { WriteBool = 0, WriteString = 1 };

    static QString fileName();   // program folder + "config.ini"
    // False when the installation lost its config.ini: a new account set or
    // database would get no default password, and the program must be
    // installed again.
    static bool exists();
    static IniFile file();

    static StartupSettings readStartup();

    // Read live at every login and when the warning definition window opens.
    static bool warningPopupEnabled();   // XTSZ/YJTS
    static QString warningFloor();       // XTSZ/YJSL, empty reads as "0"

    // The password given to YH0001 of a new account set and to every new
    // user (XTSZ/CSMM); the login caption announces it.
    static QString defaultPassword();

    // USERINFO/SCDZ: the folder that receives feedback cards (ftp://, ftps://
    // or https://); empty when cards stay local. An account written into the
    // address is dropped: a password would sit in clear on every workstation,
    // so the account comes from the netrc file of the user running the program.
    static QUrl feedbackUploadFolder();
    // USERINFO/TJZT := "ok": the card is no longer offered after login.
    static bool markFeedbackSent();

    // The desktop programs of the tools menu, as command lines started without
    // a shell: GJSZ/JSB, GJSZ/JSQ and GJSZ/RJP.
    enum class DesktopTool { TextEditor, Calculator, ScreenKeyboard };
    static QString toolCommand(DesktopTool tool);
    // The maker's web site, GJSZ/WZ. Only http and https addresses are taken,
    // so a hand-edited file cannot make the help menu open a local file.
    static QString webSite();

    // The shared write helper: mode 0 writes the boolean, mode 1 the string.
    static bool write(const QString &section, const QString &key, const QString &text,
                      bool flag, WriteMode mode);
};
