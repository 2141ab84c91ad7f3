// OdbcParameter: one value bound to a parameter marker of an ODBC statement, in its own buffer.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "datasource/QueryDialect.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

// One value bound to a parameter marker; the buffer stays bound to its
// statement until a value of another shape comes.
struct OdbcParameter {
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
    // The same C and SQL type, size and digits, and room for other's value in
    // this buffer: other's value can be copied in without binding again.
    bool Holds(const OdbcParameter& other) const {
        return nCType == other.nCType && nSqlType == other.nSqlType &&
               nColumnSize == other.nColumnSize && nDigits == other.nDigits &&
               buffer.size() >= other.buffer.size();
    }
};

// How the SQL type of a parameter is chosen.
enum class ParameterTyping {
    // By the value: a text's or bytes' length, a fraction's digits, a
    // decimal's digits.
    ByValue,
    // Alike for every value of a kind, as SQL Server's drivers need them:
    // FreeTDS declares the parameters from their types and prepares the text
    // again when they change. Text is NVARCHAR(4000), or MAX when longer;
    // bytes VARBINARY(8000) or MAX; timestamps have 7 digits of the second,
    // decimals 38 digits and the widest scale a value bound at the marker
    // has needed (BindOdbcParameters keeps it while the whole digits fit), so
    // a value of a smaller scale binds exactly without a new declaration.
    // Text goes as wide text.
    Stable,
};

// value as the parameter of its SQL type (text as wide text when bWideText).
OdbcParameter MakeOdbcParameter(const Variant& value, bool bWideText,
                                ParameterTyping typing = ParameterTyping::ByValue);

// Binds values to the markers of the text prepared or about to run on
// statement, with the row count before or after them where the dialect's
// text has a marker for it. parameters holds what is bound to statement
// already: when every new value fits the shape of the one bound at its
// marker, the values are copied into those buffers and nothing is bound
// again (a driver may prepare the text again after SQLBindParameter);
// otherwise all are bound anew. The buffers must not move while statement
// may run.
void BindOdbcParameters(SQLHSTMT statement, const QueryParameters& values,
                        CQueryDialect::CountParameter count, int rowCount, bool bWideText,
                        ParameterTyping typing, std::vector<OdbcParameter>& parameters);

// query as the error details show it: the values of its markers follow it as
// a comment, in marker order.
std::string TextWithParameters(const std::string& query, const QueryParameters* pParameters);

}  // namespace rowdeck
