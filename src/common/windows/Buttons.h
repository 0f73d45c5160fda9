#pragma once

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A push button under its control name. Only the window's default button
// answers Enter; the others wait to be clicked.
QPushButton *namedButton(const QString &name, const QString &caption, QWidget *parent, bool isDefault = false);

// The buttons side by side at the right end of one row.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);
