// Walks random tables end to end with every move and compares the rows seen with SQLite's own
// order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "datasource/SqliteHandle.h"
#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

using Page = std::vector<std::int32_t>;

enum class KeyKind { Integer, UniqueInteger, Text, Real };

struct TableCase {
    KeyKind kind;
    unsigned nSeed;
};

const char* FormatOf(KeyKind kind) {
    switch (kind) {
        case KeyKind::Text:
            return "%s";
        case KeyKind::Real:
            return "%.2f";
        default:
            return "%d";
    }
}

// T(Id, Name, K): unique Ids, some of them 0 or negative; keys with many
// duplicates and NULLs (unique and never NULL for UniqueInteger), some of them
// below the empty key's literal.
std::string RandomTable(const TableCase& table) {
    std::mt19937 random(table.nSeed);
    const int nRows = std::uniform_int_distribution<int>(0, 45)(random);
    std::vector<int> ids(static_cast<std::size_t>(nRows) + 6);
    std::iota(ids.begin(), ids.end(), table.kind == KeyKind::UniqueInteger ? 1 : -3);
    std::shuffle(ids.begin(), ids.end(), random);
    std::vector<int> uniqueKeys(ids.size());
    std::iota(uniqueKeys.begin(), uniqueKeys.end(), 0);
    std::shuffle(uniqueKeys.begin(), uniqueKeys.end(), random);
    const char* texts[] = {"''", "'a'", "'a '", "'A'", "'b'", "'ab'", "'O''x'", "'z'"};

    std::string strScript = "BEGIN; CREATE TABLE T(Id INTEGER, Name TEXT, K " +
                            std::string(table.kind == KeyKind::Text   ? "TEXT"
                                        : table.kind == KeyKind::Real ? "REAL"
                                                                      : "INTEGER") +
                            ");";
    for (int i = 0; i < nRows; ++i) {
        std::string strKey;
        const bool bNull = std::uniform_int_distribution<int>(0, 6)(random) == 0;
        switch (table.kind) {
            case KeyKind::UniqueInteger:
                strKey = std::to_string(uniqueKeys[i]);
                break;
            case KeyKind::Integer:
                strKey = bNull ? "NULL"
                               : std::to_string(std::uniform_int_distribution<int>(-2, 6)(random));
                break;
            case KeyKind::Text:
                strKey = bNull ? "NULL" : texts[std::uniform_int_distribution<int>(0, 7)(random)];
                break;
            case KeyKind::Real:
                strKey =
                    bNull
                        ? "NULL"
                        : std::to_string(std::uniform_int_distribution<int>(-2, 10)(random) / 4.0);
                break;
        }
        strScript += "INSERT INTO T VALUES (" + std::to_string(ids[i]) + ", 'n" +
                     std::to_string(i) + "', " + strKey + ");";
    }
    return strScript + "COMMIT;";
}

// Ids of the rows that query selects, in its order.
Page SelectIds(const std::string& strPath, const std::string& strQuery) {
    sqlite3* pRawDb = nullptr;
    sqlite3_open_v2(strPath.c_str(), &pRawDb, SQLITE_OPEN_READONLY, nullptr);
    const SqliteConnection pDb(pRawDb);
    sqlite3_stmt* pRawStatement = nullptr;
    sqlite3_prepare_v2(pDb.get(), strQuery.c_str(), -1, &pRawStatement, nullptr);
    const SqliteStatement pStatement(pRawStatement);
    Page ids;
    while (sqlite3_step(pStatement.get()) == SQLITE_ROW) {
        ids.push_back(sqlite3_column_int(pStatement.get(), 0));
    }
    return ids;
}

// Every row with a sort key, in SQLite's order (key, then data value).
Page FullOrder(const std::string& strPath) {
    return SelectIds(strPath, "SELECT Id FROM T WHERE K IS NOT NULL ORDER BY K, Id");
}

// The rows that every walk must show: data value above 0 and key at or above
// the empty key's literal, as MoveHead and MoveTail ask. Rows outside it can
// still appear where a query compares the key alone (step 2 of a page walk, a
// one-row move), but only in their place in the order.
Page CoreRows(const std::string& strPath, KeyKind kind) {
    const std::string strLowest = kind == KeyKind::Text ? "''" : "0";
    return SelectIds(strPath, "SELECT Id FROM T WHERE K IS NOT NULL AND Id > 0 AND K >= " +
                                  strLowest + " ORDER BY K, Id");
}

struct Walker {
    Browser& browser;
    Page fullOrder;
    bool bUniqueKeys;

    int Position(std::int32_t nId) const {
        return static_cast<int>(std::find(fullOrder.begin(), fullOrder.end(), nId) -
                                fullOrder.begin());
    }

    // Appends the rows of page that lie beyond what seen holds, in walking
    // order (the fallback page at an end overlaps the page before it). False
    // when the whole page lies behind: the fallback jumped back, the walk ends.
    bool Join(Page& seen, const Page& page, bool bForward) const {
        const Page ordered = bForward ? page : Page(page.rbegin(), page.rend());
        if (seen.empty()) {
            seen = ordered;
            return true;
        }
        const int nLast = Position(seen.back());
        const auto first = std::find_if(ordered.begin(), ordered.end(), [&](std::int32_t nId) {
            return bForward ? Position(nId) > nLast : Position(nId) < nLast;
        });
        if (first == ordered.end()) {
            return false;
        }
        seen.insert(seen.end(), first, ordered.end());
        return true;
    }

