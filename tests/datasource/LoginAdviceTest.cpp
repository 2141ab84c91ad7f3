// What a refused login tells the user to check first, by the driver's SQLSTATE and native error.
#include "datasource/LoginAdvice.h"

#include <gtest/gtest.h>

namespace rowdeck {
namespace {

TEST(LoginAdvice, NamesWhatToCheckFirst) {
    const std::string strUnreachable =
        "The server was not reached: check the Server field first (host, host,port or "
        "host\\instance) and that SQL Server takes TCP connections there.";
    const std::string strLogin =
        "The server refused the login: check the login ID and the password first.";
    const std::string strDatabase =
        "The server refused the database: check the Database field first, and that the login "
        "may use it.";
    const struct {
        const char* pszDescription;
        const char* pszMessage;
        bool bOdbc;
        std::string strAdvice;
    } cases[] = {
        {"[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist",
         "SQLSTATE 08S01, native error 20009", false, strUnreachable},
        {"[FreeTDS][SQL Server]Unable to connect to data source", "SQLSTATE 08001, native error 0",
         false, strUnreachable},
        {"[FreeTDS][SQL Server]Login failed for user 'sa'.", "SQLSTATE 42000, native error 18456",
         false, strLogin},
        {"password authentication failed", "SQLSTATE 28000, native error 210", true, strLogin},
        {"Cannot open database \"Nope\" requested by the login.",
         "SQLSTATE 42000, native error 4060", false, strDatabase},
        {"database \"nope\" does not exist", "SQLSTATE 3D000, native error 0", true,
         "The server refused the database: check the database in the connection string first, "
         "and that the login may use it."},
        {"could not connect to server", "SQLSTATE 08001, native error 101", true,
         "The server was not reached: check the server and the port in the connection string "
         "first, and that the server takes connections there."},
        {"The server did not answer within 15 s (login time-out)", "", false, strUnreachable},
        {"[SQLite]connect failed", "SQLSTATE HY000, native error 14", false, ""},
        {"Data source name not found", "SQLSTATE IM002, native error 0", true, ""},
        {"anything", "no diagnostic", false, ""},
    };
    for (const auto& c : cases) {
        const DatabaseError error(c.pszDescription, c.pszMessage, "[FreeTDS][SQL Server]");
        EXPECT_EQ(LoginAdvice(error, c.bOdbc), c.strAdvice) << c.pszDescription;
        const DatabaseError shown = WithLoginAdvice(error, c.bOdbc);
        EXPECT_EQ(shown.Description(), c.strAdvice.empty() ? std::string(c.pszDescription)
                                                           : c.strAdvice + "\n" + c.pszDescription);
        EXPECT_EQ(shown.ErrorMessage(), c.pszMessage);
        EXPECT_EQ(shown.Source(), "[FreeTDS][SQL Server]");
    }
}

}  // namespace
}  // namespace rowdeck
