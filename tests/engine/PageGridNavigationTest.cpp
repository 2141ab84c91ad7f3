// The moves of CPageGrid over a real SQLite table: pages, single rows, GotoItem and Refresh.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

using Page = std::vector<std::int32_t>;

// The key of row nId as the server reads it, which the moves compare with.
std::string OwnKey(int nId) {
    return "(SELECT (K) FROM T WHERE Id = " + std::to_string(nId) + ")";
}

std::string SelectT(const std::string& strConditions, const char* pDirection) {
    return "SELECT Id, Name, (K) AS 'Sort by (K)' FROM T" +
           (strConditions.empty() ? std::string() : " WHERE " + strConditions) + " ORDER BY (K) " +
           pDirection + ", Id " + pDirection;
}

// ---- Unique keys: 100 rows, 10 fit ----

class UniqueKeysTest : public ::testing::Test {
  protected:
    UniqueKeysTest() : m_browser(NumberedRows(100), 10) { EXPECT_TRUE(m_browser.OpenT("K", "%d")); }
    Browser m_browser;
};

// The checker the moves assert with sees each of the three faults it names.
TEST_F(UniqueKeysTest, PageStateCheckSeesEachBrokenInvariant) {
    TestGrid& grid = m_browser.m_grid;
    MemoryListControl& list = m_browser.m_list;
    EXPECT_TRUE(grid.IsPageStateValid());
    grid.MoveNextItem();
    grid.MoveTail();
    EXPECT_TRUE(grid.IsPageStateValid());

    list.SetItemData(0, list.GetItemData(1));  // two items share their data
    EXPECT_FALSE(grid.IsPageStateValid());
    grid.MoveHead();
    EXPECT_TRUE(grid.IsPageStateValid());

    grid.ForgetKey(list.GetItemData(3));  // an item without its key
    EXPECT_FALSE(grid.IsPageStateValid());
    grid.MoveHead();
    EXPECT_TRUE(grid.IsPageStateValid());

    list.InsertColumn(2, "Extra", LVCFMT_LEFT, 10);  // a column the view does not know
    EXPECT_FALSE(grid.IsPageStateValid());
}

TEST_F(UniqueKeysTest, PageDownWalksToTheEnd) {
    CPageGrid& grid = m_browser.m_grid;
    EXPECT_EQ(m_browser.Page(), Range(1, 10));
    EXPECT_EQ(m_browser.Current(), 0);

    // From the first row Page Down only moves to the last row.
    grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), Range(1, 10));
    EXPECT_EQ(m_browser.Current(), 9);
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);

    grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), Range(11, 20));
    EXPECT_EQ(m_browser.Current(), 9);
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(10) + " AND Id >= 10", "ASC"), 11},
                                  {SelectT("(K) > " + OwnKey(10), "ASC"), 10}}));

    for (int nPage = 3; nPage <= 10; ++nPage) {
        grid.MoveNextPage();
        EXPECT_EQ(m_browser.Page(), Range(nPage * 10 - 9, nPage * 10));
        EXPECT_EQ(m_browser.m_doc.TakeQueries().size(), 2u) << "page " << nPage;
    }
    // Past the end: the last page again, through MoveTail.
    grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), Range(91, 100));
    EXPECT_EQ(m_browser.Current(), 9);
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(100) + " AND Id >= 100", "ASC"), 11},
                                  {SelectT("(K) > " + OwnKey(100), "ASC"), 10},
                                  {SelectT("(K) IS NOT NULL", "DESC"), 10}}));
}

TEST_F(UniqueKeysTest, PageDownWithFewerRowsLeftShowsTheLastPage) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.GotoItem(Variant::FromI8(94), 94));
    ASSERT_EQ(m_browser.Page(), Range(85, 94));
    ASSERT_EQ(m_browser.Current(), 9);
    grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), Range(91, 100));
    EXPECT_EQ(m_browser.Current(), 9);
}

