// CSQLTableDoc: query texts through one ODBC statement handle, rows read once into a buffer.
#include "datasource/SQLTableDoc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Error.h"
#include "core/Text.h"
#include "datasource/OdbcConnection.h"
#include "datasource/OdbcDiagnostics.h"
#include "datasource/OdbcHandle.h"
#include "datasource/OdbcText.h"
#include "datasource/QueryDialect.h"
#include "errors/FatalError.h"

namespace rowdeck {

namespace {

// Type codes of SQL Server's own types, reported by its drivers (FreeTDS and
// Microsoft's) but not defined in the ODBC headers.
constexpr SQLSMALLINT kSqlServerTime2 = -154;
constexpr SQLSMALLINT kSqlServerDateTimeOffset = -155;

// Room of the first SQLGetData call for a variable-length value. A longer
// value gets a buffer grown to its whole length (or doubled when the driver
// cannot tell the length), so that a value of megabytes takes a few calls,
// not thousands: some drivers convert the whole value again on every call.
constexpr std::size_t kFirstReadBytes = 4096;
// Texts with parameters kept prepared, each on a statement handle of its own.
constexpr std::size_t kPreparedTexts = 8;
// A buffer grown past this by one huge value is released when its cursor closes.
constexpr std::size_t kKeptBufferBytes = 1 << 20;

struct ResultColumn {
    std::string strName;
    SQLSMALLINT nType = SQL_UNKNOWN_TYPE;
};

// An integer read as 64 bits becomes the column's own type when it fits;
// a driver that reports a narrower type than the value it holds (SQLite
// keeps 64-bit values in INTEGER columns) keeps the value as I8.
Variant IntegerVariant(SQLSMALLINT nType, SQLBIGINT nValue) {
    switch (nType) {
        case SQL_TINYINT:
            // SQL Server's tinyint is 0..255; drivers with a signed tinyint
            // give their negative values as I2.
            if (nValue >= 0 && nValue <= 255) {
                return Variant::FromUI1(static_cast<std::uint8_t>(nValue));
            }
            [[fallthrough]];
        case SQL_SMALLINT:
            if (nValue >= INT16_MIN && nValue <= INT16_MAX) {
                return Variant::FromI2(static_cast<std::int16_t>(nValue));
            }
            [[fallthrough]];
        case SQL_INTEGER:
            if (nValue >= INT32_MIN && nValue <= INT32_MAX) {
                return Variant::FromI4(static_cast<std::int32_t>(nValue));
            }
            [[fallthrough]];
        default:
            return Variant::FromI8(nValue);
    }
}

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
    enum class State { Closed, OnRow, AtEnd };

    explicit Impl(CQueryDialect dialectOfConnection) : dialect(std::move(dialectOfConnection)) {}

    CQueryDialect dialect;
    SQLHDBC dbc = SQL_NULL_HANDLE;
    // SQL_MAX_COLUMN_NAME_LEN; 0 for no limit.
    std::size_t nMaxColumnName = 0;
    // Runs the texts without parameters (catalogue functions included).
    COdbcStatementHandle statement;
    // A statement handle per text with parameters, prepared once and executed
    // again with new values; the one used longest ago goes first.
    struct PreparedText {
        std::string strText;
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
    State state = State::Closed;
    bool bEmpty = true;
    int nRowLimit = 0;
    int nRowsRead = 0;
    std::vector<ResultColumn> columns;
    std::vector<Variant> row;
    // Reused by every variable-length value; kept in wide units so that wide
    // text is read in place, and seen as bytes for the other types.
    std::vector<SQLWCHAR> valueBuffer;
    // The values bound to the open statement; their buffers must not move.
    std::vector<BoundParameter> parameters;
    IdentifierQuotes quotes;

    SQLHSTMT Statement() const {
        const SQLHSTMT handle = active;
        return handle != SQL_NULL_HANDLE ? handle : statement.Get();
    }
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
    std::string WideColumnName(SQLUSMALLINT nColumn, SQLSMALLINT& nType);
    std::string NarrowColumnName(SQLUSMALLINT nColumn, SQLSMALLINT& nType);
    bool FetchRow();
    void CloseCursor();
    void MakeReadOnly();

