#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Collects what the desktop was asked to open instead of starting a program
// (install with QDesktopServices::setUrlHandler(scheme, &urls, "open")).
// Tests that use it list this header among their sources, so it is moc'ed.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
