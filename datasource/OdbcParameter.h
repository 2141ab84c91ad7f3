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

// One value bound to a parameter marker; the buffer lives until the
// statement's cursor is closed.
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
};

// value as the parameter of its SQL type (text as wide text when bWideText).
OdbcParameter MakeOdbcParameter(const Variant& value, bool bWideText);

// Binds values to the markers of the text prepared or about to run on
// statement, with the row count before or after them where the dialect's
// text has a marker for it. parameters keeps the buffers, which must not
// move until the statement's cursor is closed.
void BindOdbcParameters(SQLHSTMT statement, const QueryParameters& values,
                        CQueryDialect::CountParameter count, int rowCount, bool bWideText,
                        std::vector<OdbcParameter>& parameters);

// query as the error details show it: the values of its markers follow it as
// a comment, in marker order.
std::string TextWithParameters(const std::string& query, const QueryParameters* pParameters);

}  // namespace rowdeck
