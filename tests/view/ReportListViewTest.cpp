// The report list widget: the list-control suite, no scrolling, gridline pixels, header and keys.
#include "view/ReportListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "engine/PageGrid.h"
#include "tests/common/ListControlSuite.h"

namespace rowdeck {
namespace {

constexpr int kWidth = 400;

void ShowWithRows(CReportListView& list, int nRows) {
    list.resize(kWidth, list.HeightForRows(nRows));
    list.show();
    QCoreApplication::processEvents();
}

ListControlFactory WidgetFactory() {
    return ListControlFactory{"Widget",
                              [] {
                                  auto pList = std::make_unique<CReportListView>();
                                  ShowWithRows(*pList, 10);
                                  return pList;
                              },
                              [](ListControl& list, int nRows) {
                                  ShowWithRows(static_cast<CReportListView&>(list), nRows);
                              }};
}

INSTANTIATE_TEST_SUITE_P(Widget, ListControlSuite, ::testing::Values(WidgetFactory()),
                         [](const auto& info) { return info.param.strName; });

// Columns 100, 50 and 80 wide, nItems rows with short texts, nRows rows fitting.
class ReportListViewTest : public ::testing::Test {
  protected:
    void Build(int nItems, int nRows) {
        const int widths[] = {100, 50, 80};
        for (int j = 0; j < 3; ++j) {
            m_list.InsertColumn(j, "H", LVCFMT_LEFT, widths[j]);
        }
        for (int i = 0; i < nItems; ++i) {
            m_list.InsertItem(i, "x");
            m_list.SetItemData(i, i);
        }
        ShowWithRows(m_list, nRows);
    }
    void MakeCurrent(int nItem) {
        m_list.SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    int Current() const { return m_list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED); }
    void SendKey(int nQtKey, int nCount, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, nQtKey, modifiers, QString(), false,
                        static_cast<quint16>(nCount));
        QApplication::sendEvent(&m_list, &event);
    }
    // The list as drawn, cut to its client area (inside the frame).
    QImage GrabClient() {
        m_list.viewport()->update();
        QCoreApplication::processEvents();
        return m_list.grab().toImage().copy(m_list.contentsRect());
    }

    // A y inside row nRow of the client area, whether or not the row holds an item.
    int RowY(int nRow) const { return m_list.GetHeaderHeight() + nRow * m_list.GetRowHeight() + 2; }

    CReportListView m_list;
};

// Rows per page, item bounds and the rows the view really lays out agree.
TEST_F(ReportListViewTest, ItemRectsMatchTheDrawnRows) {
    Build(12, 7);
    EXPECT_EQ(m_list.GetCountPerPage(), 7);
    EXPECT_EQ(m_list.GetClientRect().nBottom, m_list.contentsRect().height());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const QRect drawn = m_list.visualRect(m_list.model()->index(i, 0));
        const ListRect rect = m_list.GetItemRect(i);
        EXPECT_EQ(rect.nTop, drawn.top() + m_list.GetHeaderHeight());
        EXPECT_EQ(rect.nBottom - rect.nTop, drawn.height());
        EXPECT_EQ(rect.nRight, 230);
    }
    EXPECT_GT(m_list.GetItemRect(7).nBottom, m_list.GetClientRect().nBottom);
}

TEST_F(ReportListViewTest, NeverScrolls) {
    Build(20, 5);
    MakeCurrent(17);
    m_list.scrollToBottom();
    QTest::keyClick(&m_list, Qt::Key_End);  // no key handler: the item view's own handling
    QWheelEvent wheel(QPointF(10, 40), m_list.mapToGlobal(QPoint(10, 40)), QPoint(0, -120),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_list.viewport(), &wheel);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_list.verticalScrollBar()->value(), 0);
    EXPECT_EQ(m_list.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(m_list.visualRect(m_list.model()->index(0, 0)).top(), 0);
    EXPECT_FALSE(m_list.verticalScrollBar()->isVisible());
    EXPECT_FALSE(m_list.horizontalScrollBar()->isVisible());
}

