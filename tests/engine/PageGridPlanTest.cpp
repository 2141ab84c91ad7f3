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
        // A run longer than the page is continued by one query for all of it.
        EXPECT_EQ(queries.front().nRowCount, 4);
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
        browser.m_source.OpenBoundQuery("EXPLAIN QUERY PLAN " + query.strMarked, query.parameters,
                                        0, 0, 1, 1);
        std::vector<std::string> plan;
        while (browser.m_source.IsEOF() == 0) {
            plan.push_back(browser.m_source.GetFieldValue("detail").ToText());
            browser.m_source.MoveNext();
        }
        browser.m_source.CloseQuery();
        ASSERT_EQ(plan.size(), 1u) << (plan.empty() ? "" : plan.back());
        // The row itself is found by its data field alone where that is the key of the table.
        const bool bRowItself = query.strMarked.find("Id = ?") != std::string::npos;
        // A data condition must be part of the index search: one that only
        // filters what a search on the key finds reads the rest of the index
        // when no row of the key follows.
        const bool bDataCondition = query.strMarked.find("Id > ?") != std::string::npos ||
                                    query.strMarked.find("Id < ?") != std::string::npos;
        const bool bSearchesIndex = plan[0].rfind("SEARCH T USING INDEX ixKId (K", 0) == 0 &&
                                    (plan[0].find("AND Id") != std::string::npos) == bDataCondition;
        EXPECT_TRUE(bSearchesIndex ||
                    (bRowItself && plan[0] == "SEARCH T USING INTEGER PRIMARY KEY (rowid=?)"))
            << plan[0];
    }
}

}  // namespace
}  // namespace rowdeck
