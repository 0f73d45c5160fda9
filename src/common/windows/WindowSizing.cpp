#include "common/windows/WindowSizing.h"

#include "values/Money.h"

#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A hanzi of the original 9-point font is 12 pixels wide.
constexpr double kGivenHanziWidth = 12.0;
const QChar kHanzi(0x5B57);   // 字
// The widest amount a money column must show whole.
constexpr qint64 kWidestAmountFen = 9999999;
// A column fitted to its cells grows to at most this many hanzi.
constexpr int kWidestFittedHanzi = 30;
// How many rows a fit measures at most, so that a long list stays quick.
constexpr int kMeasuredRows = 200;

// Widens the view's columns to their cells once the model's changes of one
// event are all in: a line typed into an entry grid changes many cells.
class ColumnFitter : public QObject
{
public:
    explicit ColumnFitter(QTableView *view)
        : QObject(view)
        , m_view(view)
    {
        setObjectName(QStringLiteral("columnFitter"));
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, &ColumnFitter::fit);
        view->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    }

    static ColumnFitter *of(QTableView *view)
    {
        auto *fitter = dynamic_cast<ColumnFitter *>(
            view->findChild<QObject *>(QStringLiteral("columnFitter"), Qt::FindDirectChildrenOnly));
        return fitter ? fitter : new ColumnFitter(view);
    }

    // Follows the model the view shows now (a window may switch models).
    void follow()
    {
        QAbstractItemModel *model = m_view->model();
        if (model != m_model) {
            if (m_model)
                disconnect(m_model, nullptr, this, nullptr);
            m_model = model;
            if (model) {
                const auto later = [this] { m_pending.start(); };
                connect(model, &QAbstractItemModel::modelReset, this, later);
                connect(model, &QAbstractItemModel::rowsInserted, this, later);
                connect(model, &QAbstractItemModel::dataChanged, this, later);
                connect(model, &QAbstractItemModel::layoutChanged, this, later);
            }
        }
        m_pending.start();
    }

private:
    void fit()
    {
        if (!m_view->model() || m_view->model() != m_model)
            return;
        const int widest = m_view->fontMetrics().horizontalAdvance(kHanzi) * kWidestFittedHanzi;
        // What the view's delegate needs for the cells (public in the base class).
        const QAbstractItemView *cells = m_view;
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (m_view->isColumnHidden(column))
                continue;
            const int needed = std::min(cells->sizeHintForColumn(column), widest);
            if (needed > m_view->columnWidth(column))
                m_view->setColumnWidth(column, needed);
        }
    }

    QTableView *m_view;
    QPointer<QAbstractItemModel> m_model;
    QTimer m_pending;
};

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
    // The given widths are the least; what the cells show may need more.
    fitColumnsToContent(view);
}

void fitColumnsToContent(QTableView *view)
{
    ColumnFitter::of(view)->follow();
}