TEST_F(UniqueKeysTest, PageUpWalksBackToTheStart) {
    CPageGrid& grid = m_browser.m_grid;
    grid.MoveTail();
    ASSERT_EQ(m_browser.Page(), Range(91, 100));
    ASSERT_EQ(m_browser.Current(), 9);
    m_browser.m_doc.TakeQueries();
    grid.MovePrevPage();
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
    grid.MovePrevPage();
    EXPECT_EQ(m_browser.Page(), Range(81, 90));
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(91) + " AND Id <= 91", "DESC"), 11},
                                  {SelectT("(K) < " + OwnKey(91), "DESC"), 10}}));
    ASSERT_TRUE(grid.GotoItem(Variant::FromI8(14), 14));
    ASSERT_EQ(m_browser.Page(), Range(5, 14));
    grid.MovePrevPage();  // to the first row
    grid.MovePrevPage();  // four rows before it: the first page, through MoveHead
    EXPECT_EQ(m_browser.Page(), Range(1, 10));
    EXPECT_EQ(m_browser.Current(), 0);
}

TEST_F(UniqueKeysTest, GotoItem) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.GotoItem(Variant::FromI8(60), 60));
    EXPECT_EQ(m_browser.Page(), Range(51, 60));
    EXPECT_EQ(m_browser.Current(), 9);
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(60) + " AND Id <= 60", "DESC"), 10},
                                  {SelectT("(K) < " + OwnKey(60), "DESC"), 9}}));

    // Near the start: the first page, that row current.
    EXPECT_TRUE(grid.GotoItem(Variant::FromI8(3), 3));
    EXPECT_EQ(m_browser.Page(), Range(1, 10));
    EXPECT_EQ(m_browser.Current(), 2);

    // A row that does not exist changes nothing.
    for (const Variant& key : {Variant::FromI8(3), Variant::FromI8(4)}) {
        EXPECT_FALSE(grid.GotoItem(key, 500));
    }
    EXPECT_EQ(m_browser.Page(), Range(1, 10));
    EXPECT_EQ(m_browser.Current(), 2);
    // The data field identifies the row: its key is the one the server reads.
    EXPECT_TRUE(grid.GotoItem(Variant::FromI8(4), 15));
    EXPECT_EQ(m_browser.Page(), Range(6, 15));
}

TEST_F(UniqueKeysTest, RefreshKeepsTheIndex) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.GotoItem(Variant::FromI8(30), 30));
    m_browser.m_list.SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_browser.m_doc.TakeQueries();
    ASSERT_TRUE(grid.SetFilter("K % 2 = 1 OR K = 22"));
    EXPECT_EQ(m_browser.Page(), (Page{21, 22, 23, 25, 27, 29, 31, 33, 35, 37}));
    EXPECT_EQ(m_browser.Current(), 4);
    const std::string strFilter = " AND (K % 2 = 1 OR K = 22)";
    EXPECT_EQ(m_browser.m_doc.TakeQueries(),
              (std::vector<IssuedQuery>{
                  {SelectT("(K) = " + OwnKey(21) + " AND Id >= 21" + strFilter, "ASC"), 10},
                  {SelectT("(K) > " + OwnKey(21) + strFilter, "ASC"), 9}}));
}

// The filter keeps the place: the page starts at the first row after the one
// that fails it, the current index kept.
TEST_F(UniqueKeysTest, RefreshAfterAFilterThatExcludesTheFirstRow) {
    CPageGrid& grid = m_browser.m_grid;
    m_browser.m_list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_TRUE(grid.SetFilter("  Id <> 1 "));
    EXPECT_EQ(m_browser.m_grid.Where(), "Id <> 1");
    EXPECT_EQ(m_browser.Page(), Range(2, 11));
    EXPECT_EQ(m_browser.Current(), 3);
}

