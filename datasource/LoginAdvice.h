// LoginAdvice: what a user should check first when the server refuses a login.
#pragma once

#include <string>

#include "core/Error.h"

namespace rowdeck {

// One sentence on what to check first for the failed login error, read from
// its SQLSTATE and native error ("SQLSTATE xxxxx, native error n"): the server
// not reached, the login refused, or the database refused. bOdbc: the values
// came from an ODBC connection string rather than the Server and Database
// fields. Empty when the error says nothing a user could check.
std::string LoginAdvice(const Error& error, bool bOdbc);

// error with LoginAdvice's sentence as a line of its own in front of its
// description, or error itself when there is no advice.
DatabaseError WithLoginAdvice(const Error& error, bool bOdbc);

}  // namespace rowdeck
