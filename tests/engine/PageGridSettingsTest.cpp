// The settings and the open/closed lifecycle of CPageGrid: AddColumn, Open, Close, SetSort,
// SetFilter.
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

// Bundles the three strings of the grid's sort settings so that one EXPECT_EQ checks them
// together. A setting that was wrongly stored or lost then shows up even where a test is mainly
// about another.
struct Sort {
    std::string strOrderBy;
    std::string strFormat;
    std::string strHints;
    bool operator==(const Sort& other) const {
        return strOrderBy == other.strOrderBy && strFormat == other.strFormat &&
               strHints == other.strHints;
    }
};

// gtest finds this operator by argument-dependent lookup, so it has to stay in the same namespace
// as Sort. Without it a failed comparison would print the raw bytes of the object instead of the
// three strings.
std::ostream& operator<<(std::ostream& out, const Sort& sort) {
    return out << "{" << sort.strOrderBy << " | " << sort.strFormat << " | " << sort.strHints
               << "}";
}

Sort GetSort(const CPageGrid& grid) {
    Sort sort;
    grid.GetSort(sort.strOrderBy, sort.strFormat, sort.strHints);
    return sort;
}

std::string GetFilter(const CPageGrid& grid) {
    // Starts from a value that is not a filter, so that a grid leaving the argument untouched
    // cannot pass for one that reports an empty filter.
    std::string strWhere = "?";
    grid.GetFilter(strWhere);
    return strWhere;
}

// T(Id, Name, K) with 30 rows, indexes on K and Name, R = 31 - Id for a reversed order.
const std::string kScript = NumberedRows(30) +
                            "ALTER TABLE T ADD COLUMN R INTEGER; UPDATE T SET R = 31 - Id;"
                            "CREATE INDEX ixK ON T(K); CREATE INDEX ixName ON T(Name);";

// Gives each test a fresh database and a view with pages of five rows, not yet opened. Tests add
// columns and call Open themselves, because several of them are about what happens before or
// without that.
class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() : m_browser(kScript, 5) {}
    // Needs a closed view, as Open refuses while one is open. Hints and filter are both non-empty,
    // so a test can see whether a later call kept, replaced or cleared them.
    bool OpenDefault() {
        m_browser.AddColumns({{"Id", "%d"}, {"Name", "%s"}});
        return m_grid.Open("T", "Id", "K", "%d", "INDEXED BY ixK", "K > 0", 0, false);
    }
    Browser m_browser;
    // Refers into m_browser, so it is declared after it: members are initialized in declaration
    // order.
    TestGrid& m_grid = m_browser.m_grid;
};

TEST_F(SettingsTest, OpenWithoutColumnsStoresNothing) {
    // The names and format are all usable and the bar is requested, so the missing columns are the
    // only reason to fail. The checks below show that the refusal comes before the first value is
    // stored.
    EXPECT_FALSE(m_grid.Open("T", "Id", "K", "%d", "", "", 0, true));
    EXPECT_FALSE(m_grid.IsOpen());
    EXPECT_EQ(m_grid.Table(), "");
    EXPECT_EQ(GetSort(m_grid), (Sort{"", "", ""}));
    EXPECT_FALSE(m_grid.IsIteratorBarShown());
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
}

TEST_F(SettingsTest, OpenWhileOpenChangesNothing) {
    ASSERT_TRUE(OpenDefault());
    m_browser.m_doc.TakeQueries();
    // Every argument differs from the open view's, and the table is blank. If Open stored values
    // before testing whether the view is open, Table() would turn empty; if it applied the flags,
    // the header would be disabled.
    EXPECT_FALSE(m_grid.Open("   ", "X", "Y", "%s", "", "", TBLV_FIXEDCOLUMNS, true));
    EXPECT_EQ(m_grid.Table(), "T");
    EXPECT_EQ(GetSort(m_grid), (Sort{"K", "%d", "INDEXED BY ixK"}));
    EXPECT_TRUE(m_browser.m_list.IsHeaderEnabled());
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
}

