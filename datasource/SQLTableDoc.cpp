// CSQLTableDoc: query texts through one ODBC statement handle, rows read once into a buffer.
#include "datasource/SQLTableDoc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/Error.h"
#include "core/Text.h"
#include "datasource/OdbcConnection.h"
#include "datasource/OdbcDiagnostics.h"
#include "datasource/OdbcHandle.h"
#include "datasource/OdbcRowBuffer.h"
#include "datasource/OdbcText.h"
#include "datasource/OdbcUniqueKey.h"
#include "datasource/QueryDialect.h"
#include "datasource/QueryPlan.h"
#include "errors/FatalError.h"

namespace rowdeck {

namespace {

// The order of this many names asked on a row is remembered for the next.
constexpr std::size_t kRememberedFields = 64;
// Texts with parameters kept prepared, each on a statement handle of its own.
constexpr std::size_t kPreparedTexts = 8;
// One value bound to a parameter marker; the buffer lives until the
// statement's cursor is closed.
struct BoundParameter {
    SQLSMALLINT nCType = SQL_C_CHAR;
    SQLSMALLINT nSqlType = SQL_VARCHAR;
    SQLULEN nColumnSize = 1;
    SQLSMALLINT nDigits = 0;
    std::vector<unsigned char> buffer;
    SQLLEN nIndicator = 0;

