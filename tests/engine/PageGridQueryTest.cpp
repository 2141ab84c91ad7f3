// The paging query texts of CPageGrid::BuildQuery and the loading of rows by LoadRows.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "engine/SqlTextScan.h"
#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

// A view whose settings a test sets directly, to build queries without a table.
class QueryGrid : public CPageGrid {
  public:
    QueryGrid() : CPageGrid(&m_list) {}
    void Set(std::string strTable, std::string strDataField, std::string strOrderBy,
             std::string strFormat, std::string strHints, std::string strWhere) {
        m_query.SetSettings(ViewSettings{std::move(strTable), std::move(strDataField),
                                         std::move(strOrderBy), std::move(strFormat),
                                         std::move(strHints), std::move(strWhere)});
    }
    void SetWhere(std::string strWhere) {
        ViewSettings settings = m_query.GetSettings();
        settings.strWhere = std::move(strWhere);
        m_query.SetSettings(std::move(settings));
    }

  private:
    // Declared in the derived class, so it is also destroyed before the CPageGrid part that points
    // to it.
    MemoryListControl m_list;
};

// An ORDER BY clause may end in ASC or DESC (any case, after a blank): the
// key is the expression before it, and under DESC every direction and
// inequality of the browse order is written reversed.
TEST(DirectionTest, DescReversesTheQueriesOfTheBrowseOrder) {
    struct Case {
        const char* pOrderBy;
        const char* pExpected;
    };
    const Case cases[] = {
        {"Name DESC",
         "SELECT *, (Name) AS 'Sort by (Name)' FROM T WHERE (Name) < 'x' AND Id <= 3 ORDER BY "
         "(Name) DESC, Id DESC"},
        {"Name  desc ",
         "SELECT *, (Name) AS 'Sort by (Name)' FROM T WHERE (Name) < 'x' AND Id <= 3 ORDER BY "
         "(Name) DESC, Id DESC"},
        {"Name ASC",
         "SELECT *, (Name) AS 'Sort by (Name)' FROM T WHERE (Name) > 'x' AND Id >= 3 ORDER BY "
         "(Name) ASC, Id ASC"},
        {"a + b DESC",
         "SELECT *, (a + b) AS 'Sort by (a + b)' FROM T WHERE (a + b) < 'x' AND Id <= 3 ORDER "
         "BY (a + b) DESC, Id DESC"},
        // No direction word: quoted, in a comment, glued to the name, alone.
        {"\"Name DESC\"",
         "SELECT *, (\"Name DESC\") AS 'Sort by (\"Name DESC\")' FROM T WHERE (\"Name DESC\") > "
         "'x' AND Id >= 3 ORDER BY (\"Name DESC\") ASC, Id ASC"},
        {"NameDESC",
         "SELECT *, (NameDESC) AS 'Sort by (NameDESC)' FROM T WHERE (NameDESC) > 'x' AND Id >= 3 "
         "ORDER BY (NameDESC) ASC, Id ASC"},
        {"DESC",
         "SELECT *, (DESC) AS 'Sort by (DESC)' FROM T WHERE (DESC) > 'x' AND Id >= 3 ORDER BY "
         "(DESC) ASC, Id ASC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pOrderBy);
        QueryGrid grid;
        grid.Set("T", "Id", c.pOrderBy, "%s", "", "");
        EXPECT_EQ(
            grid.GetQueryBuilder().BuildQuery("ASC", ">", Variant::FromText("x"), ">=", 3, ""),
            c.pExpected);
    }
}

// One call of BuildQuery with the text it must give. The members from pDirection to pKeyFunction
// stand in the order of its arguments. An empty key or data operator leaves out that whole
// condition, and the value beside it then plays no part, which is why such cases carry an empty
// Variant or 0.
struct QueryCase {
    const char* pName;
    const char* pDirection;
    const char* pKeyOperator;
    Variant varKey;
    const char* pDataOperator;
    std::int32_t nData;
    const char* pKeyFunction;
    const char* pExpected;
};

void ExpectQueries(const QueryGrid& grid, const std::vector<QueryCase>& cases) {
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(grid.GetQueryBuilder().BuildQuery(c.pDirection, c.pKeyOperator, c.varKey,
                                                    c.pDataOperator, c.nData, c.pKeyFunction),
                  c.pExpected);
    }
}