// Each value is stored before it is tested: a failure keeps what came before it.
TEST_F(SettingsTest, FailedOpenKeepsThePartialAssignment) {
    ASSERT_TRUE(OpenDefault());
    // The first Open and this Close leave known values behind, against which a partial assignment
    // can be told. Close also drops the columns, so one is added again; otherwise Open would fail
    // before it stores anything.
    m_grid.Close();
    m_browser.AddColumns({{"Id", "%d"}});
    struct Case {
        const char* pTable;
        const char* pDataField;
        const char* pOrderBy;
        const char* pFormat;
        const char* pStoredTable;
        const char* pStoredDataField;
        Sort stored;
    };
    // The cases run in order on one grid, and each starts from what the one before left. In the
    // third, the table becomes "T3", the data field "D" and the sort "", and there Open stops: the
    // format is still "%d" from the first Open. The fourth gets one step further, storing "Name"
    // and then the blank format as "".
    const Case cases[] = {
        {" \t ", "X", "Y", "%s", "", "Id", {"K", "%d", "INDEXED BY ixK"}},
        {" T2 ", "", "Y", "%s", "T2", "", {"K", "%d", "INDEXED BY ixK"}},
        {"T3", " D ", "\n", "%s", "T3", "D", {"", "%d", "INDEXED BY ixK"}},
        {"T4", "D4", " Name ", "  ", "T4", "D4", {"Name", "", "INDEXED BY ixK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pStoredTable);
        EXPECT_FALSE(m_grid.Open(c.pTable, c.pDataField, c.pOrderBy, c.pFormat, "h", "w", 0, true));
        EXPECT_FALSE(m_grid.IsOpen());
        EXPECT_EQ(m_grid.Table(), c.pStoredTable);
        EXPECT_EQ(m_grid.DataField(), c.pStoredDataField);
        EXPECT_EQ(GetSort(m_grid), c.stored);
        // The hints and filter passed above, "h" and "w", are never reached, since each case stops
        // at a blank value that comes before them.
        EXPECT_EQ(GetFilter(m_grid), "K > 0");
        EXPECT_FALSE(m_grid.IsIteratorBarShown());
        // A failed Open leaves the columns in place, which is why the loop need not add the column
        // again for each case.
        EXPECT_EQ(m_browser.m_list.GetColumnCount(), 1);
    }
    EXPECT_EQ(m_browser.m_doc.TakeQueries().size(), 2u);  // the first Open's head only
}

TEST_F(SettingsTest, OpenTrimsAndAcceptsEmptyHintsAndWhere) {
    m_browser.AddColumns({{" Id ", " %d "}});
    ASSERT_TRUE(m_grid.Open(" T ", " Id ", " K ", " %d ", "", "", 0, false));
    EXPECT_EQ(m_grid.GetColumns()[0].strField, "Id");
    EXPECT_EQ(m_grid.GetColumns()[0].strFormat, "%d");
    EXPECT_EQ(m_browser.Page(), Range(1, 5));
    // The first page is read in two steps: rows with a NULL key, which come first in ascending
    // order, then the rest. No key here is NULL, so the first statement yields nothing and the
    // second still asks for the full five rows.
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{
            {"SELECT Id, (K) AS 'Sort by (K)' FROM T WHERE (K) IS NULL ORDER BY (K) ASC, Id ASC",
             5},
            {"SELECT Id, (K) AS 'Sort by (K)' FROM T WHERE (K) IS NOT NULL ORDER BY (K) ASC, "
             "Id ASC",
             5}}));
    m_grid.Close();
    m_browser.AddColumns({{"Id", "%d"}});
    // Tabs and line breaks around hints and filter are trimmed like blanks, while the blanks
    // inside them stay.
    ASSERT_TRUE(m_grid.Open("T", "Id", "K", "%d", "  INDEXED BY ixK\t", "\n K > 3 ", 0, false));
    EXPECT_EQ(m_grid.Hints(), "INDEXED BY ixK");
    EXPECT_EQ(m_grid.Where(), "K > 3");
    EXPECT_EQ(m_browser.Page(), Range(4, 8));
}

