// The one PostgreSQL, MariaDB and TDS server of a test binary, made on first use.
#include "tests/common/SharedTestServers.h"

#include <memory>

#include "tests/common/MariaDbTestServer.h"
#include "tests/common/PostgresTestServer.h"

namespace rowdeck::test {

namespace {

template <typename Server>
Server& Shared() {
    static std::unique_ptr<Server> pServer = std::make_unique<Server>();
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

CTdsTestServer& SharedTdsServer() {
    return Shared<CTdsTestServer>();
}

}  // namespace rowdeck::test
