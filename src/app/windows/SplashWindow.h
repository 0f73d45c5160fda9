#pragma once

#include <QDialog>

class QTimer;

// The picture shown at start for two and a half seconds before the login.
class SplashWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SplashWindow(QWidget *parent = nullptr, int showMilliseconds = 2500);

    // Shows the picture modally until its time is up. Unlike exec(), this
    // also returns when the time is up before the window's own loop starts.
    void showAndWait();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTimer *m_timer;
};
