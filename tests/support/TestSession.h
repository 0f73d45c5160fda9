#pragma once

#include "common/session/Session.h"
#include "schema/PermissionRow.h"

// A session whose user holds every permission of the row, for tests of a
// window rather than of who may open it.
inline Session withEveryPermission(Session session)
{
    session.permissions = QList<bool>(PermissionRow::ColumnCount, true);
    return session;
}
