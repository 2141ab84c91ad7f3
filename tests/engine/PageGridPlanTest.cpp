// What the moves cost the server: queries per move on runs of equal keys, and the plans SQLite
// makes of the texts the engine ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

// T with runs of 25 rows per key (keys 0..7), NULL keys for every ninth
// row, and the index a browse by K needs: (K, Id).
std::string RunsWithIndex() {
    return "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K INTEGER);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 200)"
           " INSERT INTO T SELECT i, printf('Row%03d', i), CASE WHEN i % 9 = 0 THEN NULL"
           " ELSE i / 25 END FROM s;"
           "CREATE INDEX ixKId ON T(K, Id);";
}

// The steps of SQLite's plan of a query the view ran.
std::vector<std::string> PlanOf(Browser& browser, const IssuedQuery& query) {
    browser.m_source.OpenBoundQuery("EXPLAIN QUERY PLAN " + query.strMarked, query.parameters, 0);
    std::vector<std::string> plan;
    while (!browser.m_source.IsEOF()) {
        plan.push_back(browser.m_source.GetFieldValue("detail").ToText());
        browser.m_source.MoveNext();
    }
    browser.m_source.CloseQuery();
    return plan;
}

// T with text keys in runs of 20 that share their first six characters in
// three spellings, some behind a blank, NULL keys for every eleventh row, and
// an index on K.
std::string GroupsWithIndex() {
    return "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K TEXT);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300)"
           " INSERT INTO T SELECT i, printf('Row%03d', i), CASE WHEN i % 11 = 0 THEN NULL"
           " WHEN i % 7 = 0 THEN printf(' group %03d', i / 20)"
           " WHEN i % 5 = 0 THEN printf('GROUP %03d', i / 20)"
           " ELSE printf('Group %03d', i / 20) END FROM s;"
           "CREATE INDEX ixK ON T(K);";
}

// Every move, from places inside runs, at their ends and across the NULL keys.
void MoveEverywhere(CPageGrid& grid) {
    for (int i = 0; i < 30; ++i) {
        grid.MoveNextPage();
    }
    for (int i = 0; i < 30; ++i) {
        grid.MovePrevPage();
    }
    grid.MoveTail();
    for (int i = 0; i < 30; ++i) {
        grid.MovePrevItem();
    }
    grid.MoveHead();
    for (int i = 0; i < 30; ++i) {
        grid.MoveNextItem();
    }
    grid.GotoItem(Variant::FromI8(3), 75);
    grid.GotoItem(Variant(), 27);
    grid.Refresh();
    CTableRow found;
    grid.SeekItem(Variant::FromI4(5), found);
}

// A page move inside a run of equal keys is one query; at the end of the run
// it is two: the rest of the run, then the keys beyond it.
TEST(PlanTest, PageMovesOnARunCostAtMostTwoQueries) {
    Browser browser(RunsWithIndex(), 4);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    CPageGrid& grid = browser.m_grid;
    for (int nPage = 0; nPage < 60; ++nPage) {
        grid.SetCurrentItem(3);
        browser.m_doc.TakeQueries();
        grid.MoveNextPage();
        const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
        if (browser.Page().back() == 200) {
            break;  // the last page: the fallback to the tail follows
        }
        EXPECT_LE(queries.size(), 2u) << "page " << nPage;
        ASSERT_FALSE(queries.empty());
        // A run longer than the page is continued by one query for all of it,
        // the row it continues from first (it tells that the row is there).
        EXPECT_EQ(queries.front().nRowCount, 5);
    }
    for (int nPage = 0; nPage < 60; ++nPage) {
        grid.SetCurrentItem(0);
        browser.m_doc.TakeQueries();
        grid.MovePrevPage();
        const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
        if (browser.Page().front() == 9) {
            break;  // the first page
        }
        // Three only where the walk crosses from the keys into the NULL keys.
        const bool bCrossesIntoNull = browser.m_grid.GetKeys().at(browser.Page().front()).IsEmpty();
        EXPECT_LE(queries.size(), bCrossesIntoNull ? 3u : 2u) << "page " << nPage;
    }
}

