#include "common/windows/PasswordMask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

void maskPassword(QLineEdit *edit, QChar mask)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(mask.unicode()));
    // Under the application's skin the box keeps its style object, so it is
    // not told that its style changed and would keep the default mask; told
    // before its first polish, it would not see its own rule yet.
    edit->ensurePolished();
    QEvent styleChanged(QEvent::StyleChange);
    QCoreApplication::sendEvent(edit, &styleChanged);
}
