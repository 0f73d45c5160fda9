// How long a 100,000-line list takes to fill the shared grid model and to
// appear in a table view. Run offscreen: QT_QPA_PLATFORM=offscreen bench_grid
#include "grid/StringGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

namespace {
// 100,000 rows of 12 columns each.
constexpr int Rows = 100000;
constexpr int Columns = 12;

// Column 0 holds r + 1, column 1 holds "SP" plus r padded to six digits, and the rest hold text.
// The last row, r = 99999, gets code "SP099999", the code searched for below.
QList<QStringList> generatedRows()
{
    QList<QStringList> rows;
    rows.reserve(Rows);
    for (int r = 0; r < Rows; ++r) {
        QStringList cells;
        cells.reserve(Columns);
        cells << QString::number(r + 1) << QStringLiteral("SP%1").arg(r, 6, 10, QLatin1Char('0'));
        for (int c = 2; c < Columns; ++c)
            cells << QStringLiteral("商品%1-%2").arg(r).arg(c);
        rows << cells;
    }
    return rows;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QElapsedTimer clock;

    clock.start();
    QList<QStringList> rows = generatedRows();
    out << "generate " << Rows << " x " << Columns << ": " << clock.elapsed() << " ms\n";

    // The view is attached, shown and given a pass of events while the model is empty. The timed
    // setRows then fills a model that is already on screen.
    StringGridModel grid(QStringList(Columns, QStringLiteral("列")));
    QTableView view;
    view.setModel(&grid);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();

    clock.restart();
    // The rows are moved in, so the generated list is not copied into the model.
    grid.setRows(std::move(rows));
    out << "setRows: " << clock.elapsed() << " ms\n";

    clock.restart();
    // grab forces a full paint of the view, so this span measures painting.
    view.grab();
    out << "first paint: " << clock.elapsed() << " ms\n";

    clock.restart();
    view.scrollToBottom();
    view.grab();
    out << "scroll to bottom and paint: " << clock.elapsed() << " ms\n";

    clock.restart();
    // The found row index is printed alongside the time.
    const int found = grid.find(QStringLiteral("SP099999"), StringGridModel::CodeColumn);
    out << "find last code (row " << found << "): " << clock.elapsed() << " ms\n";

    clock.restart();
    // This times removing the first row of the 100,000.
    grid.deleteRow(0);
    out << "delete first row: " << clock.elapsed() << " ms\n";
    return 0;
}
