/*
 * Every box goes through show(). When setResponder has installed a function, show() hands it a Box
 * value and returns its answer; otherwise it runs a modal QMessageBox over the parent and returns
 * the button pressed. The icon helpers, the plain notice and both questions all call show(), so
 * one responder stands in for all of them. The responder is a single function-local static shared
 * by every call in the process.
 */
#include "common/windows/Messages.h"

#include "config/AppConfig.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

namespace {
// Created on first use rather than at static initialisation; a default std::function is empty, so
// no responder is installed until setResponder is called.
Messages::Responder &responder()
{
    static Messages::Responder instance;
    return instance;
}
}

QMessageBox::StandardButton Messages::show(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &caption, const QString &text,
                                           QMessageBox::StandardButtons buttons)
{
    // An empty std::function tests false, so after setResponder({}) real boxes are shown again.
    if (responder())
        return responder()(Box{icon, caption, text, buttons});
    QMessageBox box(icon, caption, text, buttons, parent);
    // exec() returns the pressed button as an int, cast back to the enum.
    return QMessageBox::StandardButton(box.exec());
}

void Messages::information(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, QMessageBox::Information, caption, text);
}

void Messages::warning(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, QMessageBox::Warning, caption, text);
}

bool Messages::configFileMissing(QWidget *parent)
{
    if (AppConfig::exists())
        return false;
    warning(parent, QStringLiteral("配置错误"), QStringLiteral("配置文件丢失，建议重新安装程序"));
    return true;
}

void Messages::error(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, QMessageBox::Critical, caption, text);
}

void Messages::plain(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::NoIcon, QCoreApplication::applicationName(), text);
}

void Messages::showAfterEvent(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
                              std::function<void()> after)
{
    // Queued with parent as the context object, so the lambda runs only after the current event
    // returns, and Qt drops it if parent is deleted first, in which case neither the box nor after
    // runs.
    QMetaObject::invokeMethod(
        parent,
        [parent, icon, caption, text, after = std::move(after)] {
            show(parent, icon, caption, text);
            if (after)
                after();
        },
        Qt::QueuedConnection);
}

bool Messages::askYesNo(QWidget *parent, const QString &caption, const QString &text,
                        QMessageBox::Icon icon)
{
    // Any answer other than Yes, including a responder returning some other button, counts as No.
    return show(parent, icon, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool Messages::askOkCancel(QWidget *parent, const QString &caption, const QString &text,
                           QMessageBox::Icon icon)
{
    return show(parent, icon, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void Messages::setResponder(Responder r)
{
    responder() = std::move(r);
}
