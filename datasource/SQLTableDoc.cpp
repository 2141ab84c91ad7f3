// CSQLTableDoc: query texts through one ODBC statement handle, rows read once into a buffer.
#include "datasource/SQLTableDoc.h"

#include <sql.h>
#include <sqlext.h>

#include <climits>
#include <exception>
#include <vector>

#include "core/Error.h"
#include "core/Text.h"
#include "datasource/OdbcConnection.h"
#include "datasource/OdbcCursor.h"
#include "datasource/OdbcHandle.h"
#include "datasource/OdbcText.h"
#include "datasource/QueryPlan.h"
#include "errors/FatalError.h"

namespace rowdeck {

// SQL Server and Sybase drivers are Unicode drivers and TDS carries text as
// UTF-16, so the text goes through the W entry point; other drivers get the
// UTF-8 bytes through SQLExecDirect (the driver manager's W-to-A conversion
// for an ANSI driver depends on the process locale and loses characters).
void OdbcCursor::Execute(const std::string& text) {
    if (text.size() > INT_MAX / 4) {
        throw DatabaseError("The query text is too long", "", "");
    }
    SQLRETURN nReturn;
    if (bWideText) {
        std::vector<SQLWCHAR> wide = ToSqlWide(text);
        nReturn = SQLExecDirectW(Statement(), wide.data(), static_cast<SQLINTEGER>(wide.size()));
    } else {
        nReturn =
            SQLExecDirect(Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                          static_cast<SQLINTEGER>(text.size()));
    }
    Check(nReturn);
}

void OdbcCursor::UsePrepared(const std::string& text) {
    COdbcStatementCache::Entry& entry = prepared.Use(dbc, text, bWideText, fetchSupport);
    active = entry.handle.Get();
    pActiveRows = entry.pRows.get();
    pActiveEntry = &entry;
}

void OdbcCursor::ReleasePrepared() {
    active = SQL_NULL_HANDLE;
    pActiveRows = nullptr;
    pActiveEntry = nullptr;
    prepared.Clear();
}

// Moves past results without columns (the SET ROWCOUNT part of the batch).
// Returns false when the text produced no result with columns at all.
bool OdbcCursor::SkipColumnlessResults() {
    for (;;) {
        SQLSMALLINT nColumns = 0;
        Check(SQLNumResultCols(Statement(), &nColumns));
        if (nColumns > 0) {
            return true;
        }
        if (Check(SQLMoreResults(Statement())) == SQL_NO_DATA) {
            return false;
        }
    }
}

void OdbcCursor::DescribeColumns() {
    Rows().Describe(Statement());
}

// Fetches the next row into the row buffer. Returns false at the end of the
// result.
bool OdbcCursor::FetchRow() {
    if (!Rows().Fetch(Statement())) {
        bResultEnded = true;
        return false;
    }
    ++nRowsFetched;
    nFieldsAsked = 0;
    return true;
}

void OdbcCursor::DrainFinishedResult() {
    const SQLHSTMT handle = Statement();
    if (!bResultEnded && (nRowLimit == 0 || nRowsFetched < nRowLimit)) {
        return;
    }
    if (!bResultEnded && Rows().Fetch(handle)) {
        return;
    }
    for (;;) {
        const SQLRETURN nReturn = SQLMoreResults(handle);
        SQLSMALLINT nColumns = 0;
        if (!SQL_SUCCEEDED(nReturn) || !SQL_SUCCEEDED(SQLNumResultCols(handle, &nColumns)) ||
            nColumns > 0) {
            return;
        }
    }
}

SQLHSTMT OdbcCursor::LeaveCursor() {
    bCursorOpen = false;
    Rows().Trim();
    const SQLHSTMT handle = Statement();
    active = SQL_NULL_HANDLE;
    pActiveRows = nullptr;
    pActiveEntry = nullptr;
    return handle;
}

void OdbcCursor::CloseCursor() {
    // Every step runs, whichever fails; the first failure is thrown after the last.
    std::exception_ptr pFailure;
    const auto step = [&pFailure](const auto& call) {
        try {
            call();
        } catch (const DatabaseError&) {
            if (!pFailure) {
                pFailure = std::current_exception();
            }
        }
    };
    // SQL_CLOSE also drops results still pending, and is no error when no
    // cursor is open. A TDS driver cancels what is pending with an attention,
    // a round trip of its own: a result read to its end is drained first.
    if (bCursorOpen && bRowCountPrefix) {
        step([this] { DrainFinishedResult(); });
    }
    const SQLHSTMT handle = LeaveCursor();
    // The parameters stay bound to a prepared handle for its next execution.
    step([handle] { CheckOdbc(SQLFreeStmt(handle, SQL_CLOSE), SQL_HANDLE_STMT, handle); });
    if (bRollBackEachQuery) {
        step([this] {
            CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, dbc);
        });
    }
    if (pFailure) {
        std::rethrow_exception(pFailure);
    }
}