    template <typename T>
    void SetFixed(SQLSMALLINT nC, SQLSMALLINT nSql, SQLULEN nSize, const T& value) {
        nCType = nC;
        nSqlType = nSql;
        nColumnSize = nSize;
        buffer.resize(sizeof value);
        std::memcpy(buffer.data(), &value, sizeof value);
        nIndicator = static_cast<SQLLEN>(sizeof value);
    }
    void SetBytes(SQLSMALLINT nC, SQLSMALLINT nSql, SQLULEN nSize, const void* pData,
                  std::size_t nBytes) {
        nCType = nC;
        nSqlType = nSql;
        nColumnSize = std::max<SQLULEN>(nSize, 1);
        // One byte more than the data, so even an empty value has a buffer.
        buffer.assign(nBytes + 1, 0);
        if (nBytes > 0) {
            std::memcpy(buffer.data(), pData, nBytes);
        }
        nIndicator = static_cast<SQLLEN>(nBytes);
    }
};

// Text and bytes go as the variable-length types, whatever their length: the
// long types (text, ntext, image on SQL Server) cannot be compared with "=".
// The digits after the point that a fraction of nNanosecond needs: none, the
// milliseconds, the microseconds, SQL Server's 100 ns, or all nine.
SQLSMALLINT FractionDigits(int nNanosecond) {
    if (nNanosecond == 0) {
        return 0;
    }
    for (SQLSMALLINT nDigits : {3, 6, 7}) {
        int nUnit = 1;
        for (int i = nDigits; i < 9; ++i) {
            nUnit *= 10;
        }
        if (nNanosecond % nUnit == 0) {
            return nDigits;
        }
    }
    return 9;
}

// An exact number as the text of a DECIMAL with its digits and scale.
void SetDecimal(BoundParameter& parameter, const std::string& text) {
    SQLULEN nDigits = 0;
    SQLSMALLINT nScale = 0;
    bool bFraction = false;
    for (char c : text) {
        if (c == '.') {
            bFraction = true;
        } else if (c >= '0' && c <= '9') {
            ++nDigits;
            nScale = static_cast<SQLSMALLINT>(nScale + (bFraction ? 1 : 0));
        }
    }
    parameter.SetBytes(SQL_C_CHAR, SQL_DECIMAL, nDigits, text.data(), text.size());
    parameter.nDigits = nScale;
}

BoundParameter MakeParameter(const Variant& value, bool bWideText) {
    BoundParameter parameter;
    switch (value.GetType()) {
        case VariantType::Empty:
            parameter.SetBytes(SQL_C_CHAR, SQL_VARCHAR, 1, nullptr, 0);
            parameter.nIndicator = SQL_NULL_DATA;
            break;
        case VariantType::Bool:
            parameter.SetFixed(SQL_C_BIT, SQL_BIT, 1, static_cast<SQLCHAR>(value.GetBool()));
            break;
        case VariantType::UI1:
            parameter.SetFixed(SQL_C_UTINYINT, SQL_TINYINT, 3,
                               static_cast<SQLCHAR>(value.GetUI1()));
            break;
        case VariantType::I2:
            parameter.SetFixed(SQL_C_SSHORT, SQL_SMALLINT, 5,
                               static_cast<SQLSMALLINT>(value.GetI2()));
            break;
        case VariantType::I4:
            parameter.SetFixed(SQL_C_SLONG, SQL_INTEGER, 10,
                               static_cast<SQLINTEGER>(value.GetI4()));
            break;
        case VariantType::I8:
            parameter.SetFixed(SQL_C_SBIGINT, SQL_BIGINT, 19,
                               static_cast<SQLBIGINT>(value.GetI8()));
            break;
        case VariantType::R4:
            parameter.SetFixed(SQL_C_FLOAT, SQL_REAL, 7, static_cast<SQLREAL>(value.GetR4()));
            break;
        case VariantType::R8:
            parameter.SetFixed(SQL_C_DOUBLE, SQL_DOUBLE, 15, static_cast<SQLDOUBLE>(value.GetR8()));
            break;
        case VariantType::Currency:
        case VariantType::Decimal:
            SetDecimal(parameter, value.ToText());
            break;
        case VariantType::Date: {
            const DateTime& date = value.GetDate();
            SQL_TIMESTAMP_STRUCT stamp{};
            stamp.year = static_cast<SQLSMALLINT>(date.nYear);
            stamp.month = static_cast<SQLUSMALLINT>(date.nMonth);
            stamp.day = static_cast<SQLUSMALLINT>(date.nDay);
            stamp.hour = static_cast<SQLUSMALLINT>(date.nHour);
            stamp.minute = static_cast<SQLUSMALLINT>(date.nMinute);
            stamp.second = static_cast<SQLUSMALLINT>(date.nSecond);
            stamp.fraction = static_cast<SQLUINTEGER>(date.nNanosecond);
            const SQLSMALLINT nDigits = FractionDigits(date.nNanosecond);
            parameter.SetFixed(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                               nDigits == 0 ? 19 : 20 + static_cast<SQLULEN>(nDigits), stamp);
            parameter.nDigits = nDigits;
            break;
        }
        case VariantType::Text:
            if (bWideText) {
                const std::vector<SQLWCHAR> wide = ToSqlWide(value.GetText());
                parameter.SetBytes(SQL_C_WCHAR, SQL_WVARCHAR, wide.size(), wide.data(),
                                   wide.size() * sizeof(SQLWCHAR));
            } else {
                const std::string& text = value.GetText();
                parameter.SetBytes(SQL_C_CHAR, SQL_VARCHAR, text.size(), text.data(), text.size());
            }
            break;
        case VariantType::Bytes: {
            const std::vector<std::uint8_t>& bytes = value.GetBytes();
            parameter.SetBytes(SQL_C_BINARY, SQL_VARBINARY, bytes.size(), bytes.data(),
                               bytes.size());
            break;
        }
    }
    return parameter;
}

// query as the error details show it: the values of its markers follow it as
// a comment, in marker order.
std::string TextWithParameters(const std::string& query, const QueryParameters* pParameters) {
    if (pParameters == nullptr || pParameters->empty()) {
        return query;
    }
    std::string text = query + "\n-- parameters:";
    for (const Variant& value : *pParameters) {
        text += ' ';
        text += value.IsEmpty()                        ? "NULL"
                : value.GetType() == VariantType::Text ? QuoteSqlLiteral(value.GetText())
                                                       : value.ToText();
    }
    return text;
}

}  // namespace

struct CSQLTableDoc::Impl {
    explicit Impl(CQueryDialect dialectOfConnection) : dialect(std::move(dialectOfConnection)) {}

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
    // A statement handle per text with parameters, prepared once and executed
    // again with new values; the one used longest ago goes first.
    // Each handle has the row buffer its columns are bound to, declared
    // first so that the handle is freed before it.
    struct PreparedText {
        std::string strText;
        std::unique_ptr<COdbcRowBuffer> pRows;
        COdbcStatementHandle handle;
    };
    std::vector<PreparedText> prepared;
    // The handle of the open query: a prepared one from the bound query's
    // execution until its cursor closes, the direct one otherwise.
    // Atomic: Cancel reads it from another thread.
    std::atomic<SQLHSTMT> active{SQL_NULL_HANDLE};
    bool bRowCountPrefix = false;
    // Autocommit is off; each query's transaction ends in a rollback.
    bool bRollBack = false;
    // Texts and names through the W functions (see Execute).
    bool bWideText = false;
    // From a query's execution until CloseCursor.
    bool bCursorOpen = false;
    // The columns the names asked on a row were found at, in the order they
    // were asked, and how many were asked on the current row.
    std::vector<std::size_t> askedFields;
    std::size_t nFieldsAsked = 0;
    // The values bound to the open statement; their buffers must not move.
    std::vector<BoundParameter> parameters;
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
    void BindParameters(const QueryParameters& values, CQueryDialect::CountParameter count,
                        int rowCount);
    bool SkipColumnlessResults();
    void DescribeColumns();
    bool FetchRow();
    // The 0-based number of the named column; a DatabaseError when the result
    // has none.
    std::size_t FieldNumber(const std::string& fieldName);
    void CloseCursor();
    void MakeReadOnly();

