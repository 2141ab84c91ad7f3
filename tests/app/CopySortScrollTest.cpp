// The main window as a browser: sideways scrolling, the wheel, copying, header sort, the status
// pane, readable cells and the menu keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "app/MainFrame.h"
#include "engine/PageGrid.h"
#include "tests/app/AppFixture.h"
#include "view/ReportListModel.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

// Drives the main window with synthetic wheel, mouse, key and menu events and checks what comes
// out: the clipboard, the sort held by the view, the header's indicator and the status bar. Most
// tests first open a table through the fixture, with either the People setup or the small Notes
// table defined here, and then address cells by zero-based row and column. The helpers send their
// events straight to the list's viewport or header, so a check can follow on the next line. The
// clipboard and the tooltip belong to the whole process, so what one test leaves there is still
// present in the next.
class CopySortScrollTest : public AppFixture {
  protected:
    // Notes by ID: ID, Body (150 wide) and Score.
    static TableSetup NotesSetup() {
        TableSetup setup;
        // Score is formatted with %g, which would turn a NULL into 0; the NULL test relies on that
        // to show that the null state is kept apart from the formatted text.
        setup.columns = {{"ID", "%d", "ID", LVCFMT_RIGHT, 40},
                         {"Body", "%s", "Body", LVCFMT_LEFT, 150},
                         {"Score", "%g", "Score", LVCFMT_RIGHT, 60}};
        setup.strTable = "Notes";
        setup.strDataField = "ID";
        // Ordering by ID puts ID n at row n - 1, which is how the tests find their cells: row 0
        // has NULL in Body and Score, row 1 a Body with a line break, row 2 "short" and row 3 a
        // Body of 5000 characters.
        setup.strOrderBy = "ID";
        setup.strOrderByFormat = "%d";
        return setup;
    }
    void Wheel(int nDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint pos(20, 20);
        // The pixel delta stays zero, so only the angle delta counts: 120 is one notch, and a
        // negative value turns the wheel towards the user, which moves down.
        QWheelEvent wheel(pos, List().viewport()->mapToGlobal(pos), QPoint(0, 0), QPoint(0, nDelta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(List().viewport(), &wheel);
    }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }
    // Triggers the named entry of the context menu over cell (nItem, nColumn).
    void CopyFromMenu(int nItem, int nColumn, const char* pszEntry) {
        const QRect cell = List().visualRect(List().model()->index(nItem, nColumn));
        // The menu is built but not run, so no nested event loop starts; the unique_ptr deletes
        // it, with its actions, when the helper returns.
        std::unique_ptr<QMenu> pMenu = List().CreateContextMenu(cell.center());
        auto* pAction = pMenu->findChild<QAction*>(pszEntry);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
        // on to its own clipboard check.
        ASSERT_NE(pAction, nullptr) << pszEntry;
        ASSERT_TRUE(pAction->isEnabled()) << pszEntry;
        pAction->trigger();
    }
    void ClickHeader(int nSection) {
        QHeaderView* pHeader = List().header();
        // Ten pixels in from the section's left edge keeps the click off the border, where a press
        // would start a column resize.
        const int x = pHeader->sectionViewportPosition(nSection) + 10;
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, pHeader->height() / 2));
        QCoreApplication::processEvents();
    }
};

