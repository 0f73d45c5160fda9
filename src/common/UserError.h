#pragma once

#include <QString>

#include <stdexcept>

// A refusal or failure whose text is meant for the user, as it stands, with
// the caption of the box that shows it.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message, const QString &caption = QStringLiteral("错误"))
        : std::runtime_error(message.toStdString()), m_caption(caption), m_message(message)
    {
    }
    const QString &caption() const { return m_caption; }
    const QString &message() const { return m_message; }

private:
    QString m_caption;
    QString m_message;
};
