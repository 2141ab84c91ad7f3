// The differential walk of every move on real PostgreSQL and MariaDB servers and on SQL Server's
// protocol (the loopback TDS server through FreeTDS), through ODBC:
// keys the server calls equal and the engine would not (MariaDB's case- and accent-insensitive
// utf8mb4_general_ci with its padding, PostgreSQL's blank-padded CHAR), NULL and negative keys,
// fractions of a second, doubles of 17 digits, a table name that needs quotes, and text seeks
// under a LIKE that heeds case and one that does not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datasource/ConnectionString.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "tests/common/SharedTestServers.h"
#include "tests/engine/DifferentialWalk.h"

namespace rowdeck {
namespace {

using test::CTestDatabaseServer;

// The table made on the server, and the data source over it.
struct SourceOnServer {
    COdbcConnection connection;
    std::unique_ptr<CSQLTableDoc> pSource;
};

// PostgreSQL's hash partitions of a table, as a sharded table looks to a client.
constexpr int kHashPartitions = 4;

std::shared_ptr<CTableDoc> OpenOn(CTestDatabaseServer& server, const DifferentialTable& table) {
    server.Execute("DROP TABLE IF EXISTS " + table.strName);
    server.Execute("CREATE TABLE " + table.strName + " (Id BIGINT, Name VARCHAR(20), " +
                   KeyColumnSql(table) + ")" +
                   (table.bHashPartitioned ? " PARTITION BY HASH (Id)" : ""));
    for (int i = 0; table.bHashPartitioned && i < kHashPartitions; ++i) {
        server.Execute("CREATE TABLE " + table.strName + "_p" + std::to_string(i) +
                       " PARTITION OF " + table.strName + " FOR VALUES WITH (MODULUS " +
                       std::to_string(kHashPartitions) + ", REMAINDER " + std::to_string(i) + ")");
    }
    std::string values;
    for (const auto& [nId, strKey] : table.rows) {
        values += (values.empty() ? "(" : ", (") + std::to_string(nId) + ", 'n" +
                  std::to_string(nId) + "', " + strKey + ")";
    }
    server.Execute("INSERT INTO " + table.strName + " VALUES " + values);
    if (table.bIndexed) {
        server.Execute(IndexSql(table));
    }
    if (table.bUniqueKey) {
        server.Execute(UniqueIndexSql(table));
    }
    auto pOwner = std::make_shared<SourceOnServer>();
    std::string strConnection = server.ConnectionString();
    if (!table.strConnectSettings.empty()) {
        AppendConnectionAttribute(strConnection, "ConnSettings", table.strConnectSettings);
    }
    pOwner->connection.Open(strConnection);
    pOwner->pSource = std::make_unique<CSQLTableDoc>(pOwner->connection);
    return std::shared_ptr<CTableDoc>(pOwner, pOwner->pSource.get());
}

// Keys that share a beginning of five letters, in several spellings and
// behind a blank, some of more than ten letters: a seek follows each spelling through the
// index.
const std::vector<std::string>& GroupKeys() {
    static const std::vector<std::string> keys = {
        "'Group 00012'",  "'group 00012'",      "'GROUP 00012'",
        "'Group 00013'",  "' Group 00012'",     "'Group 0001'",
        "NULL",           "'Groupie'",          "'Grou'",
        "'gROUP 00012x'", "'Groupie Groupies'", "'groupie GROUPIES'"};
    return keys;
}

// On a table of a few rows PostgreSQL's planner reads the heap, where a
// large table's plan would search the index: the walk asks for the latter.
// Set as the connection opens, outside the transactions the data source
// rolls back.
constexpr const char* kLargeTablePlans = "SET enable_seqscan = off; SET enable_sort = off";

// Keys the server keeps NOT NULL, with runs and unique: the NULL part of the
// order is left out.
std::vector<DifferentialTable> NotNullCases(unsigned nSeed) {
    return {NotNullKeys(RandomTable("negative keys", "T", "INTEGER", "%d",
                                    {"-2", "0", "3", "-1", "7"}, nSeed)),
            NotNullKeys(UniqueTable("unique keys, negative", "INTEGER", "%d",
                                    {"-7", "-2", "0", "3", "-1", "7", "12"}, nSeed))};
}

std::vector<DifferentialTable> PostgresCases() {
    std::vector<DifferentialTable> tables;
    for (unsigned nSeed : {11u, 29u}) {
        tables.push_back(RandomTable("keys sharing a long beginning, LIKE heeding case", "T",
                                     "VARCHAR(20)", "%s", GroupKeys(), nSeed));
        tables.back().bIndexed = nSeed == 29;
        if (nSeed == 29) {
            tables.back().strConnectSettings = kLargeTablePlans;
        }
        tables.push_back(RandomTable("texts padded with blanks in CHAR", "T", "CHAR(6)", "%s",
                                     {"'a'", "'a '", "'a  '", "'b'", "NULL", "' a'", "'A'"},
                                     nSeed));
        tables.push_back(RandomTable("texts in the C collation", "T", "VARCHAR(20)", "%s",
                                     {"'smith'", "'Smith'", "'smith '", "NULL", "''", "'a\\b'",
                                      "'O''x'", "'50%'", "'_'", "'Émile'"},
                                     nSeed));
        tables.push_back(RandomTable("NULL keys, negative keys", "T", "INTEGER", "%d",
                                     {"NULL", "-2", "0", "3", "-1", "7"}, nSeed));
        tables.push_back(
            RandomTable("doubles of 17 digits and infinities", "T", "DOUBLE PRECISION", "%.2f",
                        {"1.0000000000000002", "1.0000000000000004", "1.0", "'Infinity'",
                         "'-Infinity'", "0.30000000000000004", "NULL", "-0.5"},
                        nSeed));
        tables.push_back(RandomTable("a table name that needs quotes",
                                     "\"Order \"\"Items\"\" [1]\"", "INTEGER", "%d",
                                     {"1", "2", "NULL", "2", "-5"}, nSeed));
        tables.push_back(UniqueTable("unique keys, negative, NULL keys repeated", "INTEGER", "%d",
                                     {"NULL", "-7", "-2", "0", "3", "NULL", "-1", "7", "NULL"},
                                     nSeed));
        // CHAR pads with blanks: 'a' and 'a ' are one key, so only one stands.
        tables.push_back(UniqueTable("unique texts padded with blanks in CHAR", "CHAR(6)", "%s",
                                     {"'a'", "'b '", "NULL", "' a'", "'A'", "NULL", "''"}, nSeed));
        for (DifferentialTable& table : NotNullCases(nSeed)) {
            tables.push_back(std::move(table));
        }
    }
    // The same orders the other way round.
    tables.push_back(Descending(tables[0]));
    tables.push_back(Descending(tables[3]));
    tables.push_back(Descending(tables[4]));
    // Ids past 2^31.
    tables.push_back(BigIds(tables[3]));
    tables.push_back(BigIds(tables[6]));
    // The rows in hash partitions, an index on (K, Id) in each, searched as
    // on a large table and the results merged in the browse order.
    // NULL keys ascending, keys NOT NULL descending.
    for (const std::size_t nCase : {std::size_t{3}, std::size_t{8}}) {
        DifferentialTable table = HashPartitioned(tables[nCase]);
        table.bIndexed = true;
        table.strConnectSettings = kLargeTablePlans;
        tables.push_back(nCase == 3 ? table : Descending(table));
    }
    return tables;
}

std::vector<DifferentialTable> MariaDbCases() {
    std::vector<DifferentialTable> tables;
    for (unsigned nSeed : {11u, 29u}) {
        tables.push_back(RandomTable("keys sharing a long beginning under utf8mb4_general_ci", "T",
                                     "VARCHAR(20)", "%s", GroupKeys(), nSeed));
        tables.back().bIndexed = nSeed == 29;
        tables.back().bIgnoresCase = true;
        tables.push_back(RandomTable("keys sharing a long beginning under utf8mb4_bin", "T",
                                     "VARCHAR(20) COLLATE utf8mb4_bin", "%s", GroupKeys(), nSeed));
        tables.back().bIndexed = nSeed == 29;
        tables.push_back(RandomTable("texts equal under utf8mb4_general_ci", "T", "VARCHAR(20)",
                                     "%s",
                                     {"'smith'", "'Smith'", "'SMITH'", "'smith '", "'emile'",
                                      "'Émile'", "'EMILE'", "NULL", "''", "'O''x'", "'50%'", "'_'"},
                                     nSeed));
        tables.back().bIgnoresCase = true;
        tables.push_back(RandomTable("NULL keys, negative keys", "T", "INTEGER", "%d",
                                     {"NULL", "-2", "0", "3", "-1", "7"}, nSeed));
        tables.push_back(RandomTable(
            "timestamps with fractions", "T", "DATETIME(3)", "%s",
            {"'2024-03-01 10:00:00.200'", "'2024-03-01 10:00:00.500'", "'2024-03-01 10:00:00.700'",
             "'2024-03-01 10:00:00.000'", "'2024-03-01 10:00:01.000'", "NULL"},
            nSeed));
        tables.push_back(RandomTable("doubles of 17 digits", "T", "DOUBLE", "%.2f",
                                     {"1.0000000000000002", "1.0000000000000004", "1.0",
                                      "0.30000000000000004", "NULL", "-0.5"},
                                     nSeed));
        tables.push_back(RandomTable("a table name that needs quotes", "`Order \"Items\" [1]`",
                                     "INTEGER", "%d", {"1", "2", "NULL", "2", "-5"}, nSeed));
        tables.push_back(UniqueTable("unique keys, negative, NULL keys repeated", "INTEGER", "%d",
                                     {"NULL", "-7", "-2", "0", "3", "NULL", "-1", "7", "NULL"},
                                     nSeed));
        // Under utf8mb4_general_ci 'smith', 'Smith' and 'smith ' are one key.
        tables.push_back(UniqueTable("unique texts under utf8mb4_general_ci", "VARCHAR(20)", "%s",
                                     {"'smith'", "'Emile'", "'a'", "'B'", "NULL", "' smith'",
                                      "'50%'", "'_'", "'O''x'", "''", "NULL"},
                                     nSeed));
        for (DifferentialTable& table : NotNullCases(nSeed)) {
            tables.push_back(std::move(table));
        }
    }
    // The same orders the other way round.
    tables.push_back(Descending(tables[0]));
    tables.push_back(Descending(tables[3]));
    tables.push_back(Descending(tables[4]));
    // Ids past 2^31.
    tables.push_back(BigIds(tables[3]));
    tables.push_back(BigIds(tables[7]));
    return tables;
}

// SQL Server's protocol through FreeTDS, on the loopback TDS server (whose
// texts compare as SQLite's BINARY collation, its LIKE ignoring the case of
// ASCII letters).
std::vector<DifferentialTable> SqlServerCases() {
    // No plan of SQL Server's is read, so no case asks for an index's probes.
    const unsigned nSeed = 29;
    std::vector<DifferentialTable> tables;
    tables.push_back(RandomTable(
        "texts in NVARCHAR", "T", "NVARCHAR(20)", "%s",
        {"'smith'", "'Smith '", "NULL", "''", "'O''x'", "'50%'", "'_'", "N'\xC3\x89mile'", "'[a]'"},
        nSeed));
    tables.push_back(RandomTable("NULL keys, negative keys", "T", "INT", "%d",
                                 {"NULL", "-2", "0", "3", "-1", "7"}, nSeed));
    tables.push_back(RandomTable(
        "DATETIME2 with fractions", "T", "DATETIME2(7)", "%s",
        {"'2024-03-01 10:00:00.2'", "'2024-03-01 10:00:00.5'", "'2024-03-01 10:00:00.1234567'",
         "'2024-03-01 10:00:00'", "'2024-03-01 10:00:01'", "NULL"},
        nSeed));
    tables.push_back(RandomTable(
        "doubles of 17 digits", "T", "FLOAT", "%.2f",
        {"1.0000000000000002", "1.0000000000000004", "1.0", "0.30000000000000004", "NULL", "-0.5"},
        nSeed));
    tables.push_back(RandomTable("a table name that needs brackets", "[Order \"Items\" [1]]]",
                                 "INT", "%d", {"1", "2", "NULL", "2", "-5"}, nSeed));
    // The same orders the other way round.
    tables.push_back(Descending(tables[0]));
    tables.push_back(Descending(tables[1]));
    tables.push_back(Descending(tables[3]));
    // Ids past 2^31.
    tables.push_back(BigIds(tables[1]));
    return tables;
}

// Keys that ODBC hands back in another shape than PostgreSQL keeps them:
// infinite and BC dates and timestamps, times with six digits of fraction.
std::vector<DifferentialTable> PostgresDriverShapedCases() {
    std::vector<DifferentialTable> tables;
    for (unsigned nSeed : {11u, 29u}) {
        tables.push_back(
            RandomTable("timestamptz with infinities", "T", "TIMESTAMPTZ", "%s",
                        {"'-infinity'", "'infinity'", "'2024-03-01 10:00:00.25+00'",
                         "'2024-03-01 10:00:00+00'", "NULL", "'1999-12-31 23:59:59+00'"},
                        nSeed));
        tables.push_back(RandomTable("dates with infinities and BC", "T", "DATE", "%s",
                                     {"'infinity'", "'-infinity'", "'0044-03-15 BC'",
                                      "'0001-01-01'", "'0001-01-01 BC'", "'2024-02-29'", "NULL"},
                                     nSeed));
        tables.push_back(RandomTable("times with fractions", "T", "TIME(6)", "%s",
                                     {"'10:00:00.123456'", "'10:00:00.5'", "'10:00:00'",
                                      "'23:59:59.999999'", "'00:00:00'", "NULL"},
                                     nSeed));
    }
    // PostgreSQL has no LTRIM of a date or time, which the text seek of a
    // "%s" format asks for.
    for (DifferentialTable& table : tables) {
        table.bSeeks = false;
    }
    return tables;
}

// The same for MariaDB: ENUM and SET, ordered by their members' numbers,
// TIME outside one day, and BIT(8), whose values the driver reads as bytes.
std::vector<DifferentialTable> MariaDbDriverShapedCases() {
    std::vector<DifferentialTable> tables;
    for (unsigned nSeed : {11u, 29u}) {
        tables.push_back(RandomTable("ENUM keys", "T", "ENUM('pear','apple','fig')", "%s",
                                     {"'pear'", "'apple'", "'fig'", "NULL", "'apple'"}, nSeed));
        tables.push_back(RandomTable("SET keys", "T", "SET('x','b','a')", "%s",
                                     {"'x'", "'b,a'", "'x,a'", "''", "'a'", "NULL"}, nSeed));
        tables.push_back(RandomTable(
            "TIME outside one day", "T", "TIME", "%s",
            {"'-01:00:00'", "'100:00:00'", "'23:59:59'", "'-838:59:59'", "'00:00:01'", "NULL"},
            nSeed));
        tables.push_back(RandomTable("BIT(8) keys", "T", "BIT(8)", "%d",
                                     {"b'1'", "b'10000000'", "b'0'", "b'11111111'", "NULL"},
                                     nSeed));
        tables.back().bSeeks = false;
    }
    tables.push_back(Descending(tables[0]));
    tables.push_back(Descending(tables[1]));
    return tables;
}

struct ServerCase {
    const char* pName;
    std::function<CTestDatabaseServer&()> server;
    std::function<std::vector<DifferentialTable>()> cases;
};

inline void PrintTo(const ServerCase& serverCase, std::ostream* pOut) {
    *pOut << serverCase.pName;
}

class ServerDifferentialTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerDifferentialTest, EveryMoveFromEveryRowFollowsTheServersOrder) {
    CTestDatabaseServer& server = GetParam().server();
    for (const DifferentialTable& table : GetParam().cases()) {
        for (int nRowsPerPage : {1, 2, 4}) {
            SCOPED_TRACE(table.strCase + ", " + std::to_string(nRowsPerPage) + " rows a page");
            DifferentialWalk walk(OpenOn(server, table), table, nRowsPerPage);
            walk.RunAll();
        }
    }
}

class ServerDriverShapedTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerDriverShapedTest, KeysInTheDriversOwnShapesWalkExactly) {
    CTestDatabaseServer& server = GetParam().server();
    for (const DifferentialTable& table : GetParam().cases()) {
        ExpectExactWalks(table, [&] { return OpenOn(server, table); });
    }
}

