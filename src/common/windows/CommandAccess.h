#pragma once

#include <QString>

class QWidget;
struct Session;

// Every window that stands for a command checks the command's permission
// where it is opened, so a button in another window, the tool bar or a
// timer cannot open what the menu would not.
namespace CommandAccess {

// True when the session's user holds the command's permission; otherwise
// says so, naming the window, and returns false.
bool mayOpen(QWidget *parent, const Session &session, const QString &command, const QString &title);

}
