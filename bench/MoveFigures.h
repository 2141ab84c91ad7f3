// MoveFigures: what the benchmark measured for one table and one sort key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/EngineSession.h"

namespace rowdeck {

// One move at one depth: the engine's median time and the raw keyset query's
// median time for the same rows, in microseconds.
struct MoveFigure {
    std::string strMove;   // "MoveNextPage", ...
    std::string strDepth;  // "start", "middle", "end"
    double dEngineUs = 0.0;
    double dRawUs = 0.0;
    int nEngineSamples = 0;
    int nRawSamples = 0;
    int nQueries = -1;      // queries the engine opened for one move; -1: not counted
    bool bMeasured = true;  // false: skipped (too slow for the time budget)
};

// The same 40-row page read by OFFSET and by keyset at one depth.
struct OffsetFigure {
    std::string strDepth;
    std::int64_t nRank = 0;
    double dOffsetUs = 0.0;
    double dKeysetUs = 0.0;
};

struct MoveFigures {
    std::int64_t nRows = 0;
    SortKeySetup key;
    BenchSource source = BenchSource::SQLite;
    std::string strKeysetPlan;
    std::string strSkipReason;  // why some moves were not measured, if any were left out
    std::vector<MoveFigure> moves;
    std::vector<OffsetFigure> offsets;

    // The figure of a move at a depth, or nullptr.
    const MoveFigure* Find(const std::string& strMove, const std::string& strDepth) const {
        for (const MoveFigure& figure : moves) {
            if (figure.strMove == strMove && figure.strDepth == strDepth) {
                return &figure;
            }
        }
        return nullptr;
    }
};

}  // namespace rowdeck
