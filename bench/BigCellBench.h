// BigCellBench: a table whose page holds a 5 MB text: opening it over ODBC and key presses on it.
#pragma once

#include <string>

namespace rowdeck {

struct BigCellFigures {
    double dOpenSqliteUs = 0.0;  // connect, add the columns and Open (first page read)
    double dOpenOdbcUs = 0.0;
    double dHomeSqliteUs = 0.0;  // Home on the page: the page, huge cell and all, read again
    double dHomeOdbcUs = 0.0;
    double dDownSqliteUs = 0.0;  // Down on the first row: the current row moves, nothing is read
    // The same key presses on the Qt list, painted (from rowdeck_view_bench); < 0: not measured.
    double dViewDownUs = -1.0;
    double dViewHomeUs = -1.0;
    std::string strViewNote;  // why the list was not measured, when it was not
};

// Table Cells(Id, Name, Body) of two rows in its own file of the cache folder:
// row 1 holds kBigCellBytes of text in Body, row 2 a short text.
class BigCellBench {
  public:
    static constexpr std::size_t kBigCellBytes = 5 << 20;
    static constexpr const char* kTable = "Cells";

    // The file, built when missing.
    static std::string EnsureBuilt(const std::string& strCacheDir);
    // The page moves through CPageGrid with the in-memory list, both data sources.
    static BigCellFigures Measure(const std::string& strPath, double dBudgetSeconds);
    // The three display columns and their formats, as rowdeck_view_bench shows them too.
    static void AddColumns(class CPageGrid& grid);
};

}  // namespace rowdeck
