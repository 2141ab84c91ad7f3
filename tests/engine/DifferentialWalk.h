// DifferentialWalk: every move of the view over a table, checked against the database's own
// order; reusable with any data source that can hold the table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "datasource/TableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "engine/PrefixSeekRanges.h"
#include "tests/engine/RecordingTableDoc.h"

namespace rowdeck {

// One table of the walk: Id (unique integers) and K (the sort key, of
// strKeyType, holding the SQL literals of keys; "NULL" for none).
struct DifferentialTable {
    std::string strCase;     // what the table shows, for the test's trace
    std::string strName;     // as SQL: quoted where the name needs it
    std::string strKeyType;  // the column type of K, collation included
    std::string strFormat;   // the ORDER BY format
    std::vector<std::pair<std::int64_t, std::string>> rows;
    // What a data source must carry unchanged for this table ("" for
    // nothing beyond the ordinary); see DifferentialBackend::lacks.
    std::string strNeeds = {};
    // SQL the data source runs before the walk, on the connection it reads
    // through (a setting of the session); "" for none.
    std::string strSessionSql = {};
    // SQL the driver runs as the connection opens (psqlODBC's ConnSettings),
    // outside every transaction; "" for none.
    std::string strConnectSettings = {};
    // PostgreSQL keeps the rows in hash partitions on Id (no unique index on
    // K alone can be made there).
    bool bHashPartitioned = false;
    // The table has an index on (K, Id): the data source's plans open the
    // probes of a text seek, which stay closed on a table without one.
    bool bIndexed = false;
    // The collation of K calls the cases of a letter equal: a seek follows
    // one spelling of the prefix, two searches a letter.
    bool bIgnoresCase = false;
    // The backend puts a unique index on K (see UniqueTable).
    bool bUniqueKey = false;
    // K is declared NOT NULL (see NotNullKeys); no key in rows is NULL.
    bool bNotNullKey = false;
    // The ORDER BY clause of the walk: the column K, or an expression of it.
    std::string strOrderBy = "K";
    // The view sorts by strOrderBy DESC: the exact reverse order.
    bool bDescending = false;
    // The seeks are checked; false where K mixes numbers and texts, whose
    // text seek the page's keys do not tell apart from one over texts alone.
    bool bSeeks = true;
    // The driver reads some keys as NULL (a type it guessed from the first
    // row): a move from such a row asks the NULL part before the keys.
    bool bKeysReadAsNull = false;
};

// The declaration of the column K of table, as SQL.
inline std::string KeyColumnSql(const DifferentialTable& table) {
    return "K " + table.strKeyType + (table.bNotNullKey ? " NOT NULL" : "");
}

// table with ids past 2^31 and below -2^31 (its ids moved by 3000000000,
// away from 0), under a case name of its own.
inline DifferentialTable BigIds(DifferentialTable table) {
    table.strCase += ", ids past 2^31";
    for (auto& row : table.rows) {
        row.first += row.first >= 0 ? 3000000000LL : -3000000000LL;
    }
    return table;
}

// table with K declared NOT NULL, under a case name of its own.
inline DifferentialTable NotNullKeys(DifferentialTable table) {
    table.strCase += ", K NOT NULL";
    table.bNotNullKey = true;
    return table;
}

// table browsed the other way round, under a case name of its own.
inline DifferentialTable Descending(DifferentialTable table) {
    table.strCase += ", DESC";
    table.bDescending = true;
    return table;
}

// table in hash partitions, under a case name of its own.
inline DifferentialTable HashPartitioned(DifferentialTable table) {
    table.strCase += ", hash partitions";
    table.bHashPartitioned = true;
    return table;
}

// The index a DifferentialTable with bIndexed holds, as SQL.
inline std::string IndexSql(const DifferentialTable& table) {
    return "CREATE INDEX ixK ON " + table.strName + " (K, Id)";
}

// The index a DifferentialTable with bUniqueKey holds, as SQL.
inline std::string UniqueIndexSql(const DifferentialTable& table) {
    return "CREATE UNIQUE INDEX ixUniqueK ON " + table.strName + " (K)";
}

// A data source holding a table: it creates the table (in a file, a server
// database ...) and returns a CTableDoc over it that lives as long as the
// pointer does.
struct DifferentialBackend {
    std::string strName;
    std::function<std::shared_ptr<CTableDoc>(const DifferentialTable& table)> open;
    // The needs (DifferentialTable::strNeeds) its driver cannot meet.
    std::vector<std::string> lacks = {};

