#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

// A failed connection, statement or commit. Carries the database client's own
// message, which the window shows to the user as it stands.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QSqlError &error = QSqlError())
        : std::runtime_error(message.toStdString()), m_message(message), m_error(error)
    {
    }
    const QString &message() const { return m_message; }
    const QSqlError &sqlError() const { return m_error; }

private:
    QString m_message;
    QSqlError m_error;
};
