// ServerBenchTables: the rows made by the server itself, the indexes built after them.
#include "bench/ServerBenchTables.h"

#include <stdexcept>

#include "tests/common/TestDatabaseServer.h"

namespace rowdeck {

namespace {

constexpr int kPartitions = 16;
// A prime that divides no row count of the benchmark: i * kSpread % N visits
// every row once, so the runs of Code are spread over the whole table.
constexpr const char* kSpread = "7919";

bool IsPostgres(const test::CTestDatabaseServer& server) {
    return server.Name() == "PostgreSQL";
}

std::string CreateText(const std::string& strName, ServerTableLayout layout) {
    const std::string strColumns =
        " (Id INTEGER NOT NULL, Name VARCHAR(40) NOT NULL, Code VARCHAR(20) NOT NULL,"
        " Amount INTEGER)";
    return "CREATE TABLE " + strName + strColumns +
           (layout == ServerTableLayout::Partitioned ? " PARTITION BY HASH (Id)" : "");
}

std::string InsertText(bool bPostgres, const std::string& strName, std::int64_t nRows) {
    const std::string strRows = std::to_string(nRows);
    const std::string strRun = std::to_string(ServerBenchTable::kRunLength);
    if (bPostgres) {
        return "INSERT INTO " + strName +
               " SELECT i, md5(i::text), 'Group ' || lpad((i::bigint * " + kSpread + " % " +
               strRows + " / " + strRun + ")::text, 7, '0'), i % 1000 FROM generate_series(1, " +
               strRows + ") AS i";
    }
    return "INSERT INTO " + strName + " SELECT seq, MD5(seq), CONCAT('Group ', LPAD(seq * " +
           kSpread + " % " + strRows + " DIV " + strRun + ", 7, '0')), seq % 1000 FROM seq_1_to_" +
           strRows;
}

}  // namespace

void BuildServerBenchTable(const test::CTestDatabaseServer& server, const std::string& strName,
                           std::int64_t nRows, ServerTableLayout layout) {
    const bool bPostgres = IsPostgres(server);
    if (layout == ServerTableLayout::Partitioned && !bPostgres) {
        throw std::invalid_argument("the partitioned benchmark table is PostgreSQL's only");
    }
    server.Execute("DROP TABLE IF EXISTS " + strName);
    server.Execute(CreateText(strName, layout));
    if (layout == ServerTableLayout::Partitioned) {
        for (int i = 0; i < kPartitions; ++i) {
            server.Execute("CREATE TABLE " + strName + "_p" + std::to_string(i) + " PARTITION OF " +
                           strName + " FOR VALUES WITH (MODULUS " + std::to_string(kPartitions) +
                           ", REMAINDER " + std::to_string(i) + ")");
        }
    }
    server.Execute(InsertText(bPostgres, strName, nRows));
    // The indexes after the rows: one sort of each instead of 5M insertions.
    server.Execute("ALTER TABLE " + strName + " ADD PRIMARY KEY (Id)");
    server.Execute("CREATE INDEX ix_" + strName + "_name ON " + strName + " (Name, Id)");
    server.Execute("CREATE INDEX ix_" + strName + "_code ON " + strName + " (Code, Id)");
    if (layout == ServerTableLayout::Plain) {
        server.Execute("CREATE UNIQUE INDEX ux_" + strName + "_name ON " + strName + " (Name)");
    }
    server.Execute((bPostgres ? "VACUUM ANALYZE " : "ANALYZE TABLE ") + strName);
}

}  // namespace rowdeck
