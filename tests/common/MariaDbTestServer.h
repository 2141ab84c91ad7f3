// CMariaDbTestServer: a MariaDB server of the distribution's packages, for the tests.
#pragma once

#include "tests/common/TestDatabaseServer.h"

namespace rowdeck::test {

// A server made with mariadb-install-db, utf8mb4 with the case-insensitive
// collation utf8mb4_general_ci, reached through MariaDB Connector/ODBC. The
// login has every right on its database and none elsewhere.
class CMariaDbTestServer : public CTestDatabaseServer {
  public:
    // The connection attribute of Connector/ODBC that lets one text carry
    // several statements (the MULTI_STATEMENTS option flag).
    static constexpr const char* kMultipleStatements = "OPTION=67108864";

    CMariaDbTestServer();
    ~CMariaDbTestServer() override = default;

  protected:
    void Initialise() override;
    std::vector<std::string> ServerCommand(bool bFirstStart) const override;
    std::string ReadinessConnectionString() const override;
    void AfterFirstStart() override;

  private:
    std::string InitFile() const { return Folder() + "/init.sql"; }
};

}  // namespace rowdeck::test