// T with a key of its own for every row but every ninth, whose key is NULL
// (keys from -100 up, in an order that differs from the ids), and a unique
// index on K.
std::string UniqueWithIndex() {
    return "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K INTEGER);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 200)"
           " INSERT INTO T SELECT i, printf('Row%03d', i), CASE WHEN i % 9 = 0 THEN NULL"
           " ELSE i * 37 % 211 - 100 END FROM s;"
           "CREATE UNIQUE INDEX ixUniqueK ON T(K);";
}

// Under a key the server keeps unique no run follows a row with a key: each
// page and row move among the keys is the one query for the keys beyond, as
// the raw keyset query is, and so are Refresh and GotoItem (the row itself and
// the rows beyond it, ">=" or "<="). The catalogue is asked once for the
// settings, again after they change.
TEST(PlanTest, UnderAUniqueKeyAMoveAmongTheKeysIsOneQuery) {
    Browser browser(UniqueWithIndex(), 4);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    CPageGrid& grid = browser.m_grid;
    const auto keyOf = [&](int nItem) { return grid.GetKeys().at(browser.Page()[nItem]); };
    const auto queriesOf = [&](const auto& move) {
        browser.m_doc.TakeQueries();
        move();
        return browser.m_doc.TakeQueries().size();
    };
    grid.MoveTail();
    for (int nPage = 0; nPage < 40 && !keyOf(0).IsEmpty(); ++nPage) {
        grid.SetCurrentItem(0);
        const std::size_t nQueries = queriesOf([&] { grid.MovePrevPage(); });
        if (!keyOf(0).IsEmpty()) {
            EXPECT_EQ(nQueries, 1u) << "Page Up " << nPage;
        }
    }
    for (int nPage = 0; nPage < 40 && browser.Page().back() != 0; ++nPage) {
        grid.SetCurrentItem(3);
        const bool bFromKey = !keyOf(3).IsEmpty();
        const std::vector<std::int32_t> before = browser.Page();
        const std::size_t nQueries = queriesOf([&] { grid.MoveNextPage(); });
        if (browser.Page() == before) {
            break;  // the last page
        }
        EXPECT_EQ(nQueries, bFromKey ? 1u : 2u) << "Page Down " << nPage;
    }
    grid.MoveTail();
    grid.SetCurrentItem(0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(queriesOf([&] { grid.MovePrevItem(); }), 1u) << "Up " << i;
    }
    grid.SetCurrentItem(3);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(queriesOf([&] { grid.MoveNextItem(); }), 1u) << "Down " << i;
    }
    const Variant varKey = keyOf(1);
    const std::int32_t nData = browser.Page()[1];
    EXPECT_EQ(queriesOf([&] { EXPECT_TRUE(grid.GotoItem(varKey, nData)); }), 1u);
    EXPECT_EQ(queriesOf([&] { grid.Refresh(); }), 1u);
    // Open asked once of the data field, the moves once of the key.
    EXPECT_EQ(browser.m_doc.KeyQuestions(), 2);
    ASSERT_TRUE(grid.SetSort("K", "%d", ""));
    grid.MoveTail();
    grid.SetCurrentItem(0);
    grid.MovePrevItem();
    EXPECT_EQ(browser.m_doc.KeyQuestions(), 3);
}

// T with runs of 25 rows per key (keys 0..7), none of them NULL, in a key
// column declared as strKeyType, and an index on (K, Id).
std::string RunsWithoutNull(const std::string& strKeyType) {
    return "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K " + strKeyType +
           ");"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 200)"
           " INSERT INTO T SELECT i, printf('Row%03d', i), i / 25 FROM s;"
           "CREATE INDEX ixKId ON T(K, Id);";
}