// Walks through the queries behind the moves. The direction applies to the key and the data field
// alike, so a DESC query returns the exact reverse of the ASC order. A page step has two halves:
// rows with the same key beyond the data value ('Smith' with EmployeeID > 1042), then rows with a
// key beyond 'Smith', where the data value no longer matters and its condition is left out.
TEST(BuildQueryTest, WorkedExample) {
    QueryGrid grid;
    grid.Set("Employees", "EmployeeID", "Name", "%s", "(INDEX = IX_Name)", "Salary > 0");
    const Variant smith = Variant::FromText("Smith");
    const Variant adams = Variant::FromText("Adams");
    ExpectQueries(
        grid,
        {
            {"MoveHead", "ASC", ">=", Variant(), ">", 0, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             ">= '' AND EmployeeID > 0 AND Salary > 0 ORDER BY (Name) ASC, EmployeeID ASC"},
            {"MoveTail", "DESC", ">=", Variant(), ">", 0, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             ">= '' AND EmployeeID > 0 AND Salary > 0 ORDER BY (Name) DESC, EmployeeID DESC"},
            {"MoveNextPage step 1", "ASC", ">=", smith, ">", 1042, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             ">= 'Smith' AND EmployeeID > 1042 AND Salary > 0 ORDER BY (Name) ASC, EmployeeID "
             "ASC"},
            {"MoveNextPage step 2", "ASC", ">", smith, "", 0, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             "> 'Smith' AND Salary > 0 ORDER BY (Name) ASC, EmployeeID ASC"},
            {"MovePrevPage step 1", "DESC", "<=", adams, "<", 17, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             "<= 'Adams' AND EmployeeID < 17 AND Salary > 0 ORDER BY (Name) DESC, EmployeeID "
             "DESC"},
            {"MovePrevPage step 2", "DESC", "<", adams, "", 0, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             "< 'Adams' AND Salary > 0 ORDER BY (Name) DESC, EmployeeID DESC"},
            {"GotoItem the row itself", "DESC", "=", smith, "=", 1042, "",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
             "= 'Smith' AND EmployeeID = 1042 AND Salary > 0 ORDER BY (Name) DESC, EmployeeID "
             "DESC"},
            {"SeekItem Sm", "ASC", "LIKE", Variant::FromText("Sm%"), "", 0, "LTRIM",
             "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE "
             "LTRIM((Name)) LIKE 'Sm%' AND Salary > 0 ORDER BY (Name) ASC, EmployeeID ASC"},
        });
    // Without a key operator the new sort column appears only in the alias and in ORDER BY, so the
    // row is found by EmployeeID alone, whatever its Salary. The empty hint must leave one blank
    // between the table and WHERE, not two.
    grid.Set("Employees", "EmployeeID", "Salary", "%.2f", "", "Salary > 0");
    ExpectQueries(grid, {
                            {"SetSort to Salary", "ASC", "", Variant(), "=", 1042, "",
                             "SELECT *, (Salary) AS 'Sort by (Salary)' FROM Employees WHERE "
                             "EmployeeID = 1042 AND Salary > 0 ORDER BY (Salary) ASC, EmployeeID "
                             "ASC"},
                        });
}

