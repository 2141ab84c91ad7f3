// Fault tests through unixODBC: the connection lost under the data source, and an unreachable SQL
// Server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "datasource/ConnectionString.h"
#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "errors/ReportError.h"
#include "tests/faults/FaultFixture.h"

namespace rowdeck {
namespace {

// A TCP port on 127.0.0.1 that nothing listens on: bound once by the
// system's choice, then closed again.
int ClosedLocalPort() {
    int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t nLength = sizeof address;
    EXPECT_EQ(bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength), 0);
    close(nSocket);
    return ntohs(address.sin_port);
}

// The SQLite file of the fixture opened through the SQLite ODBC driver.
class OdbcFaultTest : public FaultTest {
  protected:
    void OpenThroughOdbc() {
        OpenTable(NumberedTable(100));
        m_pGrid.reset();
        m_list.DeleteAllItems();
        while (m_list.GetColumnCount() > 0) {
            m_list.DeleteColumn(0);
        }
        std::string connectionString = "DRIVER={SQLite3}";
        AppendConnectionAttribute(connectionString, "Database", m_strPath);
        m_connection.Open(connectionString);
        m_pDoc = std::make_unique<CSQLTableDoc>(m_connection);
        m_pOdbcGrid = std::make_unique<CPageGrid>(&m_list, m_pDoc.get());
        m_pOdbcGrid->AddColumn("Id", "%d", "Id", LVCFMT_LEFT, 60);
        m_pOdbcGrid->AddColumn("Name", "%s", "Name", LVCFMT_LEFT, 100);
        ASSERT_TRUE(m_pOdbcGrid->Open("T", "Id", "Id", "%d", "", "", 0, false));
    }

    COdbcConnection m_connection;
    std::unique_ptr<CSQLTableDoc> m_pDoc;
    std::unique_ptr<CPageGrid> m_pOdbcGrid;
};

TEST_F(OdbcFaultTest, ConnectionClosedUnderTheDataSourceKeepsPaging) {
    OpenThroughOdbc();
    ASSERT_EQ(Page(), Range(1, 10));
    const std::string bytes = FileBytes();
    // Closed behind the back of both the connection and the document: the
    // SQLite driver refuses while the document holds its statement, so the
    // link stays and the page goes on.
    auto dbc = static_cast<SQLHDBC>(m_connection.GetNativeHandle());
    EXPECT_EQ(SQLDisconnect(dbc), SQL_ERROR);
    SQLCHAR state[6] = {};
    SQLINTEGER nNative = 0;
    SQLSMALLINT nLength = 0;
    SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &nNative, nullptr, 0, &nLength);
    EXPECT_STREQ(reinterpret_cast<const char*>(state), "25000");
    m_pOdbcGrid->MoveTail();
    EXPECT_EQ(Page(), Range(91, 100));
    m_pOdbcGrid->MoveHead();
    EXPECT_EQ(Page(), Range(1, 10));
    EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(OdbcFaultTest, DatabaseBrokenUnderTheOdbcDriverIsFatal) {
    OpenThroughOdbc();
    std::ofstream(m_strPath, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
    const std::string bytes = FileBytes();
    // The move is abandoned with the page as it was; the application's fatal
    // path then reports, logs and ends with exit code 1.
    EXPECT_THROW(m_pOdbcGrid->MoveTail(), DatabaseError);
    EXPECT_EQ(Page(), Range(1, 10));
    EXPECT_EXIT(RunAsApplication([this] { m_pOdbcGrid->MoveTail(); }), ::testing::ExitedWithCode(1),
                "[^\n]+\nSQLSTATE [0-9A-Z]{5}, native error -?[0-9]+\n[^\n]*\n");
    const std::string log = LogText();
    EXPECT_TRUE(std::regex_search(
        log, std::regex(LogEntryPattern("[\\s\\S]+", "SQLSTATE [0-9A-Z]{5}, native error -?[0-9]+",
                                        ".*"))))
        << log;
    EXPECT_EQ(FileBytes(), bytes);
    EXPECT_EQ(Page(), Range(1, 10));
}

TEST_F(OdbcFaultTest, UnreachableSqlServerIsReportedAndAskedAgain) {
    const std::string server = "127.0.0.1," + std::to_string(ClosedLocalPort());
    int nPrompts = 0;
    LoginValues values;
    LoginValues secondPrompt;
    LoginCallbacks callbacks;
    callbacks.prompt = [&](LoginValues& typed) {
        if (++nPrompts == 1) {
            typed.strServer = server;
            typed.strLoginID = "sa";
            typed.strPassword = "secret";
            typed.strDatabase = "master";
            return true;
        }
        secondPrompt = typed;
        return false;
    };
    COdbcConnection connection;
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunLoginLoop(connection, values, callbacks), LoginOutcome::Cancelled);
    const std::string report = ::testing::internal::GetCapturedStderr();
    // A refused connection is known at once; the login time-out is only the
    // upper bound for a server that does not answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(COdbcConnection::kLoginTimeoutSeconds));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(nPrompts, 2);
    EXPECT_EQ(secondPrompt.strServer, server);
    EXPECT_EQ(secondPrompt.strLoginID, "sa");
    EXPECT_EQ(secondPrompt.strDatabase, "master");
    EXPECT_EQ(secondPrompt.strPassword, "");
    // Description (the diagnostic records, one per line), error message, source.
    EXPECT_TRUE(std::regex_search(
        report,
        std::regex("^[\\s\\S]+\nSQLSTATE 08S01, native error [0-9]+\n\\[FreeTDS\\][^\n]*\n$")))
        << report;
    EXPECT_EQ(report.find("secret"), std::string::npos);
    const std::string log = LogText();
    EXPECT_TRUE(std::regex_match(
        log, std::regex(LogEntryPattern("[\\s\\S]+", "SQLSTATE 08S01, native error [0-9]+",
                                        "\\[FreeTDS\\].*"))))
        << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace rowdeck