    std::string CurrentCatalog() const;
    std::string CurrentSchema();
    std::string SearchPattern(const std::string& name) const;
    std::vector<std::string> ReadCatalogueColumn(std::size_t nColumn);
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

// SQL Server and Sybase drivers are Unicode drivers and TDS carries text as
// UTF-16, so the text goes through the W entry point; other drivers get the
// UTF-8 bytes through SQLExecDirect (the driver manager's W-to-A conversion
// for an ANSI driver depends on the process locale and loses characters).
void CSQLTableDoc::Impl::Execute(const std::string& text) {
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

void CSQLTableDoc::Impl::UsePrepared(const std::string& text) {
    for (auto entry = prepared.begin(); entry != prepared.end(); ++entry) {
        if (entry->strText == text) {
            // Moved to the end: the most recently used.
            std::rotate(entry, entry + 1, prepared.end());
            active = prepared.back().handle.Get();
            pActiveRows = prepared.back().pRows.get();
            return;
        }
    }
    if (text.size() > INT_MAX / 4) {
        throw DatabaseError("The query text is too long", "", "");
    }
    SQLHANDLE handle = SQL_NULL_HANDLE;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle), SQL_HANDLE_DBC, dbc);
    COdbcStatementHandle owner(handle);
    SQLRETURN nReturn;
    if (bWideText) {
        std::vector<SQLWCHAR> wide = ToSqlWide(text);
        nReturn = SQLPrepareW(handle, wide.data(), static_cast<SQLINTEGER>(wide.size()));
    } else {
        nReturn = SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                             static_cast<SQLINTEGER>(text.size()));
    }
    CheckOdbc(nReturn, SQL_HANDLE_STMT, handle);
    if (prepared.size() >= kPreparedTexts) {
        prepared.erase(prepared.begin());
    }
    prepared.push_back(
        PreparedText{text, std::make_unique<COdbcRowBuffer>(fetchSupport), std::move(owner)});
    active = handle;
    pActiveRows = prepared.back().pRows.get();
}

void CSQLTableDoc::Impl::ReleasePrepared() {
    active = SQL_NULL_HANDLE;
    pActiveRows = nullptr;
    prepared.clear();
}