    bool Carries(const DifferentialTable& table) const {
        return table.strNeeds.empty() ||
               std::find(lacks.begin(), lacks.end(), table.strNeeds) == lacks.end();
    }
};

inline void PrintTo(const DifferentialBackend& backend, std::ostream* pOut) {
    *pOut << backend.strName;
}

// A table of nRows rows whose keys come from pool: each key at random, the
// first one five times in a row of ids so that one run is longer than any
// page; ids run from -3 up, shuffled, so some are 0 and below.
inline DifferentialTable RandomTable(std::string strCase, std::string strName,
                                     std::string strKeyType, std::string strFormat,
                                     const std::vector<std::string>& pool, unsigned nSeed) {
    std::mt19937 random(nSeed);
    const int nRows = 18;
    std::vector<int> ids(nRows);
    for (int i = 0; i < nRows; ++i) {
        ids[i] = i - 3;
    }
    std::shuffle(ids.begin(), ids.end(), random);
    DifferentialTable table{
        std::move(strCase), std::move(strName), std::move(strKeyType), std::move(strFormat), {}};
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (int i = 0; i < nRows; ++i) {
        table.rows.emplace_back(ids[i], i < 5 ? pool.front() : pool[pick(random)]);
    }
    return table;
}

// A table with a unique index on K whose keys are pool's, each once, in an
// order of their own: NULL may stand in pool more than once, as a unique
// index lets NULL keys repeat; ids as RandomTable's.
inline DifferentialTable UniqueTable(std::string strCase, std::string strKeyType,
                                     std::string strFormat, std::vector<std::string> pool,
                                     unsigned nSeed) {
    std::mt19937 random(nSeed);
    std::vector<int> ids(pool.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = static_cast<int>(i) - 3;
    }
    std::shuffle(ids.begin(), ids.end(), random);
    std::shuffle(pool.begin(), pool.end(), random);
    DifferentialTable table{
        std::move(strCase), "T", std::move(strKeyType), std::move(strFormat), {}};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        table.rows.emplace_back(ids[i], pool[i]);
    }
    table.bUniqueKey = true;
    return table;
}

using IdList = std::vector<std::int64_t>;

// One row of the database's own order: its key as the data source returns it.
struct OrderedRow {
    std::int64_t nId;
    Variant varKey;
};

// What walks from end to end of a table went wrong: rows that no walk showed,
// steps that showed another row than the order's next, walks that stopped
// (or went on past the table's size) before the far end, and walks that an
// error ended.
struct WalkFigures {
    int nUnreachable = 0;
    int nOutOfOrder = 0;
    int nStuck = 0;
    int nFatal = 0;
    bool operator==(const WalkFigures& other) const {
        return nUnreachable == other.nUnreachable && nOutOfOrder == other.nOutOfOrder &&
               nStuck == other.nStuck && nFatal == other.nFatal;
    }
    WalkFigures& operator+=(const WalkFigures& other) {
        nUnreachable += other.nUnreachable;
        nOutOfOrder += other.nOutOfOrder;
        nStuck += other.nStuck;
        nFatal += other.nFatal;
        return *this;
    }
};

inline std::ostream& operator<<(std::ostream& out, const WalkFigures& figures) {
    return out << figures.nUnreachable << " unreachable / " << figures.nOutOfOrder
               << " out of order / " << figures.nStuck << " stuck / " << figures.nFatal << " fatal";
}

// The view over one table through one data source, and the moves checked
// against the order the data source itself gives.
class DifferentialWalk {
  public:
    // The filter of the SetFilter checks.
    static constexpr const char* kFilter = "Id % 2 = 0";

    DifferentialWalk(std::shared_ptr<CTableDoc> pSource, const DifferentialTable& table,
                     int nRowsPerPage)
        : m_pSource(std::move(pSource)),
          m_doc(*m_pSource),
          m_list(nRowsPerPage),
          m_grid(&m_list, &m_doc),
          m_table(table),
          m_nPage(nRowsPerPage) {
        if (!m_table.strSessionSql.empty()) {
            m_pSource->OpenQuery(m_table.strSessionSql, 0);
            m_pSource->CloseQuery();
        }
        m_order = ReadOrder("");
        for (const OrderedRow& row : m_order) {
            m_ids.push_back(row.nId);
        }
        for (const OrderedRow& row : ReadOrder(kFilter)) {
            m_filtered.push_back(row.nId);
        }
    }

