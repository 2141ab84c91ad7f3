// CPrivateDsn: a data source name of one connection attempt, in a file only this user can read.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rowdeck {

// Writes the attributes of a DSN-less connection string (no login ID, no
// password) as a user data source in an odbc.ini of its own (a folder of
// mode 0700, the file 0600) and points the driver manager's ODBCINI at it,
// so that the login ID and password can go to SQLConnect as its own
// arguments, never through a connection string a driver parses. The
// destructor puts ODBCINI back and removes the file and its folder.
// ODBCINI is the process's environment: one attempt at a time.
class CPrivateDsn {
  public:
    // Throws DatabaseError when an attribute cannot be written in an ini
    // file (a line break, a key with '=' or ']') or the file cannot be made.
    explicit CPrivateDsn(const std::vector<std::pair<std::string, std::string>>& attributes);
    ~CPrivateDsn();

    CPrivateDsn(const CPrivateDsn&) = delete;
    CPrivateDsn& operator=(const CPrivateDsn&) = delete;

    // The data source name to pass to SQLConnect.
    static constexpr const char* kName = "RowdeckLogin";

  private:
    std::string m_strFolder;
    std::string m_strFile;
    std::optional<std::string> m_previousOdbcIni;
};

}  // namespace rowdeck