    std::string CurrentCatalog() const;
    std::string CurrentSchema();
    std::string SearchPattern(const std::string& name) const;
    std::vector<std::string> ReadCatalogueColumn(std::size_t nColumn);

    Variant ReadColumn(SQLUSMALLINT nColumn, SQLSMALLINT nType);
    template <typename T>
    bool ReadFixed(SQLUSMALLINT nColumn, SQLSMALLINT nCType, T& value);
    bool ReadLong(SQLUSMALLINT nColumn, SQLSMALLINT nCType, std::size_t nTerminator,
                  std::size_t& nBytes);
    void GrowValueBuffer(std::size_t nBytes);
    const unsigned char* ValueBytes() const {
        return reinterpret_cast<const unsigned char*>(valueBuffer.data());
    }
    Variant ReadWideText(SQLUSMALLINT nColumn);
    Variant ReadDecimal(SQLUSMALLINT nColumn);
    Variant ReadBytes(SQLUSMALLINT nColumn);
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
    prepared.push_back(PreparedText{text, std::move(owner)});
    active = handle;
}

void CSQLTableDoc::Impl::ReleasePrepared() {
    active = SQL_NULL_HANDLE;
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
    SQLSMALLINT nColumns = 0;
    Check(SQLNumResultCols(Statement(), &nColumns));
    columns.assign(static_cast<std::size_t>(nColumns), ResultColumn());
    for (SQLUSMALLINT nColumn = 1; nColumn <= static_cast<SQLUSMALLINT>(nColumns); ++nColumn) {
        ResultColumn& column = columns[nColumn - 1];
        column.strName = bWideText ? WideColumnName(nColumn, column.nType)
                                   : NarrowColumnName(nColumn, column.nType);
    }
}

// The column's name (its alias when the query gives one) and SQL type. The
// name buffer grows until the whole name fits.
std::string CSQLTableDoc::Impl::WideColumnName(SQLUSMALLINT nColumn, SQLSMALLINT& nType) {
    std::vector<SQLWCHAR> name(128);
    SQLSMALLINT nLength = 0;
    SQLULEN nSize = 0;
    SQLSMALLINT nDigits = 0;
    SQLSMALLINT nNullable = 0;
    for (;;) {
        Check(SQLDescribeColW(Statement(), nColumn, name.data(),
                              static_cast<SQLSMALLINT>(name.size()), &nLength, &nType, &nSize,
                              &nDigits, &nNullable));
        if (static_cast<std::size_t>(nLength) < name.size()) {
            return FromSqlWide(name.data(), static_cast<std::size_t>(nLength));
        }
        name.resize(static_cast<std::size_t>(nLength) + 1);
    }
}

std::string CSQLTableDoc::Impl::NarrowColumnName(SQLUSMALLINT nColumn, SQLSMALLINT& nType) {
    std::vector<SQLCHAR> name(256);
    SQLSMALLINT nLength = 0;
    SQLULEN nSize = 0;
    SQLSMALLINT nDigits = 0;
    SQLSMALLINT nNullable = 0;
    for (;;) {
        Check(SQLDescribeCol(Statement(), nColumn, name.data(),
                             static_cast<SQLSMALLINT>(name.size()), &nLength, &nType, &nSize,
                             &nDigits, &nNullable));
        if (static_cast<std::size_t>(nLength) < name.size()) {
            return std::string(name.begin(), name.begin() + nLength);
        }
        name.resize(static_cast<std::size_t>(nLength) + 1);
    }
}

// Fetches the next row and reads all its columns, in column order as
// drivers require of SQLGetData. Returns false at the end of the result.
bool CSQLTableDoc::Impl::FetchRow() {
    row.clear();
    if (Check(SQLFetch(Statement())) == SQL_NO_DATA) {
        return false;
    }
    ++nRowsRead;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        row.push_back(ReadColumn(static_cast<SQLUSMALLINT>(i + 1), columns[i].nType));
    }
    return true;
}

void CSQLTableDoc::Impl::CloseCursor() {
    // SQL_CLOSE also drops results still pending, and is no error when no
    // cursor is open.
    state = State::Closed;
    bEmpty = true;
    columns.clear();
    row.clear();
    if (valueBuffer.size() * sizeof(SQLWCHAR) > kKeptBufferBytes) {
        std::vector<SQLWCHAR>().swap(valueBuffer);
    }
    const SQLHSTMT handle = Statement();
    active = SQL_NULL_HANDLE;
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

template <typename T>
bool CSQLTableDoc::Impl::ReadFixed(SQLUSMALLINT nColumn, SQLSMALLINT nCType, T& value) {
    SQLLEN nIndicator = 0;
    Check(SQLGetData(Statement(), nColumn, nCType, &value, sizeof value, &nIndicator));
    return nIndicator != SQL_NULL_DATA;
}

// Makes the value buffer hold at least nBytes bytes.
void CSQLTableDoc::Impl::GrowValueBuffer(std::size_t nBytes) {
    const std::size_t nUnits = (nBytes + sizeof(SQLWCHAR) - 1) / sizeof(SQLWCHAR);
    if (valueBuffer.size() < nUnits) {
        valueBuffer.resize(nUnits);
    }
}

// Reads a variable-length value into the value buffer; nBytes receives its
// length. nTerminator is the size of the terminator the driver writes after
// character data (0 for binary). A value that does not fit the first call is
// continued in a buffer grown to the length the driver reports, or doubled
// while it reports none. Returns false for SQL NULL.
bool CSQLTableDoc::Impl::ReadLong(SQLUSMALLINT nColumn, SQLSMALLINT nCType, std::size_t nTerminator,
                                  std::size_t& nBytes) {
    GrowValueBuffer(kFirstReadBytes);
    nBytes = 0;
    for (;;) {
        const std::size_t nSpace = valueBuffer.size() * sizeof(SQLWCHAR) - nBytes;
        const std::size_t nRoom = nSpace - nTerminator;
        auto* pFree = reinterpret_cast<unsigned char*>(valueBuffer.data()) + nBytes;
        SQLLEN nIndicator = 0;
        SQLRETURN nReturn = Check(SQLGetData(Statement(), nColumn, nCType, pFree,
                                             static_cast<SQLLEN>(nSpace), &nIndicator));
        if (nReturn == SQL_NO_DATA) {
            return true;  // the earlier calls held all of it
        }
        if (nIndicator == SQL_NULL_DATA) {
            return false;
        }
        const bool bKnown = nIndicator != SQL_NO_TOTAL;
        if (bKnown && static_cast<std::size_t>(nIndicator) <= nRoom) {
            nBytes += static_cast<std::size_t>(nIndicator);
            return true;
        }
        nBytes += nRoom;
        if (nReturn == SQL_SUCCESS) {
            return true;
        }
        // The indicator counts what was left before this call.
        const std::size_t nStillMissing = bKnown ? static_cast<std::size_t>(nIndicator) - nRoom : 0;
        const std::size_t nTotal = valueBuffer.size() * sizeof(SQLWCHAR);
        GrowValueBuffer(bKnown ? nBytes + nStillMissing + nTerminator : 2 * nTotal);
    }
}

Variant CSQLTableDoc::Impl::ReadWideText(SQLUSMALLINT nColumn) {
    std::size_t nBytes = 0;
    if (!ReadLong(nColumn, SQL_C_WCHAR, sizeof(SQLWCHAR), nBytes)) {
        return Variant();
    }
    return Variant::FromText(FromSqlWide(valueBuffer.data(), nBytes / sizeof(SQLWCHAR)));
}

// Exact numbers travel as their text. A value that is not a decimal number
// (a dynamically typed column holding text) stays text.
Variant CSQLTableDoc::Impl::ReadDecimal(SQLUSMALLINT nColumn) {
    std::size_t nBytes = 0;
    if (!ReadLong(nColumn, SQL_C_CHAR, 1, nBytes)) {
        return Variant();
    }
    std::string text(reinterpret_cast<const char*>(ValueBytes()), nBytes);
    try {
        return Variant::FromDecimal(text);
    } catch (const ConversionError&) {
        return Variant::FromText(text);
    }
}

Variant CSQLTableDoc::Impl::ReadBytes(SQLUSMALLINT nColumn) {
    std::size_t nBytes = 0;
    if (!ReadLong(nColumn, SQL_C_BINARY, 0, nBytes)) {
        return Variant();
    }
    return Variant::FromBytes(std::vector<std::uint8_t>(ValueBytes(), ValueBytes() + nBytes));
}

Variant CSQLTableDoc::Impl::ReadColumn(SQLUSMALLINT nColumn, SQLSMALLINT nType) {
    switch (nType) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            SQLBIGINT nValue = 0;
            return ReadFixed(nColumn, SQL_C_SBIGINT, nValue) ? IntegerVariant(nType, nValue)
                                                             : Variant();
        }
        case SQL_BIT: {
            SQLCHAR nValue = 0;
            return ReadFixed(nColumn, SQL_C_BIT, nValue) ? Variant::FromBool(nValue != 0)
                                                         : Variant();
        }
        case SQL_REAL: {
            SQLREAL rValue = 0;
            return ReadFixed(nColumn, SQL_C_FLOAT, rValue) ? Variant::FromR4(rValue) : Variant();
        }
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            SQLDOUBLE rValue = 0;
            return ReadFixed(nColumn, SQL_C_DOUBLE, rValue) ? Variant::FromR8(rValue) : Variant();
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return ReadDecimal(nColumn);
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            SQL_DATE_STRUCT date{};
            return ReadFixed(nColumn, SQL_C_TYPE_DATE, date)
                       ? Variant::FromDate(DateTime{date.year, date.month, date.day, 0, 0, 0})
                       : Variant();
        }
        case SQL_TYPE_TIME:
        case SQL_TIME:
        case kSqlServerTime2: {
            // A time of day alone keeps the date part of the zero date
            // (30 Dec 1899); asking for a timestamp would add today's date.
            SQL_TIME_STRUCT time{};
            DateTime value;
            if (!ReadFixed(nColumn, SQL_C_TYPE_TIME, time)) {
                return Variant();
            }
            value.nHour = time.hour;
            value.nMinute = time.minute;
            value.nSecond = time.second;
            return Variant::FromDate(value);
        }
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case kSqlServerDateTimeOffset: {
            SQL_TIMESTAMP_STRUCT stamp{};
            return ReadFixed(nColumn, SQL_C_TYPE_TIMESTAMP, stamp)
                       ? Variant::FromDate(DateTime{stamp.year, stamp.month, stamp.day, stamp.hour,
                                                    stamp.minute, stamp.second,
                                                    static_cast<int>(stamp.fraction)})
                       : Variant();
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return ReadBytes(nColumn);
        default:
            // Character types, GUIDs and whatever else a driver reports.
            return ReadWideText(nColumn);
    }
}

