// The data-source interface of the table view: a forward-only, read-only cursor
// over the result of one SQL text at a time.
#pragma once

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

// How the rows past the row (k, d) in the order (K), F are asked for.
enum class KeysetCondition {
    Runs,      // "=" on the key for the rest of k's run, a second query beyond it
    RowValue,  // ((K), F) > (k, d): PostgreSQL's planner searches the index for it
    SpeltOut,  // ((K) > k OR ((K) = k AND F > d)): MariaDB's and MySQL's range
               // optimizer makes one range of it, and filters a row value instead
};

// What the DBMS keeps true of a sort key in its table; every fact false
// where the data source cannot tell.
struct KeyFacts {
    // No two rows have keys the server calls equal (NULL keys may still repeat).
    bool bUnique = false;
    // No row has a NULL key: the part of the browse order with NULL keys is empty.
    bool bNotNull = false;
    // The key's comparison keeps every key that begins with a text (as LIKE 'text%' sees it)
    // between that text and the text with its last character raised by one code point: an
    // order by code point, or one weight per character as simple case-blind collations give.
    // Language collations (ICU, Danish "aa", Czech "ch", punctuation weighed last) do not.
    bool bPrefixOrder = false;
    // The key is a MySQL or MariaDB ENUM or SET column: its order is that of
    // its members' numbers, while a comparison with a text compares texts.
    bool bMemberOrder = false;
    // The table has a primary key, the row identity the server keeps: a
    // column that is not bUnique is then one the server does not keep unique.
    bool bTableKeyed = false;
};

// Every reader follows one order: OpenQuery or OpenBoundQuery, then while
// IsEOF() is false GetFieldValue (any columns) and MoveNext, then CloseQuery.
// A reader of many rows may instead ask each column's number once, on the
// first row (GetFieldIndex), and read by number (ReadFieldValue).
// At most one query is open at a time.
//
// The cursor's state machine is kept here, once; a data source implements
// only the driver steps (the protected Do* functions), each called in the one
// state it is for. The contract every data source keeps
// (tests/datasource/TableDocSuite.h):
//
//   state     entered by                          IsEOF  GetFieldValue  MoveNext
//   Closed    construction, CloseQuery            true   empty          false, stays
//   OnRow     Open*Query/MoveNext found a row     false  the row's      next row or AtEnd
//   AtEnd     Open*Query/MoveNext past the last   true   empty          false, stays
//
//   state     GetFieldIndex                       ReadFieldValue
//   Closed    -1                                  empty
//   OnRow     the column's number; unknown: fails  what GetFieldValue gives; a number
//                                                 this query did not give: fails
//   AtEnd     -1                                  empty
//
// - OpenQuery and OpenBoundQuery are valid in every state; they close the
//   open query first. CloseQuery is valid in every state.
// - IsBOF is true until a row has been read: while Closed and while an
//   empty result is open.
// - GetFieldValue finds the column by name in any case, any number of times
//   and in any order; SQL NULL is the empty Variant. An unknown name while a
//   row is current is a failure.
// - rowCount limits the rows the reader gets; 0 is no limit. Callers never
//   pass a negative one (the engine runs nothing then).
// - A failure (the driver, the file or the server refuses; an unknown field)
//   is a DatabaseError with the source's three texts, thrown to the caller;
//   the caller never sees a half-read row. A failure of an open or a move
//   leaves the cursor Closed or AtEnd; the source is usable again from
//   OpenQuery on.
class CTableDoc {
  public:
    virtual ~CTableDoc() = default;

    // Runs query with at most rowCount rows (0: no limit). Returns false when
    // the result has no rows; the cursor stands on the first row otherwise.
    bool OpenQuery(const std::string& query, int rowCount);
    // As OpenQuery, with parameters bound to the markers of query, each with
    // the SQL type of its variant type (an empty variant binds SQL NULL). The
    // text a data source executes depends only on query (never on the values
    // or on rowCount), so a data source may prepare each text once and keep it.
    bool OpenBoundQuery(const std::string& query, const QueryParameters& parameters, int rowCount);
    void CloseQuery();
    // The named column (case-insensitive) of the current row; empty for SQL
    // NULL and when no row is current.
    Variant GetFieldValue(const std::string& fieldName);
    // The number of the named column (case-insensitive, as GetFieldValue
    // finds it) in the open result, for ReadFieldValue until the next
    // Open*Query or CloseQuery; -1 when no row is current. An unknown name
    // while a row is current fails as it does in GetFieldValue.
    int GetFieldIndex(const std::string& fieldName);
    // Column nField (from GetFieldIndex) of the current row into value,
    // exactly as GetFieldValue gives it; empty when no row is current. A
    // source that reads natively reuses value's storage where the types
    // match, so a Variant read row after row allocates only when a text or
    // bytes value outgrows it. While a row is current, a number GetFieldIndex
    // did not give is a DatabaseError.
    void ReadFieldValue(int nField, Variant& value);
    bool IsBOF() const;
    bool IsEOF() const;
    // True while a row is current after the move, false at the end.
    bool MoveNext();
    // Runs query as OpenBoundQuery does with *pParameters (OpenQuery without),
    // reads the named fields of up to rowCount rows into values, row after
    // row (fields.size() values a row), and closes the query; returns the
    // number of rows read. values grows as needed and never shrinks, so its
    // Variants keep their storage from one page to the next. An unknown
    // field fails as GetFieldIndex does; a failure closes the query and
    // propagates. One call for a whole page: a source that runs elsewhere
    // (on a worker thread) hands the page over once.
    int ReadPage(const std::string& query, const QueryParameters* pParameters, int rowCount,
                 const std::vector<std::string>& fields, std::vector<Variant>& values);
    // The cursor calls other than the opens and CloseQuery that came while
    // no query was open; a reader that keeps the order above makes none.
    int GetCallsWithoutQuery() const { return m_nCallsWithoutQuery; }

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
    // True when ReadTableNames and ReadFieldNames answer for this data
    // source: its table names are then bare names, as the DBMS spells them.
    // False: the catalogue queries answer, and the names they list are SQL.
    virtual bool HasOwnCatalogue() const { return false; }

