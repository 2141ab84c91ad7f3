// The filter row's boxes as one condition: the texts with markers and with literals, the values
// in marker order, and the boxes it refuses.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/ColumnFilter.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"

namespace rowdeck {
namespace {

// Checks how text typed into filter boxes turns into SQL, comparing strings and values without
// running a query. BuildColumnFilter gives three results that must agree: a condition with ?
// markers, the same condition with literals written in, and the values in marker order. Later
// tests cover blank boxes, refused number boxes and the formats that make a box numeric. The last
// test hands a built filter to a grid's settings and checks the whole composed query, where the
// filter's values must follow those of the paging conditions.
TEST(ColumnFilterTest, EachBoxBecomesAConditionWithItsValuesBound) {
    const struct {
        bool bNumeric;
        // In a text box a leading ^ drops the front wildcard, so ^O'B gives O'B% where abc gives
        // %abc%, and a leading = asks for an exact match without LIKE.
        const char* pszTyped;
        const char* pszMarked;
        // Quotes are doubled only here, since the bound value is never parsed as SQL. Numbers keep
        // their typed spelling: 1e3 stays 1e3 although its value is 1000.
        const char* pszReadable;
        // Whole numbers are expected as I8, and numbers with a point or exponent as R8.
        QueryParameters values;
    } cases[] = {
        {true, "10", "N = ?", "N = 10", {Variant::FromI8(10)}},
        {true, " >= -2.5 ", "N >= ?", "N >= -2.5", {Variant::FromR8(-2.5)}},
        {true, "!=3", "N <> ?", "N <> 3", {Variant::FromI8(3)}},
        {true,
         "10..20",
         "(N >= ? AND N <= ?)",
         "(N >= 10 AND N <= 20)",
         {Variant::FromI8(10), Variant::FromI8(20)}},
        {true, "..1e3", "(N <= ?)", "(N <= 1e3)", {Variant::FromR8(1000)}},
        {false,
         "abc",
         "N LIKE ? ESCAPE '!'",
         "N LIKE '%abc%' ESCAPE '!'",
         {Variant::FromText("%abc%")}},
        {false,
         "^O'B",
         "N LIKE ? ESCAPE '!'",
         "N LIKE 'O''B%' ESCAPE '!'",
         {Variant::FromText("O'B%")}},
        {false,
         "5%_!",
         "N LIKE ? ESCAPE '!'",
         "N LIKE '%5!%!_!!%' ESCAPE '!'",
         {Variant::FromText("%5!%!_!!%")}},
        // '[' opens a set of characters in SQL Server's LIKE.
        {false,
         "a[1]",
         "N LIKE ? ESCAPE '!'",
         "N LIKE '%a![1]%' ESCAPE '!'",
         {Variant::FromText("%a![1]%")}},
        {false,
         "=x' OR 1=1 --",
         "N = ?",
         "N = 'x'' OR 1=1 --'",
         {Variant::FromText("x' OR 1=1 --")}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszTyped);
        const BoundFilter filter = BuildColumnFilter({{"N", "N", test.bNumeric, test.pszTyped}});
        EXPECT_EQ(filter.strMarked, test.pszMarked);
        EXPECT_EQ(filter.strReadable, test.pszReadable);
        EXPECT_EQ(filter.values, test.values);
    }
}

// A box holding only spaces counts as empty, even a numeric one, and leaves no stray AND or value
// behind.
TEST(ColumnFilterTest, EmptyBoxesAreLeftOutAndTheOthersAnded) {
    EXPECT_TRUE(BuildColumnFilter({{"A", "A", true, "  "}, {"B", "B", false, ""}}).IsEmpty());
    const BoundFilter filter =
        BuildColumnFilter({{"A", "A", true, ">1"}, {"B", "B", false, ""}, {"C", "C", false, "x"}});
    EXPECT_EQ(filter.strMarked, "A > ? AND C LIKE ? ESCAPE '!'");
    EXPECT_EQ(filter.values, (QueryParameters{Variant::FromI8(1), Variant::FromText("%x%")}));
}

TEST(ColumnFilterTest, ANumberBoxWithoutANumberIsRefused) {
    for (const char* pszTyped : {"abc", ">", "1..x", "..", "1; DROP TABLE T", "0x10"}) {
        SCOPED_TRACE(pszTyped);
        try {
            // The quoted name and the plain one differ so that the check below proves the message
            // uses the plain one.
            BuildColumnFilter({{"\"Unit Price\"", "Unit Price", true, pszTyped}});
            ADD_FAILURE() << "accepted";
        } catch (const SqlFragmentError& error) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the rest of the message may vary.
            EXPECT_EQ(error.Description().rfind("The filter of Unit Price needs a number", 0), 0u)
                << error.Description();
        }
    }
}

TEST(ColumnFilterTest, NumberFormatsMakeNumberBoxes) {
    for (const char* pszFormat : {"%d", "%.2f", "%lld", "%g", "%x"}) {
        EXPECT_TRUE(IsNumericFormat(pszFormat)) << pszFormat;
    }
    for (const char* pszFormat : {"%s", "%c", "", "Total: %s"}) {
        EXPECT_FALSE(IsNumericFormat(pszFormat)) << pszFormat;
    }
}

// A view whose settings the test sets directly, to compose queries without a table.
class FilteredGrid : public CPageGrid {
  public:
    FilteredGrid() : CPageGrid(&m_list) {}
    // Taking the settings by value leaves the caller's copy intact.
    void Set(ViewSettings settings) { m_query.SetSettings(std::move(settings)); }

