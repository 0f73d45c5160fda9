#include "common/windows/WindowSizing.h"

#include "values/Money.h"

#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// A hanzi of the original 9-point font is 12 pixels wide.
constexpr double kGivenHanziWidth = 12.0;
const QChar kHanzi(0x5B57);   // 字
// The widest amount a money column must show whole.
constexpr qint64 kWidestAmountFen = 9999999;

}

void openMaximised(QWidget *window)
{
    if (QScreen *screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void setColumnWidths(QTableView *view, const QList<int> &givenWidths, const QList<int> &moneyColumns)
{
    const QFontMetrics metrics = view->fontMetrics();
    const double scale = std::max(1.0, metrics.horizontalAdvance(kHanzi) / kGivenHanziWidth);
    // Measured as the list's delegate measures a cell, plus the grid line.
    QStyleOptionViewItem amount;
    amount.initFrom(view);
    amount.font = view->font();
    amount.features = QStyleOptionViewItem::HasDisplay;
    amount.text = Money::fromFen(kWidestAmountFen).toCurrencyText();
    const int amountWidth =
        view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &amount, QSize(), view).width() + 1;
    const QHeaderView *header = view->horizontalHeader();
    for (int column = 0; column < givenWidths.size(); ++column) {
        int width = std::max(int(std::lround(givenWidths[column] * scale)), header->sectionSizeHint(column));
        if (moneyColumns.contains(column))
            width = std::max(width, amountWidth);
        view->setColumnWidth(column, width);
    }
}