// No row passes: the list is emptied (no row stays that fails the filter),
// every move finds nothing, and removing the filter shows the head again.
TEST_F(UniqueKeysTest, FilterThatNoRowPasses) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.SetFilter("Id < 0"));
    EXPECT_TRUE(m_browser.Page().empty());
    EXPECT_TRUE(m_browser.m_grid.GetKeys().empty());
    EXPECT_EQ(m_browser.Current(), -1);
    for (int i = 0; i < 3; ++i) {
        grid.MoveNextPage();
        grid.MoveHead();
        grid.MoveTail();
    }
    EXPECT_TRUE(m_browser.Page().empty());
    ASSERT_TRUE(grid.SetFilter(""));
    EXPECT_EQ(m_browser.m_grid.Where(), "");
    EXPECT_EQ(m_browser.Page(), Range(1, 10));
    EXPECT_EQ(m_browser.Current(), 0);
    grid.MoveTail();
    EXPECT_EQ(m_browser.Page(), Range(91, 100));
}

// The row Refresh starts from no longer passes: the page starts at the first
// row after its place, a whole page where one follows, the last page where
// too few rows follow.
TEST(RefreshTest, StartRowThatFailsTheFilterKeepsThePlace) {
    struct Case {
        int nRowsPerPage;
        const char* pScript;
    };
    const Case cases[] = {
        {1,
         "CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER);"
         "INSERT INTO T VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 3);"},
        // The start row's run of equal keys alone would fill the page.
        {3,
         "CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER);"
         "INSERT INTO T VALUES (1, 'a', 1), (2, 'b', 1), (3, 'c', 1), (4, 'd', 1), (5, 'e', 2),"
         " (6, 'f', 3), (7, 'g', 4);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRowsPerPage);
        Browser browser(c.pScript, c.nRowsPerPage);
        ASSERT_TRUE(browser.OpenT("K", "%d"));
        ASSERT_EQ(browser.Page().front(), 1);
        browser.m_grid.SetCurrentItem(c.nRowsPerPage - 1);
        ASSERT_TRUE(browser.m_grid.SetFilter("Id <> 1"));
        EXPECT_EQ(browser.Page(), Range(2, c.nRowsPerPage + 1));
        EXPECT_EQ(browser.Current(), c.nRowsPerPage - 1);
        // Too few follow: the last page; none pass: the list is emptied.
        ASSERT_TRUE(browser.m_grid.SetFilter("Id > 5"));
        EXPECT_EQ(browser.Page(), c.nRowsPerPage == 1 ? Page{} : (Page{6, 7}));
    }
}

// A one-row scroll moves the rows by one index and leaves the selected and the
// focused index where they were (apart, together or missing), with the key map
// following the rows.
TEST_F(UniqueKeysTest, ShiftingKeepsTheStatesAtTheirIndexes) {
    CPageGrid& grid = m_browser.m_grid;
    MemoryListControl& list = m_browser.m_list;
    const int states[][2] = {{-1, -1}, {0, 0}, {9, 9}, {4, 4}, {0, 9}, {9, 0}, {3, -1}, {-1, 5}};
    for (const bool bUp : {true, false}) {
        for (const auto& [nSelected, nFocused] : states) {
            SCOPED_TRACE(std::string(bUp ? "up" : "down") + " selected " +
                         std::to_string(nSelected) + " focused " + std::to_string(nFocused));
            grid.MoveHead();
            for (int i = 0; i < list.GetItemCount(); ++i) {
                list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
            }
            if (nSelected != -1) {
                list.SetItemState(nSelected, LVIS_SELECTED, LVIS_SELECTED);
            }
            if (nFocused != -1) {
                list.SetItemState(nFocused, LVIS_FOCUSED, LVIS_FOCUSED);
            }
            CTableRow row;
            row.nData = 500;
            row.varKey = Variant::FromI8(77);
            row.listTexts = {"500", "New"};
            bUp ? grid.ShiftRowsUp(row) : grid.ShiftRowsDown(row);

            Page expected = bUp ? Range(2, 10) : Range(1, 9);
            expected.insert(bUp ? expected.end() : expected.begin(), 500);
            EXPECT_EQ(m_browser.Page(), expected);
            const int nNew = bUp ? 9 : 0;
            EXPECT_EQ(list.GetItemText(nNew, 0), "500");
            EXPECT_EQ(list.GetItemText(nNew, 1), "New");
            const int nOld = bUp ? 0 : 1;  // now showing the row with Id 2 or 1
            EXPECT_EQ(list.GetItemText(nOld, 0), bUp ? "2" : "1");
            EXPECT_EQ(list.GetItemText(nOld, 1), bUp ? "Row002" : "Row001");
            EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), nSelected);
            EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), nFocused);
            ASSERT_EQ(grid.GetKeys().size(), 10u);
            EXPECT_EQ(grid.GetKeys().count(bUp ? 1 : 10), 0u);
            EXPECT_EQ(grid.GetKeys().at(500), Variant::FromI8(77));
            EXPECT_EQ(grid.GetKeys().at(5), Variant::FromI8(5));
        }
    }
}

