// rowdeck_view_bench: key presses on the Qt report list over a page that holds a 5 MB text.
#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "bench/BigCellBench.h"
#include "bench/Sampler.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/PageGrid.h"
#include "view/ReportListView.h"

namespace rowdeck {
namespace {

constexpr int kRowsOnScreen = 40;

// One key press as the window system delivers it, then the list painted at
// once, as the screen would show it.
void Press(CReportListView& view, int nKey) {
    QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
    view.viewport()->repaint();
}

template <typename Operation>
double Median(double dBudget, Operation&& operation) {
    Sampler sampler(dBudget, 200);
    while (sampler.Wants()) {
        sampler.Time(operation);
    }
    return sampler.MedianMicros();
}

// Prints the medians of Down (the current row moves) and Home (the page is
// read again) in microseconds, on one line.
int Run(int argc, char** argv) {
    const std::string strPath = argv[1];
    const double dBudget = std::atof(argv[2]);
    QApplication application(argc, argv);
    CSQLiteTableDoc document(strPath);
    CReportListView view;
    view.resize(900, view.HeightForRows(kRowsOnScreen));
    view.show();
    CPageGrid grid(&view, &document);
    view.SetKeyHandler([&grid](int nVirtualKey, int nRepeatCount) {
        return grid.OnKeyDown(nVirtualKey, nRepeatCount);
    });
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
    return 0;
}

}  // namespace
}  // namespace rowdeck

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: rowdeck_view_bench DATABASE SECONDS" << std::endl;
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
