#pragma once

#include "reports/ReportPrintout.h"

#include <QPageLayout>

class QPagedPaintDevice;
class QWidget;

// Lays a prepared report out on A4 pages: title, parameters and column titles
// on every page, the rows, a totals row and the end parameters after the last
// row, and "第 n 页 / 共 m 页" at the foot of each page.
class ReportRenderer
{
public:
    explicit ReportRenderer(const ReportPrintout &printout) : m_printout(printout) {}

    // Portrait unless the columns need the width of a landscape page.
    QPageLayout pageLayout() const;
    // Paints onto a device whose page layout is already set (printer or PDF).
    bool paint(QPagedPaintDevice *device) const;
    bool toPdf(const QString &path) const;

private:
    const ReportPrintout &m_printout;
};

// The print preview, from which the user prints or saves a PDF.
void previewReport(QWidget *parent, const ReportPrintout &printout);
