// The data-source interface of the table view: a forward-only, read-only cursor
// over the result of one SQL text at a time.
#pragma once

#include <string>

#include "core/Variant.h"

namespace rowdeck {

// Every reader follows one order: OpenQuery, then while IsEOF() is zero
// GetFieldValue (any columns) and MoveNext, then CloseQuery. At most one query
// is open at a time. Truth values are nonzero for true; callers compare with 0.
class CTableDoc {
  public:
    virtual ~CTableDoc() = default;

    // Runs query with at most rowCount rows (0: no limit). cursorType,
    // lockType and cacheSize are the ADO-style hints of the callers (0, 1, 1).
    // Returns false when the result has no rows; the cursor stands on the
    // first row otherwise.
    virtual bool OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                           int cacheSize) = 0;
    virtual void CloseQuery() = 0;
    // The named column (case-insensitive) of the current row; empty for SQL
    // NULL and when no row is current.
    virtual Variant GetFieldValue(const std::string& fieldName) = 0;
    virtual int IsBOF() = 0;
    virtual int IsEOF() = 0;
    // Nonzero while a row is current after the move, 0 at the end.
    virtual int MoveNext() = 0;
};

}  // namespace rowdeck