TEST_F(SettingsTest, DisplayFlags) {
    struct Case {
        std::uint32_t dwFlags;
        bool bHeaderEnabled;
        bool bGridlines;
    };
    // Bit 0x01 disables the header and bit 0x10 draws gridlines, independently of each other.
    // 0xFFFFFFEE sets every bit except those two and must behave like 0x00, so the remaining bits
    // have no effect on either.
    const Case cases[] = {
        {0x00, true, false}, {0x11, false, true},  {0x01, false, false},
        {0x10, true, true},  {0x100, true, false}, {0xFFFFFFEE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwFlags);
        m_browser.AddColumns({{"Id", "%d"}});
        // Puts the header in the opposite state first, so that Open has to set it in both
        // directions and cannot pass by leaving it alone.
        m_browser.m_list.EnableHeader(!c.bHeaderEnabled);
        ASSERT_TRUE(m_grid.Open("T", "Id", "K", "%d", "", "", c.dwFlags, false));
        EXPECT_EQ(m_grid.GetFlags(), c.dwFlags);
        EXPECT_EQ(m_browser.m_list.IsHeaderEnabled(), c.bHeaderEnabled);
        EXPECT_EQ(m_grid.GetGridlinePositions().empty(), !c.bGridlines);
        m_grid.Close();
        // Close keeps the header's state and the flags.
        EXPECT_EQ(m_browser.m_list.IsHeaderEnabled(), c.bHeaderEnabled);
        EXPECT_EQ(m_grid.GetFlags(), c.dwFlags);
        EXPECT_TRUE(m_grid.GetGridlinePositions().empty());
    }
}

TEST_F(SettingsTest, AddColumn) {
    // An empty field and format are accepted here, unlike the blank table, data field, sort or
    // format that makes Open fail.
    EXPECT_TRUE(m_grid.AddColumn("", "", "Empty", LVCFMT_CENTER, 40));
    // Field and format lose their outer blanks, but the heading is display text and reaches the
    // list unchanged.
    EXPECT_TRUE(m_grid.AddColumn(" Name ", "%-8s ", " Heading kept ", LVCFMT_RIGHT, 120));
    ASSERT_EQ(m_grid.GetColumns().size(), 2u);
    EXPECT_EQ(m_grid.GetColumns()[1].strField, "Name");
    EXPECT_EQ(m_grid.GetColumns()[1].strFormat, "%-8s");
    EXPECT_EQ(m_browser.m_list.GetColumnHeading(1), " Heading kept ");
    EXPECT_EQ(m_browser.m_list.GetColumnAlignment(1), LVCFMT_RIGHT);
    EXPECT_EQ(m_browser.m_list.GetColumnWidth(1), 120);
}

TEST_F(SettingsTest, CloseWhileClosedResetsColumnsOnly) {
    ASSERT_TRUE(OpenDefault());
    ASSERT_TRUE(m_grid.SetFilter("K > 2"));
    m_grid.Close();
    EXPECT_EQ(m_browser.m_list.GetItemCount(), 0);
    EXPECT_EQ(m_browser.m_list.GetColumnCount(), 0);
    EXPECT_TRUE(m_grid.GetKeys().empty());
    EXPECT_TRUE(m_grid.GetRows().empty());
    m_browser.AddColumns({{"Id", "%d"}, {"Name", "%s"}, {"K", "%d"}});
    // The view is already closed, yet columns have been added for a next Open. This second Close
    // has to discard them and leave the sort, filter and table name as they were.
    m_grid.Close();
    EXPECT_FALSE(m_grid.IsOpen());
    EXPECT_EQ(m_browser.m_list.GetColumnCount(), 0);
    EXPECT_TRUE(m_grid.GetColumns().empty());
    // The last table's values stay readable.
    EXPECT_EQ(GetSort(m_grid), (Sort{"K", "%d", "INDEXED BY ixK"}));
    EXPECT_EQ(GetFilter(m_grid), "K > 2");
    EXPECT_EQ(m_grid.Table(), "T");
}

TEST_F(SettingsTest, SetSortAndSetFilterWhileClosed) {
    // Both calls get usable values, so only the closed view can be the reason for false. Nothing
    // is remembered for a later Open either.
    EXPECT_FALSE(m_grid.SetSort("Name", "%s", ""));
    EXPECT_FALSE(m_grid.SetFilter("K > 1"));
    EXPECT_EQ(GetSort(m_grid), (Sort{"", "", ""}));
    EXPECT_EQ(GetFilter(m_grid), "");
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
}

TEST_F(SettingsTest, SetSortWithBlanksChangesNothing) {
    ASSERT_TRUE(OpenDefault());
    m_browser.m_doc.TakeQueries();
    const struct {
        const char* pOrderBy;
        const char* pFormat;
    } cases[] = {{"Name", "   "}, {" ", "%s"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pOrderBy) + "|" + c.pFormat);
        // One blank argument is enough for a refusal, and the usable ones next to it are not
        // stored. This differs from Open, which keeps the values it took before the blank one.
        EXPECT_FALSE(m_grid.SetSort(c.pOrderBy, c.pFormat, "INDEXED BY ixName"));
        EXPECT_EQ(GetSort(m_grid), (Sort{"K", "%d", "INDEXED BY ixK"}));
    }
    EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u);
}

