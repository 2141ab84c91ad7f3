// rowdeck_view_bench: key presses on the Qt report list over a page that holds a 5 MB text,
// and one-row scrolls over a full page of the benchmark table.
#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "bench/BenchTable.h"
#include "bench/BigCellBench.h"
#include "bench/Sampler.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/PageGrid.h"
#include "view/ReportListView.h"

namespace rowdeck {
namespace {

constexpr int kRowsOnScreen = 40;

// One key press as the window system delivers it, then the list painted at
// once, as the screen would show it (unless bPaint is false: the list's own
// update alone).
void Press(CReportListView& view, int nKey, bool bPaint = true) {
    QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
    if (bPaint) {
        view.viewport()->repaint();
    }
}

// A shown list kRowsOnScreen rows high over an SQLite file, its keys going to
// the view's engine, as in the application's window.
struct ShownView {
    explicit ShownView(const std::string& strPath) : document(strPath), grid(&view, &document) {
        view.resize(900, view.HeightForRows(kRowsOnScreen));
        view.show();
        view.SetKeyHandler([this](int nVirtualKey, int nRepeatCount) {
            return grid.OnKeyDown(nVirtualKey, nRepeatCount);
        });
    }

    CSQLiteTableDoc document;
    CReportListView view;
    CPageGrid grid;
};

template <typename Operation>
double Median(double dBudget, Operation&& operation) {
    Sampler sampler(dBudget, 200);
    while (sampler.Wants()) {
        sampler.Time(operation);
    }
    return sampler.MedianMicros();
}

// Down on the last row and Up on the first of a full page (unique text, index):
// the page scrolls by one row, one row read. Prints the medians in microseconds
// of both, painted, then of both without the paint; on a second line Page Down
// on the last row and Page Up on the first without the paint (a page read and
// written into the list).
void MeasureOneRowScroll(const std::string& strBenchPath, double dBudget) {
    ShownView shown(strBenchPath);
    CReportListView& view = shown.view;
    CPageGrid& grid = shown.grid;
    for (const BenchTable::DisplayColumn& column : BenchTable::DisplayColumns()) {
        grid.AddColumn(column.pField, column.pFormat, column.pField, LVCFMT_LEFT, 80);
    }
    const SortKeySetup& key = BenchTable::SortKeys().front();
    if (!grid.Open(BenchTable::kTable, BenchTable::kDataField, key.strOrderBy, key.strFormat,
                   key.strHints, "", 0, false) ||
        view.GetItemCount() != kRowsOnScreen) {
        throw std::runtime_error("the benchmark table did not open with a full page");
    }
    QApplication::processEvents();
    grid.MoveNextPage();  // rows above the page, for Up to scroll in
    double figures[4];
    for (int i = 0; i < 4; ++i) {
        const bool bPaint = i < 2;
        const bool bDown = i % 2 == 0;
        figures[i] = Median(dBudget, [&] {
            grid.SetCurrentItem(bDown ? kRowsOnScreen - 1 : 0);
            Press(view, bDown ? Qt::Key_Down : Qt::Key_Up, bPaint);
        });
        view.viewport()->repaint();
    }
    std::printf("%.1f %.1f %.1f %.1f\n", figures[0], figures[1], figures[2], figures[3]);
    for (int i = 0; i < 2; ++i) {
        const bool bDown = i == 0;
        figures[i] = Median(dBudget, [&] {
            grid.SetCurrentItem(bDown ? kRowsOnScreen - 1 : 0);
            Press(view, bDown ? Qt::Key_PageDown : Qt::Key_PageUp, false);
        });
    }
    std::printf("%.1f %.1f\n", figures[0], figures[1]);
}

// Prints the medians of Down (the current row moves) and Home (the page is
// read again) in microseconds, on one line.
int Run(int argc, char** argv) {
    const std::string strPath = argv[1];
    const double dBudget = std::atof(argv[2]);
    QApplication application(argc, argv);
    ShownView shown(strPath);
    CReportListView& view = shown.view;
    CPageGrid& grid = shown.grid;
    BigCellBench::AddColumns(grid);
    if (!grid.Open(BigCellBench::kTable, "Id", "Id", "%d", "", "", 0, false) ||
        view.GetItemCount() != 2) {
        std::cerr << "rowdeck_view_bench: the table did not open" << std::endl;
        return 1;
    }
    QApplication::processEvents();
    const double dDownUs = Median(dBudget, [&] {
        grid.SetCurrentItem(0);
        Press(view, Qt::Key_Down);
    });
    const double dHomeUs = Median(dBudget, [&] { Press(view, Qt::Key_Home); });
    std::printf("%.1f %.1f\n", dDownUs, dHomeUs);
    if (argc == 4) {
        MeasureOneRowScroll(argv[3], dBudget);
    }
    return 0;
}

}  // namespace
}  // namespace rowdeck

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: rowdeck_view_bench DATABASE SECONDS [BENCH_DATABASE]" << std::endl;
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    try {
        return rowdeck::Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "rowdeck_view_bench: " << error.what() << std::endl;
        return 1;
    }
}
