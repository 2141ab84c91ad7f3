// The one checking helper for ODBC calls: a failed call becomes a DatabaseError; internal to
// datasource/.
#pragma once

#include <sql.h>

#include <string>

#include "core/Error.h"

namespace rowdeck {

// The error that the diagnostic records of handle describe after a call
// returned nReturn: Description = the message texts of the records joined by
// line feeds, ErrorMessage = "SQLSTATE xxxxx, native error n" of the first
// record, Source = the component prefix of the first message ("[FreeTDS][SQL
// Server]"). Records that repeat an earlier one word for word are left out.
DatabaseError OdbcError(SQLRETURN nReturn, SQLSMALLINT nHandleType, SQLHANDLE handle);

// True for the states of a broken link to the server: SQLSTATE class 08, and
// the "gone away" and "lost connection" errors of MariaDB's driver.
bool IsConnectionLostState(const std::string& strState, long nNative);

// Returns nReturn unless it is SQL_ERROR or SQL_INVALID_HANDLE, in which case
// it throws OdbcError(...), as a ConnectionLostError when the first record's
// state says the link broke. SQL_NO_DATA and SQL_SUCCESS_WITH_INFO pass.
SQLRETURN CheckOdbc(SQLRETURN nReturn, SQLSMALLINT nHandleType, SQLHANDLE handle);

// The leading bracketed components of an ODBC message: "[a][b]text" -> "[a][b]".
std::string OdbcComponentPrefix(const std::string& message);

}  // namespace rowdeck
