#pragma once

#include "config/AppConfig.h"
#include "session/Session.h"

// Saving the 软件设置 window: the RJSZ keys of config.ini, the desktop's
// autostart entry and, when asked for, the kept login (BCDL). Everything
// takes effect at the next start.
namespace SoftwareSettings {

// `chosen` holds the window's choices in its RJSZ fields and the start-up
// copies of the kept login. Minutes of a switched-off lock or backup are
// stored as "0". Throws UserError when a file cannot be written; the
// config.ini keys are written before the autostart entry is touched.
void save(const StartupSettings &chosen, const Session &operatorSession, const QString &executable);

}

// The XDG autostart entry that starts the program with the desktop session.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart/stockdesk.desktop
QString entryFile();
// Throws UserError when the entry cannot be written.
void enable(const QString &executable);
// Removing an entry that does not exist is no error.
void disable();

}
