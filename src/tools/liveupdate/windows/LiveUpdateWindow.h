#pragma once

#include "tools/liveupdate/UpdateService.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The updater's only window, opened by 帮助 → liveupdate of the main program
// through the liveupdate program: clicking 点击更新 installs the newest
// release, says how it went, and closes the window, which ends the program.
class LiveUpdateWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LiveUpdateWindow(UpdateSource source, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runUpdate();   // 点击更新
    void showProgress(int index, int count, const QString &name);

    UpdateSource m_source;
    QLabel *m_caption;
    QLabel *m_currentFile;
    QProgressBar *m_progress;
    QLabel *m_counter;
    QLabel *m_start;
    bool m_running = false;
};