// Binds values to the markers of the next text, with the row count before
// or after them where the dialect's text has a marker for it.
void CSQLTableDoc::Impl::BindParameters(const QueryParameters& values,
                                        CQueryDialect::CountParameter count, int rowCount) {
    parameters.clear();
    parameters.reserve(values.size() + 1);
    if (count == CQueryDialect::CountParameter::First) {
        parameters.push_back(MakeParameter(Variant::FromI4(rowCount), bWideText));
    }
    for (const Variant& value : values) {
        parameters.push_back(MakeParameter(value, bWideText));
    }
    if (count == CQueryDialect::CountParameter::Last) {
        parameters.push_back(MakeParameter(Variant::FromI4(rowCount), bWideText));
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        BoundParameter& parameter = parameters[i];
        Check(SQLBindParameter(
            Statement(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, parameter.nCType,
            parameter.nSqlType, parameter.nColumnSize, parameter.nDigits, parameter.buffer.data(),
            static_cast<SQLLEN>(parameter.buffer.size()), &parameter.nIndicator));
    }
}

// Moves past results without columns (the SET ROWCOUNT part of the batch).
// Returns false when the text produced no result with columns at all.
bool CSQLTableDoc::Impl::SkipColumnlessResults() {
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

void CSQLTableDoc::Impl::DescribeColumns() {
    Rows().Describe(Statement());
}

// Fetches the next row into the row buffer. Returns false at the end of the
// result.
bool CSQLTableDoc::Impl::FetchRow() {
    if (!Rows().Fetch(Statement())) {
        return false;
    }
    nFieldsAsked = 0;
    return true;
}

void CSQLTableDoc::Impl::CloseCursor() {
    // SQL_CLOSE also drops results still pending, and is no error when no
    // cursor is open.
    bCursorOpen = false;
    Rows().Trim();
    const SQLHSTMT handle = Statement();
    active = SQL_NULL_HANDLE;
    pActiveRows = nullptr;
    parameters.clear();
    CheckOdbc(SQLFreeStmt(handle, SQL_CLOSE), SQL_HANDLE_STMT, handle);
    CheckOdbc(SQLFreeStmt(handle, SQL_RESET_PARAMS), SQL_HANDLE_STMT, handle);
    if (bRollBack) {
        CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, dbc);
    }
}

// Autocommit off where the driver has transactions, so that the rollback in
// CloseCursor undoes whatever a statement might have written. A driver
// without transactions, or one that refuses, keeps autocommit.
void CSQLTableDoc::Impl::MakeReadOnly() {
    SQLUSMALLINT nCapable = SQL_TC_NONE;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_TXN_CAPABLE, &nCapable, sizeof nCapable, nullptr)) ||
        nCapable == SQL_TC_NONE) {
        return;
    }
    bRollBack = SQL_SUCCEEDED(SQLSetConnectAttr(
        dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
}

namespace {

SQLHDBC OpenHandleOf(const COdbcConnection& connection) {
    auto dbc = static_cast<SQLHDBC>(connection.GetNativeHandle());
    if (dbc == SQL_NULL_HANDLE) {
        throw DatabaseError("The database connection is not open", "", "");
    }
    return dbc;
}

// The SQLite3 driver hands over SQL_C_CHAR data as SQLite keeps it: UTF-8
// (it converts to the ANSI code page only on Windows). Other drivers convert
// narrow text to a character set of their own choosing, so they get wide text.
bool HandsOverUtf8Text(SQLHDBC dbc) {
#ifdef _WIN32
    (void)dbc;
    return false;
#else
    SQLCHAR name[64] = {};
    SQLSMALLINT nLength = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &nLength))) {
        return false;
    }
    const std::string driver = ToLowerAscii(reinterpret_cast<const char*>(name));
    return driver.rfind("sqlite3odbc", 0) == 0 || driver.rfind("libsqlite3odbc", 0) == 0;
#endif
}

OdbcFetchSupport FetchSupportOf(SQLHDBC dbc, bool bWideNames) {
    OdbcFetchSupport support;
    SQLUINTEGER nExtensions = 0;
    if (SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &nExtensions, sizeof nExtensions, nullptr))) {
        support.nGetDataExtensions = nExtensions;
    }
    support.bNarrowText = HandsOverUtf8Text(dbc);
    // Reading a truncated bound value again is exact on the SQLite3 driver;
    // MariaDB's Connector/ODBC 3.1 fails on wide text read again after its
    // bound part ("Ansi to Unicode conversion error").
    support.bBindLongValues = support.bNarrowText;
    support.bWideNames = bWideNames;
    return support;
}

CQueryDialect DialectOf(const COdbcConnection& connection) {
    OpenHandleOf(connection);
    return CQueryDialect::ForDbms(connection.GetDbmsName(), connection.GetIdentifierQuoteChar());
}

}  // namespace

CSQLTableDoc::CSQLTableDoc(COdbcConnection& connection)
    : m_pImpl(std::make_unique<Impl>(DialectOf(connection))) {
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
    m_pImpl->MakeReadOnly();
    m_pImpl->bRowCountPrefix = m_pImpl->dialect.IsSqlServer();
    m_pImpl->bWideText = m_pImpl->bRowCountPrefix;
    m_pImpl->fetchSupport = FetchSupportOf(dbc, m_pImpl->bWideText);
    m_pImpl->pDirectRows = std::make_unique<COdbcRowBuffer>(m_pImpl->fetchSupport);
    const std::string& quote = m_pImpl->dialect.IdentifierQuote();
    m_pImpl->quotes =
        m_pImpl->bRowCountPrefix ? IdentifierQuotes{"[", "]"} : IdentifierQuotes{quote, quote};
}

