// ServerBenchTables: the benchmark's tables on a real PostgreSQL or MariaDB server.
#pragma once

#include <cstdint>
#include <string>

namespace rowdeck {

namespace test {
class CTestDatabaseServer;
}

// How a benchmark table keeps its rows: one table, or (PostgreSQL only) 16
// hash partitions on the data field, as a sharded table looks to a client.
enum class ServerTableLayout { Plain, Partitioned };

// The layout of every benchmark table on a server: Id INTEGER PRIMARY KEY
// (1..N, the data field), Name VARCHAR(40) NOT NULL a unique key (the MD5 of
// Id, so its order has nothing to do with Id's), Code VARCHAR(20) NOT NULL a
// key with runs of kRunLength equal values ("Group " and seven digits, the
// runs spread over the table), Amount INTEGER (Id % 1000). An index on
// (Name, Id) and one on (Code, Id); the plain layout also keeps Name unique
// by an index of its own (a partitioned table's unique indexes must hold the
// partition key).
struct ServerBenchTable {
    static constexpr const char* kDataField = "Id";
    static constexpr const char* kUniqueKey = "Name";
    static constexpr const char* kRunKey = "Code";
    static constexpr const char* kAmount = "Amount";
    static constexpr std::int64_t kRunLength = 100;
};

// Builds the table strName of nRows rows on server (PostgreSQL or MariaDB),
// dropping one of that name first, and has the server analyse it. A
// partitioned layout on MariaDB throws std::invalid_argument; a failure of the
// server throws std::runtime_error.
void BuildServerBenchTable(const test::CTestDatabaseServer& server, const std::string& strName,
                           std::int64_t nRows, ServerTableLayout layout);

}  // namespace rowdeck