    bool Open() {
        m_grid.AddColumn("Id", "%lld", "Id", LVCFMT_LEFT, 60);
        m_grid.AddColumn("K", "%s", "K", LVCFMT_LEFT, 60);
        const bool bOpened =
            m_grid.Open(m_table.strName, "Id", GridOrderBy(), m_table.strFormat, "", "", 0, false);
        m_doc.TakeQueries();
        return bOpened;
    }

    // The four walks from one end to the other (Page Down, Page Up, Down,
    // Up), told in figures.
    WalkFigures Figures() {
        WalkFigures figures;
        if (!m_grid.IsOpen() && !Open()) {
            ++figures.nFatal;
            return figures;
        }
        std::set<std::int64_t> shown;
        for (const bool bPages : {true, false}) {
            for (const bool bForward : {true, false}) {
                IdList walked;
                try {
                    const bool bEnded =
                        bPages ? WalkPages(bForward, walked) : WalkItems(bForward, walked);
                    figures.nStuck += bEnded ? 0 : 1;
                } catch (const std::exception&) {
                    ++figures.nFatal;
                }
                shown.insert(walked.begin(), walked.end());
                const IdList expected = bForward ? m_ids : IdList(m_ids.rbegin(), m_ids.rend());
                for (std::size_t i = 0; i < walked.size() && i < expected.size(); ++i) {
                    figures.nOutOfOrder += walked[i] != expected[i] ? 1 : 0;
                }
            }
        }
        for (const std::int64_t nId : m_ids) {
            figures.nUnreachable += shown.count(nId) == 0 ? 1 : 0;
        }
        return figures;
    }

    // Every check of the walk, each under its own trace.
    void RunAll() {
        ASSERT_TRUE(m_grid.IsOpen() || Open());
        {
            SCOPED_TRACE("pages");
            ExpectPages(true);
            ExpectPages(false);
        }
        {
            SCOPED_TRACE("items");
            ExpectItems(true);
            ExpectItems(false);
        }
        {
            SCOPED_TRACE("from every row");
            ExpectFromEveryRow();
        }
        if (m_table.bSeeks) {
            SCOPED_TRACE("seek");
            ExpectSeeks();
        }
        {
            SCOPED_TRACE("filter");
            ExpectFilter();
        }
        EXPECT_TRUE(m_doc.CallsInOrder());
        EXPECT_FALSE(m_doc.IsQueryOpen());
        ExpectRunQueriesAsTheKeyIs();
        ExpectNullPartQueriesAsTheKeyIs();
    }

  private:
    // Under the unique index the data source says the key is unique, and no
    // move continued a run of a key that is not NULL; without one, the moves
    // asked for the runs: with "=" on the key (alone or spelt out beside the
    // keys beyond), or with the key and Id as one row value.
    void ExpectRunQueriesAsTheKeyIs() {
        bool bRunQueries = false;
        for (const std::string& strText : m_doc.MarkedTexts()) {
            const std::string strKey = "(" + m_table.strOrderBy + ")";
            const std::string strRun = m_doc.GetKeysetCondition() == KeysetCondition::RowValue
                                           ? "(" + strKey + ", Id) "
                                           : strKey + " = (SELECT " + strKey + " FROM ";
            bRunQueries = bRunQueries || strText.find(strRun) != std::string::npos;
        }
        EXPECT_GT(m_doc.KeyQuestions(), 0);
        EXPECT_EQ(bRunQueries, !m_table.bUniqueKey);
    }

    // Under a key column declared NOT NULL the data source says so, and no
    // move asked for the part of the browse order with NULL keys; under one
    // that takes NULL, Head asked for it.
    void ExpectNullPartQueriesAsTheKeyIs() {
        bool bNullPartQueries = false;
        for (const std::string& strText : m_doc.MarkedTexts()) {
            bNullPartQueries = bNullPartQueries || strText.find("(" + m_table.strOrderBy +
                                                                ") IS NULL") != std::string::npos;
        }
        EXPECT_EQ(bNullPartQueries, !m_table.bNotNullKey);
    }

    // The ORDER BY clause the view is given.
    std::string GridOrderBy() const {
        return m_table.strOrderBy + (m_table.bDescending ? " DESC" : "");
    }