// ---- Runs of equal keys: (A, 5), (A, 9), (A, 12), (B, 3), (B, 40), two rows a page ----

constexpr const char* kRuns =
    "CREATE TABLE T(Id INTEGER, Name TEXT, K TEXT);"
    "INSERT INTO T VALUES (5, 'a5', 'A'), (9, 'a9', 'A'), (12, 'a12', 'A'), (3, 'b3', 'B'),"
    " (40, 'b40', 'B');";

class EqualKeysTest : public ::testing::Test {
  protected:
    EqualKeysTest() : m_browser(kRuns, 2) { EXPECT_TRUE(m_browser.OpenT("K", "%s")); }
    Browser m_browser;
};

TEST_F(EqualKeysTest, PageDownAcrossARun) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_EQ(m_browser.Page(), (Page{5, 9}));
    grid.MoveNextPage();
    ASSERT_EQ(m_browser.Current(), 1);
    grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), (Page{12, 3}));
    EXPECT_EQ(m_browser.Current(), 1);
    EXPECT_EQ(m_browser.m_doc.TakeQueries(),
              (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(9) + " AND Id >= 9", "ASC"), 3},
                                        {SelectT("(K) > " + OwnKey(9), "ASC"), 1}}));
    EXPECT_EQ(m_browser.m_grid.GetKeys().size(), 2u);
    EXPECT_EQ(m_browser.m_grid.GetKeys().at(3), Variant::FromText("B"));

    grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), (Page{3, 40}));
    EXPECT_EQ(m_browser.m_doc.TakeQueries(),
              (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(3) + " AND Id >= 3", "ASC"), 3},
                                        {SelectT("(K) > " + OwnKey(3), "ASC"), 1},
                                        {SelectT("(K) IS NOT NULL", "DESC"), 2}}));
}

TEST_F(EqualKeysTest, PageUpAcrossARun) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.GotoItem(Variant::FromText("B"), 40));
    ASSERT_EQ(m_browser.Page(), (Page{3, 40}));
    grid.MovePrevPage();  // to the first row
    ASSERT_EQ(m_browser.Current(), 0);
    m_browser.m_doc.TakeQueries();
    grid.MovePrevPage();
    EXPECT_EQ(m_browser.Page(), (Page{9, 12}));
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(m_browser.m_doc.TakeQueries(),
              (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(3) + " AND Id <= 3", "DESC"), 3},
                                        {SelectT("(K) < " + OwnKey(3), "DESC"), 2}}));

    // Within the run of A: one query for the rest of the run, nothing beyond it.
    ASSERT_TRUE(grid.GotoItem(Variant::FromText("B"), 3));
    ASSERT_EQ(m_browser.Page(), (Page{12, 3}));
    grid.MovePrevPage();
    m_browser.m_doc.TakeQueries();
    grid.MovePrevPage();
    EXPECT_EQ(m_browser.Page(), (Page{5, 9}));
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(12) + " AND Id <= 12", "DESC"), 3}}));
}

