// Text between Rowdeck's UTF-8 strings and ODBC's wide characters; internal to datasource/.
#pragma once

#include <sql.h>

#include <cstddef>
#include <string>
#include <vector>

namespace rowdeck {

// utf8 as SQLWCHAR units (UTF-16, or UTF-32 where SQLWCHAR has four bytes),
// without a terminator. Bytes that are not UTF-8 become U+FFFD.
std::vector<SQLWCHAR> ToSqlWide(const std::string& utf8);

// nUnits SQLWCHAR units as UTF-8. Unpaired surrogates become U+FFFD.
std::string FromSqlWide(const SQLWCHAR* pUnits, std::size_t nUnits);
// The same into out, replacing what it held and keeping its storage.
void AssignFromSqlWide(const SQLWCHAR* pUnits, std::size_t nUnits, std::string& out);

}  // namespace rowdeck
