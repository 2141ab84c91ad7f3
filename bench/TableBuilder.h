// TableBuilder: writes the benchmark table of N rows into the cache folder once.
#pragma once

#include <cstdint>
#include <string>

namespace rowdeck {

// Builds BenchTable::FileName(cache, N) when it is missing or was written by
// another layout. The file is written under a temporary name and renamed when
// complete, so an interrupted build never leaves a file that looks finished.
class TableBuilder {
  public:
    // Bumped whenever the table's columns, values or indexes change; part of
    // the file's name, so builds of different layouts never rebuild each
    // other's file in a shared cache.
    static constexpr int kLayoutVersion = 2;

    // True when the file exists and holds the current layout with nRows rows.
    static bool IsBuilt(const std::string& strPath, std::int64_t nRows);
    // Builds the file unless IsBuilt; returns the seconds it took (0 when reused).
    static double EnsureBuilt(const std::string& strCacheDir, std::int64_t nRows);

  private:
    static void Build(const std::string& strPath, std::int64_t nRows);
};

}  // namespace rowdeck