    // Moves a page and checks what it asked of the data source.
    void PageMove(bool bForward) {
        CPageGrid& grid = browser.m_grid;
        const int nItems = browser.m_list.GetItemCount();
        bForward ? grid.MoveNextPage() : grid.MovePrevPage();
        const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
        ASSERT_FALSE(browser.m_doc.IsQueryOpen());
        // At most a query per row of the run, one for the rest, one fallback.
        EXPECT_LE(queries.size(), static_cast<std::size_t>(nItems) + 2);
        for (const IssuedQuery& query : queries) {
            EXPECT_GE(query.nRowCount, 1);
            EXPECT_LE(query.nRowCount, std::max(nItems, browser.m_list.GetCountPerPage()));
        }
        if (bUniqueKeys) {
            // Two per move; three when it ends in the MoveTail/MoveHead fallback.
            EXPECT_TRUE(queries.size() == 2 || queries.size() == 3) << queries.size();
        }
    }

    // The rows of the pages from one end to the other, joined.
    Page Pages(bool bForward) {
        CPageGrid& grid = browser.m_grid;
        bForward ? grid.MoveHead() : grid.MoveTail();
        Page page = browser.Page();
        Page seen;
        Join(seen, page, bForward);
        // The first press only moves the current row to the far end of the page.
        const int nFarEnd = bForward ? static_cast<int>(page.size()) - 1 : 0;
        browser.m_doc.TakeQueries();
        if (!page.empty() && browser.Current() != nFarEnd) {
            bForward ? grid.MoveNextPage() : grid.MovePrevPage();
            EXPECT_EQ(browser.m_doc.TakeQueries().size(), 0u);
            EXPECT_EQ(browser.Current(), nFarEnd);
        }
        for (int nGuard = 0; nGuard < 200 && !page.empty(); ++nGuard) {
            PageMove(bForward);
            const Page next = browser.Page();
            EXPECT_EQ(browser.Current(), bForward ? static_cast<int>(next.size()) - 1 : 0);
            if (next == page || !Join(seen, next, bForward)) {
                break;
            }
            page = next;
        }
        return seen;
    }

    // The rows one by one, following the current row with MoveNextItem or MovePrevItem.
    Page Items(bool bForward) {
        CPageGrid& grid = browser.m_grid;
        bForward ? grid.MoveHead() : grid.MoveTail();
        browser.m_doc.TakeQueries();
        Page visited;
        if (browser.Current() == -1) {
            return visited;
        }
        visited.push_back(browser.m_list.GetItemData(browser.Current()));
        for (int nGuard = 0; nGuard < 200; ++nGuard) {
            bForward ? grid.MoveNextItem() : grid.MovePrevItem();
            const std::vector<IssuedQuery> queries = browser.m_doc.TakeQueries();
            EXPECT_LE(queries.size(), 2u);
            for (const IssuedQuery& query : queries) {
                EXPECT_EQ(query.nRowCount, 1);
            }
            const std::int32_t nData = browser.m_list.GetItemData(browser.Current());
            if (nData == visited.back()) {
                break;
            }
            visited.push_back(nData);
        }
        return visited;
    }

    // seen runs through the full order in one direction, each row once, and
    // holds every core row.
    void ExpectWalk(const Page& seen, const Page& core, bool bForward) const {
        for (std::size_t i = 1; i < seen.size(); ++i) {
            const int nBefore = Position(seen[i - 1]);
            const int nAfter = Position(seen[i]);
            EXPECT_TRUE(bForward ? nBefore < nAfter : nBefore > nAfter)
                << "rows " << seen[i - 1] << " and " << seen[i];
        }
        for (std::int32_t nId : core) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), nId), seen.end()) << "row " << nId;
        }
    }
};

TEST(DifferentialTest, EveryMoveSeesEveryRowOnceInOrder) {
    std::vector<TableCase> tables;
    for (KeyKind kind : {KeyKind::Integer, KeyKind::UniqueInteger, KeyKind::Text, KeyKind::Real}) {
        for (unsigned nSeed = 1; nSeed <= 4; ++nSeed) {
            tables.push_back(TableCase{kind, nSeed * 7919u + static_cast<unsigned>(kind)});
        }
    }
    for (const TableCase& table : tables) {
        const std::string strScript = RandomTable(table);
        for (int nRowsPerPage : {1, 2, 3, 5, 8}) {
            SCOPED_TRACE("kind " + std::to_string(static_cast<int>(table.kind)) + " seed " +
                         std::to_string(table.nSeed) + " page " + std::to_string(nRowsPerPage));
            Browser browser(strScript, nRowsPerPage);
            ASSERT_TRUE(browser.OpenT("K", FormatOf(table.kind)));
            const Page core = CoreRows(browser.m_db.Path(), table.kind);
            const Page reversed(core.rbegin(), core.rend());
            Walker walker{browser, FullOrder(browser.m_db.Path()),
                          table.kind == KeyKind::UniqueInteger};

            const Page forward = walker.Pages(true);
            walker.ExpectWalk(forward, core, true);
            const Page backward = walker.Pages(false);
            walker.ExpectWalk(backward, core, false);

            const Page nextItems = walker.Items(true);
            walker.ExpectWalk(nextItems, core, true);
            const Page prevItems = walker.Items(false);
            walker.ExpectWalk(prevItems, core, false);
            if (table.kind == KeyKind::UniqueInteger) {
                EXPECT_EQ(forward, core);
                EXPECT_EQ(backward, reversed);
                EXPECT_EQ(nextItems, core);
                EXPECT_EQ(prevItems, reversed);
            }
            EXPECT_TRUE(browser.m_doc.CallsInOrder());
        }
    }
}

}  // namespace
}  // namespace rowdeck
