#pragma once

#include "UserError.h"

#include <QSqlError>

// A failed connection, statement or commit. Carries the database client's own
// message, which the window shows to the user as it stands.
class DbError : public UserError
{
public:
    explicit DbError(const QString &message, const QSqlError &error = QSqlError())
        : UserError(message), m_error(error)
    {
    }
    const QSqlError &sqlError() const { return m_error; }

private:
    QSqlError m_error;
};
