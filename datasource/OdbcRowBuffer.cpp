// COdbcRowBuffer: bound columns where the driver allows, SQLGetData into growing buffers else.
#include "datasource/OdbcRowBuffer.h"

#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/Error.h"
#include "datasource/OdbcDiagnostics.h"
#include "datasource/OdbcText.h"

namespace rowdeck {

namespace {

// Type codes of SQL Server's own types, reported by its drivers (FreeTDS and
// Microsoft's) but not defined in the ODBC headers.
constexpr SQLSMALLINT kSqlServerTime2 = -154;
constexpr SQLSMALLINT kSqlServerDateTimeOffset = -155;

// Room of the first SQLGetData call for a value read whole. A longer value
// gets a buffer grown to its whole length (or doubled when the driver cannot
// tell the length), so that a value of megabytes takes a few calls, not
// thousands: some drivers convert the whole value again on every call.
constexpr std::size_t kFirstReadBytes = 4096;
// The bound buffer of a text or bytes column starts at most this large (the
// declared size of a long type says nothing about its values) ...
constexpr std::size_t kFirstBoundBytes = 1024;
// ... and grows to the longest value fetched, up to this; longer values are
// read whole with SQLGetData each time.
constexpr std::size_t kLargestBoundBytes = 64 * 1024;
// A buffer grown past this by one huge value is given back by Trim.
constexpr std::size_t kKeptBufferBytes = 1 << 20;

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

template <typename T>
T Load(const unsigned char* pBytes) {
    T value;
    std::memcpy(&value, pBytes, sizeof value);
    return value;
}

// The smallest power of two of at least nBytes.
std::size_t RoundUp(std::size_t nBytes) {
    std::size_t nRounded = 1;
    while (nRounded < nBytes) {
        nRounded *= 2;
    }
    return nRounded;
}

}  // namespace

COdbcRowBuffer::Kind COdbcRowBuffer::KindOf(SQLSMALLINT nType) {
    switch (nType) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return Kind::Integer;
        case SQL_BIT:
            return Kind::Bit;
        case SQL_REAL:
            return Kind::Real;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return Kind::Double;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return Kind::Decimal;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return Kind::Date;
        // A time of day alone keeps the date part of the zero date (30 Dec
        // 1899); asking for a timestamp would add today's date.
        case SQL_TYPE_TIME:
        case SQL_TIME:
        case kSqlServerTime2:
            return Kind::Time;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case kSqlServerDateTimeOffset:
            return Kind::Timestamp;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return Kind::Bytes;
        default:
            // Character types, GUIDs and whatever else a driver reports.
            return Kind::Text;
    }
}

// The bytes of a value of a fixed size; 0 for the kinds of variable length.
std::size_t COdbcRowBuffer::FixedBytes(Kind kind) {
    switch (kind) {
        case Kind::Integer:
            return sizeof(SQLBIGINT);
        case Kind::Bit:
            return sizeof(SQLCHAR);
        case Kind::Real:
            return sizeof(SQLREAL);
        case Kind::Double:
            return sizeof(SQLDOUBLE);
        case Kind::Date:
            return sizeof(SQL_DATE_STRUCT);
        case Kind::Time:
            return sizeof(SQL_TIME_STRUCT);
        case Kind::Timestamp:
            return sizeof(SQL_TIMESTAMP_STRUCT);
        case Kind::Decimal:
        case Kind::Text:
        case Kind::Bytes:
            break;
    }
    return 0;
}

// The terminator the driver writes after character data (none after bytes).
std::size_t COdbcRowBuffer::Terminator(const Column& column) const {
    switch (column.nCType) {
        case SQL_C_WCHAR:
            return sizeof(SQLWCHAR);
        case SQL_C_CHAR:
            return 1;
        default:
            return 0;
    }
}

// Room for the longest value of the declared size (a character can take four
// bytes of UTF-8 or two UTF-16 units), at most kFirstBoundBytes.
std::size_t COdbcRowBuffer::FirstBoundBytes(const Column& column) const {
    const std::size_t nPerCharacter = column.kind == Kind::Bytes     ? 1
                                      : column.nCType == SQL_C_WCHAR ? 2 * sizeof(SQLWCHAR)
                                                                     : 4;
    if (column.nSize == 0 || column.nSize > kFirstBoundBytes) {
        return kFirstBoundBytes;
    }
    return std::min(column.nSize * nPerCharacter + Terminator(column), kFirstBoundBytes);
}

bool COdbcRowBuffer::MayBind(const Column& column) const {
    if (FixedBytes(column.kind) != 0) {
        return true;
    }
    if ((m_support.nGetDataExtensions & SQL_GD_BOUND) == 0) {
        return false;
    }
    if (m_support.bBindLongValues) {
        return true;
    }
    const bool bLongType = column.nType == SQL_LONGVARCHAR || column.nType == SQL_WLONGVARCHAR ||
                           column.nType == SQL_LONGVARBINARY;
    return !bLongType && column.nSize > 0 && column.nSize <= kFirstBoundBytes &&
           FirstBoundBytes(column) < kFirstBoundBytes;
}