CSQLTableDoc::~CSQLTableDoc() = default;

bool CSQLTableDoc::DoOpen(const std::string& query, const QueryParameters* pParameters,
                          int rowCount) {
    Impl& impl = *m_pImpl;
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
            impl.BindParameters(*pParameters, count, rowCount);
            impl.Check(SQLExecute(impl.Statement()));
        } else {
            impl.Execute(text);
        }
        impl.bCursorOpen = true;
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
        // A failed query leaves no result and no transaction behind; a lost
        // link has nothing left to close.
        if (dynamic_cast<const ConnectionLostError*>(&error) == nullptr) {
            CloseAfterFailure();
        }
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
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const DatabaseError&) {
        CloseAfterFailure();
        return IndexUse::Unknown;
    }
    return ReadPlan(plan, rows);
}

void CSQLTableDoc::CloseAfterFailure() noexcept {
    try {
        m_pImpl->CloseCursor();
    } catch (const DatabaseError&) {
        // The error that matters is the one being reported.
    }
}

void CSQLTableDoc::DoClose() {
    m_pImpl->CloseCursor();
}

void CSQLTableDoc::ReleasePreparedStatements() {
    if (m_pImpl->bCursorOpen) {
        CloseQuery();
    }
    m_pImpl->ReleasePrepared();
}

std::size_t CSQLTableDoc::GetPreparedCount() const {
    return m_pImpl->prepared.size();
}

Variant CSQLTableDoc::DoGetFieldValue(const std::string& fieldName) {
    Impl& impl = *m_pImpl;
    return impl.Rows().Value(impl.FieldNumber(fieldName));
}

int CSQLTableDoc::DoGetFieldIndex(const std::string& fieldName) {
    return static_cast<int>(m_pImpl->FieldNumber(fieldName));
}

void CSQLTableDoc::DoReadFieldValue(int nField, Variant& value) {
    Impl& impl = *m_pImpl;
    if (nField < 0 || static_cast<std::size_t>(nField) >= impl.Rows().ColumnCount()) {
        ThrowUnknownFieldIndex(nField, "CSQLTableDoc");
    }
    impl.Rows().ReadValue(static_cast<std::size_t>(nField), value);
}

// Readers ask for the columns in the same order row after row, so the k-th
// name asked on a row is first compared with the column the k-th name was
// on the row before.
std::size_t CSQLTableDoc::Impl::FieldNumber(const std::string& fieldName) {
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
    return m_pImpl->FetchRow();
}

void CSQLTableDoc::Cancel() noexcept {
    SQLCancel(m_pImpl->Statement());
}

bool CSQLTableDoc::RollsBackEveryQuery() const {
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

std::string CSQLTableDoc::GetDefaultHints() const {
    return m_pImpl->dialect.DefaultHints();
}

// ---- Catalogue through ODBC ----

// SQL_ATTR_CURRENT_CATALOG: the database the connection works in.
std::string CSQLTableDoc::Impl::CurrentCatalog() const {
    std::vector<SQLCHAR> name(256);
    SQLINTEGER nLength = 0;
    for (;;) {
        SQLRETURN nReturn = SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, name.data(),
                                              static_cast<SQLINTEGER>(name.size()), &nLength);
        if (!SQL_SUCCEEDED(nReturn) || nLength < 0) {
            return "";  // a driver without catalogs
        }
        if (static_cast<std::size_t>(nLength) < name.size()) {
            return std::string(name.begin(), name.begin() + nLength);
        }
        name.resize(static_cast<std::size_t>(nLength) + 1);
    }
}

// ODBC has no question for the current schema; PostgreSQL answers it in SQL.
// Empty: every schema of the catalog (MariaDB and MySQL have none).
std::string CSQLTableDoc::Impl::CurrentSchema() {
    const std::string query = dialect.CurrentSchemaQuery();
    if (query.empty()) {
        return "";
    }
    Execute(query);
    std::string schema;
    if (SkipColumnlessResults()) {
        DescribeColumns();
        if (FetchRow() && Rows().ColumnCount() > 0) {
            const Variant value = Rows().Value(0);
            schema = value.ToText();
        }
    }
    CloseCursor();
    return schema;
}