namespace {

SQLHDBC OpenHandleOf(const COdbcConnection& connection) {
    auto dbc = static_cast<SQLHDBC>(connection.GetNativeHandle());
    if (dbc == SQL_NULL_HANDLE) {
        throw DatabaseError("The database connection is not open", "", "");
    }
    return dbc;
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
    const std::string& quote = m_pImpl->dialect.IdentifierQuote();
    m_pImpl->quotes =
        m_pImpl->bRowCountPrefix ? IdentifierQuotes{"[", "]"} : IdentifierQuotes{quote, quote};
}

CSQLTableDoc::~CSQLTableDoc() = default;

bool CSQLTableDoc::OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                             int cacheSize) {
    return Open(query, nullptr, rowCount, cursorType, lockType, cacheSize);
}

bool CSQLTableDoc::OpenBoundQuery(const std::string& query, const QueryParameters& parameters,
                                  int rowCount, int cursorType, int lockType, int cacheSize) {
    return Open(query, &parameters, rowCount, cursorType, lockType, cacheSize);
}

bool CSQLTableDoc::Open(const std::string& query, const QueryParameters* pParameters, int rowCount,
                        int /*cursorType*/, int /*lockType*/, int /*cacheSize*/) {
    Impl& impl = *m_pImpl;
    if (impl.state != Impl::State::Closed) {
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
        impl.nRowLimit = rowCount;
        impl.nRowsRead = 0;
        bool bRow = false;
        impl.state = Impl::State::AtEnd;
        if (impl.SkipColumnlessResults()) {
            impl.DescribeColumns();
            bRow = impl.FetchRow();
        }
        impl.state = bRow ? Impl::State::OnRow : Impl::State::AtEnd;
        impl.bEmpty = !bRow;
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
    return !(IsBOF() != 0 && IsEOF() != 0);
}

void CSQLTableDoc::CloseAfterFailure() noexcept {
    try {
        m_pImpl->CloseCursor();
    } catch (const DatabaseError&) {
        // The error that matters is the one being reported.
    }
}

void CSQLTableDoc::CloseQuery() {
    m_pImpl->CloseCursor();
}

void CSQLTableDoc::ReleasePreparedStatements() {
    if (m_pImpl->state != Impl::State::Closed) {
        m_pImpl->CloseCursor();
    }
    m_pImpl->ReleasePrepared();
}

std::size_t CSQLTableDoc::GetPreparedCount() const {
    return m_pImpl->prepared.size();
}

Variant CSQLTableDoc::GetFieldValue(const std::string& fieldName) {
    Impl& impl = *m_pImpl;
    if (IsBOF() != 0 || IsEOF() != 0) {
        return Variant();
    }
    for (std::size_t i = 0; i < impl.columns.size(); ++i) {
        if (EqualsIgnoringCase(impl.columns[i].strName, fieldName)) {
            return impl.row[i];
        }
    }
    // A DBMS that cuts names to SQL_MAX_COLUMN_NAME_LEN bytes (PostgreSQL:
    // 63, at a character's start) gives a long alias back shortened.
    if (impl.nMaxColumnName > 0 && fieldName.size() > impl.nMaxColumnName) {
        for (std::size_t i = 0; i < impl.columns.size(); ++i) {
            const std::string& name = impl.columns[i].strName;
            if (name.size() + 4 > impl.nMaxColumnName && name.size() <= impl.nMaxColumnName &&
                EqualsIgnoringCase(name, std::string_view(fieldName).substr(0, name.size()))) {
                return impl.row[i];
            }
        }
    }
    throw DatabaseError("The result has no column named " + fieldName, "Unknown field name",
                        "CSQLTableDoc");
}

int CSQLTableDoc::IsBOF() {
    const Impl& impl = *m_pImpl;
    return impl.state == Impl::State::Closed || impl.bEmpty ? -1 : 0;
}

int CSQLTableDoc::IsEOF() {
    return m_pImpl->state == Impl::State::OnRow ? 0 : -1;
}

int CSQLTableDoc::MoveNext() {
    Impl& impl = *m_pImpl;
    if (impl.state == Impl::State::OnRow) {
        bool bLimitReached = impl.nRowLimit > 0 && impl.nRowsRead >= impl.nRowLimit;
        if (bLimitReached || !impl.FetchRow()) {
            impl.state = Impl::State::AtEnd;
            impl.row.clear();
        }
    }
    return IsEOF() != 0 ? 0 : 1;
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
        if (FetchRow() && !row.empty() && !row[0].IsEmpty()) {
            schema = row[0].ToText();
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
    while (FetchRow()) {
        const Variant& value = row.at(nColumn - 1);
        values.push_back(value.IsEmpty() ? std::string() : value.ToText());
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
        impl.CloseCursor();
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
        impl.CloseCursor();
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

void CSQLTableDoc::HandleComError(const DatabaseError& error) {
    HandleFatalError(error);
}

}  // namespace rowdeck
