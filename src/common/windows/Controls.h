#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QStatusBar;
class QLineEdit;
class QAbstractItemModel;
class QPushButton;
class PagedGridModel;
class QTableView;
class QWidget;

// Small pieces the windows build their controls from.

// A widget under its control name.
template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A push button under its control name. Only the window's default button
// answers Enter; the others wait to be clicked.
QPushButton *namedButton(const QString &name, const QString &caption, QWidget *parent, bool isDefault = false);

// The small button beside a field that opens a pick list ("...."): as narrow
// as its caption allows under any skin, and never narrower.
QPushButton *pickerButton(const QString &name, const QString &caption, QWidget *parent);

// The buttons side by side at the right end of one row.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

// The box reads full-width digits, letters and signs as ASCII as they are
// typed, committed by an input method or pasted: for numbers, codes, barcodes,
// phones and dates. Name and remark boxes are left as typed.
QLineEdit *asciiOnly(QLineEdit *edit);
// The box takes digits only (typing, pasting); backspace still works.
// Full-width digits count as digits.
QLineEdit *digitsOnly(QLineEdit *edit);
// A quantity box: whole numbers, digits only as digitsOnly. A decimal point
// (also the full-width and ideographic ones an input method sends) is
// refused with a message rather than dropped, so "2.5" never becomes 25;
// after the message the digits before it stand selected, to be typed anew.
QLineEdit *quantityOnly(QLineEdit *edit);
// The same refusal of a decimal point in a box that reads other input as
// asciiOnly does, for a quantity box that reports its own wrong input.
QLineEdit *asciiQuantity(QLineEdit *edit);
// The box takes digits and points only, for typed prices; the amount itself is
// checked when it is read. Full-width digits and points count.
QLineEdit *digitsAndPoints(QLineEdit *edit);

// A read-only list over the model: whole rows are chosen, one at a time;
// its columns widen to their cells (fitColumnsToContent).
// A paged model's failed reads are shown in an error box over the list.
QTableView *listView(const char *name, QAbstractItemModel *model, QWidget *parent);
// Shows a paged model's failed reads in an error box over `parent`.
void showReadFailures(PagedGridModel *model, QWidget *parent);
// The row the list's cursor stands on; the first row when none was chosen yet.
int cursorRow(const QTableView *view);

// Hides what is typed behind the given character (the password boxes of the
// system each have their own).
void maskPassword(QLineEdit *edit, QChar mask);

// Framed text panels side by side in the status bar, named panel0, panel1 ...
QList<QLabel *> statusPanels(QStatusBar *bar, int count);
