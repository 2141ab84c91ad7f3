// The main frame: gridline pixels, the fixed header, iterator button sizes, the enabling rules
// on keys, the caption, "Item not found", the keys without a handler, menu and status bar.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "app/MainFrame.h"
#include "app/TableCommands.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/PageGrid.h"
#include "errors/ErrorLog.h"
#include "res/StringTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ModalDriver.h"
#include "view/IteratorBar.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

using FrameTest = AppFixture;

// The mask drops the alpha byte, so opaque black 0xFF000000 gives 0 and counts as black, while
// 0xFF000001 does not.
bool IsBlack(QRgb pixel) {
    return (pixel & 0x00FFFFFF) == 0;
}

// The list as drawn, cut to its client area (header included).
QImage GrabClient(CReportListView& list) {
    // Pending layout and paint events are handled before the grab, so the image shows the state
    // the test has just set. Cutting to contentsRect removes the widget's border, which makes x =
    // 0 the left edge of the first column.
    list.viewport()->update();
    QCoreApplication::processEvents();
    return list.grab().toImage().copy(list.contentsRect());
}

// Three columns 100, 50 and 80 wide: lines at x = 100, 150 and 230 from the
// header's bottom to the client's bottom; nowhere else.
TEST_F(FrameTest, GridlinesAtTheColumnEdges) {
    // Flag 0x10 turns the gridlines on. Narrowing the second column to 50 puts the edges at 100,
    // 100 + 50 = 150 and 150 + 80 = 230, so unequal widths are covered.
    TableSetup setup = PeopleSetup(0x10);
    setup.columns[1].nWidth = 50;
    Open(setup);
    const QImage image = GrabClient(List());
    const int nHeader = List().GetHeaderHeight();
    for (int x : {100, 150, 230}) {
        for (int y = nHeader; y < image.height(); ++y) {
            ASSERT_TRUE(IsBlack(image.pixel(x, y))) << x << "," << y;
        }
        EXPECT_FALSE(IsBlack(image.pixel(x, nHeader / 2))) << "no line in the header at " << x;
    }
    const int yBelowRows = image.height() - 2;  // below the last whole row
    // The pixels on both sides of an edge must not be black, which holds each line to a width of
    // one pixel; x = 400 lies to the right of the last column.
    for (int x : {99, 101, 149, 151, 229, 231, 400}) {
        EXPECT_FALSE(IsBlack(image.pixel(x, yBelowRows))) << x;
    }
}