// The column's name (its alias when the query gives one), SQL type and size.
// The name buffer grows until the whole name fits.
void COdbcRowBuffer::DescribeColumn(SQLHSTMT statement, SQLUSMALLINT nColumn,
                                    Column& column) const {
    SQLSMALLINT nLength = 0;
    SQLSMALLINT& nDigits = column.nDigits;
    SQLSMALLINT nNullable = 0;
    if (m_support.bWideNames) {
        std::vector<SQLWCHAR> name(128);
        for (;;) {
            CheckOdbc(SQLDescribeColW(statement, nColumn, name.data(),
                                      static_cast<SQLSMALLINT>(name.size()), &nLength,
                                      &column.nType, &column.nSize, &nDigits, &nNullable),
                      SQL_HANDLE_STMT, statement);
            if (static_cast<std::size_t>(nLength) < name.size()) {
                column.strName = FromSqlWide(name.data(), static_cast<std::size_t>(nLength));
                return;
            }
            name.resize(static_cast<std::size_t>(nLength) + 1);
        }
    }
    SQLCHAR name[256];
    CheckOdbc(SQLDescribeCol(statement, nColumn, name, sizeof name, &nLength, &column.nType,
                             &column.nSize, &nDigits, &nNullable),
              SQL_HANDLE_STMT, statement);
    if (static_cast<std::size_t>(nLength) < sizeof name) {
        column.strName.assign(reinterpret_cast<const char*>(name),
                              static_cast<std::size_t>(nLength));
        return;
    }
    std::vector<SQLCHAR> longName(static_cast<std::size_t>(nLength) + 1);
    CheckOdbc(SQLDescribeCol(statement, nColumn, longName.data(),
                             static_cast<SQLSMALLINT>(longName.size()), &nLength, &column.nType,
                             &column.nSize, &nDigits, &nNullable),
              SQL_HANDLE_STMT, statement);
    column.strName.assign(reinterpret_cast<const char*>(longName.data()),
                          std::min(longName.size() - 1, static_cast<std::size_t>(nLength)));
}

void COdbcRowBuffer::Describe(SQLHSTMT statement) {
    SQLSMALLINT nColumns = 0;
    CheckOdbc(SQLNumResultCols(statement, &nColumns), SQL_HANDLE_STMT, statement);
    std::vector<Column> described(static_cast<std::size_t>(std::max<SQLSMALLINT>(nColumns, 0)));
    for (std::size_t i = 0; i < described.size(); ++i) {
        DescribeColumn(statement, static_cast<SQLUSMALLINT>(i + 1), described[i]);
    }
    const bool bSame =
        std::equal(described.begin(), described.end(), m_columns.begin(), m_columns.end(),
                   [](const Column& a, const Column& b) { return a.SameAs(b); });
    if (bSame) {
        return;  // the bindings made for these columns stay
    }
    Unbind(statement);
    m_columns = std::move(described);
    for (Column& column : m_columns) {
        column.kind = KindOf(column.nType);
        if (column.kind == Kind::Time && m_support.bTimeAsText) {
            column.kind = Kind::Text;
        }
        switch (column.kind) {
            case Kind::Integer:
                column.nCType = SQL_C_SBIGINT;
                break;
            case Kind::Bit:
                column.nCType = SQL_C_BIT;
                break;
            case Kind::Real:
                column.nCType = SQL_C_FLOAT;
                break;
            case Kind::Double:
                column.nCType = SQL_C_DOUBLE;
                break;
            case Kind::Date:
                column.nCType = SQL_C_TYPE_DATE;
                break;
            case Kind::Time:
                column.nCType = SQL_C_TYPE_TIME;
                break;
            case Kind::Timestamp:
                column.nCType = SQL_C_TYPE_TIMESTAMP;
                break;
            // Exact numbers travel as their text.
            case Kind::Decimal:
                column.nCType = SQL_C_CHAR;
                break;
            case Kind::Text:
                column.nCType = m_support.bNarrowText ? SQL_C_CHAR : SQL_C_WCHAR;
                break;
            case Kind::Bytes:
                column.nCType = SQL_C_BINARY;
                break;
        }
    }
    Bind(statement);
}

// Binds what the driver's SQLGetData rules allow; a driver that refuses a
// binding gets none, and every value is read with SQLGetData.
void COdbcRowBuffer::Bind(SQLHSTMT statement) {
    const bool bAnyColumn = (m_support.nGetDataExtensions & SQL_GD_ANY_COLUMN) != 0;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!MayBind(m_columns[i])) {
            if (!bAnyColumn) {
                return;  // SQLGetData reads only the columns after the last bound one
            }
            continue;
        }
        if (!BindColumn(statement, i)) {
            Unbind(statement);
            for (Column& column : m_columns) {
                column.bBound = false;
            }
            return;
        }
    }
}