// Columns wider than the window scroll sideways with the header and the gridlines; the rows above
// the scroll bar make the page, and every row on it is shown whole.
TEST_F(CopySortScrollTest, WideColumnsScrollSidewaysWithHeaderAndGridlines) {
    TableSetup setup = PeopleSetup(TBLV_GRIDLINES);
    for (ColumnDescriptor& column : setup.columns) {
        // Three columns of 300 make 900 pixels, the total that the scroll bar's maximum is
        // reckoned from below.
        column.nWidth = 300;
    }
    Open(setup);
    RunIdle();
    RunIdle();
    QScrollBar* pBar = List().horizontalScrollBar();
    ASSERT_TRUE(pBar->isVisible());
    EXPECT_EQ(pBar->maximum(), 900 - List().viewport()->width());
    const int nPerPage = List().GetCountPerPage();
    // The integer division drops a row that would only partly fit above the scroll bar.
    EXPECT_EQ(nPerPage, (List().viewport()->height()) / List().GetRowHeight());
    EXPECT_EQ(List().GetItemCount(), nPerPage);
    EXPECT_TRUE(View().IsItemVisible(List().GetItemCount() - 1));

    pBar->setValue(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(List().header()->offset(), 100);
    // Section 1 starts at 300, so a scroll of 100 puts it at 200.
    EXPECT_EQ(List().header()->sectionViewportPosition(1), 200);
    // The line after the first column now stands at x = 200 of the rows.
    List().viewport()->update();
    QCoreApplication::processEvents();
    const QImage rows = List().viewport()->grab().toImage();
    // Three pixels into the fourth row, so that the sample does not fall on a horizontal gridline.
    const int y = 3 * List().GetRowHeight() + 3;
    // The mask removes the alpha byte, leaving 0 for black. x = 300 is where the line stood before
    // the scroll, so a black pixel there would mean that the rows had not moved with the header.
    EXPECT_EQ(rows.pixel(200, y) & 0xFFFFFF, 0u);
    EXPECT_NE(rows.pixel(300, y) & 0xFFFFFF, 0u);
    // Moving keeps the columns where they are.
    PressKey(Qt::Key_Down);
    EXPECT_EQ(pBar->value(), 100);
}

TEST_F(CopySortScrollTest, WheelMovesTheCurrentRowAndAPageWithAModifier) {
    Open(PeopleSetup());
    Wheel(-120);
    EXPECT_EQ(Current(), 1);
    Wheel(-60);  // half a notch waits for the other half
    EXPECT_EQ(Current(), 1);
    Wheel(-60);
    EXPECT_EQ(Current(), 2);
    Wheel(120);
    EXPECT_EQ(Current(), 1);
    Wheel(-120, Qt::ControlModifier);  // Page Down: the bottom row first
    EXPECT_EQ(Current(), 9);
    // The current row is already at the bottom of IDs 1 to 10, so this notch turns the page and ID
    // 11 comes first.
    Wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(FirstShown(), 11);
    Wheel(120, Qt::ControlModifier);
    Wheel(120, Qt::ControlModifier);
    EXPECT_EQ(FirstShown(), 1);
    EXPECT_EQ(Current(), 0);
}

TEST_F(CopySortScrollTest, CtrlCAndCtrlInsertCopyTheCurrentRowWithHeadings) {
    Open(PeopleSetup());
    View().SetCurrentItem(2);
    // Emptied first, so that text left by an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "ID\tName\tCode\n3\tPerson 00003\t3\n");
    EXPECT_EQ(m_pFrame->statusBar()->currentMessage(), "Copied the row");
    View().SetCurrentItem(4);
    PressKey(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "ID\tName\tCode\n5\tPerson 00005\t5\n");
    EXPECT_EQ(Current(), 4);
}

TEST_F(CopySortScrollTest, ContextMenuCopiesCellRowAndPageAsTabsOrCsv) {
    Open(NotesSetup());
    CopyFromMenu(2, 1, "copyCell");
    EXPECT_EQ(Clipboard(), "short");
    CopyFromMenu(3, 1, "copyCell");
    EXPECT_EQ(Clipboard(), QString(5000, 'w')) << "a cell copies its whole text";
    // The field with the line break is quoted in the tab-separated form too; otherwise its second
    // line would read as a new row.
    CopyFromMenu(1, 0, "copyRow");
    EXPECT_EQ(Clipboard(), "ID\tBody\tScore\n2\t\"line one\nline two\"\t2.5\n");
    // CSV lines end in CR LF, while the tab-separated copies end in LF alone.
    CopyFromMenu(0, 2, "copyRowCsv");
    EXPECT_EQ(Clipboard(), "ID,Body,Score\r\n1,,\r\n") << "NULL copies as an empty field";
    CopyFromMenu(0, 0, "copyPageCsv");
    EXPECT_EQ(m_pFrame->statusBar()->currentMessage(), "Copied the page (4 rows) as CSV");
    const QString strPage = Clipboard();
    EXPECT_TRUE(
        strPage.startsWith("ID,Body,Score\r\n1,,\r\n2,\"line one\nline two\",2.5\r\n"
                           "3,short,3\r\n4,www"))
        << strPage.left(80).toStdString();
    // One line end for the heading and one for each of the four rows; the break inside Body is a
    // lone LF and is not counted.
    EXPECT_EQ(strPage.count("\r\n"), 5);
    CopyFromMenu(2, 0, "copyPage");
    EXPECT_TRUE(Clipboard().startsWith("ID\tBody\tScore\n1\t\t\n2\t\"line one\nline two\"\t2.5\n"));
}

// A right click opens the menu over the cell; its Copy Row copies the row under the mouse.
TEST_F(CopySortScrollTest, RightClickOpensTheCopyMenu) {
    Open(PeopleSetup());
    const QPoint pos = List().visualRect(List().model()->index(4, 1)).center();
    QStringList entries;
    // Queued before the event is sent, because sendEvent does not return while the menu is open:
    // the timer fires inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pMenu, nullptr);
        for (QAction* pAction : pMenu->actions()) {
            if (!pAction->isSeparator()) {
                entries << pAction->text();
            }
        }
        pMenu->findChild<QAction*>("copyRow")->trigger();
        // Triggering an action from code does not close the popup, so it is closed here to let
        // sendEvent return.
        pMenu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, pos, List().viewport()->mapToGlobal(pos));
    QApplication::sendEvent(List().viewport(), &click);
    EXPECT_EQ(entries, (QStringList{"Copy &Cell", "Copy &Row", "Copy &Page", "Copy Row as CS&V",
                                    "Copy Page as C&SV"}));
    EXPECT_EQ(Clipboard(), "ID\tName\tCode\n5\tPerson 00005\t5\n");
}

