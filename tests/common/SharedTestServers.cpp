// The one PostgreSQL and the one MariaDB server of a test binary, made on first use.
#include "tests/common/SharedTestServers.h"

#include <memory>

#include "tests/common/MariaDbTestServer.h"
#include "tests/common/PostgresTestServer.h"

namespace rowdeck::test {

namespace {

template <typename Server>
CTestDatabaseServer& Shared() {
    static std::unique_ptr<CTestDatabaseServer> pServer = std::make_unique<Server>();
    pServer->Start();
    return *pServer;
}

}  // namespace

CTestDatabaseServer& SharedPostgresServer() {
    return Shared<CPostgresTestServer>();
}

CTestDatabaseServer& SharedMariaDbServer() {
    return Shared<CMariaDbTestServer>();
}

}  // namespace rowdeck::test