namespace {

// FreeTDS reports a link the server has closed as an error of no class of
// its own ("Unknown error", "Unexpected EOF from the server"); the
// connection's dead attribute tells.
bool IsConnectionDead(SQLHDBC dbc) {
    SQLUINTEGER nDead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &nDead, 0, nullptr)) &&
           nDead == SQL_CD_TRUE;
}

}  // namespace

void OdbcCursor::ThrowIfLost(const DatabaseError& error) {
    if (dynamic_cast<const ConnectionLostError*>(&error) == nullptr && !IsConnectionDead(dbc)) {
        return;
    }
    // Nothing is left to drain or roll back on a link that is gone; the
    // handle's cursor is given up without a word to the server.
    bInTransaction = false;
    SQLFreeStmt(LeaveCursor(), SQL_CLOSE);
    ConnectionLostError lost(error.Description(), error.ErrorMessage(), error.Source());
    lost.SetSql(error.Sql());
    throw lost;
}

void OdbcCursor::EndTransaction() {
    if (bRollBack && !bRollBackEachQuery && bInTransaction) {
        bInTransaction = false;
        try {
            CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, dbc);
        } catch (const DatabaseError& error) {
            ThrowIfLost(error);
            throw;
        }
    }
}

// Autocommit off where the driver has transactions, so that the rollback in
// CloseCursor undoes whatever a statement might have written. A driver
// without transactions, or one that refuses, keeps autocommit. So does a
// session the server keeps read-only beyond the reach of any query
// (MariaDB, MySQL): each query is then a read-only transaction of its own
// with a fresh snapshot, the server refuses every write, and no ROLLBACK
// travels after it.
void OdbcCursor::MakeReadOnly(bool bReadOnlyOnServer) {
    if (bReadOnlyOnServer) {
        return;
    }
    SQLUSMALLINT nCapable = SQL_TC_NONE;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_TXN_CAPABLE, &nCapable, sizeof nCapable, nullptr)) ||
        nCapable == SQL_TC_NONE) {
        return;
    }
    bRollBack = SQL_SUCCEEDED(SQLSetConnectAttr(
        dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    // SQL Server and PostgreSQL read committed rows afresh at every
    // statement, so one transaction serves the view while it is busy; a
    // rollback after each query would cost a round trip of its own (two on
    // PostgreSQL, whose driver sends BEGIN apart too). The transaction ends
    // when the view lets its statements go, a query fails or the window has
    // been idle for a moment (EndIdleTransaction). Elsewhere a transaction may
    // keep its first snapshot (MariaDB's REPEATABLE READ): each query gets a
    // fresh one.
    bRollBackEachQuery = bRollBack && !dialect.ReadsCommittedPerStatement();
}

namespace {

SQLHDBC OpenHandleOf(const COdbcConnection& connection) {
    auto dbc = static_cast<SQLHDBC>(connection.GetNativeHandle());
    if (dbc == SQL_NULL_HANDLE) {
        throw DatabaseError("The database connection is not open", "", "");
    }
    return dbc;
}

// True when the driver hands a text of two-, three- and four-byte characters (the text of
// query) over as SQL_C_CHAR in exactly its UTF-8 bytes: MariaDB's and MySQL's drivers convert
// narrow text to the session's character set, which is UTF-8 (utf8mb4) unless the connection
// chose another; psqlODBC's Unicode driver hands a UTF-8 session's text over as it comes.
bool ReadsUtf8Back(SQLHDBC dbc, std::string query) {
    static const char kProbe[] = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // e acute, euro, a smiley
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &raw))) {
        return false;
    }
    const COdbcStatementHandle statement(raw);
    char buffer[32] = {};
    SQLLEN nLength = 0;
    const bool bRead =
        SQL_SUCCEEDED(SQLExecDirect(raw, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(raw)) &&
        SQL_SUCCEEDED(SQLGetData(raw, 1, SQL_C_CHAR, buffer, sizeof buffer, &nLength));
    SQLCloseCursor(raw);
    return bRead && nLength == static_cast<SQLLEN>(sizeof kProbe - 1) &&
           std::string(buffer, static_cast<std::size_t>(nLength)) == kProbe;
}