// Covers the parts that can be absent. With no key condition, no data condition and no filter, the
// word WHERE has to go as well. An apostrophe in a text key is doubled inside its quotes, and a
// negative data value is written with its sign.
TEST(BuildQueryTest, EdgeCases) {
    QueryGrid grid;
    grid.Set("Employees", "EmployeeID", "Name", "%s", "", "");
    ExpectQueries(
        grid, {
                  {"no hints, no WHERE", "ASC", ">=", Variant(), ">", 0, "",
                   "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees WHERE (Name) >= '' AND "
                   "EmployeeID > 0 ORDER BY (Name) ASC, EmployeeID ASC"},
                  {"no condition at all", "ASC", "", Variant(), "", 0, "",
                   "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees ORDER BY (Name) ASC, "
                   "EmployeeID ASC"},
                  {"apostrophe", "ASC", "=", Variant::FromText("O'Brien"), "", 0, "",
                   "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees WHERE (Name) = 'O''Brien' "
                   "ORDER BY (Name) ASC, EmployeeID ASC"},
                  {"negative data value", "DESC", "<=", Variant::FromText("A"), "<", -5, "",
                   "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees WHERE (Name) <= 'A' AND "
                   "EmployeeID < -5 ORDER BY (Name) DESC, EmployeeID DESC"},
              });
}

// The literal of a key under each kind of ORDER BY format.
TEST(BuildQueryTest, KeyLiterals) {
    struct Case {
        const char* pFormat;
        Variant varKey;
        const char* pLiteral;
    };
    const Case cases[] = {
        {"%s", Variant(), "''"},
        {"%d", Variant(), "0"},
        {"%f", Variant(), "0.000000"},
        {"%.2f", Variant(), "0.00"},
        {"%.2f", Variant::FromR8(52000.5), "52000.50"},
        {"%S", Variant::FromText("it's"), "'it''s'"},
        {"%d", Variant::FromI8(-42), "-42"},
        // Character keys are quoted like text keys.
        {"%c", Variant::FromUI1('A'), "'A'"},
        {"%C", Variant::FromUI1('\''), "''''"},
        {"%c", Variant(), "''"},
    };
    QueryGrid grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pFormat) + " -> " + c.pLiteral);
        grid.Set("T", "Id", "K", c.pFormat, "", "");
        EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", ">=", c.varKey, "", 0, ""),
                  std::string("SELECT *, (K) AS 'Sort by (K)' FROM T WHERE (K) >= ") + c.pLiteral +
                      " ORDER BY (K) ASC, Id ASC");
    }
}

// A clause with OR at its top level is parenthesised, every other one is written verbatim.
TEST(BuildQueryTest, WhereClauseWithTopLevelOr) {
    struct Case {
        const char* pWhere;
        const char* pWritten;
    };
    const Case cases[] = {
        {"A = 1 OR B = 2", "(A = 1 OR B = 2)"},
        {"Salary > 0", "Salary > 0"},
        {"(A = 1 OR B = 2) AND C = 3", "(A = 1 OR B = 2) AND C = 3"},
        {"a = 1 or b = 2", "(a = 1 or b = 2)"},
        {"(A = 1)OR(B = 2)", "((A = 1)OR(B = 2))"},
        {"A = 1 AND B = 2 Or C = 3", "(A = 1 AND B = 2 Or C = 3)"},
        {"Name = 'X OR Y'", "Name = 'X OR Y'"},
        {"Name = 'it''s OR' AND B = 1", "Name = 'it''s OR' AND B = 1"},
        {"[A OR B] = 1", "[A OR B] = 1"},
        {"\"Or\" = 1", "\"Or\" = 1"},
        {"ORDERS > 1 AND COLOR = 2 AND ORx = 3", "ORDERS > 1 AND COLOR = 2 AND ORx = 3"},
        {"F(A OR B) = 1", "F(A OR B) = 1"},
        {"a=1 /* it's */ OR b=2", "(a=1 /* it's */ OR b=2)"},
        {"a = 1 -- it's\nOR b = 2", "(a = 1 -- it's\nOR b = 2)"},
        {"a = 1/**/OR b = 2", "(a = 1/**/OR b = 2)"},
        {"a = 1 /* x OR y */ AND b = 2", "a = 1 /* x OR y */ AND b = 2"},
        {"a = 1 -- x OR y\n AND b = 2", "a = 1 -- x OR y\n AND b = 2"},
        {"a = 1 /* not closed OR", "a = 1 /* not closed OR"},
        {"a = 1 - -b OR c = 2", "(a = 1 - -b OR c = 2)"},
        {"a = 2/3 OR b = 4", "(a = 2/3 OR b = 4)"},
        // A line comment at the end would swallow the ORDER BY: a line feed ends it.
        {"a = 1 -- note", "a = 1 -- note\n"},
        {"a = 1 OR b = 2 -- c", "(a = 1 OR b = 2 -- c\n)"},
        {"a = 1 /* -- */", "a = 1 /* -- */"},
        {"Name = '-- x'", "Name = '-- x'"},
    };
    QueryGrid grid;
    grid.Set("T", "Id", "K", "%d", "", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhere);
        grid.SetWhere(c.pWhere);
        EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", "", Variant(), ">", 0, ""),
                  std::string("SELECT *, (K) AS 'Sort by (K)' FROM T WHERE Id > 0 AND ") +
                      c.pWritten + " ORDER BY (K) ASC, Id ASC");
    }
}

