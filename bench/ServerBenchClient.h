// ServerBenchClient: the server's own client library, which the benchmark times the engine against.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rowdeck {

namespace test {
class CTestDatabaseServer;
}

// One value bound to a marker: a number or a text.
struct ClientValue {
    std::string strText;
    long long nNumber = 0;
    bool bNumber = false;
    static ClientValue Text(std::string strText) { return {std::move(strText), 0, false}; }
    static ClientValue Number(long long nNumber) { return {"", nNumber, true}; }
};

// A connection of libpq or MariaDB Connector/C to a test server: the
// statements are prepared on the server once and run with new values, and
// every value of every row is read into the client's memory, as a program
// written against the library would do. Every failure throws
// std::runtime_error.
class ServerBenchClient {
  public:
    virtual ~ServerBenchClient() = default;

    // The client of server (PostgreSQL: libpq, MariaDB: Connector/C).
    static std::unique_ptr<ServerBenchClient> ConnectTo(const test::CTestDatabaseServer& server);

    // Prepares strSql, whose markers are "?"; returns its number for Run.
    virtual int Prepare(const std::string& strSql) = 0;
    // Runs statement nStatement with values and reads its rows; returns how many.
    virtual int Run(int nStatement, const std::vector<ClientValue>& values) = 0;
    // The bytes received from the server so far.
    virtual long long BytesReceived() const = 0;
};

}  // namespace rowdeck