// The SQLite3 driver hands over SQL_C_CHAR data as SQLite keeps it: UTF-8
// (it converts to the ANSI code page only on Windows); MariaDB's, MySQL's and psqlODBC's where
// the session reads UTF-8 back (MariaDB's wide path converts every value with iconv). Other
// drivers convert narrow text to a character set of their own choosing, so they get wide text.
bool HandsOverUtf8Text(SQLHDBC dbc, const CQueryDialect& dialect) {
#ifdef _WIN32
    (void)dbc;
    (void)dialect;
    return false;
#else
    SQLCHAR name[64] = {};
    SQLSMALLINT nLength = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &nLength))) {
        return false;
    }
    const std::string driver = ToLowerAscii(reinterpret_cast<const char*>(name));
    if (driver.rfind("sqlite3odbc", 0) == 0 || driver.rfind("libsqlite3odbc", 0) == 0) {
        return true;
    }
    switch (dialect.GetPlanDialect()) {
        case PlanDialect::MySql:
            return ReadsUtf8Back(dbc, "SELECT CONVERT(X'C3A9E282ACF09F9880' USING utf8mb4)");
        case PlanDialect::PostgreSql:
            return ReadsUtf8Back(dbc, "SELECT U&'\\00E9\\20AC\\+01F600'");
        default:
            return false;
    }
#endif
}

OdbcFetchSupport FetchSupportOf(SQLHDBC dbc, bool bWideNames, const CQueryDialect& dialect) {
    OdbcFetchSupport support;
    SQLUINTEGER nExtensions = 0;
    if (SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &nExtensions, sizeof nExtensions, nullptr))) {
        support.nGetDataExtensions = nExtensions;
    }
    support.bNarrowText = HandsOverUtf8Text(dbc, dialect);
    // Reading a truncated bound value again is exact on the SQLite3 driver and
    // is only trusted there: MariaDB's Connector/ODBC 3.1 fails on wide text
    // read again after its bound part ("Ansi to Unicode conversion error").
    support.bBindLongValues =
        support.bNarrowText && dialect.GetPlanDialect() == PlanDialect::Sqlite;
    support.bWideNames = bWideNames;
    support.bTimeAsText = dialect.GetPlanDialect() == PlanDialect::MySql;
    return support;
}

CQueryDialect DialectOf(const COdbcConnection& connection) {
    OpenHandleOf(connection);
    return CQueryDialect::ForDbms(connection.GetDbmsName(), connection.GetIdentifierQuoteChar());
}

}  // namespace

CSQLTableDoc::CSQLTableDoc(COdbcConnection& connection)
    : m_pImpl(std::make_unique<OdbcCursor>(DialectOf(connection))) {
    SQLHDBC dbc = OpenHandleOf(connection);
    SQLHANDLE statement = SQL_NULL_HANDLE;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), SQL_HANDLE_DBC, dbc);
    m_pImpl->dbc = dbc;
    m_pImpl->statement.Reset(statement);
    SQLUSMALLINT nMaxColumnName = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_MAX_COLUMN_NAME_LEN, &nMaxColumnName,
                                 sizeof nMaxColumnName, nullptr))) {
        m_pImpl->nMaxColumnName = nMaxColumnName;
    }
    m_pImpl->bRowCountPrefix = m_pImpl->dialect.IsSqlServer();
    m_pImpl->bWideText = m_pImpl->bRowCountPrefix;
    // Before autocommit goes off: the probe of the text's encoding would
    // otherwise leave a transaction open until the first query ends it.
    m_pImpl->fetchSupport = FetchSupportOf(dbc, m_pImpl->bWideText, m_pImpl->dialect);
    m_pImpl->MakeReadOnly(connection.IsReadOnlyOnServer());
    m_pImpl->pDirectRows = std::make_unique<COdbcRowBuffer>(m_pImpl->fetchSupport);
    const std::string& quote = m_pImpl->dialect.IdentifierQuote();
    m_pImpl->quotes =
        m_pImpl->bRowCountPrefix ? IdentifierQuotes{"[", "]"} : IdentifierQuotes{quote, quote};
}

CSQLTableDoc::~CSQLTableDoc() {
    // A connection with a transaction open may refuse to disconnect.
    try {
        if (m_pImpl->bCursorOpen) {
            m_pImpl->CloseCursor();
        }
        m_pImpl->EndTransaction();
    } catch (const DatabaseError&) {
        // The connection is going: its server rolls the transaction back.
    }
}

