// CountingTableDoc: passes every call on to a real data source and counts the queries it opens.
#pragma once

#include <string>
#include <vector>

#include "datasource/ForwardingTableDoc.h"

namespace rowdeck {

// The benchmark's view reads through this, so that the number of queries a
// move issues can be reported next to its time. Costs one virtual call more
// per operation, the same for every move.
class CountingTableDoc : public CForwardingTableDoc {
  public:
    explicit CountingTableDoc(CTableDoc& document) : CForwardingTableDoc(document) {}

    // Only the queries are counted: the plan (ExplainIndexUse) and the
    // catalogue's answers on the key (DescribeKey), asked once per settings,
    // are no move's queries.
    bool OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                   int cacheSize) override {
        ++m_nQueries;
        return CForwardingTableDoc::OpenQuery(query, rowCount, cursorType, lockType, cacheSize);
    }
    bool OpenBoundQuery(const std::string& query, const QueryParameters& parameters, int rowCount,
                        int cursorType, int lockType, int cacheSize) override {
        ++m_nQueries;
        return CForwardingTableDoc::OpenBoundQuery(query, parameters, rowCount, cursorType,
                                                   lockType, cacheSize);
    }

    // The queries opened since the last call.
    int TakeQueryCount() {
        const int nQueries = m_nQueries;
        m_nQueries = 0;
        return nQueries;
    }

  private:
    int m_nQueries = 0;
};

}  // namespace rowdeck