TEST_F(ReportListViewTest, HeaderSpansTheClientWidth) {
    Build(3, 5);
    EXPECT_EQ(m_list.header()->width(), m_list.contentsRect().width());
    EXPECT_EQ(m_list.header()->y(), m_list.contentsRect().y());
    EXPECT_EQ(m_list.header()->height(), m_list.GetHeaderHeight());
}

// Drags the right edge of the first column 40 pixels to the right.
void DragFirstColumnEdge(QHeaderView& header) {
    const int y = header.height() / 2;
    QTest::mousePress(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(99, y));
    QTest::mouseMove(header.viewport(), QPoint(120, y));
    QTest::mouseMove(header.viewport(), QPoint(139, y));
    QTest::mouseRelease(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(139, y));
}

TEST_F(ReportListViewTest, DisabledHeaderCannotBeResizedOrClicked) {
    Build(3, 5);
    int nClicks = 0;
    QObject::connect(m_list.header(), &QHeaderView::sectionClicked, [&nClicks] { ++nClicks; });

    m_list.EnableHeader(false);
    DragFirstColumnEdge(*m_list.header());
    QTest::mouseClick(m_list.header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    EXPECT_EQ(m_list.GetColumnWidth(0), 100);
    EXPECT_EQ(nClicks, 0);

    m_list.EnableHeader(true);
    DragFirstColumnEdge(*m_list.header());
    QTest::mouseClick(m_list.header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    EXPECT_EQ(m_list.GetColumnWidth(0), 140);
    EXPECT_EQ(nClicks, 1);
}

bool IsBlack(QRgb pixel) {
    return (pixel & 0x00FFFFFF) == 0;
}

// Columns 100, 50 and 80 wide: lines at x = 100, 150 and 230 from the header's
// bottom to the client's bottom, and nowhere else.
TEST_F(ReportListViewTest, GridlinesAtTheColumnEdges) {
    Build(3, 5);
    MakeCurrent(1);
    m_list.SetGridlineSource([] { return std::vector<int>{100, 150, 230}; });
    const QImage image = GrabClient();
    const int nHeader = m_list.GetHeaderHeight();
    for (int x : {100, 150, 230}) {
        for (int y = nHeader; y < image.height(); ++y) {
            ASSERT_TRUE(IsBlack(image.pixel(x, y))) << x << "," << y;
        }
        EXPECT_FALSE(IsBlack(image.pixel(x, nHeader - 1))) << "header at " << x;
    }
    // Beside the lines, in an empty row and in the selected one: no line.
    const int yEmpty = RowY(4);
    const int ySelected = RowY(1);
    for (int x : {99, 101, 149, 151, 229, 231, 300}) {
        EXPECT_FALSE(IsBlack(image.pixel(x, yEmpty))) << x;
        EXPECT_FALSE(IsBlack(image.pixel(x, ySelected))) << x;
    }
}

TEST_F(ReportListViewTest, NoGridlinesWithoutPositions) {
    Build(3, 5);
    m_list.SetGridlineSource([] { return std::vector<int>(); });
    const QImage image = GrabClient();
    const int y = RowY(4);
    for (int x = 0; x < image.width(); ++x) {
        ASSERT_FALSE(IsBlack(image.pixel(x, y))) << x;
    }
}

TEST_F(ReportListViewTest, GridlinesFollowAResizedColumn) {
    Build(3, 5);
    m_list.SetGridlineSource([this] { return std::vector<int>{m_list.GetColumnWidth(0)}; });
    m_list.header()->resizeSection(0, 120);
    const QImage image = GrabClient();
    const int y = RowY(4);
    EXPECT_TRUE(IsBlack(image.pixel(120, y)));
    EXPECT_FALSE(IsBlack(image.pixel(100, y)));
}

// The current row keeps its highlight when the list loses the focus.
TEST_F(ReportListViewTest, SelectionStaysVisibleWithoutFocus) {
    Build(3, 5);
    MakeCurrent(1);
    const QPalette palette = m_list.palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
              palette.color(QPalette::Active, QPalette::HighlightedText));
    EXPECT_EQ(palette.color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
    const QImage image = GrabClient();
    const QRgb selected = image.pixel(200, RowY(1));
    // The style may shade the highlight a little.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    EXPECT_NEAR(qRed(selected), highlight.red(), 12);
    EXPECT_NEAR(qGreen(selected), highlight.green(), 12);
    EXPECT_NEAR(qBlue(selected), highlight.blue(), 12);
    const QRgb background = image.pixel(350, RowY(4));
    EXPECT_EQ(QColor(background), palette.color(QPalette::Base));
}

// A moved item takes its NULL marks along, and the rows only change what they
// show: no row leaves or joins the model.
TEST_F(ReportListViewTest, MovingAnItemRewritesTheRowsInPlace) {
    Build(4, 5);
    ASSERT_TRUE(m_list.SetItemNull(0, 1, true));
    QSignalSpy removed(m_list.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(m_list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m_list.model(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(m_list.MoveItem(0, 3));
    EXPECT_EQ(removed.count() + inserted.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(m_list.IsItemNull(3, 1));
    EXPECT_FALSE(m_list.IsItemNull(0, 1));
    EXPECT_EQ(m_list.GetItemData(3), 0);
}

// What the screen shows: the window's backing store, painted only where something changed
// (grab() would paint the whole widget afresh).
QImage Screen(QWidget& widget) {
    QCoreApplication::processEvents();
    return widget.screen()->grabWindow(widget.winId()).toImage();
}

// Down on the last row and Up on the first scroll the rows by one: the pixels move, and what
// the screen then shows (the arriving row, the current row's highlight where it stays, the
// NULL marks) is what a whole repaint draws.
TEST_F(ReportListViewTest, ARowScrolledInShowsWhatARepaintShows) {
    struct Case {
        int nFrom;
        int nTo;
    };
    for (const Case& scroll : {Case{0, 5}, Case{5, 0}}) {
        SCOPED_TRACE(scroll.nFrom);
        CReportListView list;
        for (int j = 0; j < 3; ++j) {
            list.InsertColumn(j, "H", LVCFMT_LEFT, 70);
        }
        for (int i = 0; i < 6; ++i) {
            list.InsertItem(i, std::string());
            list.SetItemRow(i, {"row " + std::to_string(i), "b", "c"}, {false, i == 2}, i);
        }
        list.SetGridlineSource([] { return std::vector<int>{70, 140}; });
        list.resize(kWidth, list.HeightForRows(6));
        list.show();
        list.SetItemState(scroll.nTo, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Screen(list);
        ASSERT_TRUE(list.MoveItem(scroll.nFrom, scroll.nTo));
        list.SetItemRow(scroll.nTo, {"arrived", "b", "c"}, {}, 9);
        const QImage scrolled = Screen(list);
        list.viewport()->update();
        EXPECT_TRUE(scrolled == Screen(list));
        EXPECT_EQ(list.GetItemText(scroll.nTo, 0), "arrived");
    }
}

// A cell's text is laid out again when its text, its NULL mark or its width changes.
TEST_F(ReportListViewTest, ACellShowsItsTextAfterEveryChange) {
    Build(2, 3);
    const auto shown = [this] {
        Screen(m_list);
        return m_list.grab().toImage();
    };
    const QImage before = shown();
    ASSERT_TRUE(m_list.SetItemText(0, 0, "a much longer text than before"));
    const QImage longer = shown();
    EXPECT_FALSE(before == longer);
    ASSERT_TRUE(m_list.SetItemNull(0, 0, true));
    const QImage null = shown();
    EXPECT_FALSE(null == longer);
    ASSERT_TRUE(m_list.SetItemNull(0, 0, false));
    EXPECT_TRUE(shown() == longer);
    m_list.header()->resizeSection(0, 40);
    EXPECT_FALSE(shown() == longer);
}

// A row written at once marks its NULL cells and tells the view once; a row
// written again unchanged tells it nothing.
TEST_F(ReportListViewTest, ARowWrittenAtOnceChangesOnce) {
    Build(4, 5);
    ASSERT_TRUE(m_list.SetItemNull(2, 0, true));
    QSignalSpy changed(m_list.model(), &QAbstractItemModel::dataChanged);
    const std::vector<std::string> texts = {"a", "", "c", "d"};
    ASSERT_TRUE(m_list.SetItemRow(2, texts, {false, true}, 7));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(m_list.IsItemNull(2, 0));
    EXPECT_TRUE(m_list.IsItemNull(2, 1));
    EXPECT_EQ(m_list.GetItemText(2, 2), "c");
    EXPECT_EQ(m_list.GetItemData(2), 7);
    ASSERT_TRUE(m_list.SetItemRow(2, texts, {false, true}, 7));
    EXPECT_EQ(changed.count(), 1);
}

// Rows written between BeginUpdate and the last EndUpdate reach the view as
// one change covering them, at the end; a change of the rows tells the view
// first of what was gathered, under the indexes the rows had.
TEST_F(ReportListViewTest, RowsWrittenInAnUpdateChangeOnceAtItsEnd) {
    Build(6, 8);
    QSignalSpy changed(m_list.model(), &QAbstractItemModel::dataChanged);
    m_list.BeginUpdate();
    m_list.BeginUpdate();
    ASSERT_TRUE(m_list.SetItemRow(4, {"e", "e", "e"}, {}, 40));
    ASSERT_TRUE(m_list.SetItemRow(1, {"b", "b", "b"}, {}, 10));
    EXPECT_EQ(m_list.GetItemText(1, 0), "b");  // the contents change at once
    m_list.EndUpdate();
    EXPECT_EQ(changed.count(), 0);
    m_list.EndUpdate();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 4);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().column(), 2);

    m_list.BeginUpdate();
    ASSERT_TRUE(m_list.SetItemRow(5, {"f", "f", "f"}, {}, 50));
    ASSERT_TRUE(m_list.DeleteItem(0));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 5);
    m_list.EndUpdate();
    EXPECT_EQ(changed.count(), 2);
}

struct KeyCase {
    int nQtKey;
    int nVirtualKey;
};

TEST_F(ReportListViewTest, NavigationKeysWithCountOneGoToTheHandler) {
    Build(5, 5);
    MakeCurrent(2);
    std::vector<std::pair<int, int>> calls;
    m_list.SetKeyHandler([&calls](int nVirtualKey, int nCount) {
        calls.emplace_back(nVirtualKey, nCount);
        return nCount == 1;
    });
    const KeyCase cases[] = {
        {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},    {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},  {Qt::Key_Down, VK_DOWN},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.nVirtualKey);
        calls.clear();
        SendKey(c.nQtKey, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::make_pair(c.nVirtualKey, 1));
        EXPECT_EQ(Current(), 2) << "the list must not see the key";
    }
}

// A repeat count other than 1, and any other key, reach the item view's own handling.
TEST_F(ReportListViewTest, OtherKeysGoToTheList) {
    Build(5, 5);
    MakeCurrent(2);
    int nCalls = 0;
    m_list.SetKeyHandler([&nCalls](int, int nCount) {
        ++nCalls;
        return nCount == 1;
    });
    SendKey(Qt::Key_Down, 2);
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(Current(), 3);
    nCalls = 0;
    SendKey(Qt::Key_A, 1);
    SendKey(Qt::Key_Tab, 1);
    EXPECT_EQ(nCalls, 0);
    EXPECT_EQ(CReportListView::VirtualKeyOf(Qt::Key_A), 0);
}

}  // namespace
}  // namespace rowdeck
