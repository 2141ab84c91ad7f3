// The one PostgreSQL, MariaDB and TDS server of a test binary.
#pragma once

#include "tests/common/TdsTestServer.h"
#include "tests/common/TestDatabaseServer.h"

namespace rowdeck::test {

// Each starts its server on the first call and keeps it for the rest of the
// binary's run (it stops when the binary ends); a later call starts it again
// when a test stopped it. Throws std::runtime_error when it cannot start.
CTestDatabaseServer& SharedPostgresServer();
CTestDatabaseServer& SharedMariaDbServer();
// The loopback TDS server of tests/tds/ (SQL Server's protocol over SQLite).
CTdsTestServer& SharedTdsServer();

}  // namespace rowdeck::test
