// LoginAdvice: the SQLSTATE and native error of a failed login, in words of what to check.
#include "datasource/LoginAdvice.h"

#include <cstdlib>

namespace rowdeck {

namespace {

enum class LoginFault { None, Unreachable, LoginRefused, DatabaseRefused };

// The SQLSTATE and native error of a text "SQLSTATE xxxxx, native error n";
// false when the text has another form.
bool ReadDiagnostic(const std::string& strText, std::string& strState, long& nNative) {
    static const std::string kState = "SQLSTATE ";
    static const std::string kNative = ", native error ";
    if (strText.rfind(kState, 0) != 0 || strText.size() < kState.size() + 5) {
        return false;
    }
    strState = strText.substr(kState.size(), 5);
    const std::size_t nAt = strText.find(kNative);
    nNative = nAt == std::string::npos
                  ? 0
                  : std::strtol(strText.c_str() + nAt + kNative.size(), nullptr, 10);
    return true;
}

LoginFault FaultOf(const Error& error) {
    std::string strState;
    long nNative = 0;
    if (!ReadDiagnostic(error.ErrorMessage(), strState, nNative)) {
        return error.Description().find("login time-out") != std::string::npos
                   ? LoginFault::Unreachable
                   : LoginFault::None;
    }
    // SQL Server's (and FreeTDS's) own numbers say more than the SQLSTATE:
    // 18456 login failed, 4060 cannot open the database, 20009 and 20003 the
    // server unreachable or not answering.
    if (nNative == 18456 || strState == "28000") {
        return LoginFault::LoginRefused;
    }
    if (nNative == 4060 || strState == "3D000") {
        return LoginFault::DatabaseRefused;
    }
    if (nNative == 20009 || nNative == 20003 || strState == "08001" || strState == "08S01" ||
        strState == "HYT00") {
        return LoginFault::Unreachable;
    }
    return LoginFault::None;
}

}  // namespace

std::string LoginAdvice(const Error& error, bool bOdbc) {
    switch (FaultOf(error)) {
        case LoginFault::Unreachable:
            return bOdbc ? "The server was not reached: check the server and the port in the "
                           "connection string first, and that the server takes connections there."
                         : "The server was not reached: check the Server field first (host, "
                           "host,port or host\\instance) and that SQL Server takes TCP "
                           "connections there.";
        case LoginFault::LoginRefused:
            return "The server refused the login: check the login ID and the password first.";
        case LoginFault::DatabaseRefused:
            return bOdbc ? "The server refused the database: check the database in the "
                           "connection string first, and that the login may use it."
                         : "The server refused the database: check the Database field first, "
                           "and that the login may use it.";
        case LoginFault::None:
            break;
    }
    return std::string();
}

DatabaseError WithLoginAdvice(const Error& error, bool bOdbc) {
    const std::string strAdvice = LoginAdvice(error, bOdbc);
    return DatabaseError(
        strAdvice.empty() ? error.Description() : strAdvice + "\n" + error.Description(),
        error.ErrorMessage(), error.Source());
}

}  // namespace rowdeck
