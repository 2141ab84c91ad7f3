// COdbcStatementCache: the texts with parameters kept prepared, each on a statement handle of its
// own.
#pragma once

#include <sql.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "datasource/OdbcHandle.h"
#include "datasource/OdbcParameter.h"
#include "datasource/OdbcRowBuffer.h"

namespace rowdeck {

// A text with parameters is prepared once (SQLPrepare) and executed again
// with the next values. Holds at most nCapacity texts; the one used longest
// ago goes first. Must be emptied before its connection closes.
class COdbcStatementCache {
  public:
    // One prepared text; the row buffer its columns are bound to and the
    // parameters bound to it are declared first, so that the handle is freed
    // before them.
    struct Entry {
        std::string strText;
        std::unique_ptr<COdbcRowBuffer> pRows;
        std::vector<OdbcParameter> parameters;
        COdbcStatementHandle handle;
    };

    explicit COdbcStatementCache(std::size_t nCapacity) : m_nCapacity(nCapacity) {}

    // The entry of text, now the most recently used; prepared on a new handle
    // of dbc (through SQLPrepareW when bWideText) when no entry holds it yet.
    // A refusal of the driver is a DatabaseError, and nothing is kept.
    Entry& Use(SQLHDBC dbc, const std::string& text, bool bWideText,
               const OdbcFetchSupport& support);
    void Clear() { m_entries.clear(); }
    std::size_t GetSize() const { return m_entries.size(); }

  private:
    std::size_t m_nCapacity;
    std::vector<Entry> m_entries;  // the most recently used last
};

}  // namespace rowdeck