// The servers say which tables have a primary key: a data field neither it
// nor a unique index keeps unique is refused at Open; without a primary key
// the field is taken.
TEST_P(ServerDriverShapedTest, ADataFieldTheServerDoesNotKeepUniqueIsRefused) {
    CTestDatabaseServer& server = GetParam().server();
    struct Case {
        const char* pCreate;
        const char* pDataField;
        bool bOpens;
    };
    const Case cases[] = {
        {"CREATE TABLE D (Id INTEGER PRIMARY KEY, Grp INTEGER, K INTEGER)", "Grp", false},
        {"CREATE TABLE D (Id INTEGER PRIMARY KEY, Grp INTEGER, K INTEGER)", "Id", true},
        {"CREATE TABLE D (Id INTEGER PRIMARY KEY, Grp INTEGER UNIQUE, K INTEGER)", "Grp", true},
        {"CREATE TABLE D (Id INTEGER, Grp INTEGER, K INTEGER)", "Grp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pCreate) + " by " + c.pDataField);
        server.Execute("DROP TABLE IF EXISTS D");
        server.Execute(c.pCreate);
        server.Execute("INSERT INTO D VALUES (1, 7, 1), (2, 8, 2)");
        COdbcConnection connection;
        connection.Open(server.ConnectionString());
        CSQLTableDoc source(connection);
        MemoryListControl list(4);
        CPageGrid grid(&list, &source);
        grid.AddColumn("Id", "%d", "Id", LVCFMT_LEFT, 60);
        if (c.bOpens) {
            EXPECT_TRUE(grid.Open("D", c.pDataField, "K", "%d", "", "", 0, false));
        } else {
            EXPECT_THROW(grid.Open("D", c.pDataField, "K", "%d", "", "", 0, false),
                         ConversionError);
            EXPECT_FALSE(grid.IsOpen());
        }
    }
    server.Execute("DROP TABLE D");
}

// The lines of the server's plan of a query the view ran, its values bound:
// PostgreSQL's lines of text, MariaDB's rows as "select_type type key Extra".
std::vector<std::string> ServerPlan(CTableDoc& source, const IssuedQuery& query, bool bPostgres) {
    std::vector<std::string> plan;
    source.OpenBoundQuery("EXPLAIN " + query.strMarked, query.parameters, 0);
    while (!source.IsEOF()) {
        plan.push_back(bPostgres ? source.GetFieldValue("QUERY PLAN").ToText()
                                 : source.GetFieldValue("select_type").ToText() + " " +
                                       source.GetFieldValue("type").ToText() + " " +
                                       source.GetFieldValue("key").ToText() + " " +
                                       source.GetFieldValue("Extra").ToText());
        source.MoveNext();
    }
    source.CloseQuery();
    return plan;
}

// Every query that continues from a row reads that row's key by its data
// field (the primary key), once, before one search of the index on the key:
// PostgreSQL's InitPlan and an index scan on a row value, MariaDB's
// const subquery and a range or ref search of the index, neither with a sort.
TEST_P(ServerDriverShapedTest, TheAnchorRowsKeyIsOneLookupBeforeOneIndexSearch) {
    CTestDatabaseServer& server = GetParam().server();
    const bool bPostgres = std::string(GetParam().pName) == "PostgreSQL";
    server.Execute("DROP TABLE IF EXISTS P");
    server.Execute("CREATE TABLE P (Id INTEGER PRIMARY KEY, Name VARCHAR(20), K INTEGER)");
    std::string values;
    for (int i = 1; i <= 2000; ++i) {
        values += (values.empty() ? "(" : ", (") + std::to_string(i) + ", 'n', " +
                  (i % 500 == 0 ? std::string("NULL") : std::to_string(i / 25)) + ")";
    }
    server.Execute("INSERT INTO P VALUES " + values);
    server.Execute("CREATE INDEX ixK ON P (K, Id)");
    server.Execute(bPostgres ? "ANALYZE P" : "ANALYZE TABLE P");
    COdbcConnection connection;
    std::string strConnection = server.ConnectionString();
    if (bPostgres) {
        AppendConnectionAttribute(strConnection, "ConnSettings", kLargeTablePlans);
    }
    connection.Open(strConnection);
    CSQLTableDoc source(connection);
    RecordingTableDoc doc(source);
    MemoryListControl list(4);
    CPageGrid grid(&list, &doc);
    grid.AddColumn("Id", "%d", "Id", LVCFMT_LEFT, 60);
    ASSERT_TRUE(grid.Open("P", "Id", "K", "%d", "", "", 0, false));
    for (int i = 0; i < 12; ++i) {
        grid.SetCurrentItem(3);
        grid.MoveNextPage();
    }
    for (int i = 0; i < 6; ++i) {
        grid.SetCurrentItem(0);
        grid.MovePrevPage();
    }
    grid.MoveNextItem();
    grid.SetCurrentItem(0);
    grid.MovePrevItem();
    ASSERT_TRUE(grid.GotoItem(Variant::FromI8(40), 1001));
    grid.Refresh();
    int nAnchored = 0;
    for (const IssuedQuery& query : doc.TakeQueries()) {
        if (query.strMarked.find("(SELECT (K) FROM P WHERE Id = ?)") == std::string::npos) {
            continue;
        }
        ++nAnchored;
        SCOPED_TRACE(query.strText);
        const std::vector<std::string> plan = ServerPlan(source, query, bPostgres);
        std::string strPlan;
        for (const std::string& line : plan) {
            strPlan += line + "\n";
            EXPECT_EQ(line.find("Sort"), std::string::npos) << line;
            EXPECT_EQ(line.find("filesort"), std::string::npos) << line;
            EXPECT_EQ(line.find("Seq Scan"), std::string::npos) << line;
        }
        if (bPostgres) {
            EXPECT_NE(strPlan.find("InitPlan"), std::string::npos) << strPlan;
            EXPECT_NE(strPlan.find("using ixk on p"), std::string::npos) << strPlan;
            // The key and Id as one row value: one range of the index, the
            // run and the keys beyond it alike.
            EXPECT_NE(strPlan.find("Index Cond: (ROW(k, id) "), std::string::npos) << strPlan;
        } else {
            // The condition spelt out names the anchor row's key twice: two
            // lookups, one range.
            ASSERT_GE(plan.size(), 2u) << strPlan;
            ASSERT_LE(plan.size(), 3u) << strPlan;
            EXPECT_TRUE(plan[0].rfind("PRIMARY range ixK", 0) == 0 ||
                        plan[0].rfind("PRIMARY ref ixK", 0) == 0)
                << strPlan;
            for (std::size_t i = 1; i < plan.size(); ++i) {
                EXPECT_EQ(plan[i].rfind("SUBQUERY const PRIMARY", 0), 0u) << strPlan;
            }
        }
    }
    EXPECT_GT(nAnchored, 10);
    // As the window does once it is idle: the view's transaction lets the table go.
    source.EndIdleTransaction();
    server.Execute("DROP TABLE P");
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerDriverShapedTest,
                         ::testing::Values(ServerCase{"PostgreSQL", test::SharedPostgresServer,
                                                      PostgresDriverShapedCases},
                                           ServerCase{"MariaDB", test::SharedMariaDbServer,
                                                      MariaDbDriverShapedCases}),
                         [](const auto& info) { return std::string(info.param.pName); });

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerDifferentialTest,
    ::testing::Values(ServerCase{"PostgreSQL", test::SharedPostgresServer, PostgresCases},
                      ServerCase{"MariaDB", test::SharedMariaDbServer, MariaDbCases},
                      ServerCase{"SqlServer", test::SharedTdsServer, SqlServerCases}),
    [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
}  // namespace rowdeck
