// ServerBenchPostgresClient: one named statement per Prepare, values sent as text.
#include "bench/ServerBenchPostgresClient.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

namespace rowdeck {

namespace {

// "?" markers as libpq's $1, $2, ... (the benchmark's texts hold no "?" in a literal).
std::string NumberedMarkers(const std::string& strSql) {
    // Numbers start at 1, so "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    std::string strNumbered;
    int nMarker = 0;
    for (const char c : strSql) {
        strNumbered += c == '?' ? "$" + std::to_string(++nMarker) : std::string(1, c);
    }
    return strNumbered;
}

}  // namespace

ServerBenchPostgresClient::ServerBenchPostgresClient(const std::string& strHost, int nPort,
                                                     const std::string& strDatabase,
                                                     const std::string& strLogin,
                                                     const std::string& strPassword) {
    const std::string strPort = std::to_string(nPort);
    const char* keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
    // Matched to keywords by position, with nullptr ending both arrays; strPort is a named local
    // so that its c_str() outlives the connect call.
    const char* values[] = {strHost.c_str(),  strPort.c_str(),     strDatabase.c_str(),
                            strLogin.c_str(), strPassword.c_str(), nullptr};
    // libpq returns a handle for a failed connection too. Owning it before the status check lets
    // the throw below read its message and still release it.
    m_pConnection.reset(PQconnectdbParams(keywords, values, 0));
    if (PQstatus(m_pConnection.get()) != CONNECTION_OK) {
        throw std::runtime_error(std::string("libpq did not connect: ") +
                                 PQerrorMessage(m_pConnection.get()));
    }
    // One plan per statement, as the view's session keeps them: left to
    // itself the server may plan every run again (over every partition), and
    // the figure would be the planner's rather than the client's.
    Checked(PQexec(m_pConnection.get(), "SET plan_cache_mode = force_generic_plan"),
            PGRES_COMMAND_OK, "one plan per statement");
}

ServerBenchPostgresClient::Result ServerBenchPostgresClient::Checked(PGresult* pResult,
                                                                     ExecStatusType wanted,
                                                                     const char* pWhat) const {
    // Owned before the check, so a throw clears it as well. A null result reads as
    // PGRES_FATAL_ERROR and takes the same path.
    Result result(pResult);
    if (PQresultStatus(result.get()) != wanted) {
        throw std::runtime_error(std::string("libpq: ") + pWhat + ": " +
                                 PQerrorMessage(m_pConnection.get()));
    }
    return result;
}

int ServerBenchPostgresClient::Prepare(const std::string& strSql) {
    const std::string strName = "s" + std::to_string(m_nStatements);
    // With no parameter types given, the server infers them from the SQL, which is what lets Run
    // send every value as text.
    Checked(PQprepare(m_pConnection.get(), strName.c_str(), NumberedMarkers(strSql).c_str(), 0,
                      nullptr),
            PGRES_COMMAND_OK, strSql.c_str());
    // Counted up only after success: the first statement is "s0" and returns 0, and a failed
    // Prepare uses up no number.
    return m_nStatements++;
}

int ServerBenchPostgresClient::Run(int nStatement, const std::vector<ClientValue>& values) {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    // pointers refers into these strings. Without the reserve, a reallocation could move them and
    // leave earlier pointers dangling.
    texts.reserve(values.size());
    for (const ClientValue& value : values) {
        texts.push_back(value.bNumber ? std::to_string(value.nNumber) : value.strText);
        pointers.push_back(texts.back().c_str());
    }
    const std::string strName = "s" + std::to_string(nStatement);
    // Null lengths and formats mean null-terminated text parameters, and the final 0 asks for text
    // results. A query that finds no rows still gives PGRES_TUPLES_OK; a statement that returns no
    // result set throws.
    const Result result = Checked(
        PQexecPrepared(m_pConnection.get(), strName.c_str(), static_cast<int>(pointers.size()),
                       pointers.data(), nullptr, nullptr, 0),
        PGRES_TUPLES_OK, strName.c_str());
    const int nRows = PQntuples(result.get());
    const int nColumns = PQnfields(result.get());
    // The strings stay between runs, so their capacity is reused. Each row overwrites the one
    // before, and an SQL NULL is stored as an empty string.
    m_values.resize(static_cast<std::size_t>(nColumns));
    for (int nRow = 0; nRow < nRows; ++nRow) {
        for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
            m_values[static_cast<std::size_t>(nColumn)].assign(
                PQgetvalue(result.get(), nRow, nColumn),
                static_cast<std::size_t>(PQgetlength(result.get(), nRow, nColumn)));
        }
    }
    return nRows;
}

long long ServerBenchPostgresClient::BytesReceived() const {
    // The kernel's count for this socket since it connected, so it includes the connection setup
    // and protocol overhead; the cost of one run is the difference between two readings.
    tcp_info info{};
    socklen_t nLength = sizeof info;
    getsockopt(PQsocket(m_pConnection.get()), IPPROTO_TCP, TCP_INFO, &info, &nLength);
    return static_cast<long long>(info.tcpi_bytes_received);
}

}  // namespace rowdeck
