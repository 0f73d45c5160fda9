#pragma once

#include <QDialog>

// "关于软件" in the help menu: the product picture, name and version, the
// maker's contact lines and a link to the maker's web site.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
};
