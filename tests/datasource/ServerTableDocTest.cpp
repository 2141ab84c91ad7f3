// CSQLTableDoc on real PostgreSQL and MariaDB servers: the row limit in the statement, aliases in
// the driver's quotes, and the catalogue through SQLTables and SQLColumns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "datasource/Catalogue.h"
#include "datasource/OdbcConnection.h"
#include "datasource/QueryDialect.h"
#include "datasource/SQLTableDoc.h"
#include "tests/common/SharedTestServers.h"

namespace rowdeck::test {
namespace {

// Eight characters of two and three bytes, the most a VARCHAR(8) holds.
constexpr const char* kFullCode =
    "\xC3\xA9\xC3\xA9\xE4\xB8\xAD\xE4\xB8\xAD\xC3\xA9\xC3\xA9\xE4\xB8\xAD\xE4\xB8\xAD";
// A text of 150 KB of UTF-8: past every buffer a column is bound with.
constexpr const char* kBodyPiece = "\xC3\xA9\xE4\xB8\xAD";
constexpr int kBodyRepeats = 30000;
constexpr int kTailRepeats = 700;

struct ServerCase {
    const char* pName;
    std::function<CTestDatabaseServer&()> server;
    // The DBMS's identifier quote, for the set-up statements.
    char cQuote;
    // A second schema of the same catalog (PostgreSQL) whose tables must not
    // be listed; empty where the DBMS has none.
    const char* pOtherSchemaSetUp;
};

std::vector<std::string> ReadColumn(CTableDoc& doc, const std::string& field) {
    std::vector<std::string> values;
    while (!doc.IsEOF()) {
        values.push_back(doc.GetFieldValue(field).ToText());
        doc.MoveNext();
    }
    doc.CloseQuery();
    return values;
}

class ServerTableDocTest : public ::testing::TestWithParam<ServerCase> {
  protected:
    void SetUp() override {
        CTestDatabaseServer& server = GetParam().server();
        if (!SetUpDone(server.Name())) {
            CreateTables(server);
        }
        m_connection.Open(server.ConnectionString());
        m_pDoc = std::make_unique<CSQLTableDoc>(m_connection);
    }

    void TearDown() override {
        m_pDoc.reset();
        m_connection.Close();
    }

    std::string Quoted(const std::string& name) const {
        const char q = GetParam().cQuote;
        return q + name + q;
    }

    // Each server's tables are made once per binary.
    static bool SetUpDone(const std::string& name) {
        static std::vector<std::string> done;
        for (const std::string& each : done) {
            if (each == name) {
                return true;
            }
        }
        done.push_back(name);
        return false;
    }

