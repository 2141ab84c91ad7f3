// CSQLTableDoc: the data source over an ODBC connection (SQL Server through the "SQL Server"
// driver).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datasource/TableDoc.h"

namespace rowdeck {

class COdbcConnection;
class CQueryDialect;
struct OdbcCursor;
class DatabaseError;

// Runs each query text on one statement handle of the connection, reused for
// every query. The connection's CQueryDialect writes the row limit into the
// text ("SET ROWCOUNT n" in front of it on SQL Server and Sybase, LIMIT or
// FETCH FIRST after it where the DBMS takes them), so the server stops at the
// rows asked for; a DBMS the dialect does not know gets the statement
// attribute SQL_ATTR_MAX_ROWS. On a DBMS other than SQL Server the catalogue
// comes from ODBC's SQLTables and SQLColumns. Each fetched row is read once
// into a buffer, so columns can be asked for in any order and more than once.
// An ODBC failure inside the operations propagates as a DatabaseError (a
// ConnectionLostError when the link broke); the caller decides whether it is
// fatal (HandleComError is the fatal path).
//
// The session is kept read-only where the driver has transactions:
// autocommit is off and the transaction is rolled back, so nothing a
// statement might write can stay: on SQL Server when the view lets its
// prepared statements go (it closes, or its sort or filter changes), when a
// query fails and when the document ends; elsewhere as each query's result
// set closes.
class CSQLTableDoc : public CTableDoc {
  public:
    // Makes the statement handle on connection, which must be open and must
    // outlive the document. Throws DatabaseError when the driver refuses.
    explicit CSQLTableDoc(COdbcConnection& connection);
    ~CSQLTableDoc() override;

    CSQLTableDoc(const CSQLTableDoc&) = delete;
    CSQLTableDoc& operator=(const CSQLTableDoc&) = delete;

    // Frees the statement handles of the prepared texts.
    void ReleasePreparedStatements() override;
    // Rolls the view's transaction back unless a query is open.
    void EndIdleTransaction() override;
    std::size_t GetPreparedCount() const;
    // SQLCancel on the statement.
    void Cancel() noexcept override;

    // From the DBMS's own EXPLAIN of the text OpenBoundQuery would send, its
    // values bound (PostgreSQL, MySQL and MariaDB, SQLite; see ReadPlan);
    // Unknown for any other DBMS or where the plan cannot be had. Nothing
    // runs but the EXPLAIN, whose transaction is rolled back.
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override;

    // True when every query's transaction is rolled back as it closes.
    bool RollsBackEveryQuery() const;
    // True when the session's transactions end in a rollback, per query or
    // per view.
    bool RollsBack() const;

    // SQLTables (tables and views) and SQLColumns in the current catalog and,
    // on PostgreSQL, the current schema; false on SQL Server and Sybase, whose
    // catalogue queries answer. A driver failure propagates.
    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override;
    bool HasOwnCatalogue() const override;
    std::string QuoteAlias(const std::string& alias) const override;
    std::string GetDefaultHints() const override;
    std::string FirstRowClause() const override;
    bool SortsNullsFirst() const override;
    // Unique: SQLStatistics (unique indexes) of the table has a unique index
    // without a filter condition whose only column is the key; not NULL:
    // SQLColumns says the key column of the base table takes no NULL; names
    // matched under the driver's rules of case. PostgreSQL and SQLite are
    // asked through their own catalogues (CQueryDialect). A driver failure is
    // "not known".
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override;

    const CQueryDialect& GetDialect() const;

    // SQL Server's brackets; otherwise the driver's SQL_IDENTIFIER_QUOTE_CHAR
    // on both sides (none when the driver reports a blank).
    IdentifierQuotes GetIdentifierQuotes() const override;
    // The dialect's answer.
    KeysetCondition GetKeysetCondition() const override;

    // True when the connected DBMS takes its row limit as "SET ROWCOUNT".
    bool UsesRowCountPrefix() const;

    // The exact text OpenQuery sends for query and rowCount on this connection.
    std::string StatementText(const std::string& query, int rowCount) const;

    // The exact text OpenBoundQuery sends for query and rowCount on this
    // connection: the same for every positive rowCount.
    std::string BoundStatementText(const std::string& query, int rowCount) const;

    // "SET ROWCOUNT %d\n\r" with rowCount, then query: the words, a line feed,
    // a carriage return and the query, nothing between.
    static std::string BuildRowCountText(int rowCount, const std::string& query);

    // True for the names SQL Server and Sybase servers report as SQL_DBMS_NAME.
    static bool IsRowCountDbms(const std::string& dbmsName);

    // Reports error's three texts and ends the process with exit code 1.
    [[noreturn]] static void HandleComError(const DatabaseError& error);

  protected:
    // A negative rowCount is a DatabaseError (0: no limit). The statement
    // keeps ODBC's forward-only, read-only cursor. With parameters, each
    // value is bound with SQLBindParameter to its SQL type: 64-bit integers,
    // doubles, text (wide text where the text goes through the W functions),
    // timestamps with their fraction, bytes, bit, and exact numbers as the
    // text of a DECIMAL of their digits. The row limit is a parameter too
    // ("SET ROWCOUNT ?" first on SQL Server, "LIMIT ?" or "FETCH FIRST ? ROWS
    // ONLY" last where the dialect writes one), so the text is the same for
    // every row count. Each text with parameters is prepared once
    // (SQLPrepare) on a statement handle of its own and executed again with
    // new values; the last eight texts stay prepared.
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override;
    bool DoMoveNext() override;
    void DoClose() override;
    // An unknown field name is a DatabaseError.
    Variant DoGetFieldValue(const std::string& fieldName) override;
    // The column's number in the result, as DoGetFieldValue finds it by name.
    int DoGetFieldIndex(const std::string& fieldName) override;
    // From the row's buffers into value; a text or bytes value keeps its
    // storage.
    void DoReadFieldValue(int nField, Variant& value) override;

  private:
    // After a failed operation: a lost link goes on as a ConnectionLostError
    // (OdbcCursor::ThrowIfLost); after any other failure the query is closed
    // and the transaction ended, and the caller goes on with its error.
    void AfterFailure(const DatabaseError& error);
    // Closes the open query, runs call (an ODBC catalogue function on the
    // statement) and reads column nColumn of its result as text; a failure
    // leaves the document closed and goes to the caller.
    std::vector<std::string> ReadCatalogueColumn(int nColumn, const std::function<void()>& call);

    std::unique_ptr<OdbcCursor> m_pImpl;
};

}  // namespace rowdeck
