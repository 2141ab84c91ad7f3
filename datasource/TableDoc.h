// The data-source interface of the table view: a forward-only, read-only cursor
// over the result of one SQL text at a time.
#pragma once

#include <string>
#include <vector>

#include "core/Text.h"
#include "core/Variant.h"

namespace rowdeck {

// The values bound to the parameter markers ("?") of a statement, in the
// order the markers stand in its text.
using QueryParameters = std::vector<Variant>;

// The quote characters a data source writes around identifiers that need
// them: "[" and "]" for SQL Server, '"' on both sides for the SQL standard.
// Both empty when the DBMS has none.
struct IdentifierQuotes {
    std::string strOpen;
    std::string strClose;
};

// Every reader follows one order: OpenQuery or OpenBoundQuery, then while
// IsEOF() is zero GetFieldValue (any columns) and MoveNext, then CloseQuery.
// At most one query is open at a time. Truth values are nonzero for true;
// callers compare with 0.
//
// The contract every data source keeps (tests/datasource/TableDocSuite.h):
//
//   state     entered by                          IsEOF  GetFieldValue  MoveNext
//   Closed    construction, CloseQuery            != 0   empty          0, stays
//   OnRow     Open*Query/MoveNext found a row       0   the row's      next row or AtEnd
//   AtEnd     Open*Query/MoveNext past the last  != 0   empty          0, stays
//
// - OpenQuery and OpenBoundQuery are valid in every state; they close the
//   open query first. CloseQuery is valid in every state.
// - IsBOF is nonzero while an empty result is open and zero once a row has
//   been read; callers do not ask it while Closed.
// - GetFieldValue finds the column by name in any case, any number of times
//   and in any order; SQL NULL is the empty Variant. An unknown name while a
//   row is current is a failure.
// - rowCount limits the rows the reader gets; 0 is no limit. Callers never
//   pass a negative one (the engine runs nothing then).
// - A failure (the driver, the file or the server refuses; an unknown field)
//   is a DatabaseError with the source's three texts. A source either throws
//   it (CSQLiteTableDoc) or reports it and ends the process with exit code 1
//   itself (CSQLTableDoc); either way the caller never sees a half-read row.
//   After a thrown failure the source is usable again from OpenQuery on.
class CTableDoc {
  public:
    virtual ~CTableDoc() = default;

    // Runs query with at most rowCount rows (0: no limit). cursorType,
    // lockType and cacheSize are the ADO-style hints of the callers (0, 1, 1).
    // Returns false when the result has no rows; the cursor stands on the
    // first row otherwise.
    virtual bool OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                           int cacheSize) = 0;
    // As OpenQuery, with parameters bound to the markers of query, each with
    // the SQL type of its variant type (an empty variant binds SQL NULL). The
    // text a data source executes depends only on query (never on the values
    // or on rowCount), so a data source may prepare each text once and keep it.
    virtual bool OpenBoundQuery(const std::string& query, const QueryParameters& parameters,
                                int rowCount, int cursorType, int lockType, int cacheSize) = 0;
    virtual void CloseQuery() = 0;
    // The named column (case-insensitive) of the current row; empty for SQL
    // NULL and when no row is current.
    virtual Variant GetFieldValue(const std::string& fieldName) = 0;
    virtual int IsBOF() = 0;
    virtual int IsEOF() = 0;
    // Nonzero while a row is current after the move, 0 at the end.
    virtual int MoveNext() = 0;

    // The data source's own catalogue, for a DBMS whose catalogue the
    // catalogue queries of CCatalogue cannot reach: fills names with the tables
    // and views of the current catalog and schema, ordered by name, exactly as
    // the DBMS spells them, and returns true. False (names untouched): the
    // catalogue queries answer for this data source.
    virtual bool ReadTableNames(std::vector<std::string>& /*names*/) { return false; }
    // The same for the fields of strTable (a name as ReadTableNames gives it),
    // in their catalogue order; none for an unknown table.
    virtual bool ReadFieldNames(const std::string& /*strTable*/,
                                std::vector<std::string>& /*names*/) {
        return false;
    }

    // alias written as the name of a computed result column.
    virtual std::string QuoteAlias(const std::string& alias) const {
        return QuoteSqlLiteral(alias);
    }
    // The optimizer hints the Open Table dialog starts from; empty where the
    // DBMS has no table hints.
    virtual std::string GetDefaultHints() const { return "(INDEX = )"; }

    // The quotes for identifiers on this data source (standard double quotes
    // unless a data source says otherwise).
    virtual IdentifierQuotes GetIdentifierQuotes() const { return {"\"", "\""}; }

    // A data source may keep the statements it ran prepared, to run them
    // again with new values. The view calls this when it closes or its
    // settings change: the statements it ran will not come again.
    virtual void ReleasePreparedStatements() {}

    // Asks the OpenQuery or MoveNext running on another thread to stop soon;
    // it then fails with a DatabaseError. Safe from any thread at any time;
    // a call while nothing runs may end the open query too, so only a caller
    // that abandons the operation anyway should make one.
    virtual void Cancel() noexcept {}
};

}  // namespace rowdeck
