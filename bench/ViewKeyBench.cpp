// rowdeck_view_bench: key presses on the Qt report list over a page that holds a 5 MB text,
// one-row scrolls over a full page of the benchmark table, and key press to painted page on
// a benchmark table of any size.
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
#include "core/Variant.h"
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

// Counts the paints of a widget, so that a figure is known to include one.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count() const { return m_nPaints; }

  protected:
    bool eventFilter(QObject* /*pWatched*/, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint) {
            ++m_nPaints;
        }
        return false;
    }

  private:
    int m_nPaints = 0;
};

// What the window system does after a key press: the updates the list asked for are
// painted into the window (only the regions that changed), as the next frame shows them.
void PaintPending() {
    QCoreApplication::sendPostedEvents();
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

// The same, with setup run untimed before each call.
template <typename Setup, typename Operation>
double MedianAfter(double dBudget, Setup&& setup, Operation&& operation) {
    Sampler sampler(dBudget, 200);
    while (sampler.Wants()) {
        setup();
        sampler.Time(operation);
    }
    return sampler.MedianMicros();
}

// Opens the benchmark table under its first sort key (unique text, index) in a shown list.
void OpenBenchTable(ShownView& shown) {
    for (const BenchTable::DisplayColumn& column : BenchTable::DisplayColumns()) {
        shown.grid.AddColumn(column.pField, column.pFormat, column.pField, LVCFMT_LEFT, 80);
    }
    const SortKeySetup& key = BenchTable::SortKeys().front();
    if (!shown.grid.Open(BenchTable::kTable, BenchTable::kDataField, key.strOrderBy, key.strFormat,
                         key.strHints, "", 0, false) ||
        shown.view.GetItemCount() != kRowsOnScreen) {
        throw std::runtime_error("the benchmark table did not open with a full page");
    }
    QApplication::processEvents();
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
    OpenBenchTable(shown);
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

// Key press to painted page on a benchmark table (unique text, index), each timed from the
// key event to the list painted where it changed, and each showing another page than the one
// before: Page Down from the last row (walking down from the head), End from the head, Home
// from the end, Down on the last row (the page scrolls by one row), and, from the head, a
// seek as the SeekItem command makes it (the first key with the typed beginning, then the
// page that ends with it) for the key of a row at the end, all but its last two letters.
// Prints the five medians in microseconds on one line.
void MeasureKeyToPaint(const std::string& strBenchPath, double dBudget) {
    ShownView shown(strBenchPath);
    CReportListView& view = shown.view;
    CPageGrid& grid = shown.grid;
    OpenBenchTable(shown);
    PaintCounter paints(*view.viewport());
    const auto press = [&](int nKey) {
        Press(view, nKey, false);
        PaintPending();
    };
    press(Qt::Key_End);
    const std::string strSought = view.GetItemText(kRowsOnScreen / 2, 1);
    const Variant varTyped = Variant::FromText(strSought.substr(0, strSought.size() - 2));
    press(Qt::Key_Home);
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_PageDown);  // away from the head, where Page Down would stop
    }
    double figures[5];
    figures[0] = Median(dBudget, [&] {
        grid.SetCurrentItem(kRowsOnScreen - 1);
        press(Qt::Key_PageDown);
    });
    figures[1] = MedianAfter(
        dBudget, [&] { press(Qt::Key_Home); }, [&] { press(Qt::Key_End); });
    figures[2] = MedianAfter(
        dBudget, [&] { press(Qt::Key_End); }, [&] { press(Qt::Key_Home); });
    press(Qt::Key_PageDown);
    figures[3] = Median(dBudget, [&] {
        grid.SetCurrentItem(kRowsOnScreen - 1);
        press(Qt::Key_Down);
    });
    const int nPaintsBefore = paints.Count();
    figures[4] = MedianAfter(
        dBudget, [&] { press(Qt::Key_Home); },
        [&] {
            CTableRow found;
            if (!grid.SeekItem(varTyped, found) || !grid.GotoItem(found.varKey, found.nData)) {
                throw std::runtime_error("the seek found nothing");
            }
            PaintPending();
        });
    if (paints.Count() == nPaintsBefore) {
        throw std::runtime_error("the list painted nothing after the key presses");
    }
    std::printf("%.1f %.1f %.1f %.1f %.1f\n", figures[0], figures[1], figures[2], figures[3],
                figures[4]);
}

// Prints the medians of Down (the current row moves) and Home (the page is
// read again) in microseconds, on one line.
int Run(int argc, char** argv) {
    if (std::string(argv[1]) == "--keys") {
        QApplication application(argc, argv);
        MeasureKeyToPaint(argv[2], std::atof(argv[3]));
        return 0;
    }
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
        std::cerr << "usage: rowdeck_view_bench DATABASE SECONDS [BENCH_DATABASE]\n"
                     "       rowdeck_view_bench --keys BENCH_DATABASE SECONDS"
                  << std::endl;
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