bool COdbcRowBuffer::BindColumn(SQLHSTMT statement, std::size_t nColumn) {
    Column& column = m_columns[nColumn];
    const std::size_t nFixed = FixedBytes(column.kind);
    if (!column.bBound) {
        column.data.assign(nFixed != 0 ? nFixed : FirstBoundBytes(column), 0);
    }
    column.bBound = SQL_SUCCEEDED(SQLBindCol(
        statement, static_cast<SQLUSMALLINT>(nColumn + 1), column.nCType, column.data.data(),
        static_cast<SQLLEN>(column.data.size()), &column.nIndicator));
    return column.bBound;
}

void COdbcRowBuffer::Unbind(SQLHSTMT statement) {
    const bool bAnyBound = std::any_of(m_columns.begin(), m_columns.end(),
                                       [](const Column& column) { return column.bBound; });
    m_columns.clear();
    if (bAnyBound) {
        CheckOdbc(SQLFreeStmt(statement, SQL_UNBIND), SQL_HANDLE_STMT, statement);
    }
}

void COdbcRowBuffer::Trim() {
    for (Column& column : m_columns) {
        if (column.whole.capacity() > kKeptBufferBytes) {
            std::vector<unsigned char>().swap(column.whole);
        }
        if (!column.bBound && column.data.capacity() > kKeptBufferBytes) {
            std::vector<unsigned char>().swap(column.data);
        }
        column.bInWhole = false;
    }
}

std::size_t COdbcRowBuffer::BoundCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_columns.begin(), m_columns.end(), [](const Column& column) { return column.bBound; }));
}

bool COdbcRowBuffer::Fetch(SQLHSTMT statement) {
    if (CheckOdbc(SQLFetch(statement), SQL_HANDLE_STMT, statement) == SQL_NO_DATA) {
        return false;
    }
    // In column order, as drivers without SQL_GD_ANY_ORDER require.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        Column& column = m_columns[i];
        column.bInWhole = false;
        if (!column.bBound) {
            ReadUnbound(statement, i);
        } else if (column.nIndicator == SQL_NULL_DATA) {
            column.nLength = -1;
        } else if (FixedBytes(column.kind) != 0) {
            column.nLength = static_cast<SQLLEN>(column.data.size());
        } else if (column.nIndicator == SQL_NO_TOTAL ||
                   static_cast<std::size_t>(column.nIndicator) + Terminator(column) >
                       column.data.size()) {
            MendTruncated(statement, i);
        } else {
            column.nLength = column.nIndicator;
        }
    }
    return true;
}

// Reads column nColumn of the fetched row with SQLGetData into buffer, from
// its start; nBytes receives its length. A value that does not fit the first
// call is continued in a buffer grown to the length the driver reports, or
// doubled while it reports none. Returns false for SQL NULL.
bool COdbcRowBuffer::ReadLong(SQLHSTMT statement, std::size_t nColumn,
                              std::vector<unsigned char>& buffer, std::size_t& nBytes) const {
    const Column& column = m_columns[nColumn];
    const std::size_t nTerminator = Terminator(column);
    if (buffer.size() < kFirstReadBytes) {
        buffer.resize(kFirstReadBytes);
    }
    nBytes = 0;
    for (;;) {
        const std::size_t nSpace = buffer.size() - nBytes;
        const std::size_t nRoom = nSpace - nTerminator;
        SQLLEN nIndicator = 0;
        SQLRETURN nReturn =
            CheckOdbc(SQLGetData(statement, static_cast<SQLUSMALLINT>(nColumn + 1), column.nCType,
                                 buffer.data() + nBytes, static_cast<SQLLEN>(nSpace), &nIndicator),
                      SQL_HANDLE_STMT, statement);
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
        buffer.resize(bKnown ? nBytes + nStillMissing + nTerminator : 2 * buffer.size());
    }
}

void COdbcRowBuffer::ReadUnbound(SQLHSTMT statement, std::size_t nColumn) {
    Column& column = m_columns[nColumn];
    const std::size_t nFixed = FixedBytes(column.kind);
    if (nFixed != 0) {
        column.data.resize(nFixed);
        SQLLEN nIndicator = 0;
        CheckOdbc(SQLGetData(statement, static_cast<SQLUSMALLINT>(nColumn + 1), column.nCType,
                             column.data.data(), static_cast<SQLLEN>(nFixed), &nIndicator),
                  SQL_HANDLE_STMT, statement);
        column.nLength = nIndicator == SQL_NULL_DATA ? -1 : static_cast<SQLLEN>(nFixed);
        return;
    }
    std::size_t nBytes = 0;
    const bool bValue = ReadLong(statement, nColumn, column.data, nBytes);
    column.nLength = bValue ? static_cast<SQLLEN>(nBytes) : -1;
}

