// ProfileLoop: repeats one move many times, for running under callgrind or perf.
#pragma once

#include <cstdint>
#include <string>

#include "bench/EngineSession.h"

namespace rowdeck {

// Opens the table under one sort key, shows the page that ends at the row of
// strDepth (start, middle or end, the ranks the benchmark uses) and runs one move nCount times
// (page and item moves in pairs that undo each other, as the benchmark times them). Prints one line
// of totals, the mean time of a move among them (the loop is not sampled as the benchmark is);
// profile with, for example,
//   valgrind --tool=callgrind --toggle-collect='rowdeck::CPageGrid::MoveNextPage()' ...
class ProfileLoop {
  public:
    // strMove: MoveHead, MoveTail, MoveNextPage, MovePrevPage, MoveNextItem,
    // MovePrevItem, GotoItem, SeekItem, or Raw (the raw keyset page).
    // source: the SQLite source or ODBC on the SQLite3 driver. Returns the
    // exit code.
    static int Run(const std::string& strPath, std::int64_t nRows, const std::string& strKeyLabel,
                   const std::string& strMove, int nCount, BenchSource source,
                   const std::string& strDepth = "middle");
};

}  // namespace rowdeck
