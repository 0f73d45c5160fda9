/*
 * Paints a prepared printout onto a paged device, either the preview's printer or a PDF writer.
 * pageLayout chooses A4 portrait or landscape from the columns' total width. paint builds Metrics
 * once for the device, splits the rows into pages with paginate, then draws each page with drawRow
 * for titles, data and totals and drawRules for the grid. previewReport and toPdf both set the
 * layout before calling paint, because paint reads the page area from the device's own layout.
 */
#include "reports/windows/ReportRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
constexpr double MarginMm = 12;
constexpr double A4PortraitWidthMm = 210;
const QString FontFamily = QStringLiteral("Noto Sans CJK SC");

QFont font(double points, bool bold = false)
{
    QFont f(FontFamily);
    // With shaping, the PDF's text layer loses the digits of codes such as
    // "SP0001" (copying or searching the PDF finds "SP"); plain text in a
    // report needs no shaping.
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Only text columns align left. Every other kind is treated as a figure: it is aligned right and,
// in drawRow, shrunk rather than elided.
bool rightAligned(ReportDefinition::Kind kind)
{
    return kind != ReportDefinition::Kind::Text;
}

// Sizes of one device, worked out once per paint.
struct Metrics
{
    Metrics(QPaintDevice *device, const ReportPrintout &printout, const QSizeF &area)
        : body(font(9)), bold(font(9, true)), title(font(16, true))
    {
        const QFontMetricsF bodyMetrics(body, device);
        const QFontMetricsF titleMetrics(title, device);
        // Device pixels per millimetre are the logical DPI over 25.4 mm per inch; for example,
        // 1200 dpi gives about 47.2.
        mm = device->logicalDpiX() / 25.4;
        rowHeight = bodyMetrics.height() * 1.45;
        titleHeight = titleMetrics.height() * 1.6;
        headerText = printout.parameterTexts(ReportDefinition::Place::Header).join(QStringLiteral("    "));
        // The header is measured wrapped in the full width inside a very tall box, so the height
        // covers all of its lines, plus 0.4 of a row as space. With no header parameters the band
        // has no height at all.
        headerHeight = headerText.isEmpty() ? 0
            : bodyMetrics.boundingRect(QRectF(0, 0, area.width(), 1e6), Qt::TextWordWrap, headerText).height()
                + rowHeight * 0.4;
        footHeight = bodyMetrics.height() * 2;
        // scale is pixels per report millimetre, so the columns fill the width exactly. For
        // example, an area 8000 px wide with 160 mm of columns gives 50 px per mm, and a 20 mm
        // column becomes 1000 px.
        const double scale = area.width() / printout.report.totalWidthMm();
        double x = 0;
        for (const auto &column : printout.report.columns) {
            columnX << x;
            x += column.widthMm * scale;
        }
        // The last edge is the area width itself, so the right rule always lands on the page edge.
        columnX << area.width();
    }
    double top() const { return titleHeight + headerHeight; }   // where the column titles start

    QFont body, bold, title;
    double mm, rowHeight, titleHeight, headerHeight, footHeight;
    QString headerText;
    QList<double> columnX;   // left edges, and the right edge last
};

// The rows each page holds: [first, last) in printout rows.
QList<std::pair<int, int>> paginate(int rowCount, int perPage, int tailLines)
{
    QList<std::pair<int, int>> pages;
    for (int first = 0; first < rowCount; first += perPage)
        pages.append({first, std::min(rowCount, first + perPage)});
    // A trailing empty page is added when the last page has no room for the tail lines, or when
    // there are no rows at all. For example, 25 rows at 10 per page with one tail line give
    // [0,10), [10,20), [20,25). With 30 rows, [20,30) is full, so [30,30) follows to carry the
    // totals.
    if (pages.isEmpty() || pages.last().second - pages.last().first + tailLines > perPage)
        pages.append({rowCount, rowCount});
    return pages;
}

void drawRow(QPainter &painter, const Metrics &m, double y, const QStringList &cells,
             const ReportPrintout &printout)
{
    const double pad = m.mm;
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (int c = 0; c < printout.report.columns.size(); ++c) {
        // Each cell is inset by one millimetre on both sides of its column.
        const QRectF cell(m.columnX[c] + pad, y, m.columnX[c + 1] - m.columnX[c] - 2 * pad, m.rowHeight);
        // value() gives an empty string when the row has fewer cells than there are columns.
        const QString text = cells.value(c);
        if (!rightAligned(printout.report.columns[c].kind)) {
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(text, Qt::ElideRight, cell.width()));
            continue;
        }
        // A number cut short would print a wrong figure: a smaller size instead.
        const double width = metrics.horizontalAdvance(text);
        if (width <= cell.width()) {
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignRight, text);
            continue;
        }
        painter.save();
        QFont smaller = painter.font();
        // The size is scaled by the ratio of room to need; for example, a 9 pt figure needing 120
        // px in a 100 px cell prints at 7.5 pt. save and restore put the previous font back for
        // the next cell.
        smaller.setPointSizeF(smaller.pointSizeF() * cell.width() / width);
        painter.setFont(smaller);
        painter.drawText(cell, Qt::AlignVCenter | Qt::AlignRight, text);
        painter.restore();
    }
}