// The page keeps its place: it starts at its first row, in the new order,
// the current index kept.
TEST_F(SettingsTest, SetSortKeepsThePlace) {
    ASSERT_TRUE(OpenDefault());
    // Brings row 12 to the bottom, so the page holds Ids 8 to 12. The next line then selects index
    // 2, a row at neither end, so that a current index reset to the first or last row would be
    // noticed.
    ASSERT_TRUE(m_grid.GotoItem(Variant::FromI8(12), 12));
    m_browser.m_list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(m_browser.Page().front(), 8);
    m_browser.m_doc.TakeQueries();
    ASSERT_TRUE(m_grid.SetSort(" R ", " %d ", " "));
    EXPECT_EQ(GetSort(m_grid), (Sort{"R", "%d", ""}));
    // R = 31 - Id: the rows after Id 8 under R are Ids 7..4.
    EXPECT_EQ(m_browser.Page(), (std::vector<std::int32_t>{8, 7, 6, 5, 4}));
    EXPECT_EQ(m_browser.Current(), 2);
    // Keys are looked up by data value. Id 8 now has the key 31 - 8 = 23 in place of its K value,
    // so the keys were replaced along with the order.
    EXPECT_EQ(m_grid.GetKeys().at(8), Variant::FromI8(23));
    const std::vector<IssuedQuery> queries = m_browser.m_doc.TakeQueries();
    ASSERT_FALSE(queries.empty());
    // The row that was at the top is read first, by its data value and under the current filter,
    // to learn its key in the new order.
    EXPECT_EQ(queries[0],
              (IssuedQuery{"SELECT Id, Name, (R) AS 'Sort by (R)' FROM T WHERE Id = 8 AND K "
                           "> 0 ORDER BY (R) ASC, Id ASC",
                           1}));
    // The next move uses the new order.
    m_grid.SetCurrentItem(4);
    // With the last row current the move scrolls by one: Id 8 leaves at the top and Id 3 enters at
    // the bottom.
    m_grid.MoveNextItem();
    EXPECT_EQ(m_browser.Page(), (std::vector<std::int32_t>{7, 6, 5, 4, 3}));
}

// Without a current row the place is kept all the same; the keys on screen
// belong to the old sort and do not serve the walk: the first row is read
// again under the new one, and the server compares with its own key.
TEST_F(SettingsTest, SetSortWithoutACurrentRowKeepsThePlace) {
    ASSERT_TRUE(OpenDefault());
    m_grid.SetSort("R", "%d", "");  // only row 1 is at or after row 1: the last page
    ASSERT_EQ(m_browser.Page(), (std::vector<std::int32_t>{5, 4, 3, 2, 1}));
    m_browser.m_list.SetItemState(m_grid.GetCurrentItem(), 0, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(m_grid.GetCurrentItem(), -1);
    m_browser.m_doc.TakeQueries();
    ASSERT_TRUE(m_grid.SetSort("K", "%d", "INDEXED BY ixK"));
    EXPECT_EQ(GetSort(m_grid), (Sort{"K", "%d", "INDEXED BY ixK"}));
    EXPECT_EQ(m_browser.Page(), Range(5, 9));
    EXPECT_EQ(m_browser.Current(), -1);
    // The top row, Id 5, is read first. Next come rows with an equal key from Id 5 on, up to five
    // of them; that gives one row, so the last statement asks for 5 - 1 = 4 rows with a greater
    // key. The key is compared through a subquery, so the server uses its own value.
    EXPECT_EQ(
        m_browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{
            {"SELECT Id, Name, (K) AS 'Sort by (K)' FROM T INDEXED BY ixK WHERE Id = 5 AND K > 0 "
             "ORDER BY (K) ASC, Id ASC",
             1},
            {"SELECT Id, Name, (K) AS 'Sort by (K)' FROM T INDEXED BY ixK WHERE (K) = (SELECT (K) "
             "FROM T WHERE Id = 5) AND Id >= 5 AND K > 0 ORDER BY (K) ASC, Id ASC",
             5},
            {"SELECT Id, Name, (K) AS 'Sort by (K)' FROM T INDEXED BY ixK WHERE (K) > (SELECT (K) "
             "FROM T WHERE Id = 5) AND K > 0 ORDER BY (K) ASC, Id ASC",
             4}}));
    // Without a current row this move must not scroll. Only the second one, made from the last
    // row, does, which turns 5..9 into 6..10; if both scrolled, the page would be 7..11.
    m_grid.MoveNextItem();
    m_grid.SetCurrentItem(4);
    m_grid.MoveNextItem();
    EXPECT_EQ(m_browser.Page(), Range(6, 10));
}

