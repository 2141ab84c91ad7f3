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

    // The queries opened since the last call.
    int TakeQueryCount() {
        const int nQueries = m_nQueries;
        m_nQueries = 0;
        return nQueries;
    }

  protected:
    // Only the queries are counted: the plan (ExplainIndexUse) and the
    // catalogue's answers on the key (DescribeKey), asked once per settings,
    // are no move's queries.
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override {
        ++m_nQueries;
        return CForwardingTableDoc::DoOpen(query, pParameters, rowCount);
    }

  private:
    int m_nQueries = 0;
};

}  // namespace rowdeck
