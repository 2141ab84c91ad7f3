// RejectedSql: the DBMS's refusal of SQL the user gave, said in plain words before its own text.
#pragma once

#include <string>

#include "core/Error.h"

namespace rowdeck {

// Whether error is the DBMS refusing the text of a query (its syntax, a name,
// a type: SQLSTATE classes 42, 37 and 22, SQLite's "SQL logic error"), not a
// time-out, a lost connection or a broken file.
bool IsRejectedSql(const DatabaseError& error);

// error with strWhat ("The filter is not valid SQL") and ": " before its
// description when the DBMS refused the text; error unchanged otherwise.
DatabaseError ExplainRejectedSql(const DatabaseError& error, const std::string& strWhat);

}  // namespace rowdeck
