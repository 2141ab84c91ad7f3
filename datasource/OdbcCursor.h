// OdbcCursor: the ODBC handles and the cursor state of a CSQLTableDoc, shared by its files (the
// cursor, the catalogue, the key facts).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datasource/OdbcDiagnostics.h"
#include "datasource/OdbcHandle.h"
#include "datasource/OdbcParameter.h"
#include "datasource/OdbcRowBuffer.h"
#include "datasource/OdbcStatementCache.h"
#include "datasource/OdbcUniqueKey.h"
#include "datasource/QueryDialect.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

// What CSQLTableDoc keeps of its connection: the statement handles, the row
// buffers, the prepared texts and the state of the open query.
struct OdbcCursor {
    // Texts with parameters kept prepared, each on a statement handle of its own.
    static constexpr std::size_t kPreparedTexts = 8;
    // The order of this many names asked on a row is remembered for the next.
    static constexpr std::size_t kRememberedFields = 64;

    explicit OdbcCursor(CQueryDialect dialectOfConnection)
        : dialect(std::move(dialectOfConnection)) {}

    CQueryDialect dialect;
    SQLHDBC dbc = SQL_NULL_HANDLE;
    // SQL_MAX_COLUMN_NAME_LEN; 0 for no limit.
    std::size_t nMaxColumnName = 0;
    OdbcFetchSupport fetchSupport;
    // The row buffer of the direct statement (declared before its handle, which
    // is freed first), and the one of the open query.
    std::unique_ptr<COdbcRowBuffer> pDirectRows;
    COdbcRowBuffer* pActiveRows = nullptr;
    // Runs the texts without parameters (catalogue functions included).
    COdbcStatementHandle statement;
    // A statement handle per text with parameters.
    COdbcStatementCache prepared{kPreparedTexts};
    // The handle of the open query: a prepared one from the bound query's
    // execution until its cursor closes, the direct one otherwise.
    // Atomic: Cancel reads it from another thread.
    std::atomic<SQLHSTMT> active{SQL_NULL_HANDLE};
    // The prepared text of the open query; null for the direct statement.
    COdbcStatementCache::Entry* pActiveEntry = nullptr;
    bool bRowCountPrefix = false;
    // Autocommit is off: the session's transaction ends in a rollback, after
    // each query (bRollBackEachQuery) or when the view lets its statements go,
    // the window has been idle a moment (EndIdleTransaction) or a query fails.
    bool bRollBack = false;
    bool bRollBackEachQuery = false;
    // A query ran since the last rollback.
    bool bInTransaction = false;
    // Texts and names through the W functions (see Execute).
    bool bWideText = false;
    // From a query's execution until CloseCursor.
    bool bCursorOpen = false;
    // The open query's row limit (0: none), the rows fetched, and whether a
    // fetch found the end of its result.
    int nRowLimit = 0;
    int nRowsFetched = 0;
    bool bResultEnded = false;
    // The columns the names asked on a row were found at, in the order they
    // were asked, and how many were asked on the current row.
    std::vector<std::size_t> askedFields;
    std::size_t nFieldsAsked = 0;
    IdentifierQuotes quotes;

    SQLHSTMT Statement() const {
        const SQLHSTMT handle = active;
        return handle != SQL_NULL_HANDLE ? handle : statement.Get();
    }
    COdbcRowBuffer& Rows() const { return pActiveRows != nullptr ? *pActiveRows : *pDirectRows; }
    SQLRETURN Check(SQLRETURN nReturn) const {
        return CheckOdbc(nReturn, SQL_HANDLE_STMT, Statement());
    }

    void Execute(const std::string& text);
    // Makes the handle prepared with text the active one, preparing it first
    // when no handle holds text yet.
    void UsePrepared(const std::string& text);
    void ReleasePrepared();
    bool SkipColumnlessResults();
    void DescribeColumns();
    bool FetchRow();
    // The 0-based number of the named column; a DatabaseError when the result
    // has none.
    std::size_t FieldNumber(const std::string& fieldName);
    // Closes the open query's cursor and, where each query ends in one, rolls
    // back; both happen whatever fails before them, and the first failure is
    // thrown after them.
    void CloseCursor();
    // Marks the query closed and returns the statement handle it ran on, for
    // its cursor to be closed.
    SQLHSTMT LeaveCursor();
    // The one test of a lost link after a failure: error is thrown as a
    // ConnectionLostError, the query given up and no transaction left, when
    // its state says the link broke or the connection is dead; any other
    // error returns.
    void ThrowIfLost(const DatabaseError& error);
    // Reads past what is left of a result the query has read all rows of (a
    // result at its end, or one at its row limit), so that closing it sends
    // the server nothing; a result with rows left is left to the close.
    void DrainFinishedResult();
    // Chooses how the session's queries end; bReadOnlyOnServer: the server
    // keeps every transaction of the session read-only.
    void MakeReadOnly(bool bReadOnlyOnServer);
    // Rolls the view's transaction back when a query ran in it (a session
    // that keeps one transaction per view).
    void EndTransaction();

    // The catalogue (SQLTableDocCatalogue.cpp).
    std::string CurrentCatalog() const;
    std::string CurrentSchema();
    std::string SearchPattern(const std::string& name) const;
    // Text for a catalogue function's argument: null for "not given".
    static SQLCHAR* CatalogueArgument(std::string& text) {
        return text.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(text.data());
    }
    std::vector<std::string> ReadCatalogueColumn(std::size_t nColumn);

    // The key facts (SQLTableDocKeyFacts.cpp).
    OdbcNameRules NameRules() const;
    bool UsesInDml(SQLUSMALLINT nUsageInfo, SQLUINTEGER nDmlBit) const;
    // The catalog, schema and table as the catalogue keeps them.
    struct CatalogueTable {
        std::string strCatalog;
        std::string strSchema;
        std::string strName;
        NamePart name;  // the table's part as written
    };
    std::optional<CatalogueTable> ResolveTable(const std::vector<NamePart>& table,
                                               const OdbcNameRules& rules);
    std::vector<OdbcIndexColumn> ReadUniqueIndexes(const CatalogueTable& table);
    bool IsBaseTable(const CatalogueTable& table, const OdbcNameRules& rules);
    bool ReadsNotNull(const CatalogueTable& table, const NamePart& key, const OdbcNameRules& rules);
};

}  // namespace rowdeck