    // alias written as the name of a computed result column.
    virtual std::string QuoteAlias(const std::string& alias) const {
        return QuoteSqlLiteral(alias);
    }
    // The optimizer hints the Open Table dialog starts from; empty where the
    // DBMS has no table hints.
    virtual std::string GetDefaultHints() const { return "(INDEX = )"; }

    // True when an ascending ORDER BY puts NULL before every value and a
    // descending one after (SQLite, MySQL, MariaDB, SQL Server); false where
    // the data source cannot say, and a query that places them writes so.
    virtual bool SortsNullsFirst() const { return false; }

    // The quotes for identifiers on this data source (standard double quotes
    // unless a data source says otherwise).
    virtual IdentifierQuotes GetIdentifierQuotes() const { return {"\"", "\""}; }
    // strName, one bare name (a field or table as the catalogue lists it), as
    // SQL here: in the identifier quotes unless it is plain.
    std::string QuoteName(const std::string& strName) const {
        const IdentifierQuotes quotes = GetIdentifierQuotes();
        return QuoteIdentifierIfNeeded(strName, quotes.strOpen, quotes.strClose);
    }

    // The clause that keeps a SELECT inside another statement to its first row in the order
    // it asks for (" LIMIT 1"); empty where the data source knows none.
    virtual std::string FirstRowClause() const { return std::string(); }

    // The condition "past the row (k, d) in the order (K), F" that the DBMS
    // reads as one range of an index on (K, F); with one, the view continues
    // a run of equal keys and goes beyond it in one query.
    virtual KeysetCondition GetKeysetCondition() const { return KeysetCondition::Runs; }

    // A data source may keep the statements it ran prepared, to run them
    // again with new values. The view calls this when it closes or its
    // settings change: the statements it ran will not come again.
    virtual void ReleasePreparedStatements() {}

    // Called once the view has run no query for a moment (and by the row
    // counter after each count): a data source that keeps one transaction
    // over its queries ends it, so that it holds no lock while nobody asks.
    virtual void EndIdleTransaction() {}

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
    // The driver steps. DoOpen runs query (pParameters null: the text alone,
    // rowCount not negative) with no query open and stands on the first row;
    // true when there is one. The base counts the rows and stops at rowCount,
    // so a source need not. DoMoveNext is called only on a row: true when it
    // reached the next. DoClose ends the open query (called in every state;
    // nothing to end is no error). The field reads are called only on a row.
    virtual bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                        int rowCount) = 0;
    virtual bool DoMoveNext() = 0;
    virtual void DoClose() = 0;
    virtual Variant DoGetFieldValue(const std::string& fieldName) = 0;
    // ReadPage once the open query is closed; this default reads the page
    // through the cursor calls above.
    virtual int DoReadPage(const std::string& query, const QueryParameters* pParameters,
                           int rowCount, const std::vector<std::string>& fields,
                           std::vector<Variant>& values);
    // These defaults keep the names they were asked and read by name.
    virtual int DoGetFieldIndex(const std::string& fieldName);
    virtual void DoReadFieldValue(int nField, Variant& value);

    // The failure of ReadFieldValue for a number no column has.
    [[noreturn]] static void ThrowUnknownFieldIndex(int nField, const std::string& strSource) {
        throw DatabaseError("No column number " + std::to_string(nField) + " in the result",
                            "Unknown field number", strSource);
    }

  private:
    enum class CursorState { Closed, OnRow, AtEnd };

    bool Open(const std::string& query, const QueryParameters* pParameters, int rowCount);
    // True on a row; counts the call otherwise when no query is open.
    bool OnRow() const;

    CursorState m_state = CursorState::Closed;
    int m_nRowLimit = 0;  // 0: no limit
    int m_nRowsRead = 0;  // rows reached so far, the current one included
    mutable int m_nCallsWithoutQuery = 0;
    std::vector<std::string> m_fieldNames;  // the default DoGetFieldIndex's numbers
};

}  // namespace rowdeck