TEST_F(SettingsTest, SetFilterWithBlanksRemovesTheFilter) {
    ASSERT_TRUE(OpenDefault());
    for (const char* pWhere : {"", "  \t "}) {
        // Puts row 1 at the top, so that the filter set next hides the very row that marks the
        // page's place.
        m_grid.MoveHead();
        ASSERT_TRUE(m_grid.SetFilter("K > 3"));  // excludes row 1: the rows after its place
        EXPECT_EQ(m_browser.Page(), Range(4, 8));
        m_grid.MoveHead();
        EXPECT_EQ(m_browser.Page(), Range(4, 8));
        // Blank text is a valid request here and clears the filter, whereas SetSort refuses
        // blanks. The move to the head below then proves that rows 1 to 3 are back.
        ASSERT_TRUE(m_grid.SetFilter(pWhere));
        EXPECT_EQ(GetFilter(m_grid), "");
        m_grid.MoveHead();
        EXPECT_EQ(m_browser.Page(), Range(1, 5));
    }
}

// ---- Iterator bar and wait cursor through the hooks ----

TEST_F(SettingsTest, IteratorBarWithoutAWindowRecordsTheRequest) {
    // With no hook installed the return value is simply the requested state, and repeating a
    // request changes nothing.
    EXPECT_TRUE(m_grid.EnableIteratorBar(true));
    EXPECT_TRUE(m_grid.EnableIteratorBar(true));
    EXPECT_FALSE(m_grid.EnableIteratorBar(false));
    EXPECT_FALSE(m_grid.EnableIteratorBar(false));
    m_browser.AddColumns({{"Id", "%d"}});
    // The bar was last requested hidden, so it is the final argument of Open that shows it. Close
    // takes it away again.
    ASSERT_TRUE(m_grid.Open("T", "Id", "K", "%d", "", "", 0, true));
    EXPECT_TRUE(m_grid.IsIteratorBarShown());
    m_grid.Close();
    EXPECT_FALSE(m_grid.IsIteratorBarShown());
}

TEST_F(SettingsTest, HooksAreCalled) {
    std::vector<std::string> calls;
    PageGridHooks hooks;
    // The hooks append to one shared list, so the test checks their order relative to each other
    // and not just how often each runs.
    hooks.enableIteratorBar = [&](bool bShow) {
        calls.push_back(bShow ? "show" : "hide");
        return bShow;
    };
    hooks.sizeIteratorBar = [&] { calls.push_back("size"); };
    hooks.beginWaitCursor = [&] { calls.push_back("wait"); };
    hooks.endWaitCursor = [&] { calls.push_back("done"); };
    m_grid.SetHooks(hooks);

    m_grid.SizeIteratorBar();  // hidden: not sized
    m_browser.AddColumns({{"Id", "%d"}});
    ASSERT_TRUE(m_grid.Open("T", "Id", "K", "%d", "", "", 0, true));
    m_grid.SizeIteratorBar();
    m_grid.MoveNextItem();  // only moves the current row: no wait cursor
    m_grid.MoveNextPage();  // last row current now
    // The move before this one stayed on the loaded page and caused no wait. Starting from the
    // last row, this one has to load rows, which accounts for the second "wait" and "done" pair.
    m_grid.MoveNextPage();
    m_grid.Close();
    // A bar that appears is sized at once, before the first page loads.
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "size", "wait", "done", "size", "wait",
                                               "done", "hide"}));
}

TEST(IteratorBarTest, ButtonHeight) {
    // The expected heights fit a sixth of the client height, rounded down, with a minimum of 30:
    // 200 / 6 gives 33, while 150 / 6 = 25 is raised to 30. 181 sits right at the limit.
    const std::pair<int, int> cases[] = {{240, 40}, {200, 33}, {150, 30}, {0, 30}, {181, 30}};
    for (const auto& [nClientHeight, nButtonHeight] : cases) {
        EXPECT_EQ(CPageGrid::IteratorButtonHeight(nClientHeight), nButtonHeight) << nClientHeight;
    }
}