TEST(BuildQueryTest, LineCommentInTheHintsIsEnded) {
    QueryGrid grid;
    grid.Set("T", "Id", "K", "%d", "INDEXED BY ix -- fastest", "");
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", "", Variant(), ">", 0, ""),
              "SELECT *, (K) AS 'Sort by (K)' FROM T INDEXED BY ix -- fastest\n WHERE Id > 0 ORDER "
              "BY (K) ASC, Id ASC");
}

// The alias is a string literal: an apostrophe in the ORDER BY clause is doubled there.
TEST(BuildQueryTest, ApostropheInTheOrderByClause) {
    QueryGrid grid;
    grid.Set("T", "Id", "COALESCE(Name, '')", "%s", "", "");
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", "", Variant(), "", 0, ""),
              "SELECT *, (COALESCE(Name, '')) AS 'Sort by (COALESCE(Name, ''''))' FROM T ORDER BY "
              "(COALESCE(Name, '')) ASC, Id ASC");
}

// A data source with no rows whose quoting of the alias can change while it
// stays the same object, as it does when the application reconnects.
class QuotingDoc : public CTableDoc {
  public:
    std::string QuoteAlias(const std::string& alias) const override {
        return m_strQuote + alias + m_strQuote;
    }
    std::string m_strQuote = "\"";

  protected:
    bool DoOpen(const std::string&, const QueryParameters*, int) override { return false; }
    bool DoMoveNext() override { return false; }
    void DoClose() override {}
    Variant DoGetFieldValue(const std::string&) override { return Variant(); }
};

// Every setting a query is built from counts at once, however it changed;
// the data source's quoting of the alias from the next Open on.
TEST(BuildQueryTest, EachQueryFollowsTheSettingsOfTheMoment) {
    QueryGrid grid;
    grid.Set("T", "Id", "K", "%d", "", "");
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", ">", Variant::FromI4(5), "", 0, ""),
              "SELECT *, (K) AS 'Sort by (K)' FROM T WHERE (K) > 5 ORDER BY (K) ASC, Id ASC");
    grid.Set("U", "No", "L", "%.1f", "INDEXED BY ix", "L < 9");
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("DESC", ">", Variant::FromI4(5), "", 0, ""),
              "SELECT *, (L) AS 'Sort by (L)' FROM U INDEXED BY ix WHERE (L) > 5.0 AND L < 9 "
              "ORDER BY (L) DESC, No DESC");
    QuotingDoc document;
    grid.SetDocument(&document);
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", "", Variant(), "", 0, ""),
              "SELECT *, (L) AS \"Sort by (L)\" FROM U INDEXED BY ix WHERE L < 9 ORDER BY (L) "
              "ASC, No ASC");
    document.m_strQuote = "`";
    ASSERT_TRUE(grid.AddColumn("L", "%.1f", "L", LVCFMT_LEFT, 50));
    ASSERT_TRUE(grid.Open("U", "No", "L", "%.1f", "INDEXED BY ix", "L < 9", 0, false));
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", "", Variant(), "", 0, ""),
              "SELECT *, (L) AS `Sort by (L)` FROM U INDEXED BY ix WHERE L < 9 ORDER BY (L) ASC, "
              "No ASC");
}