// Under a key column the server keeps NOT NULL the part of the order with
// NULL keys is empty: Head is the one query for the keys, as the raw keyset
// query is (without a condition on the key), and no move asks for NULL keys.
// A column that takes NULL, though it holds none, is asked for them: Head is
// two queries.
TEST(PlanTest, UnderANotNullKeyHeadIsOneQuery) {
    struct Case {
        const char* pKeyType;
        std::size_t nHeadQueries;
        bool bNullPartAsked;
    };
    for (const Case& c : {Case{"INTEGER NOT NULL", 1, false}, Case{"INTEGER", 2, true}}) {
        SCOPED_TRACE(c.pKeyType);
        Browser browser(RunsWithoutNull(c.pKeyType), 4);
        ASSERT_TRUE(browser.OpenT("K", "%d"));
        for (const bool bHead : {false, true}) {
            browser.m_doc.TakeQueries();
            bHead ? browser.m_grid.MoveHead() : browser.m_grid.MoveTail();
            const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
            if (bHead) {
                EXPECT_EQ(queries.size(), c.nHeadQueries);
            }
            ASSERT_FALSE(queries.empty());
            EXPECT_EQ(queries.back().strMarked.find("WHERE") == std::string::npos,
                      !c.bNullPartAsked)
                << queries.back().strMarked;
        }
        EXPECT_EQ(browser.Page(), (std::vector<std::int32_t>{1, 2, 3, 4}));
        MoveEverywhere(browser.m_grid);
        browser.m_grid.MoveHead();
        bool bNullPartAsked = false;
        for (const IssuedQuery& query : browser.m_doc.TakeQueries()) {
            bNullPartAsked =
                bNullPartAsked || query.strMarked.find("(K) IS NULL") != std::string::npos;
        }
        EXPECT_EQ(bNullPartAsked, c.bNullPartAsked);
        EXPECT_EQ(browser.m_doc.KeyQuestions(), 2);  // the data field at Open, then the key
    }
}

// With an index on (key, data field), the plan of every query the moves ran
// searches that index and keeps its order: no scan of the table, no sort, so
// no query reads further than its row limit.
TEST(PlanTest, EveryQueryOfTheMovesSearchesTheIndex) {
    Browser browser(RunsWithIndex(), 4);
    ASSERT_TRUE(browser.OpenT("K", "%d"));
    browser.m_doc.TakeQueries();
    MoveEverywhere(browser.m_grid);
    const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
    ASSERT_GT(queries.size(), 50u);
    for (const IssuedQuery& query : queries) {
        SCOPED_TRACE(query.strText);
        std::vector<std::string> plan = PlanOf(browser, query);
        // The key of the row a move continues from is read by its data field,
        // the table's key: one search before the query's own.
        std::string strMarked = query.strMarked;
        const std::string strOwnKey = "(SELECT (K) FROM T WHERE Id = ?)";
        const bool bOwnKey = strMarked.find(strOwnKey) != std::string::npos;
        if (bOwnKey) {
            strMarked.replace(strMarked.find(strOwnKey), strOwnKey.size(), "?");
            ASSERT_EQ(plan.size(), 3u);
            EXPECT_EQ(plan[1].rfind("SCALAR SUBQUERY", 0), 0u) << plan[1];
            EXPECT_EQ(plan[2], "SEARCH T USING INTEGER PRIMARY KEY (rowid=?)");
            plan.resize(1);
        }
        ASSERT_EQ(plan.size(), 1u) << (plan.empty() ? "" : plan.back());
        // The row itself is found by its data field alone where that is the key of the table.
        const bool bRowItself = strMarked.find("Id = ?") != std::string::npos;
        // A data condition must be part of the index search: one that only
        // filters what a search on the key finds reads the rest of the index
        // when no row of the key follows.
        const bool bDataCondition = strMarked.find("Id > ?") != std::string::npos ||
                                    strMarked.find("Id < ?") != std::string::npos ||
                                    strMarked.find("Id >= ?") != std::string::npos ||
                                    strMarked.find("Id <= ?") != std::string::npos;
        const bool bSearchesIndex = plan[0].rfind("SEARCH T USING INDEX ixKId (K", 0) == 0 &&
                                    (plan[0].find("AND Id") != std::string::npos) == bDataCondition;
        EXPECT_TRUE(bSearchesIndex ||
                    (bRowItself && plan[0] == "SEARCH T USING INTEGER PRIMARY KEY (rowid=?)"))
            << plan[0];
    }
}

