// COdbcRowBuffer: the columns of one ODBC result, bound where the driver allows; internal to
// datasource/.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace rowdeck {

// What a row buffer may do on the connection's driver.
struct OdbcFetchSupport {
    // SQL_GETDATA_EXTENSIONS of the driver (0 when it does not answer).
    SQLUINTEGER nGetDataExtensions = 0;
    // Character data as SQL_C_CHAR: the driver hands UTF-8 bytes over as
    // they are stored. Otherwise as SQL_C_WCHAR, which every Unicode driver
    // gives exactly whatever the process locale.
    bool bNarrowText = false;
    // Column names through SQLDescribeColW.
    bool bWideNames = false;
    // Texts and bytes of a long type (or of no declared size that fits a
    // first buffer) are bound too, and a value longer than its buffer is
    // read again whole: only where the driver gives it exactly that way.
    bool bBindLongValues = false;
    // TIME values as their text: MySQL's and MariaDB's TIME runs from
    // -838:59:59 to 838:59:59, which no SQL_TIME_STRUCT holds (the driver
    // fails the whole fetch with "Invalid datetime format").
    bool bTimeAsText = false;
};

// Reads the rows of the result on one statement handle. Every column that
// may be bound (SQLBindCol) is: values of a fixed size always; texts, exact
// numbers and bytes where the driver lets SQLGetData read a bound column
// again (SQL_GD_BOUND), which mends a value longer than its buffer, if their
// declared size fits a small buffer or the driver binds long values well
// (bBindLongValues). Without SQL_GD_ANY_COLUMN only the columns before the
// first unbound one are bound.
// The rest are read with SQLGetData into a buffer of their own that grows to
// the length the driver reports. So a row costs one SQLFetch where the driver
// allows, and a value is converted only when it is asked for.
//
// Bindings stay on the handle from one execution to the next while the
// result's columns stay the same; the buffer must outlive them (the handle
// is freed first, or Unbind is called).
class COdbcRowBuffer {
  public:
    explicit COdbcRowBuffer(OdbcFetchSupport support) : m_support(support) {}

    COdbcRowBuffer(const COdbcRowBuffer&) = delete;
    COdbcRowBuffer& operator=(const COdbcRowBuffer&) = delete;

    // Describes the columns of the result now on statement and binds them,
    // keeping the bindings already made when the columns did not change.
    // Throws DatabaseError when the driver fails.
    void Describe(SQLHSTMT statement);
    // Fetches the next row; false at the end of the result.
    bool Fetch(SQLHSTMT statement);
    // Drops the columns and the bindings (before the statement's handle is
    // used for something else or the buffer ends).
    void Unbind(SQLHSTMT statement);
    // Gives back a buffer grown past a few megabytes by one huge value.
    void Trim();

    std::size_t ColumnCount() const { return m_columns.size(); }
    const std::string& ColumnName(std::size_t nColumn) const { return m_columns[nColumn].strName; }
    // Column nColumn (0-based) of the fetched row; empty for SQL NULL.
    Variant Value(std::size_t nColumn) const;
    // The same into value, keeping the storage of the text (bytes) value
    // holds already.
    void ReadValue(std::size_t nColumn, Variant& value);

    // The number of columns bound by the last Describe.
    std::size_t BoundCount() const;

  private:
    // How a column's values travel; the SQL type decides.
    enum class Kind { Integer, Bit, Real, Double, Date, Time, Timestamp, Decimal, Text, Bytes };

    struct Column {
        std::string strName;
        SQLSMALLINT nType = SQL_UNKNOWN_TYPE;
        SQLULEN nSize = 0;
        // SQLDescribeCol's decimal digits: a timestamp's digits of the second.
        SQLSMALLINT nDigits = 0;
        Kind kind = Kind::Text;
        SQLSMALLINT nCType = SQL_C_CHAR;
        bool bBound = false;
        // The bound buffer, or the SQLGetData buffer of a column read whole.
        std::vector<unsigned char> data;
        SQLLEN nIndicator = 0;
        // A bound value longer than data, read whole with SQLGetData.
        std::vector<unsigned char> whole;
        bool bInWhole = false;
        // Bytes of the fetched value; -1 for SQL NULL.
        SQLLEN nLength = 0;

        bool SameAs(const Column& other) const {
            return strName == other.strName && nType == other.nType && nSize == other.nSize &&
                   nDigits == other.nDigits;
        }
        const unsigned char* Bytes() const { return bInWhole ? whole.data() : data.data(); }
    };

    static Kind KindOf(SQLSMALLINT nType);
    static std::size_t FixedBytes(Kind kind);
    std::size_t Terminator(const Column& column) const;
    std::size_t FirstBoundBytes(const Column& column) const;
    bool MayBind(const Column& column) const;
    void DescribeColumn(SQLHSTMT statement, SQLUSMALLINT nColumn, Column& column) const;
    void Bind(SQLHSTMT statement);
    bool BindColumn(SQLHSTMT statement, std::size_t nColumn);
    bool ReadLong(SQLHSTMT statement, std::size_t nColumn, std::vector<unsigned char>& buffer,
                  std::size_t& nBytes) const;
    void ReadUnbound(SQLHSTMT statement, std::size_t nColumn);
    void MendTruncated(SQLHSTMT statement, std::size_t nColumn);

    OdbcFetchSupport m_support;
    std::vector<Column> m_columns;
    // Wide text as UTF-8 on its way into a Variant, kept for its storage.
    std::string m_strWideText;
};

}  // namespace rowdeck