// The key travels as a parameter, so a key that the ORDER BY format cannot
// convert still runs; the readable text shows it as it is.
TEST(BuildQueryTest, KeyTheFormatCannotConvert) {
    QueryGrid grid;
    grid.Set("T", "Id", "Name", "%d", "", "");
    const Variant smith = Variant::FromText("Smith");
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("ASC", ">=", smith, "", 0, ""),
              "SELECT *, (Name) AS 'Sort by (Name)' FROM T WHERE (Name) >= Smith ORDER BY (Name) "
              "ASC, Id ASC");
    const CPagingQuery query = grid.GetQueryBuilder().ComposeQuery("ASC", ">=", smith, "", 0, "");
    EXPECT_EQ(query.parameters, QueryParameters{smith});
}

// The executed text has a marker for each value, the values in marker order,
// and it is the same for every key and data value of one kind of query.
TEST(BuildQueryTest, ExecutedTextHasMarkers) {
    QueryGrid grid;
    grid.Set("Employees", "EmployeeID", "Name", "%s", "(INDEX = IX_Name)", "Salary > 0");
    const CPagingQuery query = grid.GetQueryBuilder().ComposeQuery(
        "ASC", "=", Variant::FromText("O'Brien"), ">", 1042, "");
    EXPECT_EQ(query.strText,
              "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
              "= ? AND EmployeeID > ? AND Salary > 0 ORDER BY (Name) ASC, EmployeeID ASC");
    EXPECT_EQ(query.parameters,
              (QueryParameters{Variant::FromText("O'Brien"), Variant::FromI8(1042)}));
    EXPECT_EQ(query.strReadable, grid.GetQueryBuilder().BuildQuery(
                                     "ASC", "=", Variant::FromText("O'Brien"), ">", 1042, ""));
    EXPECT_EQ(grid.GetQueryBuilder()
                  .ComposeQuery("ASC", "=", Variant::FromText("a\\b"), ">", -7, "")
                  .strText,
              query.strText);
    EXPECT_EQ(grid.GetQueryBuilder().BuildQuery("DESC", "IS NULL", Variant(), "<", 5, ""),
              "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees (INDEX = IX_Name) WHERE (Name) "
              "IS NULL AND EmployeeID < 5 AND Salary > 0 ORDER BY (Name) DESC, EmployeeID DESC");
    EXPECT_EQ(
        grid.GetQueryBuilder().ComposeQuery("DESC", "IS NULL", Variant(), "<", 5, "").parameters,
        QueryParameters{Variant::FromI8(5)});
}

// ---- LoadRows against a real database ----

constexpr const char* kPeople =
    "CREATE TABLE People(Id INTEGER, Name TEXT, Salary REAL);"
    "INSERT INTO People VALUES (1, 'Adams', 10.5), (2, 'Baker', NULL), (3, 'Clark', 30),"
    " (NULL, 'Nobody', 40), (5, NULL, 50);";

class LoadRowsTest : public ::testing::Test {
  protected:
    LoadRowsTest() : m_browser(kPeople, 10) {
        m_browser.AddColumns({{"Name", "%s"}, {"Salary", "%.1f"}});
        EXPECT_TRUE(m_browser.m_grid.Open("People", "Id", "Name", "%s", "", "", 0, false));
        m_browser.m_doc.TakeQueries();
    }
    std::vector<std::int32_t> Buffer() const {
        std::vector<std::int32_t> data;
        for (const CTableRow& row : m_browser.m_grid.GetRows()) {
            data.push_back(row.nData);
        }
        return data;
    }
    std::string AllRows(const char* pDirection) const {
        return m_browser.m_grid.GetQueryBuilder().BuildQuery(pDirection, "", Variant(), "", 0, "");
    }
    Browser m_browser;
};

