// QueryCloser: closes the data source's open query once, also when reading it throws.
#pragma once

#include "datasource/TableDoc.h"

namespace rowdeck {

// Makes sure every OpenQuery is followed by exactly one CloseQuery, also when
// reading a row throws. Close() closes on the normal path, where a failure
// of CloseQuery may propagate; the destructor must not throw.
class QueryCloser {
  public:
    explicit QueryCloser(CTableDoc& document) : m_document(document) {}
    ~QueryCloser() {
        if (m_bPending) {
            try {
                m_document.CloseQuery();
            } catch (...) {
                // Already unwinding from the error that matters.
            }
        }
    }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

    void Close() {
        m_bPending = false;
        m_document.CloseQuery();
    }

  private:
    CTableDoc& m_document;
    bool m_bPending = true;
};

}  // namespace rowdeck
