// CSqliteStatementCache: the idle prepared statements of one connection, kept by their text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "datasource/SqliteHandle.h"

namespace rowdeck {

// Statements that were run are reset, stripped of their bindings and kept
// under their text, so that the next query with the same text skips the
// prepare. Holds at most nCapacity statements; the one used longest ago goes
// first. Must be emptied before its connection closes.
class CSqliteStatementCache {
  public:
    explicit CSqliteStatementCache(std::size_t nCapacity) : m_nCapacity(nCapacity) {}

    // The statement kept under strKey (taken out of the cache), or null.
    SqliteStatement Take(const std::string& strKey);
    // Resets statement and keeps it under strKey.
    void Keep(std::string strKey, SqliteStatement statement);
    void Clear() { m_idle.clear(); }
    std::size_t GetSize() const { return m_idle.size(); }

  private:
    struct Entry {
        std::string strKey;
        SqliteStatement statement;
    };
    std::size_t m_nCapacity;
    std::vector<Entry> m_idle;  // the most recently kept last
};

}  // namespace rowdeck
