// MoveBench: times every move of CPageGrid against the raw keyset query for the same rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/EngineSession.h"
#include "bench/MoveFigures.h"
#include "bench/RawPager.h"

namespace rowdeck {

// Measures one table file under one sort key: MoveHead, MoveTail, and at a
// depth near the start, the middle and the end, and at the row with the
// largest data value (the "cliff": continuing a run from it once scanned the
// rest of the index), MoveNextPage, MovePrevPage, MoveNextItem, MovePrevItem,
// GotoItem, SeekItem and Refresh, each next to the raw keyset query that
// reads the same rows, and the OFFSET page next to the keyset page. Every
// move is checked once to have shown the expected rows, and the queries it
// opened are counted once.
class MoveBench {
  public:
    struct Options {
        double dBudgetSeconds = 0.1;  // sampling time per measured operation
        bool bEngine = true;          // false: raw keyset and OFFSET queries only
        bool bEnds = true;            // MoveHead and MoveTail
        bool bPageMoves = true;       // MoveNextPage, MovePrevPage and GotoItem
        bool bItemMoves = true;       // MoveNextItem, MovePrevItem and SeekItem
        std::vector<std::string> depths = {"start", "middle", "end", "cliff"};
        std::vector<std::string> offsetDepths = {"start", "middle", "end"};
        std::string strSkipReason;  // shown for what the options leave out
        BenchSource source = BenchSource::SQLite;
    };

    // The depths, in the order of the report.
    static const std::vector<std::string>& AllDepths();

    MoveBench(const std::string& strPath, std::int64_t nRows, const SortKeySetup& key,
              Options options);

    MoveFigures Run();

  private:
    // A depth and the places of the rows around it, read once (by the
    // indexed pager, so that setting up costs little even without an index).
    struct Depth {
        std::string strLabel;
        std::int64_t nRank = 0;  // 0-based rank of the row at the bottom of the page
        RowPlace top;            // rank p - 39: the top of the page ending at p
        RowPlace shiftedTop;     // rank p - 38: the top after one row scrolled in
        RowPlace bottom;         // rank p
        RowPlace below;          // rank p + 1: the top of the next page
        RowPlace nextBottom;     // rank p + 40: the bottom of the next page
    };
    Depth MakeDepth(const std::string& strLabel);
    bool Wanted(const std::vector<std::string>& labels, const std::string& strLabel) const;

    void MeasureEnds(MoveFigures& figures);
    void MeasureAtDepth(const Depth& depth, MoveFigures& figures);
    void MeasureGoto(const Depth& depth, MoveFigures& figures);
    struct MovePair;
    void MeasureMovePair(const Depth& depth, const MovePair& pair, MoveFigures& figures);
    void MeasurePageMoves(const Depth& depth, MoveFigures& figures);
    void MeasureItemMoves(const Depth& depth, MoveFigures& figures);
    void MeasureSeek(const Depth& depth, MoveFigures& figures);
    void MeasureRefresh(const Depth& depth, MoveFigures& figures);
    std::int64_t CliffRank();
    void MeasureOffset(const Depth& depth, MoveFigures& figures);
    void Skip(const std::string& strMove, const std::string& strDepth, MoveFigures& figures);
    Variant SeekValue(const RowPlace& place) const;
    EngineSession& Session();

    std::string m_strPath;
    std::int64_t m_nRows;
    SortKeySetup m_key;
    Options m_options;
    RawPager m_raw;     // the queries that are timed
    RawPager m_places;  // the same order through the column's index: finds places cheaply
    std::unique_ptr<EngineSession> m_pSession;  // opened on first use, kept for every move
};

}  // namespace rowdeck