    // The rows in the order the data source gives: NULL keys first by Id,
    // then by key and Id, under the filter strWhere when given; all of it the
    // other way round under DESC.
    std::vector<OrderedRow> ReadOrder(const std::string& strWhere) {
        const std::string strAnd = strWhere.empty() ? "" : " AND (" + strWhere + ")";
        const std::string strKey = "(" + m_table.strOrderBy + ")";
        const std::string strSelect = "SELECT Id, " + strKey + " AS K FROM " + m_table.strName;
        std::vector<OrderedRow> order =
            Select(strSelect + " WHERE " + strKey + " IS NULL" + strAnd + " ORDER BY Id");
        for (OrderedRow& row : Select(strSelect + " WHERE " + strKey + " IS NOT NULL" + strAnd +
                                      " ORDER BY " + strKey + ", Id")) {
            order.push_back(std::move(row));
        }
        if (m_table.bDescending) {
            std::reverse(order.begin(), order.end());
        }
        return order;
    }

    std::vector<OrderedRow> Select(const std::string& strQuery,
                                   const QueryParameters& parameters = {}) {
        std::vector<OrderedRow> rows;
        m_pSource->OpenBoundQuery(strQuery, parameters, 0);
        while (!m_pSource->IsEOF()) {
            rows.push_back(
                OrderedRow{m_pSource->GetFieldValue("Id").ToI8(), m_pSource->GetFieldValue("K")});
            m_pSource->MoveNext();
        }
        m_pSource->CloseQuery();
        return rows;
    }

    // The rows a walk of Down (Up) presses shows, first to last, into walked;
    // true when it reached the far end of the order and stopped there.
    bool WalkItems(bool bForward, IdList& walked) {
        bForward ? m_grid.MoveHead() : m_grid.MoveTail();
        if (Current() == -1) {
            return m_ids.empty();
        }
        walked.push_back(m_list.GetItemData(Current()));
        for (int nGuard = 0; nGuard <= Size(); ++nGuard) {
            bForward ? m_grid.MoveNextItem() : m_grid.MovePrevItem();
            const std::int64_t nId = m_list.GetItemData(Current());
            if (nId == walked.back()) {
                return walked.back() == (bForward ? m_ids.back() : m_ids.front());
            }
            walked.push_back(nId);
        }
        return false;
    }

    // The same for Page Down (Page Up) presses: each page's rows that the
    // page before did not show, in the order of the walk.
    bool WalkPages(bool bForward, IdList& walked) {
        bForward ? m_grid.MoveHead() : m_grid.MoveTail();
        IdList page = Page();
        if (page.empty()) {
            return m_ids.empty();
        }
        const auto append = [&](const IdList& ids, const IdList& before) {
            std::vector<std::int64_t> inWalkOrder =
                bForward ? ids : IdList(ids.rbegin(), ids.rend());
            for (const std::int64_t nId : inWalkOrder) {
                if (std::find(before.begin(), before.end(), nId) == before.end()) {
                    walked.push_back(nId);
                }
            }
        };
        append(page, {});
        for (int nGuard = 0; nGuard <= Size(); ++nGuard) {
            m_grid.SetCurrentItem(bForward ? m_list.GetItemCount() - 1 : 0);
            bForward ? m_grid.MoveNextPage() : m_grid.MovePrevPage();
            const IdList next = Page();
            if (next == page) {
                return next == (bForward ? TailPage() : HeadPage());
            }
            append(next, page);
            page = next;
        }
        return false;
    }

    // The queries of a move: the rest of the run, the keys beyond it, and
    // the NULL part where the walk goes towards it.
    std::size_t MoveQueries(bool bForward) const {
        return bForward != m_table.bDescending ? 2u : 3u;
    }
    // The queries a move may run beyond those of the walk it makes.
    std::size_t ExtraQueries() const { return m_table.bKeysReadAsNull ? 2u : 0u; }

