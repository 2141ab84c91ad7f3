// The login loop: asks for the login values until the connection opens or the user cancels.
#pragma once

#include <functional>
#include <string>

#include "datasource/LoginValues.h"

namespace rowdeck {

class COdbcConnection;

enum class LoginOutcome {
    Connected,  // the connection is open
    Cancelled,  // the user cancelled the prompt; the application ends with exit code 0
};

struct LoginCallbacks {
    // Shows the login prompt with values (server, login ID and database as
    // last typed; the password empty) and stores what the user typed in
    // values. Returns false when the user cancels. Required.
    std::function<bool(LoginValues& values)> prompt;
    // Called with true just before a connection attempt and with false just
    // after it, whatever its outcome (the "Connecting to SQL Server..." popup
    // and the wait cursor). Optional.
    std::function<void(bool bConnecting)> connecting;
};

// Opens the connection for one attempt: the connection string (without
// login), the login ID and the password, which it must not keep, and
// bOmitEmpty as COdbcConnection::Open takes it. Throws DatabaseError when the
// attempt fails and CancelledError when the user gave it up.
using ConnectFunction =
    std::function<void(const std::string& connectionString, const std::string& loginId,
                       const std::string& password, bool bOmitEmpty)>;

// Repeats: prompt; trailing blanks removed from server, login ID, database
// and connection string (never from the password); open connection with
// BuildConnectionString(server, database), the login ID as UID and the
// password as PWD, or for an ODBC data source with the connection string and
// UID and PWD added where not empty. With values.bTryBeforePrompt the values
// are tried once before the first prompt. A failed attempt is reported through ReportError (the
// error dialog, which logs it), with what to check first (LoginAdvice) in front of the driver's
// description, and the prompt comes again. The password in
// values is wiped after every attempt. There is no limit on attempts.
LoginOutcome RunLoginLoop(COdbcConnection& connection, LoginValues& values,
                          const LoginCallbacks& callbacks);

// The same with each attempt made by connect. An attempt the user gave up
// (CancelledError) brings the prompt back without a report.
LoginOutcome RunLoginLoop(const ConnectFunction& connect, LoginValues& values,
                          const LoginCallbacks& callbacks);

}  // namespace rowdeck
