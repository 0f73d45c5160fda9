/*
 * Checks a command against the session's permission row and, when refused, tells the user which
 * window needs the permission before returning false.
 */
#include "common/windows/CommandAccess.h"

#include "common/session/Session.h"
#include "common/windows/Messages.h"

namespace CommandAccess {

bool mayOpen(QWidget *parent, const Session &session, const QString &command, const QString &title)
{
    if (session.mayRun(command))
        return true;
    Messages::information(parent, QStringLiteral("提示"),
                          QStringLiteral("您没有“%1”的权限，请与管理员联系").arg(title));
    return false;
}

}
