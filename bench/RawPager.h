// RawPager: the pages of one sort key read straight through sqlite3, with statements prepared once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/SqliteHandles.h"
#include "core/Variant.h"

namespace rowdeck {

// A row's place in browse order: its sort key and its data value.
struct RowPlace {
    Variant varKey;  // I8 or Text, as SQLite gives it
    std::int64_t nData = 0;
};

// What one raw read returned.
struct RawResult {
    int nRows = 0;
    RowPlace last;  // the place of the last row read
};

// Two ways to read a page in browse order (the sort key, ties by Id) without
// the engine: keyset (a row-value comparison with the place of a row on
// screen) and OFFSET. Each row is stepped and every column's value read, as
// the engine reads them, but nothing is formatted. Uses its own read-only
// connection to the table file.
class RawPager {
  public:
    RawPager(const std::string& strPath, const SortKeySetup& key);

    RawResult Head(int nLimit);
    RawResult Tail(int nLimit);
    // Rows after (before) place in browse order, nearest first.
    RawResult After(const RowPlace& place, int nLimit);
    RawResult Before(const RowPlace& place, int nLimit);
    // Rows whose key equals varKey, in browse order.
    RawResult Equal(const Variant& varKey, int nLimit);
    // nLimit rows from rank nOffset (0-based) on, with LIMIT ... OFFSET.
    RawResult AtOffset(std::int64_t nOffset, int nLimit);
    // The place of the row at rank nOffset; throws when the table is shorter.
    RowPlace PlaceAt(std::int64_t nOffset);
    // The places of nCount rows from rank nOffset on; throws when the table is shorter.
    std::vector<RowPlace> PlacesFrom(std::int64_t nOffset, int nCount);
    // The place of the row whose Id is nData; throws when there is none.
    RowPlace PlaceOfData(std::int64_t nData);
    // The number of rows before place in browse order (a count over the index).
    std::int64_t RankOf(const RowPlace& place);

    // Sum of what was read, so that the reads cannot be optimised away.
    std::uint64_t GetChecksum() const { return m_nChecksum; }
    // The query plan of the keyset statement, for the report.
    std::string DescribeKeysetPlan();

  private:
    RawResult Run(sqlite3_stmt* pStatement, std::vector<RowPlace>* pPlaces = nullptr);
    void BindKey(sqlite3_stmt* pStatement, int nParameter, const Variant& varKey);

    SqliteConnection m_pDb;
    std::string m_strAfterSql;
    SqliteStatement m_pHead;
    SqliteStatement m_pTail;
    SqliteStatement m_pAfter;
    SqliteStatement m_pBefore;
    SqliteStatement m_pOffset;
    SqliteStatement m_pEqual;
    SqliteStatement m_pOfData;
    SqliteStatement m_pRank;
    int m_nKeyColumn = 0;
    int m_nDataColumn = 0;
    std::uint64_t m_nChecksum = 0;
};

}  // namespace rowdeck