TEST_F(EqualKeysTest, ItemMovesThroughARun) {
    CPageGrid& grid = m_browser.m_grid;
    grid.MoveNextItem();
    m_browser.m_doc.TakeQueries();
    grid.MoveNextItem();  // (A, 12) follows in the run: one query
    EXPECT_EQ(m_browser.Page(), (Page{9, 12}));
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(9) + " AND Id >= 9", "ASC"), 2}}));
    grid.MoveNextItem();  // the run ends: (B, 40) is dropped, (B, 3) follows
    EXPECT_EQ(m_browser.Page(), (Page{12, 3}));
    EXPECT_EQ(m_browser.Current(), 1);
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(12) + " AND Id >= 12", "ASC"), 2},
                                  {SelectT("(K) > " + OwnKey(12), "ASC"), 1}}));
    grid.MovePrevItem();
    grid.MovePrevItem();
    EXPECT_EQ(m_browser.Page(), (Page{9, 12}));
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(m_browser.m_grid.GetKeys().size(), 2u);
}

// ---- One-row moves at the ends of the page and of the table ----

class ItemMovesTest : public ::testing::Test {
  protected:
    ItemMovesTest() : m_browser(NumberedRows(5), 3) { EXPECT_TRUE(m_browser.OpenT("K", "%d")); }
    void ClearCurrent() {
        m_browser.m_list.SetItemState(m_browser.Current(), 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    Browser m_browser;
};

TEST_F(ItemMovesTest, DownAtTheEndOfThePageAndOfTheTable) {
    CPageGrid& grid = m_browser.m_grid;
    grid.MoveNextItem();
    grid.MoveNextItem();
    EXPECT_EQ(m_browser.Current(), 2);
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
    grid.MoveNextItem();
    EXPECT_EQ(m_browser.Page(), (Page{2, 3, 4}));
    EXPECT_EQ(m_browser.Current(), 2);
    EXPECT_EQ(m_browser.m_list.GetItemText(2, 1), "Row004");
    EXPECT_EQ(m_browser.m_grid.GetKeys().size(), 3u);
    EXPECT_EQ(m_browser.m_grid.GetKeys().count(1), 0u);
    EXPECT_EQ(m_browser.m_doc.TakeQueries(),
              (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(3) + " AND Id >= 3", "ASC"), 2},
                                        {SelectT("(K) > " + OwnKey(3), "ASC"), 1}}));
    grid.MoveNextItem();
    EXPECT_EQ(m_browser.Page(), (Page{3, 4, 5}));
    m_browser.m_doc.TakeQueries();
    grid.MoveNextItem();  // the last row of the table
    EXPECT_EQ(m_browser.Page(), (Page{3, 4, 5}));
    EXPECT_EQ(m_browser.Current(), 2);
    EXPECT_EQ(m_browser.m_doc.TakeQueries().size(), 2u);
}

TEST_F(ItemMovesTest, UpAtTheStartOfThePageAndOfTheTable) {
    CPageGrid& grid = m_browser.m_grid;
    grid.MovePrevItem();  // the first row of the table
    EXPECT_EQ(m_browser.Page(), (Page{1, 2, 3}));
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(m_browser.m_doc.TakeQueries(),
              (std::vector<IssuedQuery>{{SelectT("(K) = " + OwnKey(1) + " AND Id <= 1", "DESC"), 2},
                                        {SelectT("(K) < " + OwnKey(1), "DESC"), 1},
                                        {SelectT("(K) IS NULL", "DESC"), 1}}));
    grid.MoveTail();
    grid.MovePrevItem();
    grid.MovePrevItem();
    EXPECT_EQ(m_browser.Current(), 0);
    grid.MovePrevItem();
    EXPECT_EQ(m_browser.Page(), (Page{2, 3, 4}));
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(m_browser.m_list.GetItemText(0, 0), "2");
    EXPECT_EQ(m_browser.m_grid.GetKeys().count(5), 0u);
}

TEST_F(ItemMovesTest, NoCurrentRow) {
    CPageGrid& grid = m_browser.m_grid;
    grid.MoveNextItem();
    ClearCurrent();
    grid.MovePrevItem();  // nothing
    EXPECT_EQ(m_browser.Current(), -1);
    grid.MoveNextItem();  // the first item
    EXPECT_EQ(m_browser.Current(), 0);
    ClearCurrent();
    grid.MoveNextPage();  // to the last item, no query
    EXPECT_EQ(m_browser.Current(), 2);
    ClearCurrent();
    grid.MovePrevPage();  // to the first item, no query
    EXPECT_EQ(m_browser.Current(), 0);
    EXPECT_EQ(m_browser.Page(), (Page{1, 2, 3}));
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
}