bool CSQLTableDoc::DoOpen(const std::string& query, const QueryParameters* pParameters,
                          int rowCount) {
    OdbcCursor& impl = *m_pImpl;
    if (impl.bCursorOpen) {
        impl.CloseCursor();
    }
    if (rowCount < 0) {
        throw DatabaseError("The row count of a query must not be negative",
                            "Row count " + std::to_string(rowCount), "");
    }
    try {
        // A text with parameters is prepared once and executed again with
        // the next values; one without runs directly.
        CQueryDialect::CountParameter count = CQueryDialect::CountParameter::None;
        const std::string text = pParameters != nullptr
                                     ? impl.dialect.BoundLimitedText(query, rowCount, count)
                                     : StatementText(query, rowCount);
        if (pParameters != nullptr) {
            impl.UsePrepared(text);
        }
        if (impl.dialect.GetRowLimitStyle() == RowLimitStyle::StatementAttribute) {
            // Not every driver honours the attribute; the count of rows read
            // below keeps the limit either way, so a refusal is ignored.
            SQLSetStmtAttr(impl.Statement(), SQL_ATTR_MAX_ROWS,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rowCount)), 0);
        }
        if (pParameters != nullptr) {
            BindOdbcParameters(
                impl.Statement(), *pParameters, count, rowCount, impl.bWideText,
                impl.bRowCountPrefix ? ParameterTyping::Stable : ParameterTyping::ByValue,
                impl.pActiveEntry->parameters);
            impl.Check(SQLExecute(impl.Statement()));
        } else {
            impl.Execute(text);
        }
        impl.bCursorOpen = true;
        impl.bInTransaction = true;
        impl.nRowLimit = rowCount;
        impl.nRowsFetched = 0;
        impl.bResultEnded = false;
        if (impl.SkipColumnlessResults()) {
            impl.DescribeColumns();
            return impl.FetchRow();
        }
        return false;
    } catch (DatabaseError& error) {
        // The report shows what ran, when no caller said so already.
        if (error.Sql().empty()) {
            error.SetSql(TextWithParameters(query, pParameters));
        }
        AfterFailure(error);
        throw;
    }
}

IndexUse CSQLTableDoc::ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                                       int rowCount) {
    const CQueryDialect& dialect = m_pImpl->dialect;
    const PlanDialect plan = dialect.GetPlanDialect();
    CQueryDialect::CountParameter count = CQueryDialect::CountParameter::None;
    const std::string limited = dialect.BoundLimitedText(query, rowCount, count);
    // A text that takes no limit clause would not run as asked.
    if (plan == PlanDialect::None || (rowCount > 0 && limited == query)) {
        return IndexUse::Unknown;
    }
    QueryParameters values = parameters;
    if (count != CQueryDialect::CountParameter::None) {
        values.insert(count == CQueryDialect::CountParameter::First ? values.begin() : values.end(),
                      Variant::FromI4(rowCount));
    }
    const std::vector<std::string> columns = PlanColumns(plan);
    std::vector<std::vector<std::string>> rows;
    try {
        OpenBoundQuery(ExplainText(plan, limited), values, 0);
        for (; !IsEOF(); MoveNext()) {
            std::vector<std::string>& row = rows.emplace_back();
            for (const std::string& column : columns) {
                const Variant value = GetFieldValue(column);
                row.push_back(value.ToText());
            }
        }
        CloseQuery();
    } catch (const DatabaseError& error) {
        AfterFailure(error);
        return IndexUse::Unknown;
    }
    return ReadPlan(plan, rows);
}

void CSQLTableDoc::AfterFailure(const DatabaseError& error) {
    m_pImpl->ThrowIfLost(error);
    // A failed query leaves no result and no transaction behind.
    try {
        m_pImpl->CloseCursor();
        m_pImpl->EndTransaction();
    } catch (const DatabaseError&) {
        // The error that matters is the one being reported.
    }
}

void CSQLTableDoc::DoClose() {
    try {
        m_pImpl->CloseCursor();
    } catch (const DatabaseError& error) {
        m_pImpl->ThrowIfLost(error);
        throw;
    }
}

void CSQLTableDoc::ReleasePreparedStatements() {
    if (m_pImpl->bCursorOpen) {
        CloseQuery();
    }
    m_pImpl->ReleasePrepared();
    m_pImpl->EndTransaction();
}

void CSQLTableDoc::EndIdleTransaction() {
    if (!m_pImpl->bCursorOpen) {
        m_pImpl->EndTransaction();
    }
}

std::size_t CSQLTableDoc::GetPreparedCount() const {
    return m_pImpl->prepared.GetSize();
}

Variant CSQLTableDoc::DoGetFieldValue(const std::string& fieldName) {
    OdbcCursor& impl = *m_pImpl;
    return impl.Rows().Value(impl.FieldNumber(fieldName));
}

int CSQLTableDoc::DoGetFieldIndex(const std::string& fieldName) {
    return static_cast<int>(m_pImpl->FieldNumber(fieldName));
}

