#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// "数据处理中，请稍候...": the borderless notice shown while print tables are
// filled or a spreadsheet is written. Long work reports its progress here,
// which also keeps the program's windows painted while it runs.
class PleaseWaitWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PleaseWaitWindow(QWidget *parent = nullptr);

    // Shows the window centred on the screen and paints it at once.
    void start();
    // Shows a progress bar below the text (the window grows to hold it).
    void advance(qint64 done, qint64 total);
    // advance(), with the count written on the bar: "已处理 120 / 5000".
    void count(qint64 done, qint64 total);
    // Offers "取消" below the bar until finish(); the program's other windows
    // take no input meanwhile. Call before start().
    void allowCancel();
    bool cancelRequested() const { return m_cancelRequested; }
    // Hides the window and its progress bar.
    void finish();

    // From now on the window is up while a write of this program waits for
    // another workstation's or task's lock, and the program stays painted
    // meanwhile (see LockWait).
    static void showWhileWritesWait();

private:
    void paintNow();

    QLabel *m_text;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    bool m_cancelRequested = false;
};