TEST_F(CopySortScrollTest, NullIsDimmedLineBreaksMarkedHugeTextsCut) {
    Open(NotesSetup());
    QAbstractItemModel& model = *List().model();
    const QModelIndex nullCell = model.index(0, 1);
    EXPECT_EQ(model.data(nullCell).toString(), "NULL");
    EXPECT_EQ(model.data(nullCell, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_TRUE(model.data(nullCell, Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(List().IsItemNull(0, 2)) << "a NULL shown as 0 by %g is still NULL";
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "NULL");
    EXPECT_FALSE(model.data(model.index(2, 1), Qt::FontRole).isValid());

    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString("line one\u21B5line two"));
    const QString strHuge = model.data(model.index(3, 1)).toString();
    EXPECT_EQ(strHuge, QString(CReportListModel::kMaxShownChars, 'w') + QString("\u2026"));
    // Only the model's display text is cut; the list still holds all 5000 characters, and the copy
    // commands depend on that.
    EXPECT_EQ(List().GetItemText(3, 1).size(), 5000u);
}

TEST_F(CopySortScrollTest, TooltipShowsTheTextOfACutCellUpToALimit) {
    Open(NotesSetup());
    EXPECT_EQ(List().ToolTipText(2, 1), "") << "a cell that fits has no tooltip";
    EXPECT_EQ(List().ToolTipText(0, 1), "") << "nor has NULL";
    // The tip keeps the real line break, where the cell itself shows the return sign.
    EXPECT_EQ(List().ToolTipText(1, 1), "line one\nline two");
    // A long cell's tip is wrapped into lines that fit on the screen.
    const QStringList tipLines = List().ToolTipText(3, 1).split('\n');
    EXPECT_EQ(tipLines.join(""), QString(CReportListView::kMaxTipChars, 'w') + QString("\u2026"));
    // The extra line makes room for the ellipsis: with limits of, say, 1000 and 100, the 1001
    // characters would need 11 lines.
    EXPECT_EQ(tipLines.size(), CReportListView::kMaxTipChars / CReportListView::kTipLineChars + 1);
    for (const QString& strLine : tipLines) {
        EXPECT_LE(strLine.size(), CReportListView::kTipLineChars);
    }
    List().header()->resizeSection(1, 20);
    EXPECT_EQ(List().ToolTipText(2, 1), "short") << "cut off by a narrower column";
    // Hovering the cell shows that text.
    const QPoint pos = List().visualRect(List().model()->index(1, 1)).center();
    QHelpEvent hover(QEvent::ToolTip, pos, List().viewport()->mapToGlobal(pos));
    QApplication::sendEvent(List().viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), "line one\nline two");
    // The tooltip is shared by the whole application, so it is hidden before the next test.
    QToolTip::hideText();
}

TEST(TipWrapTest, LongLinesBreakAtTheLastBlankThatFits) {
    const struct {
        const char* pszText;
        const char* pszWrapped;
    } cases[] = {
        {"short", "short"},
        {"one two three four", "one two\nthree\nfour"},
        {"abcdefghijkl", "abcdefgh\nijkl"},
        {"ab\ncd efgh ijk", "ab\ncd efgh\nijk"},
        {"12345678 x", "12345678\nx"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The limit is 8 characters. "one two" takes 7 and " three" would pass the limit, so the
        // blank becomes the break; twelve letters without a blank are cut after the eighth. A
        // break already in the text starts the count again, and a blank just after eight
        // characters is replaced, not carried over.
        EXPECT_EQ(CReportListView::WrapTipText(c.pszText, 8), c.pszWrapped) << c.pszText;
    }
}

TEST_F(CopySortScrollTest, HeaderClickSortsByTheColumnWithTheIndicator) {
    Open(PeopleSetup());
    ClickHeader(2);  // Code, text: '1', '10', '100', ...
    std::string strOrderBy, strFormat, strHints;
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "Code");
    EXPECT_EQ(strFormat, "%s");
    EXPECT_EQ(strHints, "");
    // In text order "10000" comes before "1001", because the fourth characters, 0 and 1, decide.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 10, 100, 1000, 10000, 1001, 1002, 1003, 1004, 1005}));
    EXPECT_TRUE(List().header()->isSortIndicatorShown());
    EXPECT_EQ(List().header()->sortIndicatorSection(), 2);
    EXPECT_EQ(m_pFrame->GetSortPane()->text(), "Sort: Code   Filter: none");

    ClickHeader(0);
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "ID");
    EXPECT_EQ(strFormat, "%d");
    EXPECT_EQ(FirstShown(), 1);
    EXPECT_EQ(List().header()->sortIndicatorSection(), 0);
    EXPECT_EQ(List().header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A second click reverses the order, a third turns it back.
    ClickHeader(0);
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "ID DESC");
    EXPECT_EQ(List().header()->sortIndicatorSection(), 0);
    EXPECT_EQ(List().header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Goes to the head explicitly, so the check does not depend on where the reversal left the
    // page.
    View().MoveHead();
    const int nLast = FirstShown();
    EXPECT_GT(nLast, 1);
    View().MoveTail();
    EXPECT_EQ(LastShown(), 1);
    ClickHeader(0);
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "ID");
    EXPECT_EQ(List().header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(CopySortScrollTest, HeaderClickQuotesAFieldThatIsNoPlainName) {
    TableSetup setup = NotesSetup();
    setup.columns.push_back({"Last Seen", "%s", "Seen", LVCFMT_LEFT, 60});
    Open(setup);
    ClickHeader(3);
    std::string strOrderBy, strFormat, strHints;
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "\"Last Seen\"");
    // This order is neither ascending nor descending by ID, so the rows were really sorted by the
    // field's values. Without the quotes, the blank would split the name in two.
    EXPECT_EQ(Shown(), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(List().header()->sortIndicatorSection(), 3);
}

// A REAL shown exactly as plain text still sorts, and seeks, as a number.
TEST_F(CopySortScrollTest, HeaderClickOnNumbersShownAsTextSortsThemAsNumbers) {
    TableSetup setup = PeopleSetup();
    setup.columns.push_back({"Salary", "%s", "Salary", LVCFMT_RIGHT, 80});
    Open(setup);
    ClickHeader(3);
    std::string strOrderBy, strFormat, strHints;
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "Salary");
    // 17 significant digits bring a double back exactly, so a seek compares with the stored value.
    // Sorted as text, the 105 of ID 10 would come before the 21 of ID 2.
    EXPECT_EQ(strFormat, "%.17g");
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(CopySortScrollTest, FixedColumnsKeepTheSortOnAHeaderClick) {
    Open(PeopleSetup(TBLV_FIXEDCOLUMNS));
    ClickHeader(1);
    // The handler is also called directly, so the sort has to hold even when the click does not
    // depend on the header passing it on.
    m_pFrame->OnHeaderClicked(1);
    std::string strOrderBy, strFormat, strHints;
    View().GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "ID");
}

TEST_F(CopySortScrollTest, StatusPaneShowsSortAndFilter) {
    EXPECT_FALSE(m_pFrame->GetSortPane()->isVisible()) << "nothing open";
    Open(PeopleSetup());
    EXPECT_EQ(m_pFrame->GetSortPane()->text(), "Sort: ID   Filter: none");
    EXPECT_TRUE(m_pFrame->GetScanPane()->isHidden()) << "the key's index reads the page";
    View().SetFilter("ID > 5");
    View().SetSort("Name", "%s", "");
    // The sort and filter were set on the view, not through the header, so the panes are refreshed
    // here before they are read.
    m_pFrame->UpdateCommandUI();
    EXPECT_EQ(m_pFrame->GetSortPane()->text(), "Sort: Name   Filter: ID > 5");
    EXPECT_EQ(List().header()->sortIndicatorSection(), 1);
    View().SetSort("Name || Code", "%s", "");
    m_pFrame->UpdateCommandUI();
    EXPECT_FALSE(List().header()->isSortIndicatorShown()) << "no column is the sort";
    EXPECT_FALSE(m_pFrame->GetScanPane()->isHidden()) << "no index holds the expression";
    EXPECT_EQ(m_pFrame->GetScanPane()->text(), "No index: moves scan the table");
}

TEST_F(CopySortScrollTest, F10OpensTheMenuBar) {
    PressKey(Qt::Key_F10);
    QAction* pActive = m_pFrame->menuBar()->activeAction();
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->text(), "&Table");
    // Closes the menu again, so that it does not take the keys of a later test.
    QTest::keyClick(m_pFrame->menuBar(), Qt::Key_Escape);
}

}  // namespace
}  // namespace rowdeck::test