    void CreateTables(CTestDatabaseServer& server) const {
        const bool bPostgres = GetParam().cQuote == '"';
        server.Execute("CREATE TABLE Numbers (Id INTEGER PRIMARY KEY, Name VARCHAR(20))");
        server.Execute("INSERT INTO Numbers SELECT n, CONCAT('n', n) FROM (" + Series(1000) +
                       ") AS s");
        server.Execute("CREATE INDEX ixName ON Numbers (Name, Id)");
        server.Execute(bPostgres ? "ANALYZE Numbers" : "ANALYZE TABLE Numbers");
        server.Execute("CREATE TABLE " + Quoted("Order Items") + " (" + Quoted("Item Id") +
                       " INTEGER, " + Quoted("Mixed Case") + " VARCHAR(5), zeta INTEGER)");
        // Tail: a character type of no length (PostgreSQL) or of one
        // larger than a first bound buffer.
        server.Execute(bPostgres ? "CREATE TABLE Cells (Id INTEGER, Code VARCHAR(8), Body TEXT,"
                                   " Stamp TIMESTAMP(6), Bin BYTEA, Tail VARCHAR)"
                                 : "CREATE TABLE Cells (Id INTEGER, Code VARCHAR(8),"
                                   " Body MEDIUMTEXT, Stamp DATETIME(6), Bin LONGBLOB,"
                                   " Tail VARCHAR(2000))");
        server.Execute(std::string("INSERT INTO Cells VALUES (1, '") + kFullCode + "', REPEAT('" +
                       kBodyPiece + "', " + std::to_string(kBodyRepeats) +
                       "), '2024-02-29 13:14:15.123456', " +
                       (bPostgres ? "'\\x00ff10'::bytea" : "x'00ff10'") + ", REPEAT('" +
                       kBodyPiece + "', " + std::to_string(kTailRepeats) +
                       ")), (2, 'x', 'short', NULL, NULL, 'y'), (3, NULL, NULL, NULL, NULL, NULL)");
        server.Execute("CREATE TABLE a_b (only_a_b INTEGER)");
        server.Execute("CREATE TABLE aXb (only_aXb INTEGER)");
        server.Execute("CREATE VIEW Named AS SELECT Id, Name FROM Numbers WHERE Id < 10");
        server.Execute(
            "CREATE TABLE Keyed (Id INTEGER PRIMARY KEY, A VARCHAR(10) UNIQUE,"
            " B VARCHAR(10), C INTEGER, D INTEGER NOT NULL, E INTEGER, " +
            Quoted("Mixed Key") + " INTEGER UNIQUE, UNIQUE (B, C))");
        server.Execute("CREATE INDEX ixKeyedD ON Keyed (D)");
        if (bPostgres) {
            server.Execute("CREATE UNIQUE INDEX ixKeyedE ON Keyed (E) WHERE C > 0");
            server.Execute("CREATE UNIQUE INDEX ixKeyedLowerB ON Keyed (lower(B))");
        }
        if (*GetParam().pOtherSchemaSetUp != '\0') {
            server.Execute(GetParam().pOtherSchemaSetUp);
            server.Execute("CREATE TABLE elsewhere.Hidden (h INTEGER)");
        }
    }

    // A derived table of the integers 1..nCount in column n.
    std::string Series(int nCount) const {
        if (GetParam().cQuote == '"') {
            return "SELECT generate_series(1, " + std::to_string(nCount) + ") AS n";
        }
        return "SELECT seq AS n FROM seq_1_to_" + std::to_string(nCount);
    }

