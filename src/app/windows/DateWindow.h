#pragma once

#include <QDialog>

class QDateTimeEdit;

// 时间设置, opened after the login when 日期设置提示 is on: the operator may
// set the date and time the program works with before the main window shows.
class DateWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DateWindow(QWidget *parent = nullptr);

    void done(int result) override;

signals:
    // Sent whenever the window closes: the date line for the main window's status bar.
    void todayBannerReady(const QString &banner);

private:
    void adjust();

    QDateTimeEdit *m_chosen;
};