TEST_F(LoadRowsTest, RowsCarryTextsDataAndKey) {
    CPageGrid& grid = m_browser.m_grid;
    // The last argument clears the buffer first; without it these rows would follow the ones that
    // Open loaded.
    ASSERT_TRUE(grid.LoadRows(CPageGrid::Placement::Tail, AllRows("ASC"), 10, true));
    // NULL sorts first in SQLite.
    EXPECT_EQ(Buffer(), (std::vector<std::int32_t>{5, 1, 2, 3, 0}));
    const CTableRow& nullName = grid.GetRows()[0];
    // A NULL key stays an empty Variant although its cell shows an empty text, so it can still be
    // told apart from a key that is an empty string.
    EXPECT_TRUE(nullName.varKey.IsEmpty());
    EXPECT_EQ(nullName.listTexts, (std::vector<std::string>{"", "50.0"}));
    const CTableRow& baker = grid.GetRows()[2];
    EXPECT_EQ(baker.varKey, Variant::FromText("Baker"));
    // Baker's Salary is NULL, and the cell under %.1f shows it as zero.
    EXPECT_EQ(baker.listTexts, (std::vector<std::string>{"Baker", "0.0"}));
    EXPECT_EQ(grid.GetRows()[4].listTexts[0], "Nobody");  // NULL data field: data value 0
    EXPECT_FALSE(m_browser.m_doc.IsQueryOpen());
    EXPECT_TRUE(m_browser.m_doc.CallsInOrder());
}

TEST_F(LoadRowsTest, BackwardRowsGoInFrontInScreenOrder) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.LoadRows(
        CPageGrid::Placement::Tail,
        grid.GetQueryBuilder().BuildQuery("ASC", "=", Variant::FromText("Nobody"), "", 0, ""), 1,
        true));
    ASSERT_TRUE(grid.LoadRows(
        CPageGrid::Placement::Head,
        grid.GetQueryBuilder().BuildQuery("DESC", "<", Variant::FromText("Nobody"), "", 0, ""), 3,
        false));
    // Clark, Baker, Adams arrive nearest first and end up in front of Nobody.
    EXPECT_EQ(Buffer(), (std::vector<std::int32_t>{1, 2, 3, 0}));
}