// The moves run the same few texts again and again, kept prepared by the
// data source; a new sort or filter drops them (what stays prepared is what
// ran since), and so does the close.
TEST_F(SettingsTest, PreparedStatementsLastAsLongAsTheirSettings) {
    ASSERT_TRUE(OpenDefault());
    CSQLiteTableDoc& source = m_browser.m_source;
    // Moves back and forth over changing pages, so that the key values differ from round to round.
    // If they were part of the statement text, the number of prepared statements would grow past
    // the limit checked below.
    for (int i = 0; i < 8; ++i) {
        m_grid.MoveNextPage();
        m_grid.MoveNextItem();
        m_grid.MovePrevPage();
    }
    EXPECT_GT(source.GetPreparedCount(), 0u);
    EXPECT_LE(source.GetPreparedCount(), 8u) << "the texts must not depend on the values";
    // Counts the distinct statements issued since the last call, as TakeQueries empties the
    // record. The text with parameter marks is preferred where there is one, since the other
    // contains the values. Whether a row limit applies is part of the identity, but not the
    // limit's size.
    auto textsSince = [&] {
        std::set<std::pair<std::string, bool>> texts;
        for (const IssuedQuery& query : m_browser.m_doc.TakeQueries()) {
            texts.insert(
                {query.strMarked.empty() ? query.strText : query.strMarked, query.nRowCount > 0});
        }
        return texts.size();
    };
    // Called only to discard what the loop issued, so that the next count starts with SetFilter.
    textsSince();
    ASSERT_TRUE(m_grid.SetFilter("K > 2"));
    // Equal counts mean that nothing from before the new filter is still prepared; leftovers would
    // make the left side larger.
    EXPECT_EQ(source.GetPreparedCount(), textsSince());
    ASSERT_TRUE(m_grid.SetSort("Name", "%s", ""));
    EXPECT_EQ(source.GetPreparedCount(), textsSince());
    m_grid.Close();
    EXPECT_EQ(source.GetPreparedCount(), 0u);
}

}  // namespace
}  // namespace rowdeck

namespace rowdeck {
namespace {

// A data field the server does not keep unique under a table's primary key
// is refused at Open with a message that names it, the view left closed;
// where the table has no primary key the data source cannot tell, and the
// field is taken.
TEST(DataFieldTest, OneTheServerDoesNotKeepUniqueIsRefused) {
    struct Case {
        const char* pCreate;
        const char* pDataField;
        bool bOpens;
    };
    // In the third case Id is only half of the primary key, so two rows may share it and it is
    // refused. In the fourth Grp is outside the primary key but has its own UNIQUE constraint,
    // which is enough.
    const Case cases[] = {
        {"CREATE TABLE D(Id INTEGER PRIMARY KEY, Grp INTEGER, K INTEGER)", "Grp", false},
        {"CREATE TABLE D(Id INTEGER PRIMARY KEY, Grp INTEGER, K INTEGER)", "Id", true},
        {"CREATE TABLE D(Id INTEGER, Grp INTEGER, K INTEGER, PRIMARY KEY (Id, Grp))", "Id", false},
        {"CREATE TABLE D(Id INTEGER, Grp INTEGER UNIQUE, K INTEGER, PRIMARY KEY (Id, K))", "Grp",
         true},
        {"CREATE TABLE D(Id INTEGER, Grp INTEGER, K INTEGER)", "Grp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pCreate) + " by " + c.pDataField);
        // The inserted values are distinct in every column, so a refusal can only come from how
        // the table is declared, not from duplicates in its rows.
        Browser browser(
            std::string(c.pCreate) + "; INSERT INTO D VALUES (1, 7, 1), (2, 8, 2), (3, 9, 3);", 4);
        browser.AddColumns({{"Id", "%d"}, {"Grp", "%d"}});
        if (c.bOpens) {
            EXPECT_TRUE(browser.m_grid.Open("D", c.pDataField, "K", "%d", "", "", 0, false));
            continue;
        }
        // Caught by hand rather than with EXPECT_THROW because the message is examined too. An
        // exception of another type is not caught here and fails the test.
        try {
            browser.m_grid.Open("D", c.pDataField, "K", "%d", "", "", 0, false);
            ADD_FAILURE() << "opened";
        } catch (const ConversionError& error) {
            EXPECT_NE(error.Description().find(std::string("The data field ") + c.pDataField),
                      std::string::npos)
                << error.Description();
        }
        EXPECT_FALSE(browser.m_grid.IsOpen());
        EXPECT_EQ(browser.m_doc.QueryCount(), 0u) << "no page was read";
    }
}

}  // namespace
}  // namespace rowdeck