void drawRules(QPainter &painter, const Metrics &m, double top, int rows)
{
    const double bottom = top + rows * m.rowHeight;
    // There are rows + 1 horizontal rules, so each row is closed above and below. The vertical
    // rules are drawn at every entry of columnX, both outer edges included.
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(QPointF(0, top + r * m.rowHeight), QPointF(m.columnX.last(), top + r * m.rowHeight));
    for (double x : m.columnX)
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
}
}

QPageLayout ReportRenderer::pageLayout() const
{
    // The columns fit portrait when their total is at most 186 mm, which is 210 less both 12 mm
    // margins; anything wider turns the page.
    const bool wide = m_printout.report.totalWidthMm() > A4PortraitWidthMm - 2 * MarginMm;
    return QPageLayout(QPageSize(QPageSize::A4), wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

bool ReportRenderer::paint(QPagedPaintDevice *device) const
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // area is the printable size inside the margins, in device pixels, and all drawing coordinates
    // start at its top left.
    const QSizeF area = device->pageLayout().paintRectPixels(device->logicalDpiX()).size();
    const Metrics m(device, m_printout, area);
    const QStringList endTexts = m_printout.parameterTexts(ReportDefinition::Place::End);
    const int tailLines = (m_printout.hasTotals() ? 1 : 0) + (endTexts.isEmpty() ? 0 : 1);
    const double bodyTop = m.top() + m.rowHeight;
    // Rows per page are what fits below the title, header and column-title row and above the foot.
    // The count is at least one, so pagination always moves forward.
    const int perPage = std::max(1, int((area.height() - bodyTop - m.footHeight) / m.rowHeight));
    const auto pages = paginate(int(m_printout.rows.size()), perPage, tailLines);
    QPen rule(QColor(0x60, 0x60, 0x60));
    rule.setWidthF(0.2 * m.mm);
    QStringList columnTitles;
    for (const auto &column : m_printout.report.columns)
        columnTitles << column.title;

    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device->newPage();
        painter.setPen(Qt::black);
        painter.setFont(m.title);
        painter.drawText(QRectF(0, 0, area.width(), m.titleHeight), Qt::AlignCenter, m_printout.title());
        painter.setFont(m.body);
        painter.drawText(QRectF(0, m.titleHeight, area.width(), m.headerHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m.headerText);

        painter.fillRect(QRectF(0, m.top(), area.width(), m.rowHeight), QColor(0xe8, 0xe8, 0xe8));
        painter.setFont(m.bold);
        drawRow(painter, m, m.top(), columnTitles, m_printout);
        painter.setFont(m.body);
        const auto [first, last] = pages[p];
        double y = bodyTop;
        for (int r = first; r < last; ++r, y += m.rowHeight)
            drawRow(painter, m, y, m_printout.rows[r], m_printout);
        // The ruled count includes the column-title row. On the last page the totals row adds one,
        // while the end texts stay below the grid.
        int ruled = last - first + 1;
        if (p == pages.size() - 1) {
            if (m_printout.hasTotals()) {
                painter.setFont(m.bold);
                drawRow(painter, m, y, m_printout.totals(), m_printout);
                painter.setFont(m.body);
                y += m.rowHeight;
                ++ruled;
            }
            // The end texts are drawn one row below the last ruled row. On paginate's empty
            // trailing page, that is directly under the column titles.
            painter.drawText(QRectF(0, y, area.width(), m.rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                             endTexts.join(QStringLiteral("    ")));
        }
        painter.setPen(rule);
        drawRules(painter, m, m.top(), ruled);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, area.height() - m.footHeight, area.width(), m.footHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages.size()));
    }
    // end() reports whether painting on the device succeeded, and toPdf passes this result on.
    return painter.end();
}

bool ReportRenderer::toPdf(const QString &path) const
{
    QPdfWriter writer(path);
    writer.setPageLayout(pageLayout());
    writer.setTitle(m_printout.title());
    writer.setCreator(QStringLiteral("StockDesk"));
    return paint(&writer);
}

void previewReport(QWidget *parent, const ReportPrintout &printout)
{
    const ReportRenderer renderer(printout);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer.pageLayout());
    printer.setDocName(printout.title());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The renderer is a local of this function. The lambda captures it by reference, which holds
    // because exec() returns before the renderer goes out of scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&renderer](QPrinter *target) { renderer.paint(target); });
    dialog.exec();
}