TEST_F(LoadRowsTest, RowCountLimitsTheRows) {
    ASSERT_TRUE(m_browser.m_grid.LoadRows(CPageGrid::Placement::Tail, AllRows("DESC"), 2, true));
    // From the end of the order come Nobody, whose NULL Id counts as 0, and then Clark.
    EXPECT_EQ(Buffer(), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(m_browser.m_doc.TakeQueries(), (std::vector<IssuedQuery>{{AllRows("DESC"), 2}}));
}

// A non-positive row count would mean "no limit" to the data source: nothing is run.
TEST_F(LoadRowsTest, NonPositiveRowCountRunsNothing) {
    CPageGrid& grid = m_browser.m_grid;
    // The clear flag works even when no query is run: with false the row loaded before stays, with
    // true the buffer ends up empty.
    for (int nRowCount : {0, -1}) {
        SCOPED_TRACE(nRowCount);
        ASSERT_TRUE(grid.LoadRows(CPageGrid::Placement::Tail, AllRows("ASC"), 1, true));
        EXPECT_FALSE(grid.LoadRows(CPageGrid::Placement::Tail, AllRows("ASC"), nRowCount, false));
        EXPECT_EQ(Buffer(), (std::vector<std::int32_t>{5}));
        EXPECT_FALSE(grid.LoadRows(CPageGrid::Placement::Tail, AllRows("ASC"), nRowCount, true));
        EXPECT_TRUE(Buffer().empty());
    }
    // One query for each pass of the loop, both from the load with a row count of 1.
    EXPECT_EQ(m_browser.m_doc.TakeQueries().size(), 2u);
}

TEST_F(LoadRowsTest, EmptyResultKeepsTheBufferUnlessCleared) {
    CPageGrid& grid = m_browser.m_grid;
    ASSERT_TRUE(grid.LoadRows(CPageGrid::Placement::Tail, AllRows("ASC"), 1, true));
    const std::string strNone =
        grid.GetQueryBuilder().BuildQuery("ASC", "=", Variant::FromText("Zed"), "", 0, "");
    EXPECT_FALSE(grid.LoadRows(CPageGrid::Placement::Tail, strNone, 5, false));
    EXPECT_EQ(Buffer().size(), 1u);
    EXPECT_FALSE(grid.LoadRows(CPageGrid::Placement::Tail, strNone, 5, true));
    EXPECT_TRUE(Buffer().empty());
    EXPECT_FALSE(m_browser.m_doc.IsQueryOpen());
}

// A cell that its format cannot convert throws, and the result set is closed.
TEST_F(LoadRowsTest, ConversionErrorClosesTheResultSet) {
    // Needs a view of its own, because the fixture has already opened one that shows Name as text.
    // The sort key here is Id under %d, which converts, so the exception can only come from a Name
    // cell such as 'Adams'.
    Browser browser(kPeople, 10);
    browser.AddColumns({{"Name", "%d"}});
    CPageGrid& grid = browser.m_grid;
    EXPECT_THROW(grid.Open("People", "Id", "Id", "%d", "", "", 0, false), ConversionError);
    // After the exception the grid must not pass for open, and the result set must be closed
    // although LoadRows was left early.
    EXPECT_FALSE(grid.IsOpen());
    EXPECT_FALSE(browser.m_doc.IsQueryOpen());
    EXPECT_TRUE(browser.m_doc.CallsInOrder());
}

// An ORDER BY clause with a string literal in it still finds its sort column.
TEST(LoadRowsAliasTest, OrderByClauseWithApostrophes) {
    Browser browser(kPeople, 10);
    browser.AddColumns({{"Name", "%s"}});
    // The key is read from the row by the name of its column, which holds single apostrophes where
    // the alias literal has them doubled. The two must agree or no key is found. The row with no
    // name gets the key 'x', which sorts after 'Nobodyx' because SQLite compares bytes and
    // capitals come first.
    ASSERT_TRUE(
        browser.m_grid.Open("People", "Id", "COALESCE(Name, '') || 'x'", "%s", "", "", 0, false));
    // The row whose Id is NULL shows with data value 0, in its place.
    EXPECT_EQ(browser.Page(), (std::vector<std::int32_t>{1, 2, 3, 0, 5}));
    EXPECT_EQ(browser.m_grid.GetKeys().at(5), Variant::FromText("x"));
}

}  // namespace
}  // namespace rowdeck

namespace rowdeck {
namespace {

// A query the data source refuses reaches the caller with its readable text,
// the values written in, for the error details and the log.
TEST(LoadRowsErrorTest, ErrorCarriesTheReadableQuery) {
    Browser browser(NumberedRows(5), 3);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    browser.m_grid.SetCurrentItem(2);
    try {
        browser.m_grid.SetFilter("NoSuchColumn = 'it''s'");
        FAIL() << "no DatabaseError";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.Sql(),
                  "SELECT *, (K) AS 'Sort by (K)' FROM T WHERE (K) = (SELECT (K) FROM T WHERE Id "
                  "= 1) AND Id >= 1 AND NoSuchColumn = 'it''s' ORDER BY (K) ASC, Id ASC");
    }
}

}  // namespace
}  // namespace rowdeck