// name as a catalogue search pattern that matches only itself: '_' and '%'
// (and the escape itself) behind the driver's search-pattern escape.
std::string CSQLTableDoc::Impl::SearchPattern(const std::string& name) const {
    SQLCHAR escape[8] = {};
    SQLSMALLINT nLength = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &nLength)) ||
        escape[0] == '\0') {
        return name;
    }
    const char cEscape = static_cast<char>(escape[0]);
    std::string pattern;
    for (char c : name) {
        if (c == '_' || c == '%' || c == cEscape) {
            pattern += cEscape;
        }
        pattern += c;
    }
    return pattern;
}

// Reads column nColumn (1-based) of every row of the catalogue result now on
// the statement, then closes it.
std::vector<std::string> CSQLTableDoc::Impl::ReadCatalogueColumn(std::size_t nColumn) {
    std::vector<std::string> values;
    DescribeColumns();
    if (nColumn == 0 || nColumn > Rows().ColumnCount()) {
        throw DatabaseError("The catalogue result has too few columns", "", "CSQLTableDoc");
    }
    while (FetchRow()) {
        const Variant value = Rows().Value(nColumn - 1);
        values.push_back(value.ToText());
    }
    CloseCursor();
    return values;
}

namespace {

// Text for a catalogue function's argument: null for "not given".
SQLCHAR* CatalogueArgument(std::string& text) {
    return text.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(text.data());
}

}  // namespace

bool CSQLTableDoc::ReadTableNames(std::vector<std::string>& names) {
    Impl& impl = *m_pImpl;
    if (impl.dialect.IsSqlServer()) {
        return false;
    }
    try {
        CloseQuery();
        std::string catalog = impl.CurrentCatalog();
        std::string schema = impl.SearchPattern(impl.CurrentSchema());
        std::string allTables = "%";
        std::string types = "TABLE,VIEW";
        impl.Check(SQLTables(impl.Statement(), CatalogueArgument(catalog), SQL_NTS,
                             CatalogueArgument(schema), SQL_NTS, CatalogueArgument(allTables),
                             SQL_NTS, CatalogueArgument(types), SQL_NTS));
        // TABLE_NAME is the third column of SQLTables' result.
        names = impl.ReadCatalogueColumn(3);
        std::sort(names.begin(), names.end());
        return true;
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const DatabaseError&) {
        CloseAfterFailure();
        throw;
    }
}

bool CSQLTableDoc::ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) {
    Impl& impl = *m_pImpl;
    if (impl.dialect.IsSqlServer()) {
        return false;
    }
    names.clear();
    if (strTable.empty()) {
        return true;
    }
    try {
        CloseQuery();
        std::string catalog = impl.CurrentCatalog();
        std::string schema = impl.SearchPattern(impl.CurrentSchema());
        std::string table = impl.SearchPattern(strTable);
        std::string allColumns = "%";
        impl.Check(SQLColumns(impl.Statement(), CatalogueArgument(catalog), SQL_NTS,
                              CatalogueArgument(schema), SQL_NTS, CatalogueArgument(table), SQL_NTS,
                              CatalogueArgument(allColumns), SQL_NTS));
        // COLUMN_NAME is the fourth column; the rows come in ORDINAL_POSITION order.
        names = impl.ReadCatalogueColumn(4);
        return true;
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const DatabaseError&) {
        CloseAfterFailure();
        throw;
    }
}

// ---- Unique keys through ODBC ----

namespace {

NameCase NameCaseOf(SQLUSMALLINT nCase) {
    switch (nCase) {
        case SQL_IC_UPPER:
            return NameCase::Upper;
        case SQL_IC_LOWER:
            return NameCase::Lower;
        case SQL_IC_MIXED:
            return NameCase::Mixed;
        default:
            return NameCase::Sensitive;
    }
}

}  // namespace

// How the DBMS folds names written plain and quoted; a driver that does not
// say keeps them as written.
OdbcNameRules CSQLTableDoc::Impl::NameRules() const {
    OdbcNameRules rules;
    for (auto [nInfo, pCase] : {std::pair{SQL_IDENTIFIER_CASE, &rules.plain},
                                std::pair{SQL_QUOTED_IDENTIFIER_CASE, &rules.quoted}}) {
        SQLUSMALLINT nCase = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(dbc, nInfo, &nCase, sizeof nCase, nullptr))) {
            *pCase = NameCaseOf(nCase);
        }
    }
    return rules;
}