TEST_F(FrameTest, NoGridlinesWithoutTheFlagOrWhileClosed) {
    // Counts the black pixels on the three edges from the header's bottom to the client's bottom.
    // Zero means no trace of a line; any larger number is enough to show that lines are drawn,
    // since the test above checks their exact shape.
    const auto CountBlackAtEdges = [this] {
        const QImage image = GrabClient(List());
        int nBlack = 0;
        for (int x : {100, 150, 230}) {
            for (int y = List().GetHeaderHeight(); y < image.height(); ++y) {
                nBlack += IsBlack(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return nBlack;
    };
    TableSetup setup = PeopleSetup(0x01);
    setup.columns[1].nWidth = 50;
    Open(setup);
    EXPECT_EQ(CountBlackAtEdges(), 0);
    m_pFrame->RunCommand(ID_TABLE_CLOSE);
    // The same columns with the flag set must give lines; otherwise the zero before and after
    // could come from looking in the wrong place.
    setup.dwFlags = 0x10;
    Open(setup);
    EXPECT_GT(CountBlackAtEdges(), 0);
    // Closes the grid itself instead of running the command, so the lines must depend on the grid
    // being open and not on the flag alone.
    View().Close();
    EXPECT_EQ(CountBlackAtEdges(), 0);
}

TEST_F(FrameTest, FixedColumnsDisableTheHeader) {
    const struct {
        std::uint32_t dwFlags;
        // Bit 0x01 alone decides: 0x11 disables the header although 0x10 by itself does not, and
        // 0x100 leaves it enabled.
        bool bEnabled;
    } cases[] = {{0x00, true}, {0x01, false}, {0x10, true}, {0x11, false}, {0x100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwFlags);
        Open(PeopleSetup(c.dwFlags));
        EXPECT_EQ(List().header()->isEnabled(), c.bEnabled);
        m_pFrame->RunCommand(ID_TABLE_CLOSE);
    }
}

TEST_F(FrameTest, IteratorButtonsShareTheViewHeight) {
    Open(PeopleSetup(0, true));
    CIteratorBar& bar = m_pFrame->GetIteratorBar();
    ASSERT_TRUE(bar.IsShown());
    EXPECT_EQ(m_pFrame->toolBarArea(bar.GetToolBar()), Qt::RightToolBarArea);
    EXPECT_GE(bar.GetToolBar()->x(), List().x() + List().width());
    // The expected heights fit a sixth of the client height, rounded down, but not less than 30:
    // 240 gives 40, 200 gives 33, and 150 would give 25 and is raised to 30. The width stays 31.
    const struct {
        int nClientHeight;
        int nButtonHeight;
    } cases[] = {{240, 40}, {200, 33}, {150, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nClientHeight);
        SetListClientHeight(c.nClientHeight);
        // Stops the test if the window did not reach the wanted client height, because the button
        // heights below mean nothing for another one.
        ASSERT_EQ(List().GetClientRect().nBottom, c.nClientHeight);
        for (int nCommand : CIteratorBar::kCommands) {
            EXPECT_EQ(bar.GetToolBar()->widgetForAction(bar.GetAction(nCommand))->size(),
                      QSize(31, c.nButtonHeight));
        }
    }
}

// The rule holds as soon as the bar appears, by Open or by
// EnableIteratorBar, before any resize of the window.
TEST_F(FrameTest, IteratorButtonsFollowTheRuleFromTheFirstPaint) {
    CIteratorBar& bar = m_pFrame->GetIteratorBar();
    // The height comes from IteratorButtonHeight and the current client height, since no size is
    // set here and the window's own size decides. An ASSERT inside a lambda leaves only the
    // lambda, so the test itself goes on after a failure.
    const auto expectRule = [this, &bar] {
        ASSERT_TRUE(bar.IsShown());
        const QSize rule(31, CPageGrid::IteratorButtonHeight(List().GetClientRect().nBottom));
        for (int nCommand : CIteratorBar::kCommands) {
            EXPECT_EQ(bar.GetToolBar()->widgetForAction(bar.GetAction(nCommand))->size(), rule);
        }
    };
    Open(PeopleSetup(0, true));
    expectRule();
    // Hiding and showing the bar again takes the second way in, without opening the table anew.
    // Events are then processed so that the layout is settled before the sizes are read.
    View().EnableIteratorBar(false);
    View().EnableIteratorBar(true);
    QCoreApplication::processEvents();
    expectRule();
}

TEST_F(FrameTest, OpenAndCloseShowAndRemoveTheBar) {
    Open(PeopleSetup(0, false));
    EXPECT_FALSE(m_pFrame->GetIteratorBar().IsShown());
    m_pFrame->RunCommand(ID_TABLE_CLOSE);
    Open(PeopleSetup(0, true));
    EXPECT_TRUE(m_pFrame->GetIteratorBar().IsShown());
    // Measured while the bar is shown, to compare with the width after the close.
    const int nWithBar = List().width();
    m_pFrame->RunCommand(ID_TABLE_CLOSE);
    EXPECT_FALSE(m_pFrame->GetIteratorBar().IsShown());
    EXPECT_GT(List().width(), nWithBar) << "the view widens into the bar's place";
}

TEST_F(FrameTest, CallEnableIteratorBarShowsTheBarWhileOpen) {
    Open(PeopleSetup(0, false));
    ModalDriver driver;
    // The answer is queued first because RunCommand returns only after the modal dialog is closed.
    // The radio button is found by its object name, so renaming it in the dialog breaks this test.
    driver.Then([](QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QWidget*>("showRadio"), Qt::LeftButton);
        Accept()(dialog);
    });
    m_pFrame->RunCommand(ID_CALL_ENABLEITERATORBAR);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(m_pFrame->GetIteratorBar().IsShown());
}

// The enabling rules gate the keys: Ctrl+O does nothing while a table is
// open, Ctrl+F nothing while none is; each works in the other state.
TEST_F(FrameTest, EnablingRulesGateTheKeys) {
    QAction* pOpen = m_pFrame->GetAction(ID_TABLE_OPEN);
    QAction* pSeek = m_pFrame->GetAction(ID_CALL_SEEKITEM);
    EXPECT_TRUE(pOpen->isEnabled());
    for (int nCommand : {ID_TABLE_CLOSE, ID_CALL_SEEKITEM, ID_CALL_SETSORT, ID_CALL_SETFILTER,
                         ID_CALL_ENABLEITERATORBAR}) {
        EXPECT_FALSE(m_pFrame->GetAction(nCommand)->isEnabled()) << nCommand;
    }
    {
        // A driver without a queued answer counts a dialog as unexpected, which is how a key that
        // should do nothing is checked. The answer is queued only after that check, for the key
        // that must open its dialog. Each state has a driver of its own, so its counts start
        // afresh.
        ModalDriver driver;
        PressKey(Qt::Key_F, Qt::ControlModifier);
        RunIdle();
        EXPECT_EQ(driver.Unexpected(), 0) << "Ctrl+F ran while closed";
        driver.Then(Reject());
        PressKey(Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(driver.Pending(), 0) << "Ctrl+O did not open the dialog";
    }
    Open(PeopleSetup());
    EXPECT_FALSE(pOpen->isEnabled());
    EXPECT_TRUE(pSeek->isEnabled());
    {
        ModalDriver driver;
        PressKey(Qt::Key_O, Qt::ControlModifier);
        RunIdle();
        EXPECT_EQ(driver.Unexpected(), 0) << "Ctrl+O ran while open";
        driver.Then(Reject());
        PressKey(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(driver.Pending(), 0) << "Ctrl+F did not open the dialog";
    }
    // A disabled command does not run, however it is asked for.
    m_pFrame->RunCommand(ID_TABLE_OPEN);
    // The three columns show that the open table was left as it was.
    EXPECT_EQ(View().GetColumns().size(), 3u);
}

TEST_F(FrameTest, CaptionFollowsTheTable) {
    EXPECT_EQ(m_pFrame->windowTitle(), "Rowdeck");
    Open(PeopleSetup());
    EXPECT_EQ(m_pFrame->windowTitle(), "People - Rowdeck");
    m_pFrame->RunCommand(ID_TABLE_CLOSE);
    EXPECT_EQ(m_pFrame->windowTitle(), "Rowdeck");
    m_pFrame->RunCommand(ID_TABLE_CLOSE);  // closed: nothing
    EXPECT_EQ(m_pFrame->windowTitle(), "Rowdeck");
}

TEST_F(FrameTest, CaptionWithADefaultDocumentTitle) {
    // A second frame over the fixture's document, given a title of its own. The table's title
    // replaces it while a table is open, and closing must bring back the given title instead of
    // the bare application name.
    CMainFrame frame(*m_pDocument, "people.db");
    EXPECT_EQ(frame.windowTitle(), "people.db - Rowdeck");
    frame.GetCommands().OpenTable(PeopleSetup());
    EXPECT_EQ(frame.windowTitle(), "People - Rowdeck");
    frame.GetCommands().OnTableClose();
    EXPECT_EQ(frame.windowTitle(), "people.db - Rowdeck");
}

TEST_F(FrameTest, CancelledOpenChangesNothing) {
    // The dialog is rejected, so the grid must stay closed, the list without columns and the
    // caption unchanged.
    ModalDriver driver;
    driver.Then(Reject());
    m_pFrame->RunCommand(ID_TABLE_OPEN);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_FALSE(View().IsOpen());
    EXPECT_EQ(List().GetColumnCount(), 0);
    EXPECT_EQ(m_pFrame->windowTitle(), "Rowdeck");
}

// The last entry of the error log: its three message lines.
std::vector<std::string> LastLogEntry() {
    // Opened as binary, so a CR before the line feed stays in the line on every platform and is
    // removed by hand below. A log that cannot be opened gives no lines and so an empty result.
    std::ifstream log(ErrorLogPath(), std::ios::binary);
    std::vector<std::string> lines;
    std::string strLine;
    while (std::getline(log, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r') {
            strLine.pop_back();
        }
        lines.push_back(strLine);
    }
    if (lines.size() < 5) {
        return {};
    }
    // Takes the three lines before the last one. With exactly five lines, indexes 1, 2 and 3 are
    // returned, and the lines at 0 and 4 are left out. Fewer than five cannot hold a whole entry
    // and give an empty list, which also keeps the iterators inside the vector.
    return {lines.end() - 4, lines.end() - 1};
}

TEST_F(FrameTest, SeekWithoutAMatchSaysItemNotFound) {
    Open(PeopleSetup());
    std::vector<std::string> shownError;
    ModalDriver driver;
    // Two dialogs follow one another within a single RunCommand: first the seek dialog, then the
    // error. Their answers must be queued in that order. 20000 lies beyond the last ID, 10000, so
    // nothing matches.
    driver.Then([](QWidget& dialog) {
        SetEdit(dialog, "dataEdit", "20000");
        Accept()(dialog);
    });
    driver.Then([&shownError](QWidget& dialog) {
        shownError = ErrorLines(dialog);
        Accept()(dialog);
    });
    m_pFrame->RunCommand(ID_CALL_SEEKITEM);
    EXPECT_EQ(driver.Pending(), 0);
    // The text stands in the middle line with empty lines around it, and the dialog and the log
    // must agree on all three.
    const std::vector<std::string> expected = {"", "Item not found", ""};
    EXPECT_EQ(shownError, expected);
    EXPECT_EQ(LastLogEntry(), expected);
    EXPECT_EQ(FirstShown(), 1) << "the page stays";
}

TEST_F(FrameTest, SeekShowsTheFoundRowAtTheBottom) {
    Open(PeopleSetup());
    ModalDriver driver;
    driver.Then([](QWidget& dialog) {
        SetEdit(dialog, "dataEdit", "500");
        Accept()(dialog);
    });
    m_pFrame->RunCommand(ID_CALL_SEEKITEM);
    EXPECT_EQ(LastShown(), 500);
    // The found row is also the current one, at the last index of the page.
    EXPECT_EQ(Current(), kRows - 1);
}

TEST_F(FrameTest, SetSortAndSetFilterThroughTheirDialogs) {
    Open(PeopleSetup());
    // Row 3 becomes current, so the place in the table is not simply the state after opening.
    View().SetCurrentItem(2);
    ModalDriver driver;
    driver.Then([](QWidget& dialog) {
        // An expression serves as the sort key and reverses the order: ID 10000 gives 10000 and
        // comes first, ID 1 gives 19999 and comes last.
        SetEdit(dialog, "orderByEdit", "20000 - ID");
        Accept()(dialog);
    });
    m_pFrame->RunCommand(ID_CALL_SETSORT);
    // The place stays: no row follows row 1 under the new order, so the last page.
    EXPECT_EQ(FirstShown(), 10);
    EXPECT_EQ(LastShown(), 1);
    driver.Then([](QWidget& dialog) {
        SetEdit(dialog, "whereEdit", "ID % 2 = 0");
        Accept()(dialog);
    });
    m_pFrame->RunCommand(ID_CALL_SETFILTER);
    // Reads the clause back from the grid, to show that the dialog's text arrived unchanged. The
    // sort set before remains in force, which is why the even IDs below run downwards.
    std::string strWhere;
    View().GetFilter(strWhere);
    EXPECT_EQ(strWhere, "ID % 2 = 0");
    // Fewer than a page of even IDs follow row 10: the last page of the table.
    EXPECT_EQ(Shown(), (std::vector<int>{20, 18, 16, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_EQ(driver.Pending(), 0);
}

// Cut, paste and undo have keys but no handler: nothing happens.
TEST_F(FrameTest, EditKeysOtherThanCopyDoNothing) {
    Open(PeopleSetup());
    View().SetCurrentItem(3);
    // A known text on the clipboard reveals a cut, which would replace it; a paste or an undo
    // would have to show in the page, the current row or a dialog.
    QGuiApplication::clipboard()->setText("before");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier},
                {Qt::Key_Insert, Qt::ShiftModifier},
                {Qt::Key_Delete, Qt::ShiftModifier}};
    ModalDriver driver;
    for (const auto& k : keys) {
        PressKey(k.key, k.modifiers);
    }
    RunIdle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(FirstShown(), 1);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_TRUE(m_pFrame->isVisible());
}

TEST_F(FrameTest, AltXCloses) {
    // Works without an open table. The test still holds the frame through m_pFrame, so it can ask
    // for its visibility after the close.
    PressKey(Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(m_pFrame->isVisible());
}

TEST_F(FrameTest, MenuAsTheResourceListsIt) {
    // Flattens the menu bar into one list: menu titles in brackets, separators as "-", and a
    // shortcut after a tab. Comparing the whole list also checks the order, the mnemonics and that
    // nothing has been added. The shortcut text is in Qt's portable form, so it does not change
    // with the system's language.
    QStringList shown;
    for (QAction* pMenu : m_pFrame->menuBar()->actions()) {
        shown << "[" + pMenu->text() + "]";
        for (QAction* pItem : pMenu->menu()->actions()) {
            shown << (pItem->isSeparator()
                          ? QString("-")
                          : pItem->text() + (pItem->shortcut().isEmpty()
                                                 ? QString()
                                                 : "\t" + pItem->shortcut().toString()));
        }
    }
    const QStringList expected = {"[&Table]",
                                  "&Open...\tCtrl+O",
                                  "&Close",
                                  "-",
                                  "&Export...",
                                  "Count &Rows",
                                  "-",
                                  "E&xit\tAlt+X",
                                  "[&Call Function]",
                                  "S&eekItem...\tCtrl+F",
                                  "-",
                                  "Set&Sort...",
                                  "Set&Filter...",
                                  "-",
                                  "Enable&IteratorBar...",
                                  "[&Help]",
                                  "&About Rowdeck..."};
    EXPECT_EQ(shown, expected);
}

TEST_F(FrameTest, StatusBarPanesAndPrompts) {
    EXPECT_EQ(m_pFrame->GetMessagePane()->text(), "Ready");
    EXPECT_TRUE(m_pFrame->GetMessagePane()->isVisible());
    for (int nIndicator : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        // Checked with ASSERT because the next line dereferences the pane.
        ASSERT_NE(m_pFrame->GetIndicatorPane(nIndicator), nullptr);
        EXPECT_EQ(m_pFrame->GetIndicatorPane(nIndicator)->text().toStdString(),
                  LoadString(nIndicator));
    }
    const struct {
        int nCommand;
        const char* pszPrompt;
    } prompts[] = {
        {ID_TABLE_OPEN, "Open Table"},
        {ID_TABLE_CLOSE, "Close Table"},
        {ID_APP_EXIT, "Quit the application"},
        {ID_CALL_SEEKITEM, "Call CPageGrid::SeekItem"},
        {ID_CALL_SETSORT, "Call CPageGrid::SetSort"},
        {ID_CALL_SETFILTER, "Call CPageGrid::SetFilter"},
        {ID_CALL_ENABLEITERATORBAR, "Call CPageGrid::EnableIteratorBar"},
        {ID_APP_ABOUT, "About Rowdeck"},
    };
    for (const auto& p : prompts) {
        SCOPED_TRACE(p.pszPrompt);
        QAction* pAction = m_pFrame->GetAction(p.nCommand);
        EXPECT_EQ(pAction->statusTip(), p.pszPrompt);
        // Sends the status tip to the frame as hovering over the menu item would, so the prompt
        // has to travel the usual way into the status bar.
        pAction->showStatusText(m_pFrame.get());
        EXPECT_EQ(m_pFrame->statusBar()->currentMessage(), p.pszPrompt);
    }
    // A temporary message in a QStatusBar hides the normal panes; clearing it must bring the
    // message pane back.
    m_pFrame->statusBar()->clearMessage();
    EXPECT_TRUE(m_pFrame->GetMessagePane()->isVisible());
}

}  // namespace
}  // namespace rowdeck::test