void CSQLTableDoc::DoReadFieldValue(int nField, Variant& value) {
    OdbcCursor& impl = *m_pImpl;
    if (nField < 0 || static_cast<std::size_t>(nField) >= impl.Rows().ColumnCount()) {
        ThrowUnknownFieldIndex(nField, "CSQLTableDoc");
    }
    impl.Rows().ReadValue(static_cast<std::size_t>(nField), value);
}

// Readers ask for the columns in the same order row after row, so the k-th
// name asked on a row is first compared with the column the k-th name was
// on the row before.
std::size_t OdbcCursor::FieldNumber(const std::string& fieldName) {
    const COdbcRowBuffer& rows = Rows();
    const std::size_t nColumns = rows.ColumnCount();
    const std::size_t nAsk = nFieldsAsked++;
    if (nAsk < askedFields.size() && askedFields[nAsk] < nColumns &&
        EqualsIgnoringCase(rows.ColumnName(askedFields[nAsk]), fieldName)) {
        return askedFields[nAsk];
    }
    for (std::size_t i = 0; i < nColumns; ++i) {
        if (EqualsIgnoringCase(rows.ColumnName(i), fieldName)) {
            if (nAsk < askedFields.size()) {
                askedFields[nAsk] = i;
            } else if (nAsk < kRememberedFields) {
                askedFields.push_back(i);
            }
            return i;
        }
    }
    // A DBMS that cuts names to SQL_MAX_COLUMN_NAME_LEN bytes (PostgreSQL:
    // 63, at a character's start) gives a long alias back shortened.
    if (nMaxColumnName > 0 && fieldName.size() > nMaxColumnName) {
        for (std::size_t i = 0; i < nColumns; ++i) {
            const std::string& name = rows.ColumnName(i);
            if (name.size() + 4 > nMaxColumnName && name.size() <= nMaxColumnName &&
                EqualsIgnoringCase(name, std::string_view(fieldName).substr(0, name.size()))) {
                return i;
            }
        }
    }
    throw DatabaseError("The result has no column named " + fieldName, "Unknown field name",
                        "CSQLTableDoc");
}

bool CSQLTableDoc::DoMoveNext() {
    try {
        return m_pImpl->FetchRow();
    } catch (const DatabaseError& error) {
        AfterFailure(error);
        throw;
    }
}

void CSQLTableDoc::Cancel() noexcept {
    SQLCancel(m_pImpl->Statement());
}

bool CSQLTableDoc::RollsBackEveryQuery() const {
    return m_pImpl->bRollBackEachQuery;
}

bool CSQLTableDoc::RollsBack() const {
    return m_pImpl->bRollBack;
}

bool CSQLTableDoc::UsesRowCountPrefix() const {
    return m_pImpl->bRowCountPrefix;
}

std::string CSQLTableDoc::StatementText(const std::string& query, int rowCount) const {
    return m_pImpl->dialect.LimitedText(query, rowCount);
}

std::string CSQLTableDoc::BoundStatementText(const std::string& query, int rowCount) const {
    CQueryDialect::CountParameter count = CQueryDialect::CountParameter::None;
    return m_pImpl->dialect.BoundLimitedText(query, rowCount, count);
}

IdentifierQuotes CSQLTableDoc::GetIdentifierQuotes() const {
    return m_pImpl->quotes;
}

KeysetCondition CSQLTableDoc::GetKeysetCondition() const {
    return m_pImpl->dialect.GetKeysetCondition();
}

std::string CSQLTableDoc::BuildRowCountText(int rowCount, const std::string& query) {
    return CQueryDialect::BuildRowCountText(rowCount, query);
}

bool CSQLTableDoc::IsRowCountDbms(const std::string& dbmsName) {
    return CQueryDialect::IsRowCountDbms(dbmsName);
}

const CQueryDialect& CSQLTableDoc::GetDialect() const {
    return m_pImpl->dialect;
}

std::string CSQLTableDoc::QuoteAlias(const std::string& alias) const {
    return m_pImpl->dialect.QuoteAlias(alias);
}

std::string CSQLTableDoc::FirstRowClause() const {
    return m_pImpl->dialect.FirstRowClause();
}

std::string CSQLTableDoc::GetDefaultHints() const {
    return m_pImpl->dialect.DefaultHints();
}

bool CSQLTableDoc::SortsNullsFirst() const {
    return m_pImpl->dialect.SortsNullsFirst();
}

void CSQLTableDoc::HandleComError(const DatabaseError& error) {
    HandleFatalError(error);
}

}  // namespace rowdeck
