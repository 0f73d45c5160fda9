#include "common/windows/PleaseWaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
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

void PleaseWaitWindow::finish()
{
    hide();
    m_progress->hide();
}

void PleaseWaitWindow::paintNow()
{
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Paint and let the desktop see the program alive; typing and clicks wait
    // until the work is done so that nothing changes the grid being copied.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
