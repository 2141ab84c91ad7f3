// MemoryWalk: a child process walks the table; the parent reads its figures from a pipe.
#include "bench/MemoryWalk.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/BenchTable.h"
#include "bench/ChildProcess.h"
#include "bench/EngineSession.h"

namespace rowdeck {

namespace {

// The value in kB of one "Name:   123 kB" line of /proc/self/status, or -1.
std::int64_t StatusKb(const std::string& strName) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, strName.size() + 1, strName + ":") == 0) {
            return std::stoll(line.substr(strName.size() + 1));
        }
    }
    return -1;
}

// The peak resident set of this process image. Not getrusage's ru_maxrss:
// Linux carries that over an exec from the process that forked, which would
// report the parent's peak instead of the walk's.
std::int64_t PeakKb() {
    return StatusKb("VmHWM");
}

}  // namespace

int MemoryWalk::RunChild(const std::string& strPath, std::int64_t nRows) {
    try {
        EngineSession session(strPath, BenchTable::SortKeys().front());
        CPageGrid& grid = session.Grid();
        grid.MoveTail();
        const std::int32_t nLastData = session.LastData();
        grid.MoveHead();
        const std::int64_t nOpenedKb = StatusKb("VmRSS");
        const std::int64_t nMaxPages = nRows / EngineSession::kPageRows + 2;
        std::int64_t nPages = 0;
        auto start = std::chrono::steady_clock::now();
        while (session.LastData() != nLastData) {
            if (++nPages > nMaxPages) {
                std::cerr << "bench: the walk did not reach the last row" << std::endl;
                return 1;
            }
            session.SelectLast();
            grid.MoveNextPage();
        }
        double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%lld %.3f %lld %lld\n", static_cast<long long>(nPages), dSeconds,
                    static_cast<long long>(nOpenedKb), static_cast<long long>(PeakKb()));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "bench: walk failed: " << error.what() << std::endl;
        return 1;
    }
}

WalkFigures MemoryWalk::Measure(const std::string& strPath, std::int64_t nRows) {
    std::string output;
    try {
        output = RunChildProcess({"/proc/self/exe", kChildFlag, strPath, std::to_string(nRows)});
    } catch (const std::runtime_error&) {
        throw std::runtime_error("the memory walk over " + strPath + " failed");
    }
    WalkFigures figures;
    figures.nRows = nRows;
    std::istringstream fields(output);
    fields >> figures.nPages >> figures.dSeconds >> figures.nOpenedKb >> figures.nPeakKb;
    if (!fields) {
        throw std::runtime_error("the memory walk printed no figures");
    }
    return figures;
}

}  // namespace rowdeck
