// ServerBenchMariaDbClient: MariaDB Connector/C, with the mysql_stmt_* calls (binary protocol).
#pragma once

#include <mysql.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ServerBenchClient.h"

namespace rowdeck {

// Implements ServerBenchClient over one MariaDB connection, which it owns together with every
// statement kept in m_statements. Members are destroyed in reverse order of declaration, so the
// statements are closed while their connection is still open; keep m_statements below
// m_pConnection.
class ServerBenchMariaDbClient : public ServerBenchClient {
  public:
    ServerBenchMariaDbClient(const std::string& strHost, int nPort, const std::string& strDatabase,
                             const std::string& strLogin, const std::string& strPassword);

    int Prepare(const std::string& strSql) override;
    int Run(int nStatement, const std::vector<ClientValue>& values) override;
    long long BytesReceived() const override;

  private:
    struct ConnectionCloser {
        void operator()(MYSQL* pConnection) const { mysql_close(pConnection); }
    };
    struct StatementCloser {
        void operator()(MYSQL_STMT* pStatement) const { mysql_stmt_close(pStatement); }
    };
    // One prepared statement with the buffers its result columns are read into.
    struct Statement {
        std::unique_ptr<MYSQL_STMT, StatementCloser> pStatement;
        // A MYSQL_BIND holds raw addresses of its buffers, so the vectors below must not
        // reallocate once bound. Moving a Statement, as when m_statements grows, keeps those
        // addresses.
        std::vector<MYSQL_BIND> results;
        std::vector<long long> numbers;
        std::vector<std::vector<char>> texts;
        std::vector<unsigned long> lengths;
    };
    void BindResults(Statement& statement);
    // Must leave by an exception: returning from a [[noreturn]] function is undefined behaviour.
    [[noreturn]] void Fail(MYSQL_STMT* pStatement, const char* pWhat) const;

    std::unique_ptr<MYSQL, ConnectionCloser> m_pConnection;
    std::vector<Statement> m_statements;
};

}  // namespace rowdeck
