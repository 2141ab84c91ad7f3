// The test servers themselves: each accepts its login on loopback, refuses a wrong password,
// comes back after a stop, and has the settings the tests rely on.
#include <gtest/gtest.h>

#include <functional>

#include "core/Error.h"
#include "datasource/OdbcConnection.h"
#include "tests/common/MariaDbTestServer.h"
#include "tests/common/SharedTestServers.h"

namespace rowdeck::test {
namespace {

// Each case pairs a printable name with a function that hands out a server, so a server is asked
// for when a test body runs and not while the cases are registered. The parameterised tests log in
// over ODBC and run SQL through the server object. The stop-and-start test leaves the server
// running and drops its table again, since later tests may get the same server. The last test
// names the MariaDB server directly, as it checks settings of that one alone.
struct ServerCase {
    const char* pName;
    std::function<CTestDatabaseServer&()> server;
};

class TestServerTest : public ::testing::TestWithParam<ServerCase> {
  protected:
    CTestDatabaseServer& Server() { return GetParam().server(); }
};

TEST_P(TestServerTest, AcceptsItsLoginAndRefusesAWrongPassword) {
    CTestDatabaseServer& server = Server();
    COdbcConnection connection;
    EXPECT_NO_THROW(connection.Open(server.ConnectionString()));
    COdbcConnection refused;
    // Appending a character makes the password wrong whatever the real one is.
    EXPECT_THROW(refused.Open(server.ConnectionStringWithoutPassword(), server.Login(),
                              server.Password() + "x"),
                 DatabaseError);
    EXPECT_EQ(server.Password().size(), 24u);
}

TEST_P(TestServerTest, KeepsItsDataAcrossAStopAndAStart) {
    CTestDatabaseServer& server = Server();
    server.Execute("CREATE TABLE Kept (n INTEGER)");
    server.Execute("INSERT INTO Kept VALUES (7)");
    // This connection is still open when the server is stopped, so Stop has to work with a client
    // connected.
    COdbcConnection before;
    before.Open(server.ConnectionString());

    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    COdbcConnection whileStopped;
    EXPECT_THROW(whileStopped.Open(server.ConnectionString()), DatabaseError);

    server.Start();
    EXPECT_EQ(server.QueryText("SELECT n FROM Kept"), "7");
    server.Execute("DROP TABLE Kept");
}

INSTANTIATE_TEST_SUITE_P(Servers, TestServerTest,
                         ::testing::Values(ServerCase{"PostgreSQL", SharedPostgresServer},
                                           ServerCase{"MariaDB", SharedMariaDbServer}),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(MariaDbTestServer, ComparesTextWithoutCaseAndTakesBatchesOnlyWhenAsked) {
    CTestDatabaseServer& server = SharedMariaDbServer();
    EXPECT_EQ(server.QueryText("SELECT @@collation_database"), "utf8mb4_general_ci");
    EXPECT_EQ(server.QueryText("SELECT 'abc' = 'ABC'"), "1");
    // The same two statements fail here and pass below with the option added, so the option alone
    // decides whether a batch is taken.
    EXPECT_THROW(server.Execute("SELECT 1; SELECT 2"), std::runtime_error);
    EXPECT_NO_THROW(CTestDatabaseServer::ExecuteOn(
        server.ConnectionString(CMariaDbTestServer::kMultipleStatements), "SELECT 1; SELECT 2",
        "a batch"));
}

}  // namespace
}  // namespace rowdeck::test