// True when SQLGetInfo(nUsageInfo) says the DBMS takes that name part in queries.
bool CSQLTableDoc::Impl::UsesInDml(SQLUSMALLINT nUsageInfo, SQLUINTEGER nDmlBit) const {
    SQLUINTEGER nUsage = 0;
    return SQL_SUCCEEDED(SQLGetInfo(dbc, nUsageInfo, &nUsage, sizeof nUsage, nullptr)) &&
           (nUsage & nDmlBit) != 0;
}

// The table named by its parts ([catalog.][schema.]table) as the catalogue
// keeps it; an unqualified table in the current catalog and, on PostgreSQL,
// the current schema. nullopt where the parts name nothing the driver can be
// asked about.
std::optional<CSQLTableDoc::Impl::CatalogueTable> CSQLTableDoc::Impl::ResolveTable(
    const std::vector<NamePart>& table, const OdbcNameRules& rules) {
    const bool bSchemas = UsesInDml(SQL_SCHEMA_USAGE, SQL_SU_DML_STATEMENTS);
    const bool bCatalogs = UsesInDml(SQL_CATALOG_USAGE, SQL_CU_DML_STATEMENTS);
    if ((table.size() >= 2 && !bSchemas) || (table.size() == 3 && !bCatalogs) || table.size() > 3) {
        return std::nullopt;
    }
    CatalogueTable resolved;
    resolved.strCatalog = table.size() == 3 ? rules.CatalogueName(table[0]) : CurrentCatalog();
    resolved.strSchema =
        table.size() >= 2 ? rules.CatalogueName(table[table.size() - 2]) : CurrentSchema();
    resolved.strName = rules.CatalogueName(table.back());
    resolved.name = table.back();
    return resolved;
}

// SQLStatistics' unique indexes of the table.
std::vector<OdbcIndexColumn> CSQLTableDoc::Impl::ReadUniqueIndexes(const CatalogueTable& table) {
    std::string catalog = table.strCatalog;
    std::string schema = table.strSchema;
    std::string name = table.strName;
    CloseCursor();
    Check(SQLStatistics(Statement(), CatalogueArgument(catalog), SQL_NTS, CatalogueArgument(schema),
                        SQL_NTS, CatalogueArgument(name), SQL_NTS, SQL_INDEX_UNIQUE, SQL_QUICK));
    DescribeColumns();
    constexpr std::size_t kFilterColumn = 13;  // FILTER_CONDITION, the last one
    if (Rows().ColumnCount() < kFilterColumn) {
        throw DatabaseError("The index list has too few columns", "", "CSQLTableDoc");
    }
    std::vector<OdbcIndexColumn> rows;
    while (FetchRow()) {
        const COdbcRowBuffer& row = Rows();
        OdbcIndexColumn column;
        column.strCatalog = row.Value(0).ToText();
        column.strSchema = row.Value(1).ToText();
        column.strTable = row.Value(2).ToText();
        const Variant nonUnique = row.Value(3);
        column.bNonUnique = nonUnique.IsEmpty() || nonUnique.ToI4() != SQL_FALSE;
        column.strQualifier = row.Value(4).ToText();
        column.strIndex = row.Value(5).ToText();
        const Variant type = row.Value(6);
        column.nType = type.IsEmpty() ? SQL_TABLE_STAT : type.ToI4();
        const Variant ordinal = row.Value(7);
        column.nOrdinal = ordinal.IsEmpty() ? 0 : ordinal.ToI4();
        const Variant columnName = row.Value(8);
        column.bColumnNamed = !columnName.IsEmpty();
        column.strColumn = columnName.ToText();
        column.bFiltered = !row.Value(kFilterColumn - 1).IsEmpty();
        rows.push_back(std::move(column));
    }
    CloseCursor();
    return rows;
}

