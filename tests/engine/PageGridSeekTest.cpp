// CPageGrid::SeekItem: prefix seek for text sort keys, exact seek for the others.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Error.h"
#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

constexpr const char* kNames =
    "CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER);"
    "INSERT INTO T VALUES (1, 'Smith', 10), (2, '  Smythe', 42), (3, 'Adams', 42),"
    " (4, 'O''Brien', 7), (5, 'O''Neil', 8), (7, '50 cent', 42), (8, 'Sm        end', 9),"
    " (9, 'Smi', 11), (10, NULL, 12), (11, 'Zed', 13), (12, 'Baker', 14);";

std::string Condition(const std::string& strQuery) {
    const std::size_t nStart = strQuery.find(" WHERE ") + 7;
    return strQuery.substr(nStart, strQuery.find(" ORDER BY ") - nStart);
}

TEST(SeekItemTest, Cases) {
    struct Case {
        const char* pFormat;
        Variant value;
        const char* pCondition;
        std::int32_t nFound;  // 0: not found
        // A plain prefix holds the key to the ranges that can hold a match
        // before the same LIKE, so that an index serves it.
        bool bThroughRanges = true;
    };
    const Case cases[] = {
        // Leading blanks of the stored key do not count, and it sorts first.
        {"%s", Variant::FromText("Sm"), "LTRIM((Name)) LIKE 'Sm%'", 2},
        {"%s", Variant::FromText("Smit"), "LTRIM((Name)) LIKE 'Smit%'", 1},
        {"%s", Variant::FromText("O'B"), "LTRIM((Name)) LIKE 'O''B%'", 4},
        // "%" typed is a wildcard: every key beginning with 5.
        {"%s", Variant::FromText("5%"), "LTRIM((Name)) LIKE '5%%'", 7, false},
        // An empty text finds the first non-NULL key.
        {"%s", Variant::FromText(""), "LTRIM((Name)) LIKE '%'", 2},
        {"%S", Variant::FromText("Ba"), "LTRIM((Name)) LIKE 'Ba%'", 12},
        {"%-10s", Variant::FromText("Sm"), "LTRIM((Name)) LIKE 'Sm        %'", 8},
        // The pattern is the typed text under the format, then "%": a prefix,
        // as with every text format.
        {"%.3s", Variant::FromText("Smith"), "LTRIM((Name)) LIKE 'Smi%'", 9},
        {"%s", Variant::FromText("Q"), "LTRIM((Name)) LIKE 'Q%'", 0},
        // A prefix that reads as a number, and one behind a blank, are scanned for.
        {"%s", Variant::FromText("50"), "LTRIM((Name)) LIKE '50%'", 7, false},
        {"%s", Variant::FromText(" Sm"), "LTRIM((Name)) LIKE ' Sm%'", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pCondition);
        Browser browser(kNames, 4);
        ASSERT_TRUE(browser.OpenT("Name", c.pFormat));
        const std::vector<std::int32_t> page = browser.Page();
        CTableRow found;
        found.nData = -1;
        EXPECT_EQ(browser.m_grid.SeekItem(c.value, found), c.nFound != 0);
        const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
        ASSERT_EQ(queries.size(), 1u);
        const std::string strCondition = Condition(queries[0].strText);
        if (c.bThroughRanges) {
            EXPECT_EQ(strCondition.rfind("(((Name) >= '", 0), 0u) << strCondition;
            EXPECT_EQ(strCondition.substr(strCondition.find(")) AND LTRIM") + 7), c.pCondition)
                << strCondition;
        } else {
            EXPECT_EQ(strCondition, c.pCondition);
        }
        EXPECT_EQ(queries[0].nRowCount, 1);
        EXPECT_EQ(found.nData, c.nFound != 0 ? c.nFound : -1);
        // Seeking does not change the screen.
        EXPECT_EQ(browser.Page(), page);
        EXPECT_EQ(browser.Current(), 0);
    }
}

TEST(SeekItemTest, NumericKeyIsFoundExactly) {
    Browser browser(kNames, 4);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    CTableRow found;
    ASSERT_TRUE(browser.m_grid.SeekItem(Variant::FromI4(42), found));
    EXPECT_EQ(
        browser.m_doc.TakeQueries(),
        (std::vector<IssuedQuery>{{"SELECT Id, Name, (K) AS 'Sort by (K)' FROM T WHERE (K) = 42 "
                                   "ORDER BY (K) ASC, Id ASC",
                                   1}}));
    // Among several rows with the key, the smallest data value.
    EXPECT_EQ(found.nData, 2);
    EXPECT_EQ(found.varKey, Variant::FromI8(42));
    EXPECT_EQ(found.listTexts, (std::vector<std::string>{"2", "  Smythe"}));
    EXPECT_FALSE(browser.m_grid.SeekItem(Variant::FromI4(41), found));
    EXPECT_TRUE(browser.m_grid.GetRows().empty());
}