// Through an index a text seek is one statement for each five letters of its prefix: the
// first row of each range (each spelling's, and the keys behind blanks), or in the last its
// first match, is one search of the index, the server sorts only those rows, and the row is
// read by its data field.
TEST(PlanTest, EveryProbeOfATextSeekSearchesTheIndex) {
    Browser browser(GroupsWithIndex(), 4);
    ASSERT_TRUE(browser.OpenT("K", "%s"));
    browser.m_grid.MoveTail();  // text keys on screen, not the NULL keys of the head
    const std::string strRangeSearch = "SEARCH T USING INDEX ixK (K>? AND K<?)";
    for (const char* pTyped :
         {"Group 01", "group 014", "GROUP", "gr", "Group 99", "x", "Group x", "GROUP 0yz"}) {
        SCOPED_TRACE(pTyped);
        CTableRow found;
        browser.m_doc.TakeQueries();
        browser.m_grid.SeekItem(Variant::FromText(pTyped), found);
        const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
        ASSERT_FALSE(queries.empty());
        for (const IssuedQuery& query : queries) {
            SCOPED_TRACE(query.strText);
            const std::vector<std::string> plan = PlanOf(browser, query);
            ASSERT_FALSE(plan.empty());
            if (query.strMarked.find(" UNION ALL ") != std::string::npos) {
                std::size_t nRanges = 0;
                std::size_t nSearches = 0;
                for (const std::string& step : plan) {
                    if (step == "SEARCH T USING COVERING INDEX ixK (K>? AND K<?)") {
                        ++nSearches;
                    } else if (step.rfind("CO-ROUTINE s", 0) == 0 && step != "CO-ROUTINE seek") {
                        ++nRanges;
                    } else {
                        // The rows found (one a range) are read, sorted and picked.
                        EXPECT_TRUE(step == "SEARCH T USING INTEGER PRIMARY KEY (rowid=?)" ||
                                    step.rfind("SCALAR SUBQUERY", 0) == 0 ||
                                    step == "CO-ROUTINE seek" || step == "COMPOUND QUERY" ||
                                    step == "LEFT-MOST SUBQUERY" || step == "UNION ALL" ||
                                    step.rfind("SCAN s", 0) == 0 ||
                                    step == "USE TEMP B-TREE FOR ORDER BY")
                            << step;
                    }
                }
                EXPECT_GT(nRanges, 1u);
                EXPECT_EQ(nSearches, nRanges);
                continue;
            }
            if (query.strMarked.find("Id = ?") == std::string::npos) {
                EXPECT_EQ(plan, (std::vector<std::string>{strRangeSearch}));
                continue;
            }
            for (const std::string& step : plan) {
                EXPECT_TRUE(step == "MULTI-INDEX OR" || step.rfind("INDEX ", 0) == 0 ||
                            step == "SEARCH T USING INTEGER PRIMARY KEY (rowid=?)" ||
                            step == "SEARCH T USING INDEX ixK (K=? AND rowid=?)" ||
                            step == "USE TEMP B-TREE FOR ORDER BY")
                    << step;
            }
        }
    }
}

// Where the plan of a probe does not search an index (the hint forbids it),
// the seek stays the one query that reads the keys in order, and the plan is
// asked once for the settings, again after they change.
TEST(PlanTest, WithoutAnIndexTheTextSeekIsOneQuery) {
    Browser browser(GroupsWithIndex(), 4);
    browser.AddColumns({{"Id", "%d"}, {"Name", "%s"}});
    ASSERT_TRUE(browser.m_grid.Open("T", "Id", "K", "%s", "NOT INDEXED", "", 0, false));
    browser.m_grid.MoveTail();
    CTableRow found;
    for (int i = 0; i < 2; ++i) {
        browser.m_doc.TakeQueries();
        ASSERT_TRUE(browser.m_grid.SeekItem(Variant::FromText("group 01"), found));
        EXPECT_EQ(browser.m_doc.TakeQueries().size(), 1u);
    }
    ASSERT_TRUE(browser.m_grid.SetSort("K", "%s", ""));
    browser.m_grid.MoveTail();
    browser.m_doc.TakeQueries();
    ASSERT_TRUE(browser.m_grid.SeekItem(Variant::FromText("group 01"), found));
    const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_NE(queries[0].strMarked.find(" UNION ALL "), std::string::npos);
}

}  // namespace
}  // namespace rowdeck