    COdbcConnection m_connection;
    std::unique_ptr<CSQLTableDoc> m_pDoc;
};

TEST_P(ServerTableDocTest, TheRowLimitIsWrittenIntoTheStatement) {
    EXPECT_EQ(m_pDoc->GetDialect().GetRowLimitStyle(), RowLimitStyle::LimitClause);
    const std::string query = "SELECT Id FROM Numbers ORDER BY Id";
    EXPECT_EQ(m_pDoc->StatementText(query, 25), query + " LIMIT 25");
    ASSERT_TRUE(m_pDoc->OpenQuery(query, 25));
    std::vector<std::string> ids = ReadColumn(*m_pDoc, "Id");
    ASSERT_EQ(ids.size(), 25u);
    EXPECT_EQ(ids.front(), "1");
    EXPECT_EQ(ids.back(), "25");
    // No limit: every row.
    ASSERT_TRUE(m_pDoc->OpenQuery(query, 0));
    EXPECT_EQ(ReadColumn(*m_pDoc, "Id").size(), 1000u);
}

// The server's own plan of a text as OpenBoundQuery would send it, its limit
// and values bound: Search for one search of the index on (Name, Id) in its
// order; Other where no index serves the range (an expression of the key, a
// hint that forbids the index) or only a scan of one gives the order; Unknown
// for a text the server refuses, which leaves the session as it was.
// Each query sees what another session committed before it ran, and the
// session stays read-only. MariaDB keeps the session read-only beyond the
// reach of a query, so its queries run in autocommit with nothing sent
// around them. On PostgreSQL the view's queries share one read-only READ
// COMMITTED transaction until the window goes idle: a query can call
// set_config() to make the transactions after its own writable, but its own
// stays read-only and the rollback that ends it undoes the change.
TEST_P(ServerTableDocTest, EachQuerySeesWhatWasCommittedAndTheSessionStaysReadOnly) {
    CTestDatabaseServer& server = GetParam().server();
    const bool bPostgres = GetParam().cQuote == '"';
    server.Execute("CREATE TABLE Fresh (Id INTEGER)");
    const auto answer = [&](const std::string& strQuery) {
        EXPECT_TRUE(m_pDoc->OpenQuery(strQuery, 0));
        return ReadColumn(*m_pDoc, "n");
    };
    const std::string strCount = "SELECT COUNT(*) AS n FROM Fresh";
    EXPECT_EQ(answer(strCount), std::vector<std::string>{"0"});
    server.Execute("INSERT INTO Fresh VALUES (1)");
    EXPECT_EQ(answer(strCount), std::vector<std::string>{"1"});
    EXPECT_EQ(m_pDoc->RollsBack(), bPostgres);
    if (bPostgres) {
        EXPECT_EQ(answer("SELECT set_config('default_transaction_read_only', 'off', false) AS n"),
                  std::vector<std::string>{"off"});
        EXPECT_EQ(answer("SELECT current_setting('transaction_read_only') || ' ' ||"
                         " current_setting('transaction_isolation') AS n"),
                  std::vector<std::string>{"on read committed"});
        m_pDoc->EndIdleTransaction();
        EXPECT_EQ(answer("SELECT current_setting('default_transaction_read_only') AS n"),
                  std::vector<std::string>{"on"});
        EXPECT_THROW(
            m_pDoc->OpenQuery("SELECT set_config('transaction_read_only', 'off', false) AS n", 0),
            DatabaseError);
        EXPECT_EQ(answer("SELECT current_setting('transaction_read_only') AS n"),
                  std::vector<std::string>{"on"});
    } else {
        EXPECT_EQ(answer("SELECT @@autocommit AS n"), std::vector<std::string>{"1"});
    }
    m_pDoc->EndIdleTransaction();
    server.Execute("DROP TABLE Fresh");
}

TEST_P(ServerTableDocTest, ExplainIndexUseReadsTheServersPlan) {
    struct Case {
        std::string query;
        int nRowCount;
        IndexUse expected;
    };
    // Every name begins with 'n': an ordered search stops at the first row.
    const QueryParameters range = {Variant::FromText("n"), Variant::FromText("o")};
    const std::string probe =
        " WHERE (Name >= ? AND Name < ?) AND LTRIM(Name) LIKE 'n5%' ORDER BY Name, Id";
    const bool bMariaDb = GetParam().cQuote == '`';
    std::vector<Case> cases = {
        {"SELECT Id, Name FROM Numbers" + probe, 1, IndexUse::Search},
        {"SELECT Id, Name FROM Numbers WHERE (Name >= ? AND Name < ?) ORDER BY Name, Id", 40,
         IndexUse::Search},
        {"SELECT Id, Name FROM Numbers WHERE (LOWER(Name) >= ? AND LOWER(Name) < ?)"
         " ORDER BY LOWER(Name), Id",
         1, IndexUse::Other},
        {"SELECT Id, Name FROM Numbers WHERE (Name >= ? AND Name < ?) ORDER BY Id", 1,
         IndexUse::Other},
        {"SELECT Id, Name FROM Numbers WHERE (Name >= ? AND Name < ?) ORDER BY Name DESC, Id", 1,
         IndexUse::Other},
        {"SELECT Id, Name FROM Nowhere WHERE (Name >= ? AND Name < ?)", 1, IndexUse::Unknown},
    };
    if (bMariaDb) {
        cases.push_back(
            {"SELECT Id, Name FROM Numbers IGNORE INDEX (ixName)" + probe, 1, IndexUse::Other});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query + " [" + std::to_string(c.nRowCount) + "]");
        EXPECT_EQ(m_pDoc->ExplainIndexUse(c.query, range, c.nRowCount), c.expected);
        EXPECT_TRUE(m_pDoc->IsEOF());
    }
    EXPECT_EQ(m_pDoc->ExplainIndexUse("SELECT Id FROM Numbers WHERE Name >= ?", {}, 1),
              IndexUse::Unknown);
    ASSERT_TRUE(m_pDoc->OpenBoundQuery("SELECT Id FROM Numbers WHERE Name = ?",
                                       {Variant::FromText("n7")}, 1));
    EXPECT_EQ(ReadColumn(*m_pDoc, "Id"), (std::vector<std::string>{"7"}));
}

TEST_P(ServerTableDocTest, TheSortAliasIsAQuotedNameTheResultCarries) {
    const std::string alias = "Sort by (Name)";
    const std::string query = "SELECT *, (Name) AS " + m_pDoc->QuoteAlias(alias) +
                              " FROM Numbers WHERE Id < 4 ORDER BY (Name) DESC, Id DESC";
    ASSERT_TRUE(m_pDoc->OpenQuery(query, 2));
    EXPECT_EQ(ReadColumn(*m_pDoc, alias), (std::vector<std::string>{"n3", "n2"}));
    EXPECT_EQ(m_pDoc->GetDefaultHints(), "");
    const std::string quote(1, GetParam().cQuote);
    EXPECT_EQ(m_pDoc->GetIdentifierQuotes().strOpen, quote);
    EXPECT_EQ(m_pDoc->QuoteAlias(alias), quote + alias + quote);
}

// PostgreSQL cuts names to 63 bytes (the sort alias of a long ORDER BY
// clause); the column is still found by the whole name asked for.
TEST_P(ServerTableDocTest, AnAliasLongerThanTheServerKeepsIsStillFound) {
    const std::string alias = "Sort by (" + std::string(70, 'x') + " \xC3\xA9\xC3\xA9)";
    ASSERT_TRUE(m_pDoc->OpenQuery(
        "SELECT Name AS " + m_pDoc->QuoteAlias(alias) + " FROM Numbers WHERE Id = 1", 0));
    EXPECT_EQ(m_pDoc->GetFieldValue(alias).ToText(), "n1");
    m_pDoc->CloseQuery();
}

std::string Repeated(const char* pPiece, int nCount) {
    std::string text;
    for (int i = 0; i < nCount; ++i) {
        text += pPiece;
    }
    return text;
}

// Full multibyte texts, texts longer than any bound buffer, a fraction of a
// second, bytes and NULLs come back exact: read by name from the direct and
// the prepared text, and by number into values kept from row to row.
TEST_P(ServerTableDocTest, LongShortAndNullValuesComeBackExact) {
    const std::vector<std::vector<Variant>> expected = {
        {Variant::FromText(kFullCode), Variant::FromText(Repeated(kBodyPiece, kBodyRepeats)),
         Variant::FromDate(DateTime{2024, 2, 29, 13, 14, 15, 123456000}),
         Variant::FromBytes({0x00, 0xff, 0x10}),
         Variant::FromText(Repeated(kBodyPiece, kTailRepeats))},
        {Variant::FromText("x"), Variant::FromText("short"), Variant(), Variant(),
         Variant::FromText("y")},
        {Variant(), Variant(), Variant(), Variant(), Variant()},
    };
    const std::vector<std::string> fields = {"Code", "Body", "Stamp", "Bin", "Tail"};
    const std::string columns = "SELECT Id, Code, Body, Stamp, Bin, Tail FROM Cells";
    enum class Reading { DirectByName, PreparedByName, PreparedByNumber };
    for (Reading reading :
         {Reading::DirectByName, Reading::PreparedByName, Reading::PreparedByNumber}) {
        SCOPED_TRACE(static_cast<int>(reading));
        if (reading == Reading::DirectByName) {
            ASSERT_TRUE(m_pDoc->OpenQuery(columns + " ORDER BY Id", 0));
        } else {
            ASSERT_TRUE(m_pDoc->OpenBoundQuery(columns + " WHERE Id > ? ORDER BY Id",
                                               {Variant::FromI4(0)}, 0));
        }
        std::vector<int> numbers;
        for (const std::string& field : fields) {
            numbers.push_back(m_pDoc->GetFieldIndex(field));
        }
        std::vector<Variant> kept(fields.size());
        for (const std::vector<Variant>& row : expected) {
            ASSERT_FALSE(m_pDoc->IsEOF());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (reading == Reading::PreparedByNumber) {
                    m_pDoc->ReadFieldValue(numbers[i], kept[i]);
                } else {
                    kept[i] = m_pDoc->GetFieldValue(fields[i]);
                }
                EXPECT_EQ(kept[i], row[i])
                    << fields[i] << " of row " << m_pDoc->GetFieldValue("Id").ToText();
            }
            m_pDoc->MoveNext();
        }
        EXPECT_TRUE(m_pDoc->IsEOF());
        m_pDoc->CloseQuery();
    }
}

