// DumpFigures: "rowdeck export" against the DBMS's own CSV dump, from rowdeck_dump_bench.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace rowdeck {

// One table written whole by "rowdeck export" and by the DBMS's own client,
// the best of a few runs each, in turns.
struct DumpFigures {
    std::string strLabel;  // "PostgreSQL, ORDER BY LastName (index)"
    std::int64_t nRows = 0;
    double dExportSeconds = 0.0;
    double dDumpSeconds = 0.0;
    long nExportPeakKb = 0;  // the export process's peak resident memory
};

// Runs rowdeck_dump_bench (next to this program) on nRows rows with the
// tables in strCacheDir; empty with strNote saying why when it is not built
// or fails.
std::vector<DumpFigures> MeasureDumps(const std::string& strCacheDir, std::int64_t nRows,
                                      std::string& strNote);

// The goal table: the export's speed as a share of the dump's (goal 0.90×).
void WriteDumpGoals(std::ostream& out, const std::vector<DumpFigures>& dumps,
                    const std::string& strNote);

}  // namespace rowdeck
