#pragma once

#include "UserError.h"

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here: fixed text, caption,
// icon and buttons. Tests install a responder that records each box and
// answers it, so no box ever blocks a test.
class Messages
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    using Responder = std::function<QMessageBox::StandardButton(const Box &)>;

    static QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon,
                                            const QString &caption, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    static void information(QWidget *parent, const QString &caption, const QString &text);
    static void warning(QWidget *parent, const QString &caption, const QString &text);
    static void error(QWidget *parent, const QString &caption, const QString &text);
    // A box with no icon under the program's name, for plain notices.
    static void plain(QWidget *parent, const QString &text);
    // Shows the box once the event being handled is over, not from inside it:
    // for checks made while a control is handling its own key. A box opened
    // there takes the focus, and a grid then closes and deletes the cell's
    // editor while that editor is still handling the key. Nothing is shown
    // when `parent` is gone by then; `after` runs once the box is answered.
    static void showAfterEvent(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
                               std::function<void()> after = {});
    // Yes/No question with the given icon; true when answered Yes.
    static bool askYesNo(QWidget *parent, const QString &caption, const QString &text,
                         QMessageBox::Icon icon = QMessageBox::Question);
    // OK/Cancel question; true when answered OK.
    static bool askOkCancel(QWidget *parent, const QString &caption, const QString &text,
                            QMessageBox::Icon icon = QMessageBox::Question);

    // Tells that config.ini is gone from the program folder (the caller then
    // ends the program). True when it was missing and the box was shown.
    static bool configFileMissing(QWidget *parent);

    // Runs the work; a refusal or failure it throws is shown in an error
    // box. True when the work went through.
    template<typename Work>
    static bool attempt(QWidget *parent, Work &&work)
    {
        try {
            work();
            return true;
        } catch (const UserError &e) {
            error(parent, e.caption(), e.message());
            return false;
        }
    }

    // Replaces the real boxes; an empty responder restores them.
    static void setResponder(Responder responder);
};
