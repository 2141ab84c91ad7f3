// Browsing in the real main window: first page, the eight keys, the six buttons, paging through
// the whole table, the idle pass after resizes, and a value that cannot be converted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QAction>
#include <QTest>
#include <QToolBar>

#include "app/MainFrame.h"
#include "engine/PageGrid.h"
#include "errors/CommandGuard.h"
#include "res/StringTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/TestDatabase.h"
#include "view/IteratorBar.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

class BrowsingTest : public AppFixture {
  protected:
    // Rows 11 to 20 on screen, the row at index nCurrent current.
    void ShowSecondPage(int nCurrent) {
        Open(PeopleSetup());
        View().MoveNextPage();
        View().MoveNextPage();
        ASSERT_EQ(FirstShown(), 11);
        View().SetCurrentItem(nCurrent);
    }
};

TEST_F(BrowsingTest, OpenShowsTheFirstPageWithRowOneCurrent) {
    Open(PeopleSetup());
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(List().GetItemText(0, 1), "Person 00001");
    EXPECT_EQ(List().GetColumnCount(), 3);
}

struct MoveCase {
    const char* pszName;
    int nQtKey;    // the key, or 0
    int nCommand;  // the iterator button, or 0
    int nStartCurrent;
    int nFirst;
    int nCurrent;
};

void PrintTo(const MoveCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class MoveTest : public BrowsingTest, public ::testing::WithParamInterface<MoveCase> {};

// From rows 11 to 20: where each key and each button leaves the page and the current row.
const MoveCase kMoves[] = {
    {"PageUpSelectsTheTop", Qt::Key_PageUp, 0, 4, 11, 0},
    {"PageUpAtTheTop", Qt::Key_PageUp, 0, 0, 1, 0},
    {"PageDownSelectsTheBottom", Qt::Key_PageDown, 0, 4, 11, 9},
    {"PageDownAtTheBottom", Qt::Key_PageDown, 0, 9, 21, 9},
    {"Home", Qt::Key_Home, 0, 4, 1, 0},
    {"End", Qt::Key_End, 0, 4, 9991, 9},
    {"Left", Qt::Key_Left, 0, 4, 11, 3},
    {"LeftAtTheTop", Qt::Key_Left, 0, 0, 10, 0},
    {"Up", Qt::Key_Up, 0, 4, 11, 3},
    {"UpAtTheTop", Qt::Key_Up, 0, 0, 10, 0},
    {"Right", Qt::Key_Right, 0, 4, 11, 5},
    {"RightAtTheBottom", Qt::Key_Right, 0, 9, 12, 9},
    {"Down", Qt::Key_Down, 0, 4, 11, 5},
    {"DownAtTheBottom", Qt::Key_Down, 0, 9, 12, 9},
    {"PreviousItemButton", 0, ID_PREV_ITEM, 4, 11, 3},
    {"PreviousItemButtonAtTheTop", 0, ID_PREV_ITEM, 0, 10, 0},
    {"PreviousPageButton", 0, ID_PREV_PAGE, 0, 1, 0},
    {"HeadButton", 0, ID_HEAD, 4, 1, 0},
    {"TailButton", 0, ID_TAIL, 4, 9991, 9},
    {"NextPageButton", 0, ID_NEXT_PAGE, 9, 21, 9},
    {"NextItemButton", 0, ID_NEXT_ITEM, 4, 11, 5},
    {"NextItemButtonAtTheBottom", 0, ID_NEXT_ITEM, 9, 12, 9},
};

INSTANTIATE_TEST_SUITE_P(KeysAndButtons, MoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_P(MoveTest, MovesThePage) {
    const MoveCase& c = GetParam();
    ShowSecondPage(c.nStartCurrent);
    if (c.nQtKey != 0) {
        PressKey(c.nQtKey);
    } else {
        CIteratorBar& bar = m_pFrame->GetIteratorBar();
        ASSERT_TRUE(bar.IsShown());
        QTest::mouseClick(bar.GetToolBar()->widgetForAction(bar.GetAction(c.nCommand)),
                          Qt::LeftButton);
    }
    EXPECT_EQ(FirstShown(), c.nFirst);
    EXPECT_EQ(LastShown(), c.nFirst + kRows - 1);
    EXPECT_EQ(Current(), c.nCurrent);
}

// A key that arrives with a repeat count of 2 is the list's own: it moves the
// selection within the page and reads nothing.
TEST_F(BrowsingTest, RepeatedKeyEventGoesToTheList) {
    ShowSecondPage(9);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), false, 2);
    QCoreApplication::sendEvent(&List(), &event);
    EXPECT_EQ(FirstShown(), 11);
}

