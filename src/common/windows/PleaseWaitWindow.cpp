#include "common/windows/PleaseWaitWindow.h"

#include "db/LockWait.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int TextWidth = 369;
constexpr int TextHeight = 34;
}

PleaseWaitWindow::PleaseWaitWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_text(new QLabel(QStringLiteral("数据处理中，请稍候..."), this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("Form29"));
    m_text->setObjectName(QStringLiteral("Label1"));
    m_text->setAlignment(Qt::AlignCenter);
    QFont font;
    // 黑体 where Windows fonts are installed; the CJK sans face of the desktop otherwise.
    font.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(29);
    m_text->setFont(font);
    // Its own style sheet, so that the skin's text colour does not win.
    m_text->setStyleSheet(QStringLiteral("color: #000080;"));
    m_text->setFixedSize(TextWidth, TextHeight);

    m_progress->setObjectName(QStringLiteral("jdt"));
    m_progress->setTextVisible(true);
    m_progress->setFixedWidth(TextWidth);
    m_progress->hide();
    m_cancel->setObjectName(QStringLiteral("qx"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelRequested = true;
        m_cancel->setEnabled(false);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PleaseWaitWindow::start()
{
    m_progress->hide();
    adjustSize();
    show();
    paintNow();
}

void PleaseWaitWindow::advance(qint64 done, qint64 total)
{
    if (m_progress->isHidden()) {
        m_progress->show();
        adjustSize();
    }
    // The bar counts in per mille so that totals beyond int range still fit.
    m_progress->setRange(0, 1000);
    m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    paintNow();
}

void PleaseWaitWindow::count(qint64 done, qint64 total)
{
    m_progress->setFormat(QStringLiteral("已处理 %1 / %2").arg(done).arg(total));
    advance(done, total);
}

void PleaseWaitWindow::allowCancel()
{
    setWindowModality(Qt::ApplicationModal);
    m_cancelRequested = false;
    m_cancel->setEnabled(true);
    m_cancel->show();
}

void PleaseWaitWindow::finish()
{
    hide();
    m_progress->hide();
    m_progress->resetFormat();
    m_cancel->hide();
    setWindowModality(Qt::NonModal);
}

void PleaseWaitWindow::paintNow()
{
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Paint and let the desktop see the program alive; typing and clicks wait
    // until the work is done so that nothing changes the grid being copied.
    // Only a cancellable window takes clicks, and it blocks every other window.
    QCoreApplication::processEvents(m_cancel->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
}

void PleaseWaitWindow::showWhileWritesWait()
{
    LockWait::setObserver([](LockWait::Event event) {
        // Its own window, made when first needed: the work's windows may
        // come and go between two waits.
        static QPointer<PleaseWaitWindow> window;
        switch (event) {
        case LockWait::Event::Started:
            if (!window)
                window = new PleaseWaitWindow;
            window->start();
            break;
        case LockWait::Event::StillWaiting:
            if (window)
                window->paintNow();
            break;
        case LockWait::Event::Ended:
            if (window)
                window->finish();
            break;
        }
    });
}
