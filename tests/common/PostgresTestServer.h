// CPostgresTestServer: a PostgreSQL server of the distribution's packages, for the tests.
#pragma once

#include "tests/common/TestDatabaseServer.h"

namespace rowdeck::test {

// A cluster made with initdb (UTF-8, C collation, password logins only),
// reached through psqlODBC's Unicode driver. The login owns its database.
class CPostgresTestServer : public CTestDatabaseServer {
  public:
    CPostgresTestServer();
    ~CPostgresTestServer() override = default;

  protected:
    void Initialise() override;
    std::vector<std::string> ServerCommand(bool bFirstStart) const override;
    std::string ReadinessConnectionString() const override;
    void AfterFirstStart() override;
    // A statement that waits on a lock a session under test holds fails
    // after a while instead of hanging the test.
    std::string SetupConnectionString() const override;

  private:
    std::string m_strBinFolder;
    // The superuser that initdb makes; it creates the login and its database.
    std::string m_strAdminPassword;
};

}  // namespace rowdeck::test