// True when SQLTables names exactly one base table ("TABLE") that the table's
// name stands for in its catalog and schema: a view's columns may say NOT
// NULL of values an outer join leaves NULL.
bool CSQLTableDoc::Impl::IsBaseTable(const CatalogueTable& table, const OdbcNameRules& rules) {
    std::string catalog = table.strCatalog;
    std::string schema = SearchPattern(table.strSchema);
    std::string pattern = SearchPattern(table.strName);
    std::string type = "TABLE";
    CloseCursor();
    Check(SQLTables(Statement(), CatalogueArgument(catalog), SQL_NTS, CatalogueArgument(schema),
                    SQL_NTS, CatalogueArgument(pattern), SQL_NTS, CatalogueArgument(type),
                    SQL_NTS));
    // TABLE_NAME is the third column of SQLTables' result.
    const std::vector<std::string> names = ReadCatalogueColumn(3);
    return std::count_if(names.begin(), names.end(), [&](const std::string& strCatalogued) {
               return rules.Names(table.name, strCatalogued);
           }) == 1;
}

// True when SQLColumns says of exactly one column that key names in the table
// that it takes no NULL (NULLABLE is SQL_NO_NULLS) and the table is a base
// table.
bool CSQLTableDoc::Impl::ReadsNotNull(const CatalogueTable& table, const NamePart& key,
                                      const OdbcNameRules& rules) {
    std::string catalog = table.strCatalog;
    std::string schema = SearchPattern(table.strSchema);
    std::string tablePattern = SearchPattern(table.strName);
    std::string columnPattern = SearchPattern(rules.CatalogueName(key));
    CloseCursor();
    Check(SQLColumns(Statement(), CatalogueArgument(catalog), SQL_NTS, CatalogueArgument(schema),
                     SQL_NTS, CatalogueArgument(tablePattern), SQL_NTS,
                     CatalogueArgument(columnPattern), SQL_NTS));
    DescribeColumns();
    constexpr std::size_t kNullableColumn = 11;  // NULLABLE, from 1
    if (Rows().ColumnCount() < kNullableColumn) {
        throw DatabaseError("The column list has too few columns", "", "CSQLTableDoc");
    }
    int nNamed = 0;
    bool bNotNull = false;
    while (FetchRow()) {
        const COdbcRowBuffer& row = Rows();
        if (!rules.Names(table.name, row.Value(2).ToText()) ||
            !rules.Names(key, row.Value(3).ToText())) {
            continue;
        }
        ++nNamed;
        const Variant nullable = row.Value(kNullableColumn - 1);
        bNotNull = !nullable.IsEmpty() && nullable.ToI4() == SQL_NO_NULLS;
    }
    CloseCursor();
    return nNamed == 1 && bNotNull && IsBaseTable(table, rules);
}

KeyFacts CSQLTableDoc::DescribeKey(const std::string& strTable, const std::string& strKey) {
    const std::optional<std::vector<NamePart>> table = SplitQualifiedName(strTable);
    const std::optional<std::vector<NamePart>> key = SplitQualifiedName(strKey);
    Impl& impl = *m_pImpl;
    const CQueryDialect::UniqueKeys source = impl.dialect.GetUniqueKeys();
    if (!table || !key || key->size() != 1 || source == CQueryDialect::UniqueKeys::None) {
        return {};
    }
    try {
        const OdbcNameRules rules = impl.NameRules();
        if (source == CQueryDialect::UniqueKeys::Statistics) {
            const std::optional<Impl::CatalogueTable> resolved = impl.ResolveTable(*table, rules);
            if (!resolved) {
                return {};
            }
            KeyFacts facts;
            facts.bUnique =
                HasUniqueIndexOn(impl.ReadUniqueIndexes(*resolved), key->front(), rules);
            facts.bNotNull = impl.ReadsNotNull(*resolved, key->front(), rules);
            return facts;
        }
        const std::optional<std::string> tableArgument =
            impl.dialect.UniqueIndexTable(strTable, *table);
        if (!tableArgument) {
            return {};
        }
        const QueryParameters parameters = {Variant::FromText(*tableArgument),
                                            Variant::FromText(rules.CatalogueName(key->front()))};
        const auto answersRow = [&](const std::string& query) {
            const bool bRow = OpenBoundQuery(query, parameters, 1);
            CloseQuery();
            return bRow;
        };
        KeyFacts facts;
        facts.bUnique = answersRow(impl.dialect.UniqueIndexQuery());
        facts.bNotNull = answersRow(impl.dialect.NotNullQuery());
        return facts;
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const DatabaseError&) {
        // A driver without these catalogue functions, or one that refuses the name: not known.
        CloseAfterFailure();
        return {};
    }
}

void CSQLTableDoc::HandleComError(const DatabaseError& error) {
    HandleFatalError(error);
}

}  // namespace rowdeck
