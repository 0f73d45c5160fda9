/*
 * Shows a frameless, always-on-top picture for a set time. A single-shot timer, started at every
 * showing, accepts the dialog when the time is up. showAndWait runs its own event loop, which
 * quits on finished, so the caller is blocked until the timer closes the window.
 */
#include "app/windows/SplashWindow.h"

#include "ProgramFolder.h"

#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

SplashWindow::SplashWindow(QWidget *parent, int showMilliseconds)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm11"));
    setFixedSize(787, 492);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(ProgramFolder::file(QStringLiteral("image/zelk.jpg"))));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);

    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(showMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
}

void SplashWindow::showAndWait()
{
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    // The loop is skipped when the dialog is no longer visible. In that case finished has already
    // been emitted, and nothing would ever quit the loop.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
}

void SplashWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The timer starts at the showing, so the full interval counts from when the picture appears.
    m_timer->start();
}
