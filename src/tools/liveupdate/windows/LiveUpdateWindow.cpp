/*
 * Builds the updater's frameless, fixed-size dialog and runs one update from it. A left-button
 * release on the underlined start label is caught by the event filter and calls runUpdate, which
 * runs UpdateService on the GUI thread and blocks until it ends. The service calls showProgress
 * before each file, and showProgress pumps events so the window repaints; those pumped events can
 * also deliver more clicks, which m_running turns away. When the run returns, a message box
 * reports the outcome and the dialog accepts, which ends exec() in main.
 */
#include "tools/liveupdate/windows/LiveUpdateWindow.h"

#include "ProgramFolder.h"
#include "common/windows/Controls.h"
#include "common/windows/Messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int WindowWidth = 611;
constexpr int WindowHeight = 255;
constexpr int PictureHeight = 90;
}

LiveUpdateWindow::LiveUpdateWindow(UpdateSource source, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_source(std::move(source))
    , m_caption(named(new QLabel(QStringLiteral("请点击<点击更新>进行文件更新"), this), "Label1"))
    , m_currentFile(named(new QLabel(QStringLiteral("正在更新的文件名"), this), "dqgx"))
    , m_progress(named(new QProgressBar(this), "jdt"))
    , m_counter(named(new QLabel(QStringLiteral("0/0"), this), "tjs"))
    , m_start(named(new QLabel(QStringLiteral("点击更新"), this), "Label2"))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("liveupdate"));
    setFixedSize(WindowWidth, WindowHeight);

    auto *picture = named(new QLabel(this), "Image1");
    // A missing or unreadable image leaves the picture label empty, yet it still takes its 90
    // pixels of height.
    const QPixmap banner(ProgramFolder::file(QStringLiteral("image/zelk.jpg")));
    if (!banner.isNull()) {
        // Example: a 1222×800 banner scales to 611×400, and the copied strip starts at 400 * 3 /
        // 10 = 120, covering rows 120 to 209.
        const QPixmap wide = banner.scaledToWidth(WindowWidth, Qt::SmoothTransformation);
        // The strip with the product's name, which stands three tenths down the picture.
        picture->setPixmap(wide.copy(0, wide.height() * 3 / 10, WindowWidth, PictureHeight));
    }
    picture->setFixedHeight(PictureHeight);

    QFont captionFont = m_caption->font();
    captionFont.setPointSize(captionFont.pointSize() + 6);
    captionFont.setBold(true);
    m_caption->setFont(captionFont);
    m_caption->setAlignment(Qt::AlignCenter);

    // An empty bar before any file; showProgress sets the real range for each file.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    QFont linkFont = m_start->font();
    linkFont.setUnderline(true);
    m_start->setFont(linkFont);
    m_start->setStyleSheet(QStringLiteral("color: #0645ad;"));
    m_start->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog watches its mouse events through eventFilter.
    m_start->installEventFilter(this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_progress, 1);
    bar->addWidget(m_counter);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 12);
    body->addWidget(m_caption);
    body->addWidget(m_currentFile);
    body->addLayout(bar);
    body->addWidget(m_start, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    layout->addLayout(body);

    // Centres the window on the primary screen's free area; rect() already has the fixed size set
    // above.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool LiveUpdateWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the start label runs the update; returning true consumes it,
    // and every other event takes the default path.
    if (watched == m_start && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        runUpdate();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Example: index 0 of 5 files sets the bar to 1 of 5 and the counter to 1/5, so the file being
// fetched already counts, and the last file fills the bar.
void LiveUpdateWindow::showProgress(int index, int count, const QString &name)
{
    m_progress->setRange(0, count);
    m_progress->setValue(index + 1);
    m_counter->setText(QString::number(index + 1) + QLatin1Char('/') + QString::number(count));
    m_currentFile->setText(QStringLiteral("当前正在更新：") + name);
    // The window stays single-threaded; it repaints between the files.
    QApplication::processEvents();
}

void LiveUpdateWindow::runUpdate()
{
    // The repaint between files also delivers clicks: one update at a time.
    if (m_running)
        return;
    // Never cleared: the window accepts at the end of this one run.
    m_running = true;
    m_caption->setText(QStringLiteral("文件更新中，请稍候...."));
    QApplication::processEvents();

    // A fresh service from the stored source for each run; the lambda routes its progress calls to
    // this window.
    const UpdateService::Result result = UpdateService(m_source).run(
        [this](int index, int count, const QString &name) { showProgress(index, count, name); });
    switch (result.outcome) {
    case UpdateService::Outcome::UpToDate:
        Messages::information(this, QStringLiteral("提示"), QStringLiteral("当前已是最新版本"));
        break;
    case UpdateService::Outcome::Older:
        // An older release offered by the server is a replay or a mistake;
        // either way the workstation keeps what it has, and says why.
        Messages::warning(this, QStringLiteral("更新失败"),
                          result.release > 0
                              ? QStringLiteral("服务器上的版本（发布号 %1）比本机已安装的版本（发布号 %2）旧，已拒绝安装")
                                    .arg(result.release)
                                    .arg(result.installedRelease)
                              : QStringLiteral("服务器上的版本没有发布号，比本机已安装的版本旧，已拒绝安装"));
        break;
    case UpdateService::Outcome::Updated:
        Messages::plain(this, QStringLiteral("更新已完成"));
        break;
    case UpdateService::Outcome::Failed:
        // The box says only that it failed; why goes to the terminal, for whoever looks after the workstation.
        qWarning("liveupdate: %s", qUtf8Printable(result.detail));
        Messages::show(this, QMessageBox::Question, QStringLiteral("更新失败"),
                       QStringLiteral("连接服务器失败，您可以尝试去官网下载最新版本,谢谢您的使用"));
        break;
    }
    // Whatever the outcome, the updater's work is over.
    accept();
}