    IdList Page() const {
        IdList page;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            page.push_back(m_list.GetItemData(i));
        }
        return page;
    }
    int Current() const { return m_grid.GetCurrentItem(); }
    int Size() const { return static_cast<int>(m_ids.size()); }
    // The ids of order[nFirst, nFirst + nCount), clipped to the table.
    IdList Slice(const IdList& ids, int nFirst, int nCount) const {
        nFirst = std::max(nFirst, 0);
        const int nLast = std::min(nFirst + nCount, static_cast<int>(ids.size()));
        return nFirst < nLast ? IdList(ids.begin() + nFirst, ids.begin() + nLast) : IdList();
    }
    IdList HeadPage() const { return Slice(m_ids, 0, m_nPage); }
    IdList TailPage() const { return Slice(m_ids, Size() - m_nPage, m_nPage); }

    // The page moves from one end to the other: each page the next slice of
    // the order, the last one the table's last page, and each move's queries
    // within the bound (one for the rest of a run, one or two beyond it, and
    // the end's two when it falls back to the head or the tail).
    void ExpectPages(bool bForward) {
        bForward ? m_grid.MoveHead() : m_grid.MoveTail();
        ASSERT_EQ(Page(), bForward ? HeadPage() : TailPage());
        if (m_ids.empty()) {
            return;
        }
        // The first press only moves the current row to the far end of the page.
        m_grid.SetCurrentItem(bForward ? static_cast<int>(Page().size()) - 1 : 0);
        m_doc.TakeQueries();
        int nFirst = bForward ? 0 : Size() - static_cast<int>(Page().size());
        for (int nGuard = 0; nGuard <= Size(); ++nGuard) {
            const bool bAtEnd = bForward ? nFirst + m_nPage >= Size() : nFirst <= 0;
            bForward ? m_grid.MoveNextPage() : m_grid.MovePrevPage();
            const std::size_t nQueries = m_doc.TakeQueries().size();
            nFirst = bForward ? std::min(nFirst + m_nPage, Size() - m_nPage)
                              : std::max(nFirst - m_nPage, 0);
            const bool bFellBack = bForward ? nFirst + m_nPage >= Size() : nFirst == 0;
            EXPECT_EQ(Page(), Slice(m_ids, std::max(nFirst, 0), m_nPage)) << "from " << nFirst;
            EXPECT_EQ(Current(), bForward ? static_cast<int>(Page().size()) - 1 : 0);
            EXPECT_LE(nQueries, MoveQueries(bForward) + (bFellBack ? 2u : 0u) + ExtraQueries());
            if (bAtEnd) {
                break;
            }
        }
    }

    // The row moves from one end to the other visit every row once, in order.
    void ExpectItems(bool bForward) {
        bForward ? m_grid.MoveHead() : m_grid.MoveTail();
        IdList visited;
        if (Current() == -1) {
            EXPECT_TRUE(m_ids.empty());
            return;
        }
        visited.push_back(m_list.GetItemData(Current()));
        for (int nGuard = 0; nGuard <= Size(); ++nGuard) {
            m_doc.TakeQueries();
            bForward ? m_grid.MoveNextItem() : m_grid.MovePrevItem();
            EXPECT_LE(m_doc.TakeQueries().size(), MoveQueries(bForward) + ExtraQueries());
            const std::int64_t nId = m_list.GetItemData(Current());
            if (nId == visited.back()) {
                break;
            }
            visited.push_back(nId);
        }
        EXPECT_EQ(visited, bForward ? m_ids : IdList(m_ids.rbegin(), m_ids.rend()));
    }

    // GotoItem on each row shows the page that ends with it (the head page
    // near the start); from there Page Down, Down, Up, Page Up, Refresh,
    // SetSort and SetFilter each land where the order says.
    void ExpectFromEveryRow() {
        for (int i = 0; i < Size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(m_ids[i]) + " at " + std::to_string(i));
            if (!GotoRow(i)) {
                return;
            }
            const int nFirst = std::max(0, std::min(i - m_nPage + 1, Size() - m_nPage));
            m_grid.SetCurrentItem(m_list.GetItemCount() - 1);
            m_grid.MoveNextPage();
            const int nNext = std::min(nFirst + m_nPage, std::max(Size() - m_nPage, 0));
            EXPECT_EQ(Page(), Slice(m_ids, nNext, m_nPage)) << "Page Down";

            GotoRow(i);
            m_grid.MoveNextItem();
            const int nBelow = i + 1 < Size() ? i + 1 : i;
            EXPECT_EQ(m_list.GetItemData(Current()), m_ids[nBelow]) << "Down";
            if (nBelow != i) {
                m_grid.MovePrevItem();
                EXPECT_EQ(m_list.GetItemData(Current()), m_ids[i]) << "Down, Up";
            }

            GotoRow(i);
            m_grid.SetCurrentItem(0);
            m_grid.MovePrevPage();
            EXPECT_EQ(Page(), Slice(m_ids, std::max(nFirst - m_nPage, 0), m_nPage)) << "Page Up";

            GotoRow(i);
            m_grid.Refresh();
            EXPECT_EQ(Page(), Slice(m_ids, nFirst, m_nPage)) << "Refresh";

            ExpectSetSortKeepsThePlace(i);
            ExpectSetFilterKeepsThePlace(i);
        }
    }

    // The page a change that keeps the place shows in order: the rows from
    // the one at nAt on, or the last page where too few follow (nAt past the
    // end: none follows).
    IdList PageFrom(const IdList& order, int nAt) const {
        const int nSize = static_cast<int>(order.size());
        return nAt + m_nPage <= nSize ? Slice(order, nAt, m_nPage)
                                      : Slice(order, nSize - m_nPage, m_nPage);
    }

    // Where in the filtered order the first row at or after nTop's place is.
    int FilteredPlace(std::int64_t nTop) const {
        auto at = std::find(m_ids.begin(), m_ids.end(), nTop);
        for (; at != m_ids.end(); ++at) {
            const auto found = std::find(m_filtered.begin(), m_filtered.end(), *at);
            if (found != m_filtered.end()) {
                return static_cast<int>(found - m_filtered.begin());
            }
        }
        return static_cast<int>(m_filtered.size());
    }

    // SetFilter keeps the place: the filtered rows from the first one at or
    // after the top row's place; no filter again shows every row.
    void ExpectSetFilterKeepsThePlace(int i) {
        GotoRow(i);
        const std::int64_t nTop = Page().front();
        ASSERT_TRUE(m_grid.SetFilter(kFilter));
        EXPECT_EQ(Page(), PageFrom(m_filtered, FilteredPlace(nTop))) << "SetFilter";
        ASSERT_TRUE(m_grid.SetFilter(""));
        EXPECT_EQ(static_cast<int>(Page().size()), std::min(m_nPage, Size())) << "no filter";
    }

    bool GotoRow(int i) {
        m_doc.TakeQueries();
        const bool bFound = m_grid.GotoItem(m_order[i].varKey, m_order[i].nId);
        EXPECT_TRUE(bFound);
        const int nFirst = std::max(0, std::min(i - m_nPage + 1, Size() - m_nPage));
        EXPECT_EQ(Page(), Slice(m_ids, i < m_nPage ? 0 : nFirst, m_nPage)) << "GotoItem";
        EXPECT_EQ(m_list.GetItemData(Current()), m_ids[i]) << "GotoItem";
        return bFound && !::testing::Test::HasFatalFailure();
    }

    // SetSort keeps the place: under the sort by Id the page starts at the
    // top row, and back under K at the top row of the page by Id.
    void ExpectSetSortKeepsThePlace(int i) {
        GotoRow(i);
        const std::int64_t nTop = Page().front();
        ASSERT_TRUE(m_grid.SetSort("Id", "%lld", ""));
        IdList byId = m_ids;
        std::sort(byId.begin(), byId.end());
        const auto placeIn = [](const IdList& order, std::int64_t nId) {
            return static_cast<int>(std::find(order.begin(), order.end(), nId) - order.begin());
        };
        EXPECT_EQ(Page(), PageFrom(byId, placeIn(byId, nTop))) << "SetSort by Id";
        const std::int64_t nTopById = Page().front();
        ASSERT_TRUE(m_grid.SetSort(GridOrderBy(), m_table.strFormat, ""));
        EXPECT_EQ(Page(), PageFrom(m_ids, placeIn(m_ids, nTopById))) << "SetSort back";
    }

    // SeekItem with each row's key, and with prefixes and spellings of it,
    // finds the first row that the server's own seek query finds
    // (LTRIM(K) LIKE 'typed%' in browse order, or K = value), and the row it
    // finds is shown by GotoItem. It is sought from the page on screen, whose
    // keys tell the view whether the keys are texts. A text is sought twice:
    // as the data source's plans lead the view, and through the probes of
    // each spelling that an index would open (the view told that every probe
    // searches one), which then serve every plain prefix.
    void ExpectSeeks() {
        const bool bText = m_table.strFormat.back() == 's';
        for (const IndexUse use : {IndexUse::Unknown, IndexUse::Search}) {
            SCOPED_TRACE(use == IndexUse::Search ? "through the probes" : "as planned");
            m_doc.ForceIndexUse(use);
            // The view asks once per settings: a new sort asks again.
            ASSERT_TRUE(m_grid.SetSort(GridOrderBy(), m_table.strFormat, ""));
            int nProbedSeeks = 0;
            for (const OrderedRow& row : m_order) {
                if (row.varKey.IsEmpty()) {
                    continue;
                }
                const std::vector<Variant> sought =
                    bText ? SeekTexts(row.varKey.ToText()) : std::vector<Variant>{row.varKey};
                for (const Variant& value : sought) {
                    const std::vector<IssuedQuery> queries = ExpectSeek(value, bText);
                    const std::size_t nQueries = queries.size();
                    // Probes, or the one statement of the ranges' first matches.
                    nProbedSeeks += nQueries > 1 ||
                                    (nQueries == 1 &&
                                     queries[0].strMarked.find(" UNION ALL ") != std::string::npos);
                    if (use == IndexUse::Search && m_table.bIgnoresCase) {
                        ExpectOneSpellingFollowed(value, nQueries);
                    }
                }
            }
            m_doc.ForceIndexUse(IndexUse::Unknown);
            ASSERT_TRUE(m_grid.SetSort(GridOrderBy(), m_table.strFormat, ""));
            // Keys that all read back as texts open the probes to their seeks.
            const bool bTextKeys =
                std::all_of(m_order.begin(), m_order.end(), [](const OrderedRow& row) {
                    return row.varKey.IsEmpty() || row.varKey.GetType() == VariantType::Text;
                });
            // Only a key in prefix order is held to ranges (SQL Server's never is).
            const bool bPrefixOrder =
                m_doc.DescribeKey(m_table.strName, m_table.strOrderBy).bPrefixOrder;
            if (bText && bTextKeys && bPrefixOrder &&
                (use == IndexUse::Search || m_table.bIndexed)) {
                EXPECT_GT(nProbedSeeks, 0);
            }
            // Without an index the plans keep every seek one query.
            if (use == IndexUse::Unknown && !m_table.bIndexed) {
                EXPECT_EQ(nProbedSeeks, 0);
            }
        }
    }

    // Under a collation that ignores case every spelling's range holds the same keys (or, for
    // a last 'Z' the order folds to 'z', none), so one spelling of each five letters is
    // followed: a probed seek is one statement for each five letters of the prefix.
    void ExpectOneSpellingFollowed(const Variant& value, std::size_t nQueries) {
        const std::string& text = value.GetText();
        if (!ProbeablePrefix(text + "%")) {
            return;
        }
        const auto nLetters = static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return IsAsciiLetter(c); }));
        EXPECT_GE(nQueries, 1u) << value.ToText();
        EXPECT_LE(nQueries, std::max<std::size_t>(1, (nLetters + 4) / 5)) << value.ToText();
    }

    // Returns the queries the seek ran.
    std::vector<IssuedQuery> ExpectSeek(const Variant& value, bool bText) {
        SCOPED_TRACE("seek " + value.ToText());
        CTableRow found;
        m_doc.TakeQueries();
        const bool bFound = m_grid.SeekItem(value, found);
        std::vector<IssuedQuery> queries = m_doc.TakeQueries();
        const std::string strKey = "(" + m_table.strOrderBy + ")";
        const std::string strSelect = "SELECT Id, " + strKey + " AS K FROM " + m_table.strName;
        const std::string strDirection = m_table.bDescending ? " DESC" : "";
        const std::string strOrder = " ORDER BY " + strKey + strDirection + ", Id" + strDirection;
        const std::vector<OrderedRow> matches =
            bText ? Select(strSelect + " WHERE LTRIM(" + strKey + ") LIKE ?" + strOrder,
                           {Variant::FromText(value.ToText() + "%")})
                  : Select(strSelect + " WHERE " + strKey + " = ?" + strOrder, {value});
        EXPECT_EQ(bFound, !matches.empty());
        if (bFound && !matches.empty()) {
            EXPECT_EQ(found.nData, matches.front().nId);
            EXPECT_TRUE(m_grid.GotoItem(found.varKey, found.nData));
            EXPECT_EQ(m_list.GetItemData(Current()), found.nData);
        }
        return queries;
    }

    // The first nCount characters of UTF-8 text, never half of one (a user
    // cannot type that, and a server that checks its text refuses it).
    static std::string FirstCharacters(const std::string& text, int nCount) {
        std::size_t nEnd = 0;
        for (int n = 0; n < nCount && nEnd < text.size(); ++n) {
            ++nEnd;
            while (nEnd < text.size() && (static_cast<unsigned char>(text[nEnd]) & 0xC0) == 0x80) {
                ++nEnd;
            }
        }
        return text.substr(0, nEnd);
    }

    // A key as typed whole, its first one and two characters, all but its
    // last, its ASCII letters in the other case, behind a blank, and with a
    // character more (which few keys, often none, begin with).
    static std::vector<Variant> SeekTexts(const std::string& strKey) {
        std::string strSwapped = strKey;
        for (char& c : strSwapped) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                c = static_cast<char>(c ^ 0x20);
            }
        }
        const auto nCharacters =
            static_cast<int>(std::count_if(strKey.begin(), strKey.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }));
        std::vector<Variant> texts;
        for (const std::string& text :
             {strKey, FirstCharacters(strKey, 1), FirstCharacters(strKey, 2),
              FirstCharacters(strKey, nCharacters - 1), strSwapped, " " + strKey, strKey + "~"}) {
            texts.push_back(Variant::FromText(text));
        }
        return texts;
    }

    // SetFilter from the head keeps the place (the first filtered row at or
    // after the head's); the pages under the filter are the filtered order. A filter that no row
    // passes empties the list, and the moves after it neither fail nor bring back rows of the old
    // page.
    void ExpectFilter() {
        const std::string strFilter = kFilter;
        const IdList& ids = m_filtered;
        m_grid.MoveHead();
        const IdList before = Page();
        ASSERT_TRUE(m_grid.SetFilter(strFilter));
        if (!before.empty()) {
            EXPECT_EQ(Page(), PageFrom(ids, FilteredPlace(before.front())));
        }
        m_grid.MoveHead();
        IdList seen = Page();
        for (int nGuard = 0; nGuard <= Size() && !seen.empty(); ++nGuard) {
            m_grid.SetCurrentItem(m_list.GetItemCount() - 1);
            const std::int64_t nLast = seen.back();
            m_grid.MoveNextPage();
            const IdList page = Page();
            const auto after = std::find(page.begin(), page.end(), nLast);
            if (after == page.end()) {
                seen.insert(seen.end(), page.begin(), page.end());
                continue;
            }
            // The fallback to the tail overlaps the page before; at the end it repeats it.
            seen.insert(seen.end(), after + 1, page.end());
            if (after + 1 == page.end()) {
                break;
            }
        }
        EXPECT_EQ(seen, ids);

        ASSERT_TRUE(m_grid.SetFilter("Id <> Id"));
        EXPECT_EQ(m_list.GetItemCount(), 0);
        m_grid.MoveNextPage();
        m_grid.MovePrevItem();
        m_grid.MoveTail();
        EXPECT_EQ(m_list.GetItemCount(), 0);
        ASSERT_TRUE(m_grid.SetSort("Id", "%lld", ""));
        EXPECT_EQ(m_list.GetItemCount(), 0);
        ASSERT_TRUE(m_grid.SetSort(GridOrderBy(), m_table.strFormat, ""));
        ASSERT_TRUE(m_grid.SetFilter(""));
        EXPECT_EQ(Page(), HeadPage());
    }

    std::shared_ptr<CTableDoc> m_pSource;
    RecordingTableDoc m_doc;
    MemoryListControl m_list;
    CPageGrid m_grid;
    DifferentialTable m_table;
    int m_nPage;
    std::vector<OrderedRow> m_order;
    IdList m_ids;
    IdList m_filtered;  // the ids under kFilter, in order
};

// walk.RunAll(), an error that ends it a failure of the test that names it,
// so that the tables after it are walked too.
inline void RunAllReportingErrors(DifferentialWalk& walk) {
    try {
        walk.RunAll();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the walk ended with: " << error.what();
    }
}

// The table walked with 1, 2 and 4 rows a page, each through a data source
// open() makes: every check, and the end-to-end walks' figures all 0.
inline void ExpectExactWalks(const DifferentialTable& table,
                             const std::function<std::shared_ptr<CTableDoc>()>& open) {
    WalkFigures figures;
    for (int nRowsPerPage : {1, 2, 4}) {
        SCOPED_TRACE(table.strCase + ", " + std::to_string(nRowsPerPage) + " rows a page");
        DifferentialWalk walk(open(), table, nRowsPerPage);
        figures += walk.Figures();
        RunAllReportingErrors(walk);
    }
    EXPECT_EQ(figures, WalkFigures{}) << table.strCase;
}

}  // namespace rowdeck