// A bound value longer than its buffer is read again whole (SQL_GD_BOUND),
// and the buffer grows for the rows after it, as long as it stays small.
void COdbcRowBuffer::MendTruncated(SQLHSTMT statement, std::size_t nColumn) {
    Column& column = m_columns[nColumn];
    std::size_t nBytes = 0;
    const bool bValue = ReadLong(statement, nColumn, column.whole, nBytes);
    column.bInWhole = true;
    column.nLength = bValue ? static_cast<SQLLEN>(nBytes) : -1;
    const std::size_t nWanted = RoundUp(nBytes + Terminator(column));
    if (bValue && nWanted <= kLargestBoundBytes && nWanted > column.data.size()) {
        column.data.assign(nWanted, 0);
        if (!BindColumn(statement, nColumn)) {
            throw DatabaseError("The driver refused to bind a column again", "SQLBindCol",
                                "CSQLTableDoc");
        }
    }
}

Variant COdbcRowBuffer::Value(std::size_t nColumn) const {
    const Column& column = m_columns[nColumn];
    if (column.nLength < 0) {
        return Variant();
    }
    const unsigned char* pBytes = column.Bytes();
    const auto nLength = static_cast<std::size_t>(column.nLength);
    switch (column.kind) {
        case Kind::Integer:
            return IntegerVariant(column.nType, Load<SQLBIGINT>(pBytes));
        case Kind::Bit:
            return Variant::FromBool(Load<SQLCHAR>(pBytes) != 0);
        case Kind::Real:
            return Variant::FromR4(Load<SQLREAL>(pBytes));
        case Kind::Double:
            return Variant::FromR8(Load<SQLDOUBLE>(pBytes));
        // Every value of a column reads in the column's shape.
        case Kind::Date: {
            const auto date = Load<SQL_DATE_STRUCT>(pBytes);
            DateTime value{date.year, date.month, date.day, 0, 0, 0};
            value.shape = DateTime::Shape::Date;
            return Variant::FromDate(value);
        }
        case Kind::Time: {
            const auto time = Load<SQL_TIME_STRUCT>(pBytes);
            DateTime value;
            value.nHour = time.hour;
            value.nMinute = time.minute;
            value.nSecond = time.second;
            value.shape = DateTime::Shape::Time;
            return Variant::FromDate(value);
        }
        case Kind::Timestamp: {
            const auto stamp = Load<SQL_TIMESTAMP_STRUCT>(pBytes);
            DateTime value{stamp.year,
                           stamp.month,
                           stamp.day,
                           stamp.hour,
                           stamp.minute,
                           stamp.second,
                           static_cast<int>(stamp.fraction)};
            value.shape = DateTime::Shape::DateAndTime;
            value.nFractionDigits = column.nDigits;
            return Variant::FromDate(value);
        }
        case Kind::Decimal: {
            // A value that is not a decimal number (a dynamically typed
            // column holding text) stays text.
            std::string text(reinterpret_cast<const char*>(pBytes), nLength);
            try {
                return Variant::FromDecimal(text);
            } catch (const ConversionError&) {
                return Variant::FromText(std::move(text));
            }
        }
        case Kind::Text:
            if (column.nCType == SQL_C_WCHAR) {
                return Variant::FromText(FromSqlWide(reinterpret_cast<const SQLWCHAR*>(pBytes),
                                                     nLength / sizeof(SQLWCHAR)));
            }
            return Variant::FromText(std::string(reinterpret_cast<const char*>(pBytes), nLength));
        case Kind::Bytes:
            return Variant::FromBytes(std::vector<std::uint8_t>(pBytes, pBytes + nLength));
    }
    return Variant();
}

void COdbcRowBuffer::ReadValue(std::size_t nColumn, Variant& value) {
    const Column& column = m_columns[nColumn];
    if (column.nLength < 0 || (column.kind != Kind::Text && column.kind != Kind::Bytes)) {
        value = Value(nColumn);
        return;
    }
    const unsigned char* pBytes = column.Bytes();
    const auto nLength = static_cast<std::size_t>(column.nLength);
    if (column.kind == Kind::Bytes) {
        value.AssignBytes(pBytes, nLength);
    } else if (column.nCType == SQL_C_WCHAR) {
        AssignFromSqlWide(reinterpret_cast<const SQLWCHAR*>(pBytes), nLength / sizeof(SQLWCHAR),
                          m_strWideText);
        value.AssignText(m_strWideText);
    } else {
        value.AssignText(std::string_view(reinterpret_cast<const char*>(pBytes), nLength));
    }
}

}  // namespace rowdeck
