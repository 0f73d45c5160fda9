#pragma once

#include <QList>

class QTableView;
class QWidget;

// How windows and lists take their size on this system's screens and fonts.

// Opens a window maximised, as the main window: without a window manager (a
// bare X server) "maximised" means nothing, so the window also takes the
// screen's available area. Call before show() or exec().
void openMaximised(QWidget *window);

// The column widths of the system's lists are given in pixels for its
// original 9-point font. A list shows them scaled to the font in use, and
// never narrower than the column's title or, in a money column, than the
// amount ￥99,999.99. Call once the model with its titles is set. Given
// widths are the least: the columns then fit their content
// (fitColumnsToContent).
void setColumnWidths(QTableView *view, const QList<int> &givenWidths, const QList<int> &moneyColumns = {});

// The list's columns widen to what their cells show (a 13-digit barcode, a
// document number, a name) as rows come and change, so that nothing is cut
// off while the list has room: never narrower than set, and no wider than a
// long name needs. Measures the rows in view, or the first rows of a hidden
// list. Every list made by listView() does this; called again after the view
// got another model, it follows that one.
void fitColumnsToContent(QTableView *view);
