// CTdsTestServer: the loopback TDS 7.4 server of tests/tds/, reached through FreeTDS.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/common/TestDatabaseServer.h"

namespace rowdeck::test {

// A Python server that speaks SQL Server's protocol and keeps its data in an
// SQLite file in the server's folder (tests/tds/README.md says what it does
// and does not emulate). The driver is FreeTDS under the name "SQL Server",
// TDS 7.4 with UTF-8 text, as the application connects.
class CTdsTestServer : public CTestDatabaseServer {
  public:
    CTdsTestServer();
    ~CTdsTestServer() override = default;

    // The requests the server has received from every connection so far, by
    // kind: "prelogin", "login", "batch", "rpc", "rpc:sp_prepexec" (one per
    // procedure), "transaction", "transaction:rollback" (one per request
    // kind), "attention". A count is written before the request is answered.
    std::map<std::string, long> RequestCounts() const;
    // The requests that cost the client a round trip each: batches, RPC
    // messages, transaction requests and attentions.
    long RoundTrips() const;

    // From the next login on, the login's password is password (any text).
    void ChangePassword(const std::string& password);

  protected:
    void Initialise() override;
    std::vector<std::string> ServerCommand(bool bFirstStart) const override;
    std::string ReadinessConnectionString() const override;
    void AfterFirstStart() override {}
    std::string ServerAttributes() const override;

  private:
    std::string PasswordFile() const { return Folder() + "/password"; }

    std::string m_strPython;
};

}  // namespace rowdeck::test