TEST_F(BrowsingTest, PageDownThroughTheWholeTableAndBack) {
    Open(PeopleSetup());
    PressKey(Qt::Key_PageDown);  // selects the bottom row only
    ASSERT_EQ(FirstShown(), 1);
    int nPages = 1;
    while (LastShown() < TestDatabase::kRows) {
        const int nLast = LastShown();
        PressKey(Qt::Key_PageDown);
        ASSERT_EQ(FirstShown(), nLast + 1) << "page " << nPages;
        ASSERT_EQ(Current(), kRows - 1);
        ++nPages;
    }
    EXPECT_EQ(nPages, TestDatabase::kRows / kRows);
    EXPECT_EQ(LastShown(), TestDatabase::kRows);
    PressKey(Qt::Key_PageDown);  // the last page again, through the tail
    EXPECT_EQ(FirstShown(), TestDatabase::kRows - kRows + 1);

    PressKey(Qt::Key_PageUp);  // selects the top row only
    while (FirstShown() > 1) {
        const int nFirst = FirstShown();
        PressKey(Qt::Key_PageUp);
        ASSERT_EQ(LastShown(), nFirst - 1);
        ASSERT_EQ(Current(), 0);
    }
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(BrowsingTest, LowerWindowDropsRowsAndPassesTheCurrentRowOn) {
    ShowSecondPage(8);
    SetRowsThatFit(7);
    EXPECT_EQ(List().GetItemCount(), 10) << "nothing changes before the idle pass";
    RunIdle();
    EXPECT_EQ(Shown(), (std::vector<int>{11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(Current(), 6);
}

TEST_F(BrowsingTest, LowerWindowKeepsACurrentRowThatStillFits) {
    ShowSecondPage(3);
    SetRowsThatFit(7);
    RunIdle();
    EXPECT_EQ(List().GetItemCount(), 7);
    EXPECT_EQ(Current(), 3);
}

TEST_F(BrowsingTest, HigherWindowReadsThePageAgain) {
    ShowSecondPage(3);
    SetRowsThatFit(13);
    RunIdle();
    EXPECT_EQ(FirstShown(), 11);
    EXPECT_EQ(LastShown(), 23);
    EXPECT_EQ(Current(), 3);
}

// Row 15's Code is not a number: the page move that meets it is abandoned
// after the error dialog, and the application goes on with the page it had.
TEST_F(BrowsingTest, ValueThatCannotBeConvertedIsReportedAndSurvived) {
    TableSetup setup = PeopleSetup();
    setup.columns[2].strFormat = "%d";
    Open(setup);
    std::vector<std::string> shownError;
    ModalDriver driver;
    driver.Then([&shownError](QWidget& dialog) {
        shownError = ErrorLines(dialog);
        Accept()(dialog);
    });
    PressKey(Qt::Key_PageDown);
    PressKey(Qt::Key_PageDown);
    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(shownError.size(), 3u);
    EXPECT_EQ(shownError[0], "Type mismatch");
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Current(), kRows - 1);
    PressKey(Qt::Key_End);
    EXPECT_EQ(LastShown(), TestDatabase::kRows);
}

// A failed Open (its first page meets a data field it cannot convert, or its
// filter is refused before it is sent) is reported and leaves the view closed
// and empty: the next Open shows exactly its own columns.
TEST_F(BrowsingTest, FailedOpenLeavesNoColumnsBehind) {
    const auto fileBytes = [] {
        std::ifstream file(TestDatabase::Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string strBytesBefore = fileBytes();
    TableSetup textDataField = PeopleSetup();
    textDataField.strDataField = "Name";
    TableSetup openComment = PeopleSetup();
    openComment.strWhere = "ID > 7 /*";
    for (const TableSetup& failing : {textDataField, openComment}) {
        ModalDriver driver;
        driver.Then(Accept());
        RunGuarded([this, &failing] { Open(failing); });
        EXPECT_EQ(driver.Pending(), 0) << "the failure is reported";
        EXPECT_FALSE(View().IsOpen());
        EXPECT_FALSE(View().IsIteratorBarShown());
        EXPECT_EQ(List().GetColumnCount(), 0);
        EXPECT_EQ(List().GetItemCount(), 0);
    }
    Open(PeopleSetup());
    ASSERT_TRUE(View().IsOpen());
    EXPECT_EQ(List().GetColumnCount(), 3);
    EXPECT_EQ(List().GetItemText(0, 1), "Person 00001");
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(fileBytes(), strBytesBefore);
    for (const char* pszBeside : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(std::filesystem::exists(TestDatabase::Path() + pszBeside)) << pszBeside;
    }
}

}  // namespace
}  // namespace rowdeck::test
