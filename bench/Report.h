// Report: the benchmark's figures as Markdown tables of ratios.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bench/BigCellBench.h"
#include "bench/DumpFigures.h"
#include "bench/MemoryWalk.h"
#include "bench/MoveFigures.h"

namespace rowdeck {

// Collects the figures of one run and writes them as Markdown: move / raw
// keyset query, OFFSET page / keyset page, deep / shallow for each move, and
// the peak memory of the walks, with the times the ratios come from.
class Report {
  public:
    // Key press to painted page on the Qt list (rowdeck_view_bench --keys), in microseconds.
    struct KeyPressFigures {
        std::int64_t nRows = 0;
        double dPageDownUs = -1.0;  // < 0: not measured (strNote says why)
        double dEndUs = -1.0;
        double dHomeUs = -1.0;
        double dDownUs = -1.0;
        double dSeekUs = -1.0;
        std::string strNote;
    };
    struct TableBuild {
        std::int64_t nRows = 0;
        double dSeconds = 0.0;  // 0: reused from the cache
        std::string strPath;
    };

    void SetCommand(std::string strCommand) { m_strCommand = std::move(strCommand); }
    void AddBuild(const TableBuild& build) { m_builds.push_back(build); }
    void AddFigures(MoveFigures figures) { m_figures.push_back(std::move(figures)); }
    void AddWalk(const WalkFigures& walk) { m_walks.push_back(walk); }
    void SetBigCell(const BigCellFigures& bigCell) {
        m_bigCell = bigCell;
        m_bHasBigCell = true;
    }
    void AddKeyPresses(const KeyPressFigures& keys) { m_keyPresses.push_back(keys); }
    void SetDumps(std::vector<DumpFigures> dumps, std::string strNote) {
        m_dumps = std::move(dumps);
        m_strDumpNote = std::move(strNote);
        m_bHasDumps = true;
    }
    void SetRunSeconds(double dSeconds) { m_dRunSeconds = dSeconds; }
    void SetBudgetSeconds(double dSeconds) { m_dBudgetSeconds = dSeconds; }

    void Write(std::ostream& out) const;

  private:
    void WriteHeader(std::ostream& out) const;
    void WriteGoals(std::ostream& out) const;
    void WriteGoalMoveRatios(std::ostream& out) const;
    void WriteGoalDepthRatios(std::ostream& out) const;
    void WriteGoalSingles(std::ostream& out) const;
    void WriteGoalQueryCounts(std::ostream& out) const;
    void WriteGoalOdbc(std::ostream& out) const;
    void WriteGoalBigCell(std::ostream& out) const;
    void WriteGoalKeyPresses(std::ostream& out) const;
    const MoveFigures* FindFigures(std::int64_t nRows, const std::string& strLabel,
                                   BenchSource source) const;
    // The figures of the SQLite source with an index, in the order of the goal tables.
    std::vector<const MoveFigures*> IndexedColumns() const;
    void WriteMoveRatios(std::ostream& out, std::int64_t nRows, bool bIndexed) const;
    void WriteOffsetRatios(std::ostream& out) const;
    void WriteDepthRatios(std::ostream& out, std::int64_t nRows, bool bIndexed) const;
    void WriteMemory(std::ostream& out) const;
    void WriteSlowMoves(std::ostream& out) const;
    void WriteNotes(std::ostream& out) const;
    std::vector<const MoveFigures*> Select(std::int64_t nRows, bool bIndexed) const;
    std::vector<std::int64_t> Sizes() const;

    std::string m_strCommand;
    std::vector<TableBuild> m_builds;
    std::vector<MoveFigures> m_figures;
    std::vector<WalkFigures> m_walks;
    BigCellFigures m_bigCell;
    std::vector<KeyPressFigures> m_keyPresses;
    bool m_bHasBigCell = false;
    std::vector<DumpFigures> m_dumps;
    std::string m_strDumpNote;
    bool m_bHasDumps = false;
    double m_dRunSeconds = 0.0;
    double m_dBudgetSeconds = 0.0;
};

}  // namespace rowdeck
