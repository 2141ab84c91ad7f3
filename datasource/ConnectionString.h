// ODBC connection strings: the SQL Server login's, built so that no typed value can add
// attributes, and the login taken out of a string given whole.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rowdeck {

// Appends ";" (unless text is empty or ends in one) and key=value to text.
// value is written as it stands when it is ordinary; when it contains ';',
// '{' or '}' or begins or ends with a blank it is written in braces with
// every '}' doubled and a ';' after the closing brace, so the driver reads it
// as one value. Appends in place, making no copy of value (it may be the
// password).
void AppendConnectionAttribute(std::string& text, const std::string& key, const std::string& value);

// True when every driver reads value back from AppendConnectionAttribute's
// form: it holds no '}' (FreeTDS never undoes a doubled one) and no NUL.
bool FitsInConnectionString(const std::string& value);

// The attributes of a connection string in their order: keys trimmed,
// values with their braces undone (a doubled '}' read as one).
std::vector<std::pair<std::string, std::string>> ReadConnectionAttributes(
    const std::string& connectionString);

// The port SQL Server listens on unless the server field names another.
constexpr int kDefaultSqlServerPort = 1433;

// True when the server field names a port ("host,port") or an instance
// ("host\instance", found through the server's browser service).
bool NamesPortOrInstance(const std::string& server);

// "driver={SQL Server};server=" + server, then ";Port=" + nDefaultPort when the
// server names neither port nor instance, ";database=" + database and the
// session attributes (TDS 7.4, UTF-8 client character set, encryption when
// offered). Every value is written by AppendConnectionAttribute. Login ID and
// password are not part of it: the connection adds them when it opens.
std::string BuildConnectionString(const std::string& server, const std::string& database,
                                  int nDefaultPort = kDefaultSqlServerPort);

// Takes the login out of an ODBC connection string given whole (a DSN or a
// DSN-less string): loginId receives the value of UID (or USER, USERNAME) and
// password that of PWD (or PASSWORD), both with their braces undone;
// attributes receives every other attribute as written, in its order. Keys
// are compared without case. Returns true when the string holds a password
// attribute, even an empty one. No copy of the password is left behind but
// the one in password.
bool SplitLoginAttributes(const std::string& connectionString, std::string& attributes,
                          std::string& loginId, std::string& password);

// The value of the first attribute named key (compared without case) in an
// ODBC connection string, braces undone; nullopt when there is none. Not
// for the password: the value is an ordinary copy.
std::optional<std::string> FindAttribute(const std::string& connectionString,
                                         const std::string& key);

// What Rowdeck sets for psqlODBC unless the connection string sets it:
// no log of the session (with what it sends) in the temporary folder, where
// Debian registers the driver with CommLog=1; and on an error the driver rolls
// the transaction back (as the data source does after a failed query) rather
// than the statement, for which it would send a SAVEPOINT, a round trip of its
// own, before every statement in a transaction.
inline constexpr std::pair<const char*, const char*> kPostgresDriverDefaults[] = {
    {"CommLog", "0"}, {"Debug", "0"}, {"Protocol", "7.4-1"}};

// Appends each of kPostgresDriverDefaults that text does not set. Only for
// PostgreSQL's driver: others may refuse keys they do not know. text must
// have room for 40 more bytes (see COdbcConnection::Open), so the append
// leaves no copy of it behind.
void AppendPostgresDriverDefaults(std::string& text);

}  // namespace rowdeck