  private:
    MemoryListControl m_list;
};

// The view writes the conditions after the query's own and the WHERE clause,
// and binds their values in the same order.
TEST(ColumnFilterTest, TheViewsQueriesCarryTheConditionsAndTheirValuesLast) {
    FilteredGrid grid;
    ViewSettings settings;
    settings.strTable = "Employees";
    settings.strDataField = "EmployeeID";
    settings.strOrderBy = "Name";
    settings.strOrderByFormat = "%s";
    // The OR makes the parentheses in the expected text matter: AND binds tighter, so without them
    // a row with a null Salary would skip the paging conditions.
    settings.strWhere = "Salary > 0 OR Salary IS NULL";
    settings.rowFilter =
        BuildColumnFilter({{"Name", "Name", false, "^O'B"}, {"Salary", "Salary", true, "10..20"}});
    grid.Set(settings);
    const CPagingQuery query = grid.GetQueryBuilder().ComposeQuery(
        "ASC", "=", Variant::FromText("O'Brien"), ">", 1042, "");
    EXPECT_EQ(query.strText,
              "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees WHERE (Name) = ? AND "
              "EmployeeID > ? AND (Salary > 0 OR Salary IS NULL) AND (Name LIKE ? ESCAPE '!' AND "
              "(Salary >= ? AND Salary <= ?)) ORDER BY (Name) ASC, EmployeeID ASC");
    EXPECT_EQ(query.strReadable,
              "SELECT *, (Name) AS 'Sort by (Name)' FROM Employees WHERE (Name) = 'O''Brien' AND "
              "EmployeeID > 1042 AND (Salary > 0 OR Salary IS NULL) AND (Name LIKE 'O''B%' ESCAPE "
              "'!' AND (Salary >= 10 AND Salary <= 20)) ORDER BY (Name) ASC, EmployeeID ASC");
    // Five markers take five values from left to right: two for paging, one for the Name pattern,
    // two for the Salary range. Swapping any would bind a value to the wrong column or bound.
    EXPECT_EQ(query.parameters, (QueryParameters{Variant::FromText("O'Brien"),
                                                 Variant::FromI8(1042), Variant::FromText("O'B%"),
                                                 Variant::FromI8(10), Variant::FromI8(20)}));
}

}  // namespace
}  // namespace rowdeck