TEST_P(ServerTableDocTest, TheCatalogueListsTablesAndViewsOfTheCurrentSchemaByName) {
    CCatalogue catalogue(*m_pDoc);
    std::vector<std::string> tables = catalogue.TableNames();
    std::vector<std::string> expected = {"Cells",       "Keyed", "Named", "Numbers",
                                         "Order Items", "aXb",   "a_b"};
    if (GetParam().cQuote == '"') {
        // PostgreSQL folds unquoted names to lower case; the catalogue gives
        // them as the DBMS keeps them.
        expected = {"Order Items", "a_b", "axb", "cells", "keyed", "named", "numbers"};
    }
    EXPECT_EQ(tables, expected);
}

TEST_P(ServerTableDocTest, TheFieldsComeInTheirDeclaredOrderForExactlyTheTableNamed) {
    CCatalogue catalogue(*m_pDoc);
    std::vector<std::string> fields = catalogue.FieldNames("Order Items");
    EXPECT_EQ(fields, (std::vector<std::string>{"Item Id", "Mixed Case", "zeta"}));
    // '_' is no wildcard here: a_b's fields only, not aXb's.
    EXPECT_EQ(catalogue.FieldNames("a_b"), (std::vector<std::string>{"only_a_b"}));
    EXPECT_TRUE(catalogue.FieldNames("No Such Table").empty());
    EXPECT_TRUE(catalogue.FieldNames("").empty());
}

