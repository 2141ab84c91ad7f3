// EngineSession: a CPageGrid over the benchmark table, with the in-memory list and the SQLite
// source or the ODBC source on the SQLite3 driver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/BenchTable.h"
#include "bench/CountingTableDoc.h"
#include "bench/RawPager.h"
#include "datasource/OdbcConnection.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"

namespace rowdeck {

// Which data source the view reads the table file through.
enum class BenchSource { SQLite, Odbc };

// Opens the table under one sort key with the seven display columns and a
// page of kPageRows rows, exactly as the application would.
class EngineSession {
  public:
    static constexpr int kPageRows = 40;

    EngineSession(const std::string& strPath, const SortKeySetup& key,
                  BenchSource source = BenchSource::SQLite);

    CPageGrid& Grid() { return m_grid; }
    MemoryListControl& List() { return m_list; }
    // The queries the view opened since the last call.
    int TakeQueryCount() { return m_pCounter->TakeQueryCount(); }

    // Shows the page that ends with the row at place (GotoItem); throws when
    // the engine does not put that row at the bottom.
    void ShowPageEndingAt(const RowPlace& place);
    // Makes the first (last) item current, as a second key press would need.
    void SelectFirst() { m_grid.SetCurrentItem(0); }
    void SelectLast() { m_grid.SetCurrentItem(m_list.GetItemCount() - 1); }
    std::int32_t FirstData() const { return m_list.GetItemData(0); }
    std::int32_t LastData() const { return m_list.GetItemData(m_list.GetItemCount() - 1); }

    // The data source of strPath: SQLite itself, or ODBC through the SQLite3
    // driver on connection (which must outlive the data source).
    static std::unique_ptr<CTableDoc> OpenSource(const std::string& strPath, BenchSource source,
                                                 COdbcConnection& connection);

  private:
    COdbcConnection m_connection;  // opened for the ODBC source only
    std::unique_ptr<CTableDoc> m_pDocument;
    std::unique_ptr<CountingTableDoc> m_pCounter;
    MemoryListControl m_list;
    CPageGrid m_grid;
};

}  // namespace rowdeck