// The application shows the found row with GotoItem: at the bottom of its page.
TEST(SeekItemTest, FoundRowGoesToTheBottom) {
    Browser browser(kNames, 3);
    ASSERT_TRUE(browser.OpenT("Name", "%s"));
    CTableRow found;
    ASSERT_TRUE(browser.m_grid.SeekItem(Variant::FromText("Sm"), found));
    // Near the start (after the row whose Name is NULL): the first page with the row current.
    ASSERT_TRUE(browser.m_grid.GotoItem(found.varKey, found.nData));
    EXPECT_EQ(browser.Page(), (std::vector<std::int32_t>{10, 2, 7}));
    EXPECT_EQ(browser.Current(), 1);
    ASSERT_TRUE(browser.m_grid.SeekItem(Variant::FromText("sMi"), found));  // LIKE ignores case
    ASSERT_TRUE(browser.m_grid.GotoItem(found.varKey, found.nData));
    EXPECT_EQ(browser.Page(), (std::vector<std::int32_t>{5, 8, 9}));  // Smi, not Smith
    EXPECT_EQ(browser.Current(), 2);
}

TEST(SeekItemTest, RowsTheFilterHidesAreNotFound) {
    Browser browser(kNames, 4);
    ASSERT_TRUE(browser.OpenT("Name", "%s", "Id > 100"));
    CTableRow found;
    EXPECT_FALSE(browser.m_grid.SeekItem(Variant::FromText(""), found));
    EXPECT_TRUE(browser.Page().empty());
    ASSERT_TRUE(browser.m_grid.SetFilter("Id <> 2"));
    EXPECT_TRUE(browser.m_grid.SeekItem(Variant::FromText("Sm"), found));
    EXPECT_EQ(found.nData, 8);
}

// Through an index the seek asks each range for its first row that passes the WHERE clause
// and the filter row with its bound values, in either direction: the row that the server's
// own LIKE query gives first. One statement for each five letters typed; a longer prefix
// first asks which spellings of its first letters keys begin with (for "smythe" none: the
// key is behind blanks).
TEST(SeekItemTest, ThroughTheRangesTheFilterStillHolds) {
    const std::string script = std::string(kNames) + "CREATE INDEX ixName ON T(Name, Id);";
    for (const char* pDirection : {"", " DESC"}) {
        SCOPED_TRACE(pDirection);
        Browser browser(script, 4);
        ASSERT_TRUE(browser.OpenT(std::string("Name") + pDirection, "%s", "Id <> 9"));
        ASSERT_TRUE(browser.m_grid.SetRowFilter({"Id < ?", "Id < 12", {Variant::FromI8(12)}}));
        for (const char* pTyped : {"sm", "SMI", "o'", "Z", "ba", "q", "smythe", "O'BRIEN"}) {
            SCOPED_TRACE(pTyped);
            const Variant pattern = Variant::FromText(std::string(pTyped) + "%");
            std::int64_t nExpected = -1;
            if (browser.m_source.OpenBoundQuery(
                    std::string("SELECT Id FROM T WHERE LTRIM(Name) LIKE ? AND Id <> 9 AND Id < 12"
                                " ORDER BY Name") +
                        pDirection + ", Id" + pDirection,
                    {pattern}, 1)) {
                nExpected = browser.m_source.GetFieldValue("Id").ToI8();
            }
            browser.m_source.CloseQuery();
            browser.m_doc.TakeQueries();
            CTableRow found;
            found.nData = -1;
            EXPECT_EQ(browser.m_grid.SeekItem(Variant::FromText(pTyped), found), nExpected != -1);
            EXPECT_EQ(found.nData, nExpected);
            const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
            EXPECT_EQ(queries.size(), std::strlen(pTyped) > 5 ? 2u : 1u);
            for (const IssuedQuery& query : queries) {
                EXPECT_NE(query.strMarked.find(") AS s0"), std::string::npos);  // ranges asked
            }
        }
    }
}

TEST(SeekItemTest, ClosedViewFindsNothing) {
    Browser browser(kNames, 4);
    CTableRow found;
    EXPECT_FALSE(browser.m_grid.SeekItem(Variant::FromText("Sm"), found));
    EXPECT_EQ(browser.m_doc.QueryCount(), 0u);
}

TEST(SeekItemTest, ValueTheFormatCannotConvert) {
    Browser browser(kNames, 4);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    CTableRow found;
    EXPECT_THROW(browser.m_grid.SeekItem(Variant::FromText("forty"), found), ConversionError);
    EXPECT_EQ(browser.m_doc.QueryCount(), 0u);
    EXPECT_EQ(browser.Page().size(), 4u);
}

}  // namespace
}  // namespace rowdeck
