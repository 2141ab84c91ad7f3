// The text seek under the collations of real PostgreSQL and MariaDB servers: the key ranges
// the probes seek serve only keys in prefix order; under language collations (ICU's, Danish,
// Czech) the seek is the server's own LIKE query, which finds what those ranges miss.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "tests/common/SharedTestServers.h"
#include "tests/engine/RecordingTableDoc.h"

namespace rowdeck {
namespace {

using test::CTestDatabaseServer;

struct CollationCase {
    std::string strCollation;  // as the column's COLLATE clause writes it
    std::vector<std::string> keys;
    std::string strTyped;
    std::string strFound;  // the key the server's LIKE finds first
    bool bPrefixOrder;     // the key ranges serve: the seek probes them
};

struct ServerCollations {
    const char* pName;
    std::function<CTestDatabaseServer&()> server;
    std::vector<CollationCase> cases;
};

inline void PrintTo(const ServerCollations& server, std::ostream* pOut) {
    *pOut << server.pName;
}

// Keys whose beginnings these collations order apart from the code-point range of the typed
// text: 'Zz' past '[' under ICU, "aa" as 'å' after 'z' in Danish, "ch" after 'h' in Czech.
const std::vector<std::string> kIcuKeys = {"Apple", "Zz", "[bracket", "Ba"};
const std::vector<std::string> kDanishKeys = {"Aalborg", "Ab", "Zulu", "Odense"};
const std::vector<std::string> kCzechKeys = {"cibule", "chata", "hrad", "ideal"};

std::vector<ServerCollations> Servers() {
    return {
        {"PostgreSQL",
         test::SharedPostgresServer,
         {{"\"en-US-x-icu\"", kIcuKeys, "Z", "Zz", false},
          {"\"da-DK-x-icu\"", kDanishKeys, "Aa", "Aalborg", false},
          {"\"cs-CZ-x-icu\"", kCzechKeys, "ch", "chata", false},
          {"\"C\"", kDanishKeys, "Aa", "Aalborg", true}}},
        {"MariaDB",
         test::SharedMariaDbServer,
         {{"utf8mb4_danish_ci", kDanishKeys, "Aa", "Aalborg", false},
          {"utf8mb4_czech_ci", kCzechKeys, "ch", "chata", false},
          {"utf8mb4_general_ci", kCzechKeys, "CH", "chata", true},
          {"utf8mb4_bin", kIcuKeys, "Z", "Zz", true}}},
    };
}

class ServerSeekCollationTest : public ::testing::TestWithParam<ServerCollations> {};

// Told that every probe searches an index, the view still seeks with LIKE alone where the
// key's collation is no prefix order, and finds the row; where it is, the ranges find it.
TEST_P(ServerSeekCollationTest, FindsWhatTheServersLikeFinds) {
    CTestDatabaseServer& server = GetParam().server();
    for (const CollationCase& test : GetParam().cases) {
        SCOPED_TRACE(test.strCollation);
        server.Execute("DROP TABLE IF EXISTS SeekColl");
        server.Execute("CREATE TABLE SeekColl (Id INTEGER PRIMARY KEY, K VARCHAR(20) COLLATE " +
                       test.strCollation + ")");
        std::string strValues;
        for (std::size_t i = 0; i < test.keys.size(); ++i) {
            strValues +=
                (i == 0 ? "(" : ", (") + std::to_string(i + 1) + ", '" + test.keys[i] + "')";
        }
        server.Execute("INSERT INTO SeekColl VALUES " + strValues);
        server.Execute("CREATE INDEX SeekCollK ON SeekColl (K, Id)");

        COdbcConnection connection;
        connection.Open(server.ConnectionString());
        CSQLTableDoc source(connection);
        RecordingTableDoc recorder(source);
        recorder.ForceIndexUse(IndexUse::Search);
        MemoryListControl list(10);
        CPageGrid grid(&list, &recorder);
        grid.AddColumn("K", "%s", "K", LVCFMT_LEFT, 80);
        ASSERT_TRUE(grid.Open("SeekColl", "Id", "K", "%s", "", "", 0, false));
        recorder.TakeQueries();

        CTableRow found;
        ASSERT_TRUE(grid.SeekItem(Variant::FromText(test.strTyped), found));
        EXPECT_EQ(found.varKey.ToText(), test.strFound);
        // One statement either way: the ranges' first matches, or the LIKE query alone.
        const std::vector<IssuedQuery> queries = recorder.TakeQueries();
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0].strMarked.find(" UNION ALL ") != std::string::npos, test.bPrefixOrder)
            << queries[0].strMarked;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerSeekCollationTest, ::testing::ValuesIn(Servers()),
                         [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
}  // namespace rowdeck