// ---- Rows the queries leave out, closed view, empty table ----

// Head and Tail have no key or data condition: negative keys, data values of
// 0 and below and NULL keys (first, by data value) are shown like all others.
TEST(NavigationEdgeTest, HeadAndTailShowEveryRow) {
    Browser browser(
        "CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER);"
        "INSERT INTO T VALUES (-3, 'm3', 1), (0, 'z', -2), (7, 's', 3), (8, 'e', NULL),"
        " (-9, 'n', NULL);",
        10);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    EXPECT_EQ(browser.Page(), (Page{-9, 8, 0, -3, 7}));
    browser.m_grid.MoveTail();
    EXPECT_EQ(browser.Page(), (Page{-9, 8, 0, -3, 7}));
    EXPECT_EQ(browser.Current(), 4);
    EXPECT_EQ(browser.QueryTexts(), (std::vector<std::string>{SelectT("(K) IS NOT NULL", "DESC"),
                                                              SelectT("(K) IS NULL", "DESC")}));
}

TEST(NavigationEdgeTest, NothingHappensWhileClosed) {
    Browser browser(NumberedRows(5), 3);
    browser.AddColumns({{"Id", "%d"}});
    CPageGrid& grid = browser.m_grid;
    grid.MoveHead();
    grid.MoveTail();
    grid.MoveNextPage();
    grid.MovePrevPage();
    grid.MoveNextItem();
    grid.MovePrevItem();
    grid.Refresh();
    EXPECT_FALSE(grid.GotoItem(Variant::FromI8(1), 1));
    EXPECT_EQ(browser.m_list.GetItemCount(), 0);
    EXPECT_EQ(browser.m_doc.QueryCount(), 0u);
}

TEST(NavigationEdgeTest, EmptyTable) {
    Browser browser("CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER);", 4);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    CPageGrid& grid = browser.m_grid;
    EXPECT_TRUE(browser.Page().empty());
    grid.MoveTail();
    EXPECT_EQ(browser.m_doc.TakeQueries().size(), 2u);  // the rest, then the NULL keys
    // With no rows on screen the other moves have nothing to start from.
    grid.MoveNextPage();
    grid.MovePrevPage();
    grid.MoveNextItem();
    grid.MovePrevItem();
    grid.Refresh();
    EXPECT_EQ(browser.m_doc.QueryCount(), 0u);
    // GotoItem fills a page of the rows that fit: it looks for the row.
    EXPECT_FALSE(grid.GotoItem(Variant::FromI8(1), 1));
    EXPECT_EQ(browser.m_doc.QueryCount(), 1u);
}

// Not even one row fits: no query with a row count of 0 reaches the data source.
TEST(NavigationEdgeTest, NoRowFits) {
    Browser browser(NumberedRows(5), 0);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    browser.m_grid.MoveHead();
    browser.m_grid.MoveTail();
    EXPECT_TRUE(browser.Page().empty());
    EXPECT_EQ(browser.m_doc.QueryCount(), 0u);
}

// ---- Values that a format cannot convert ----

constexpr const char* kCodes =
    "CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER, Code TEXT);"
    "CREATE INDEX ixName ON T(Name);"
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20)"
    " INSERT INTO T SELECT i, printf('Row%03d', i), i, CASE WHEN i IN (13, 18) THEN 'x' ELSE i END"
    " FROM s;";

// A data field that holds text says that it must be an integer, not only "Type mismatch".
TEST(DataFieldConversionTest, ATextDataFieldIsNamedAsTheSettingAtFault) {
    Browser browser(kCodes, 5);
    browser.AddColumns({{"Id", "%d"}});
    try {
        browser.m_grid.Open("T", "Name", "K", "%d", "", "", 0, false);
        FAIL() << "no ConversionError";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.Description(),
                  "The data field Name must be an integer column that identifies a row");
        EXPECT_EQ(error.ErrorMessage(), "Type mismatch: error changing type of field value");
        EXPECT_EQ(error.Source(), "Format is %lld");
    }
}

