// LoginValues: what the user types in the login prompt.
#pragma once

#include <string>

namespace rowdeck {

// The login fields. The password is wiped after every connection attempt;
// the others are kept as typed (trailing blanks removed).
struct LoginValues {
    std::string strServer;
    std::string strLoginID;
    std::string strPassword;
    std::string strDatabase;
    // Any ODBC data source instead of SQL Server: strConnectionString (a DSN
    // or a DSN-less string, without login ID and password) replaces the
    // server and the database.
    bool bOdbc = false;
    std::string strConnectionString{};
    // The values are complete (a connection string given with its password):
    // the first attempt runs before the first prompt.
    bool bTryBeforePrompt = false;
};

}  // namespace rowdeck
