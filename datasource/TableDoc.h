// The data-source interface of the table view: a forward-only, read-only cursor
// over the result of one SQL text at a time.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/Error.h"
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

// How a DBMS would read the rows of a query, as its plan says.
enum class IndexUse {
    Unknown,  // the data source cannot tell
    Search,   // one search of an index that yields the rows in the order asked:
              // no scan of a whole table or index, no sort, no second step
    Other,    // a scan, a sort or more than one step
};

// What the DBMS keeps true of a sort key in its table; every fact false
// where the data source cannot tell.
struct KeyFacts {
    // No two rows have keys the server calls equal (NULL keys may still repeat).
    bool bUnique = false;
    // No row has a NULL key: the part of the browse order with NULL keys is empty.
    bool bNotNull = false;
};

// Every reader follows one order: OpenQuery or OpenBoundQuery, then while
// IsEOF() is zero GetFieldValue (any columns) and MoveNext, then CloseQuery.
// A reader of many rows may instead ask each column's number once, on the
// first row (GetFieldIndex), and read by number (ReadFieldValue).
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
//   state     GetFieldIndex                       ReadFieldValue
//   Closed    -1                                  empty
//   OnRow     the column's number; unknown: fails  what GetFieldValue gives; a number
//                                                 this query did not give: fails
//   AtEnd     -1                                  empty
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
    // The number of the named column (case-insensitive, as GetFieldValue
    // finds it) in the open result, for ReadFieldValue until the next
    // Open*Query or CloseQuery; -1 when no row is current. An unknown name
    // while a row is current fails as it does in GetFieldValue.
    // This default keeps the names it was asked and reads by name.
    virtual int GetFieldIndex(const std::string& fieldName) {
        if (IsEOF() != 0) {
            return -1;
        }
        GetFieldValue(fieldName);  // an unknown name fails here
        const auto found = std::find(m_fieldNames.begin(), m_fieldNames.end(), fieldName);
        if (found != m_fieldNames.end()) {
            return static_cast<int>(found - m_fieldNames.begin());
        }
        m_fieldNames.push_back(fieldName);
        return static_cast<int>(m_fieldNames.size()) - 1;
    }
    // Column nField (from GetFieldIndex) of the current row into value,
    // exactly as GetFieldValue gives it; empty when no row is current. A
    // source that reads natively reuses value's storage where the types
    // match, so a Variant read row after row allocates only when a text or
    // bytes value outgrows it. While a row is current, a number GetFieldIndex
    // did not give is a DatabaseError.
    virtual void ReadFieldValue(int nField, Variant& value) {
        if (IsEOF() != 0) {
            value = Variant();
            return;
        }
        if (nField < 0 || nField >= static_cast<int>(m_fieldNames.size())) {
            ThrowUnknownFieldIndex(nField, "CTableDoc");
        }
        value = GetFieldValue(m_fieldNames[static_cast<std::size_t>(nField)]);
    }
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

    // How the DBMS would run query with parameters and at most rowCount rows
    // (as OpenBoundQuery would run it), asked without running it. Unknown
    // where the data source cannot tell; a caller then plans for the worst.
    virtual IndexUse ExplainIndexUse(const std::string& /*query*/,
                                     const QueryParameters& /*parameters*/, int /*rowCount*/) {
        return IndexUse::Unknown;
    }

    // What the DBMS keeps true of the sort key strKey (an ORDER BY clause as
    // typed) in strTable (a table as typed), known only when the key is
    // exactly one column of the table: unique when a unique index, primary
    // key or unique constraint without a filter consists of exactly that
    // column; not NULL when the column is declared NOT NULL (or is SQLite's
    // rowid). Every fact is false where the data source cannot tell or is
    // unsure (an expression, a collation clause, a view, a name it cannot
    // resolve).
    virtual KeyFacts DescribeKey(const std::string& /*strTable*/, const std::string& /*strKey*/) {
        return {};
    }

    // Asks the OpenQuery or MoveNext running on another thread to stop soon;
    // it then fails with a DatabaseError. Safe from any thread at any time;
    // a call while nothing runs may end the open query too, so only a caller
    // that abandons the operation anyway should make one.
    virtual void Cancel() noexcept {}

  protected:
    // The failure of ReadFieldValue for a number no column has.
    [[noreturn]] static void ThrowUnknownFieldIndex(int nField, const std::string& strSource) {
        throw DatabaseError("No column number " + std::to_string(nField) + " in the result",
                            "Unknown field number", strSource);
    }

  private:
    std::vector<std::string> m_fieldNames;  // the default GetFieldIndex's numbers
};

}  // namespace rowdeck