class ConversionTest : public ::testing::Test {
  protected:
    ConversionTest() : m_browser(kCodes, 5) {
        m_browser.AddColumns({{"Id", "%d"}, {"Code", "%d"}});
        EXPECT_TRUE(m_browser.m_grid.Open("T", "Id", "K", "%d", "", "", 0, false));
        m_browser.m_grid.MoveNextPage();
        m_browser.m_grid.MoveNextPage();
        EXPECT_EQ(m_browser.Page(), Range(6, 10));
    }
    // The page, the current row and the key map are those of rows 6 to 10,
    // and no result set is left open.
    void ExpectUnchanged() {
        EXPECT_EQ(m_browser.Page(), Range(6, 10));
        EXPECT_EQ(m_browser.Current(), 4);
        EXPECT_EQ(m_browser.m_grid.GetKeys().size(), 5u);
        EXPECT_EQ(m_browser.m_grid.GetKeys().at(6), Variant::FromI8(6));
        EXPECT_EQ(m_browser.m_list.GetItemText(0, 1), "6");
        EXPECT_FALSE(m_browser.m_doc.IsQueryOpen());
        EXPECT_TRUE(m_browser.m_doc.CallsInOrder());
    }
    Browser m_browser;
};

TEST_F(ConversionTest, PageMoveIsAbandoned) {
    try {
        m_browser.m_grid.MoveNextPage();
        FAIL() << "no ConversionError";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.Description(), "Type mismatch");
        EXPECT_EQ(error.Source(), "Format is %d");
    }
    ExpectUnchanged();
    // The view goes on working.
    m_browser.m_grid.MovePrevPage();
    m_browser.m_grid.MovePrevPage();
    EXPECT_EQ(m_browser.Page(), Range(1, 5));
}

TEST_F(ConversionTest, TailAndGotoAreAbandoned) {
    EXPECT_THROW(m_browser.m_grid.MoveTail(), ConversionError);
    ExpectUnchanged();
    EXPECT_THROW(m_browser.m_grid.GotoItem(Variant::FromI8(17), 17), ConversionError);
    ExpectUnchanged();
}

TEST_F(ConversionTest, WaitCursorIsEndedToo) {
    int nShown = 0;
    int nDepth = 0;
    PageGridHooks hooks;
    hooks.beginWaitCursor = [&] {
        ++nShown;
        ++nDepth;
    };
    hooks.endWaitCursor = [&] { --nDepth; };
    m_browser.m_grid.SetHooks(hooks);
    EXPECT_THROW(m_browser.m_grid.MoveNextPage(), ConversionError);
    EXPECT_THROW(m_browser.m_grid.GotoItem(Variant::FromI8(17), 17), ConversionError);
    EXPECT_EQ(nShown, 2);
    EXPECT_EQ(nDepth, 0);
}

TEST_F(ConversionTest, SetFilterIsAbandoned) {
    EXPECT_THROW(m_browser.m_grid.SetFilter("Id > 12"), ConversionError);
    ExpectUnchanged();
    std::string strWhere = "?";
    m_browser.m_grid.GetFilter(strWhere);
    EXPECT_EQ(strWhere, "");
}

TEST_F(ConversionTest, SetSortIsAbandoned) {
    // Under the new sort the page from row 6 on holds row 13, whose Code
    // cannot be written under "%d".
    EXPECT_THROW(m_browser.m_grid.SetSort("K % 7", "%d", "INDEXED BY ixName"), ConversionError);
    ExpectUnchanged();
    std::string strOrderBy, strFormat, strHints;
    m_browser.m_grid.GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "K");
    EXPECT_EQ(strFormat, "%d");
    EXPECT_EQ(strHints, "");
}

}  // namespace
}  // namespace rowdeck

