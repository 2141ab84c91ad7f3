// ServerBenchPostgresClient: libpq, with PQprepare and PQexecPrepared.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ServerBenchClient.h"

namespace rowdeck {

class ServerBenchPostgresClient : public ServerBenchClient {
  public:
    ServerBenchPostgresClient(const std::string& strHost, int nPort, const std::string& strDatabase,
                              const std::string& strLogin, const std::string& strPassword);

    int Prepare(const std::string& strSql) override;
    int Run(int nStatement, const std::vector<ClientValue>& values) override;
    long long BytesReceived() const override;

  private:
    struct ConnectionCloser {
        void operator()(PGconn* pConnection) const { PQfinish(pConnection); }
    };
    struct ResultClearer {
        void operator()(PGresult* pResult) const { PQclear(pResult); }
    };
    using Result = std::unique_ptr<PGresult, ResultClearer>;
    // Throws with libpq's message unless pResult has the status wanted.
    Result Checked(PGresult* pResult, ExecStatusType wanted, const char* pWhat) const;

    std::unique_ptr<PGconn, ConnectionCloser> m_pConnection;
    int m_nStatements = 0;
    std::vector<std::string> m_values;  // the last row's values, as read
};

}  // namespace rowdeck