// SQLStatistics names a unique index of exactly the key column, its names
// matched as the DBMS folds them (PostgreSQL: unquoted to lower case); a key
// of two columns, a partial or expression index (PostgreSQL), an index that
// is not unique, a view and a name that is no table are not known unique.
// A column of the table declared NOT NULL (a primary key's among them) is
// known not NULL; a view's column over one, an expression and a name that is
// no table are not.
TEST_P(ServerTableDocTest, AKeyIsUniqueOrNotNullOnlyAsTheCatalogueDeclaresItsColumn) {
    struct Case {
        std::string strTable;
        std::string strKey;
        bool bUnique;
        bool bNotNull;
    };
    const Case cases[] = {
        {"Keyed", "A", true, false},
        {"Keyed", "a", true, false},
        {"Keyed", "Id", true, true},
        {"Keyed", Quoted("Mixed Key"), true, false},
        {"Keyed", "B", false, false},
        {"Keyed", "C", false, false},
        {"Keyed", "D", false, true},
        {"Keyed", "d", false, true},
        {"Keyed", "E", false, false},
        {"Keyed", "lower(B)", false, false},
        {"Keyed", "D + 0", false, false},
        {"Keyed", "A || ''", false, false},
        {"Keyed", Quoted("Mixed key"), false, false},
        {"Keyed k", "D", false, false},
        {"Named", "Id", false, false},
        {"Numbers", "Id", true, true},
        {"Nowhere", "A", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strTable + " by " + c.strKey);
        const KeyFacts facts = m_pDoc->DescribeKey(c.strTable, c.strKey);
        EXPECT_EQ(facts.bUnique, c.bUnique);
        EXPECT_EQ(facts.bNotNull, c.bNotNull);
        EXPECT_TRUE(m_pDoc->IsEOF());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerTableDocTest,
                         ::testing::Values(ServerCase{"PostgreSQL", SharedPostgresServer, '"',
                                                      "CREATE SCHEMA elsewhere"},
                                           ServerCase{"MariaDB", SharedMariaDbServer, '`', ""}),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(QueryDialectTest, EachDbmsGetsItsRowLimitAliasAndHints) {
    struct Case {
        const char* pDbms;
        const char* pQuote;
        std::string expectedText;
        std::string expectedAlias;
        std::string expectedHints;
        PlanDialect expectedPlan;
        std::string expectedFirstRow;  // a subquery's limit to one row, where it is a clause
        // The text of a prepared statement for 25 rows, and the keyset condition.
        std::string expectedBound;
        KeysetCondition expectedKeyset;
    };
    const std::string query = "SELECT * FROM T ORDER BY (a) ASC, id ASC";
    const Case cases[] = {
        {"Microsoft SQL Server", "\"", "SET ROWCOUNT 25\n\r" + query, "'it''s \"x\"'", "(INDEX = )",
         PlanDialect::None, "", "SET ROWCOUNT ?\n\r" + query, KeysetCondition::Runs},
        // PostgreSQL's one plan of a statement must know its limit.
        {"PostgreSQL", "\"", query + " LIMIT 25", "\"it's \"\"x\"\"\"", "", PlanDialect::PostgreSql,
         " LIMIT 1", query + " LIMIT 25", KeysetCondition::RowValue},
        {"MariaDB", "`", query + " LIMIT 25", "`it's \"x\"`", "", PlanDialect::MySql, " LIMIT 1",
         query + " LIMIT ?", KeysetCondition::SpeltOut},
        {"MySQL", "`", query + " LIMIT 25", "`it's \"x\"`", "", PlanDialect::MySql, " LIMIT 1",
         query + " LIMIT ?", KeysetCondition::SpeltOut},
        {"SQLite", "\"", query + " LIMIT 25", "\"it's \"\"x\"\"\"", "", PlanDialect::Sqlite,
         " LIMIT 1", query + " LIMIT ?", KeysetCondition::Runs},
        {"Oracle", "\"", query + " FETCH FIRST 25 ROWS ONLY", "\"it's \"\"x\"\"\"", "",
         PlanDialect::None, " FETCH FIRST 1 ROWS ONLY", query + " FETCH FIRST ? ROWS ONLY",
         KeysetCondition::Runs},
        {"DB2/LINUXX8664", "\"", query + " FETCH FIRST 25 ROWS ONLY", "\"it's \"\"x\"\"\"", "",
         PlanDialect::None, " FETCH FIRST 1 ROWS ONLY", query + " FETCH FIRST ? ROWS ONLY",
         KeysetCondition::Runs},
        {"Some DBMS", " ", query, "'it''s \"x\"'", "", PlanDialect::None, "", query,
         KeysetCondition::Runs},
    };
    for (const Case& c : cases) {
        CQueryDialect dialect = CQueryDialect::ForDbms(c.pDbms, c.pQuote);
        EXPECT_EQ(dialect.LimitedText(query, 25), c.expectedText) << c.pDbms;
        EXPECT_EQ(dialect.QuoteAlias("it's \"x\""), c.expectedAlias) << c.pDbms;
        EXPECT_EQ(dialect.DefaultHints(), c.expectedHints) << c.pDbms;
        EXPECT_EQ(dialect.GetPlanDialect(), c.expectedPlan) << c.pDbms;
        EXPECT_EQ(dialect.FirstRowClause(), c.expectedFirstRow) << c.pDbms;
        CQueryDialect::CountParameter count = CQueryDialect::CountParameter::None;
        EXPECT_EQ(dialect.BoundLimitedText(query, 25, count), c.expectedBound) << c.pDbms;
        EXPECT_EQ(count == CQueryDialect::CountParameter::None,
                  c.expectedBound.find('?') == std::string::npos)
            << c.pDbms;
        EXPECT_EQ(dialect.GetKeysetCondition(), c.expectedKeyset) << c.pDbms;
    }
}

// The view's prepared statements on PostgreSQL are planned once, for any
// values: a page move runs its statement without planning it again.
TEST(PostgresSessionTest, APreparedStatementKeepsOnePlan) {
    CTestDatabaseServer& server = SharedPostgresServer();
    server.Execute("DROP TABLE IF EXISTS Planned");
    server.Execute("CREATE TABLE Planned AS SELECT generate_series(1, 500) AS Id");
    COdbcConnection connection;
    connection.Open(server.ConnectionString());
    CSQLTableDoc doc(connection);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(doc.OpenBoundQuery("SELECT Id FROM Planned WHERE Id > ? ORDER BY Id",
                                       {Variant::FromI4(i * 10)}, 40));
        doc.CloseQuery();
    }
    ASSERT_TRUE(
        doc.OpenQuery("SELECT CONCAT(SUM(generic_plans), '/', SUM(custom_plans)) AS plans"
                      " FROM pg_prepared_statements WHERE statement LIKE '%FROM Planned%'",
                      0));
    EXPECT_EQ(doc.GetFieldValue("plans").ToText(), "8/0");
    doc.CloseQuery();
    // As the window does once it is idle: the view's transaction lets the table go.
    doc.EndIdleTransaction();
    server.Execute("DROP TABLE Planned");
}

TEST(QueryDialectTest, OnlyASelectGetsALimitClauseAndZeroMeansNoLimit) {
    CQueryDialect dialect = CQueryDialect::ForDbms("PostgreSQL", "\"");
    EXPECT_EQ(dialect.LimitedText("SELECT 1", 0), "SELECT 1");
    EXPECT_EQ(dialect.LimitedText("  select\n1", 3), "  select\n1 LIMIT 3");
    EXPECT_EQ(dialect.LimitedText("SELECTED", 3), "SELECTED");
    EXPECT_EQ(dialect.LimitedText("SHOW search_path", 3), "SHOW search_path");
    EXPECT_EQ(CQueryDialect::ForDbms("SQL Server", "\"").LimitedText("Q", 0),
              "SET ROWCOUNT 0\n\rQ");
}

// Microsoft SQL Server answers from its catalogue views, the name handed to OBJECT_ID in
// brackets part by part; Sybase, without those views, is not asked.
TEST(QueryDialectTest, SqlServerNamesTheTableToItsCatalogueInBrackets) {
    const CQueryDialect microsoft = CQueryDialect::ForDbms("Microsoft SQL Server", "\"");
    EXPECT_EQ(microsoft.GetUniqueKeys(), CQueryDialect::UniqueKeys::Query);
    EXPECT_EQ(CQueryDialect::ForDbms("Adaptive Server Enterprise", "\"").GetUniqueKeys(),
              CQueryDialect::UniqueKeys::None);
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Orders", "[Orders]"},
        {"sales.Orders", "[sales].[Orders]"},
        {"[Order Items]", "[Order Items]"},
        {"dbo.[a]]b.c]", "[dbo].[a]]b.c]"},
        {"\"x y\"", "[x y]"},
        {"db.dbo.Orders", std::nullopt},
    };
    for (const auto& [strTyped, expected] : cases) {
        SCOPED_TRACE(strTyped);
        const std::optional<std::vector<NamePart>> parts = SplitQualifiedName(strTyped);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(microsoft.UniqueIndexTable(strTyped, *parts), expected);
    }
}

}  // namespace
}  // namespace rowdeck::test