namespace rowdeck {
namespace {

// 2,000 columns: as many as SQLite puts in one result, so SELECT * with the
// sort column could not run at all.
std::string WideTable() {
    std::string script = "CREATE TABLE W(Id INTEGER PRIMARY KEY";
    for (int i = 1; i < 1999; ++i) {
        script += ", c" + std::to_string(i) + " INTEGER DEFAULT " + std::to_string(i);
    }
    script += ", \"last one\" TEXT DEFAULT 'z');";
    script +=
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 30)"
        " INSERT INTO W(Id) SELECT i FROM s;";
    return script;
}

// The queries select the view's columns, the data field and the sort key,
// not every column of the table.
TEST(SelectListTest, AWideTableBrowsesOnTheColumnsTheViewShows) {
    Browser browser(WideTable(), 10);
    browser.AddColumns({{"c1", "%d"}, {"last one", "%s"}, {"ID", "%d"}});
    ASSERT_TRUE(browser.m_grid.Open("W", "Id", "c2 + Id", "%d", "", "", 0, false));
    browser.m_grid.MoveTail();
    EXPECT_EQ(browser.Page(), Range(21, 30));
    EXPECT_EQ(browser.m_list.GetItemText(9, 1), "z");
    browser.m_grid.MoveHead();
    EXPECT_EQ(browser.Page(), Range(1, 10));
    int nPageQueries = 0;
    for (const std::string& text : browser.QueryTexts()) {
        if (text.find(" FROM W") != std::string::npos &&
            text.find("ORDER BY") != std::string::npos) {
            ++nPageQueries;
            EXPECT_EQ(text.rfind("SELECT Id, c1, \"last one\", (c2 + Id) AS", 0), 0u) << text;
        }
    }
    EXPECT_GT(nPageQueries, 0);
}

// A sort key the view shows travels once: where the ORDER BY clause names a
// display field as the select list writes it, the page reads the key from
// that column and sends no sort alias. An expression, another spelling of the
// name, or a display column that reads the alias keep the alias.
TEST(SelectListTest, AKeyTheViewShowsIsSelectedOnce) {
    struct Case {
        const char* pOrderBy;
        bool bAliasColumn;  // a display column reads the sort alias
        bool bAliasSent;
    };
    const Case cases[] = {{"Name", false, false},
                          {"Name DESC", false, false},
                          {"name", false, true},
                          {"(Name)", false, true},
                          {"Name", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pOrderBy) + (c.bAliasColumn ? ", alias shown" : ""));
        Browser browser(NumberedRows(25), 10);
        browser.AddColumns({{"Id", "%d"}, {"Name", "%s"}});
        const std::string strKey = SplitSortDirection(c.pOrderBy).strExpression;
        if (c.bAliasColumn) {
            browser.AddColumns({{"Sort by (" + strKey + ")", "%s"}});
        }
        ASSERT_TRUE(browser.m_grid.Open("T", "Id", c.pOrderBy, "%s", "", "", 0, false));
        const bool bDescending = SplitSortDirection(c.pOrderBy).bDescending;
        const auto pages = [&](std::int32_t nFirst, std::int32_t nLast) {
            std::vector<std::int32_t> ids = Range(nFirst, nLast);
            return bDescending ? std::vector<std::int32_t>(ids.rbegin(), ids.rend()) : ids;
        };
        browser.m_grid.MoveNextPage();
        browser.m_grid.MoveNextPage();
        EXPECT_EQ(browser.Page(), bDescending ? pages(6, 15) : pages(11, 20));
        browser.m_grid.MoveTail();
        EXPECT_EQ(browser.Page(), bDescending ? pages(1, 10) : pages(16, 25));
        browser.m_grid.MovePrevPage();
        browser.m_grid.MovePrevPage();
        EXPECT_EQ(browser.Page(), bDescending ? pages(11, 20) : pages(6, 15));
        if (c.bAliasColumn) {
            EXPECT_EQ(browser.m_list.GetItemText(0, 2), browser.m_list.GetItemText(0, 1));
        }
        int nPageQueries = 0;
        for (const std::string& text : browser.QueryTexts()) {
            if (text.find("ORDER BY") != std::string::npos) {
                ++nPageQueries;
                EXPECT_EQ(text.find("Sort by") != std::string::npos, c.bAliasSent) << text;
            }
        }
        EXPECT_GT(nPageQueries, 0);
    }
}

}  // namespace
}  // namespace rowdeck