namespace rowdeck {
namespace {

// T with text keys in runs of three, NULL for every seventh row: a bound key
// copy is told from a bound data value by its type.
constexpr const char* kTextRuns =
    "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K TEXT);"
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 30)"
    " INSERT INTO T SELECT i, printf('Row%03d', i), CASE WHEN i % 7 = 0 THEN NULL"
    " ELSE printf('k%02d', i / 3) END FROM s;";

// The values the queries bound that are copies of keys (texts here).
std::vector<std::string> BoundKeyCopies(RecordingTableDoc& doc) {
    std::vector<std::string> copies;
    for (const IssuedQuery& query : doc.TakeQueries()) {
        for (const Variant& value : query.parameters) {
            if (value.GetType() == VariantType::Text) {
                copies.push_back(query.strText);
            }
        }
    }
    return copies;
}

// Every move that continues from a row on screen compares with that row's
// own key, which the server reads by the row's data field: while the row is
// there no query binds a copy of a key.
TEST(AnchorTest, NoKeyCopyIsBoundWhileTheAnchorRowExists) {
    Browser browser(kTextRuns, 4);
    ASSERT_TRUE(browser.OpenT("K", "%s"));
    CPageGrid& grid = browser.m_grid;
    for (int i = 0; i < 10; ++i) {
        grid.SetCurrentItem(3);
        grid.MoveNextPage();
    }
    for (int i = 0; i < 10; ++i) {
        grid.SetCurrentItem(0);
        grid.MovePrevPage();
    }
    grid.MoveTail();
    for (int i = 0; i < 12; ++i) {
        grid.MovePrevItem();
    }
    grid.MoveHead();
    for (int i = 0; i < 12; ++i) {
        grid.MoveNextItem();
    }
    EXPECT_TRUE(grid.GotoItem(Variant::FromText("k05"), 16));
    EXPECT_TRUE(grid.GotoItem(Variant(), 14));
    grid.Refresh();
    ASSERT_TRUE(grid.SetFilter("Id % 2 = 0"));
    ASSERT_TRUE(grid.SetSort("Name", "%s", ""));
    ASSERT_TRUE(grid.SetSort("K", "%s", ""));
    ASSERT_TRUE(grid.SetFilter(""));
    EXPECT_EQ(BoundKeyCopies(browser.m_doc), std::vector<std::string>{});
}

// Where the rows on screen are gone (another session deleted them), the
// copies of their keys tell the place: Refresh shows the rows that follow,
// and the moves go on from where the page was.
TEST(AnchorTest, RowsGoneContinueFromTheirPlace) {
    Browser browser(
        "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K TEXT);"
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 30)"
        " INSERT INTO T SELECT i, printf('Row%03d', i), printf('k%02d', i) FROM s;",
        4);
    ASSERT_TRUE(browser.OpenT("K", "%s"));
    CPageGrid& grid = browser.m_grid;
    ASSERT_TRUE(grid.GotoItem(Variant::FromText("k10"), 10));
    ASSERT_EQ(browser.Page(), Range(7, 10));
    browser.m_doc.TakeQueries();
    browser.m_db.Exec("DELETE FROM T WHERE Id BETWEEN 7 AND 10;");
    grid.Refresh();
    EXPECT_EQ(browser.Page(), Range(11, 14));
    EXPECT_FALSE(BoundKeyCopies(browser.m_doc).empty());  // the anchor row is gone

    browser.m_db.Exec("DELETE FROM T WHERE Id BETWEEN 11 AND 14;");
    grid.SetCurrentItem(3);
    grid.MoveNextPage();
    EXPECT_EQ(browser.Page(), Range(15, 18));
    browser.m_db.Exec("DELETE FROM T WHERE Id = 15;");
    grid.SetCurrentItem(0);
    grid.MovePrevPage();
    EXPECT_EQ(browser.Page(), Range(3, 6));
    // A row that is gone is not found.
    EXPECT_FALSE(grid.GotoItem(Variant::FromText("k12"), 12));
}

}  // namespace
}  // namespace rowdeck
