// CSQLTableDoc through the real FreeTDS driver on the loopback TDS server: the login and its
// refusal, SQL Server's types, the catalogue from SysObjects and SysColumns, Cancel, a lost
// connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Error.h"
#include "datasource/Catalogue.h"
#include "datasource/ConnectionString.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "tests/common/SharedTestServers.h"

namespace rowdeck::test {
namespace {

using namespace std::chrono_literals;

// The connection string the login dialog builds for the server.
std::string DialogConnectionString(const CTdsTestServer& server) {
    return BuildConnectionString("127.0.0.1," + std::to_string(server.Port()), server.Database());
}

std::vector<std::string> ReadColumn(CTableDoc& doc, const std::string& field) {
    std::vector<std::string> values;
    while (doc.IsEOF() == 0) {
        values.push_back(doc.GetFieldValue(field).ToText());
        doc.MoveNext();
    }
    doc.CloseQuery();
    return values;
}

class SqlServerSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_connection.Open(DialogConnectionString(Server()), Server().Login(), Server().Password());
        m_pDoc = std::make_unique<CSQLTableDoc>(m_connection);
    }
    void TearDown() override {
        m_pDoc.reset();
        m_connection.Close();
    }
    static CTdsTestServer& Server() { return SharedTdsServer(); }

    COdbcConnection m_connection;
    std::unique_ptr<CSQLTableDoc> m_pDoc;
};

TEST_F(SqlServerSessionTest, TheDialogsConnectionStringLogsInToSqlServer) {
    EXPECT_EQ(m_connection.GetDbmsName(), "Microsoft SQL Server");
    EXPECT_TRUE(m_pDoc->UsesRowCountPrefix());
    m_pDoc->OpenQuery("SELECT DB_NAME() AS Name", 0);
    EXPECT_EQ(ReadColumn(*m_pDoc, "Name"), std::vector<std::string>{Server().Database()});
}

TEST_F(SqlServerSessionTest, AWrongPasswordGetsSqlServersLoginFailed) {
    COdbcConnection other;
    try {
        other.Open(DialogConnectionString(Server()), Server().Login(), "not-the-password");
        FAIL() << "a wrong password logged in";
    } catch (const DatabaseError& error) {
        EXPECT_NE(error.Description().find("Login failed for user '" + Server().Login() + "'."),
                  std::string::npos)
            << error.Description();
        EXPECT_NE(error.ErrorMessage().find("native error 18456"), std::string::npos)
            << error.ErrorMessage();
        EXPECT_EQ(error.Description().find("not-the-password"), std::string::npos);
    }
}

TEST_F(SqlServerSessionTest, ValuesKeepSqlServersTypes) {
    Server().Execute("DROP TABLE IF EXISTS Typed");
    Server().Execute(
        "CREATE TABLE Typed (Id INT, Big BIGINT, Amount DECIMAL(30, 10), Stamp DATETIME2(7),"
        " Day DATE, Flag BIT, Ratio FLOAT, Name NVARCHAR(40), Body NVARCHAR(MAX))");
    const std::string body(5000, 'x');
    Server().Execute(
        "INSERT INTO Typed VALUES (1, 9007199254740993, 12345.0123456789,"
        " '2024-01-17 13:37:19.1234567', '2024-02-10', 1, 0.5, N'\xC3\xA9t\xC3\xA9 "
        "\xF0\x9F\x98\x80',"
        " N'" +
        body + "')");
    m_pDoc->OpenQuery("SELECT * FROM Typed", 0);
    ASSERT_EQ(m_pDoc->IsEOF(), 0);
    EXPECT_EQ(m_pDoc->GetFieldValue("Id").GetType(), VariantType::I4);
    EXPECT_EQ(m_pDoc->GetFieldValue("Big").ToText(), "9007199254740993");
    EXPECT_EQ(m_pDoc->GetFieldValue("Amount").ToText(), "12345.0123456789");
    const Variant stamp = m_pDoc->GetFieldValue("Stamp");
    ASSERT_EQ(stamp.GetType(), VariantType::Date);
    EXPECT_EQ(stamp.GetDate().nNanosecond, 123456700);
    EXPECT_EQ(m_pDoc->GetFieldValue("Day").GetType(), VariantType::Date);
    EXPECT_EQ(m_pDoc->GetFieldValue("Flag").GetType(), VariantType::Bool);
    EXPECT_EQ(m_pDoc->GetFieldValue("Ratio").ToText(), "0.5");
    EXPECT_EQ(m_pDoc->GetFieldValue("Name").ToText(), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(m_pDoc->GetFieldValue("Body").ToText(), body);
    m_pDoc->CloseQuery();
}

TEST_F(SqlServerSessionTest, EveryDateOfAColumnReadsInTheColumnsShape) {
    Server().Execute("DROP TABLE IF EXISTS Stamps");
    Server().Execute(
        "CREATE TABLE Stamps (Id INT, Fine DATETIME2(7), Old DATETIME, Day DATE, Whole "
        "DATETIME2(0))");
    Server().Execute(
        "INSERT INTO Stamps VALUES (1, '2024-01-17', '2024-01-17', '2024-01-17', '2024-01-17'),"
        " (2, '2024-02-10 13:37:19.5', '2024-02-10 13:37:19.5', '2024-02-10',"
        " '2024-02-10 13:37:19')");
    m_pDoc->OpenQuery("SELECT Fine, Old, Day, Whole FROM Stamps ORDER BY Id", 0);
    std::vector<std::string> texts;
    while (!m_pDoc->IsEOF()) {
        for (const char* pszField : {"Fine", "Old", "Day", "Whole"}) {
            texts.push_back(m_pDoc->GetFieldValue(pszField).ToText());
        }
        m_pDoc->MoveNext();
    }
    m_pDoc->CloseQuery();
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "2024-01-17 00:00:00.0000000", "2024-01-17 00:00:00.000", "2024-01-17",
                         "2024-01-17 00:00:00", "2024-02-10 13:37:19.5000000",
                         "2024-02-10 13:37:19.500", "2024-02-10", "2024-02-10 13:37:19"}));
}

// Schema sales of the shared server, made once.
void MakeSalesSchema(CTdsTestServer& server) {
    static bool bSchemaMade = false;
    if (!bSchemaMade) {
        server.Execute("CREATE SCHEMA sales");
        bSchemaMade = true;
    }
}

TEST_F(SqlServerSessionTest, TheCatalogueListsTablesAndViewsOfEverySchemaAsSql) {
    MakeSalesSchema(Server());
    for (const char* pszDrop :
         {"DROP VIEW IF EXISTS ListedView", "DROP TABLE IF EXISTS Listed",
          "DROP TABLE IF EXISTS sales.Listed", "DROP TABLE IF EXISTS [Order Details]",
          "DROP TABLE IF EXISTS sales.[Odd Name]"}) {
        Server().Execute(pszDrop);
    }
    Server().Execute("CREATE TABLE Listed (Zeta INT, Alpha NVARCHAR(5), Mid INT)");
    Server().Execute("CREATE TABLE sales.Listed (Other INT, Alpha INT)");
    Server().Execute("CREATE TABLE [Order Details] (B INT, A INT)");
    Server().Execute("CREATE TABLE sales.[Odd Name] (X INT)");
    Server().Execute("CREATE VIEW ListedView AS SELECT Mid, Zeta FROM Listed");
    const CCatalogue catalogue(*m_pDoc);
    const std::vector<std::string> tables = catalogue.TableNames();
    auto at = [&tables](const std::string& name) {
        return std::find(tables.begin(), tables.end(), name) - tables.begin();
    };
    for (const char* pszName :
         {"Listed", "ListedView", "[Order Details]", "sales.Listed", "sales.[Odd Name]"}) {
        EXPECT_LT(at(pszName), static_cast<long>(tables.size())) << pszName << " is not listed";
    }
    EXPECT_LT(at("[Order Details]"), at("sales.Listed")) << "the default schema comes first";
    const std::vector<std::string> listed = {"Zeta", "Alpha", "Mid"};
    EXPECT_EQ(catalogue.FieldNames("Listed"), listed);
    EXPECT_EQ(catalogue.FieldNames("dbo.Listed"), listed);
    EXPECT_EQ(catalogue.FieldNames("sales.Listed"), (std::vector<std::string>{"Other", "Alpha"}));
    EXPECT_EQ(catalogue.FieldNames("[Order Details]"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(catalogue.FieldNames("Order Details"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(catalogue.FieldNames("sales.[Odd Name]"), (std::vector<std::string>{"X"}));
    EXPECT_EQ(catalogue.FieldNames("ListedView"), (std::vector<std::string>{"Mid", "Zeta"}));
    EXPECT_TRUE(catalogue.FieldNames("NoSuchTable").empty());
}

// A key is unique only under a unique index or constraint of that one column that no filter
// limits, not NULL only as a column of a table declared so, and the table keyed when it has a
// primary key; the name resolves as a query's would, in its schema and brackets.
TEST_F(SqlServerSessionTest, AKeyIsUniqueOrNotNullOnlyAsTheCatalogueDeclaresItsColumn) {
    MakeSalesSchema(Server());
    for (const char* pszDrop :
         {"DROP VIEW IF EXISTS KeyedView", "DROP TABLE IF EXISTS Keyed",
          "DROP TABLE IF EXISTS Loose", "DROP TABLE IF EXISTS sales.[Key Items]"}) {
        Server().Execute(pszDrop);
    }
    Server().Execute(
        "CREATE TABLE Keyed (Id INT PRIMARY KEY, A INT UNIQUE, B INT, C INT, D INT NOT NULL,"
        " F INT, UNIQUE (B, C))");
    Server().Execute("CREATE UNIQUE INDEX Keyed_F ON Keyed (F) WHERE F > 0");
    Server().Execute("CREATE VIEW KeyedView AS SELECT Id, D FROM Keyed");
    Server().Execute("CREATE TABLE Loose (X INT NOT NULL UNIQUE)");
    Server().Execute("CREATE TABLE sales.[Key Items] (Id INT PRIMARY KEY)");
    struct Case {
        std::string strTable;
        std::string strKey;
        bool bUnique;
        bool bNotNull;
        bool bTableKeyed;
    };
    const Case cases[] = {
        {"Keyed", "Id", true, true, true},
        {"Keyed", "[Id]", true, true, true},
        {"dbo.Keyed", "Id", true, true, true},
        {"Keyed", "A", true, false, true},
        {"Keyed", "B", false, false, true},
        {"Keyed", "C", false, false, true},
        {"Keyed", "D", false, true, true},
        {"Keyed", "F", false, false, true},
        {"Keyed", "Id + 0", false, false, false},
        {"KeyedView", "Id", false, false, false},
        {"KeyedView", "D", false, false, false},
        {"Loose", "X", true, true, false},
        {"sales.[Key Items]", "Id", true, true, true},
        {"[Key Items]", "Id", false, false, false},
        {"elsewhere.dbo.Keyed", "Id", false, false, false},
        {"Nowhere", "Id", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strTable + " by " + c.strKey);
        const KeyFacts facts = m_pDoc->DescribeKey(c.strTable, c.strKey);
        EXPECT_EQ(facts.bUnique, c.bUnique);
        EXPECT_EQ(facts.bNotNull, c.bNotNull);
        EXPECT_EQ(facts.bTableKeyed, c.bTableKeyed);
        EXPECT_TRUE(m_pDoc->IsEOF());
    }
}

// The requests a step of the test cost, by kind, and in all.
struct RequestDelta {
    std::map<std::string, long> before = SharedTdsServer().RequestCounts();
    long nBefore = SharedTdsServer().RoundTrips();

    long RoundTrips() const { return SharedTdsServer().RoundTrips() - nBefore; }
    long Of(const std::string& kind) const {
        const auto then = before.find(kind);
        return SharedTdsServer().RequestCounts()[kind] - (then == before.end() ? 0 : then->second);
    }
};

// Once its texts are prepared, a page move is one execution per query: no preparing again
// (text parameters are declared alike whatever their length), no transaction around each
// query, no attention for a result read to its end. The rollback comes when the view closes.
TEST_F(SqlServerSessionTest, APageMoveCostsAtMostTwoRequestsOnceItsTextsArePrepared) {
    Server().Execute("DROP TABLE IF EXISTS Paged");
    Server().Execute("CREATE TABLE Paged (Id INT PRIMARY KEY, Name NVARCHAR(20))");
    std::string values;
    for (int i = 1; i <= 400; ++i) {
        // Runs of three equal names, of lengths that differ from run to run.
        values += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ", N'" +
                  std::string(1 + (i / 3) % 7, 'n') + std::to_string(1000 + i / 3) + "')";
    }
    Server().Execute("INSERT INTO Paged VALUES " + values);
    MemoryListControl list(10);
    CPageGrid grid(&list, m_pDoc.get());
    grid.AddColumn("Id", "%d", "Id", 0, 50);
    grid.AddColumn("Name", "%s", "Name", 0, 100);
    ASSERT_TRUE(grid.Open("Paged", "Id", "Name", "%s", "", "", 0, false));
    auto nextPage = [&] {
        grid.SetCurrentItem(list.GetItemCount() - 1);
        grid.MoveNextPage();
    };
    nextPage();
    nextPage();
    RequestDelta all;
    for (int nMove = 0; nMove < 12; ++nMove) {
        RequestDelta move;
        nextPage();
        EXPECT_LE(move.RoundTrips(), 2) << "move " << nMove;
    }
    EXPECT_EQ(all.Of("rpc:sp_prepexec") + all.Of("rpc:sp_unprepare"), 0);
    EXPECT_EQ(all.Of("transaction"), 0);
    EXPECT_EQ(all.Of("attention"), 0);
    // A seek's text parameter is declared alike whatever its length: the second seek runs
    // the texts the first prepared.
    CTableRow found;
    ASSERT_TRUE(grid.SeekItem(Variant::FromText("nn10"), found));
    RequestDelta secondSeek;
    ASSERT_TRUE(grid.SeekItem(Variant::FromText("nn1008"), found));
    EXPECT_EQ(secondSeek.Of("rpc:sp_prepexec") + secondSeek.Of("rpc:sp_unprepare"), 0);
    RequestDelta closing;
    grid.Close();
    EXPECT_EQ(closing.Of("transaction:rollback"), 1) << "the view's transaction ends with it";
}

// A decimal parameter is declared once at the widest scale its values have needed: a value of
// a smaller scale runs the prepared text as it is, and every value compares exactly (a value
// cut to the declared scale would find 12.1's row for 12.125).
TEST_F(SqlServerSessionTest, DecimalParametersOfSmallerScalesKeepTheDeclarationAndStayExact) {
    Server().Execute("DROP TABLE IF EXISTS Amounts");
    Server().Execute("CREATE TABLE Amounts (Id INT, Amount DECIMAL(12, 4))");
    Server().Execute(
        "INSERT INTO Amounts VALUES (1, 12.125), (2, 1.5), (3, 7), (4, -0.25), (5, 12.1),"
        " (6, 12.13), (7, 1.0625)");
    const auto idOf = [this](const char* pszAmount) {
        m_pDoc->OpenBoundQuery("SELECT Id FROM Amounts WHERE Amount = ?",
                               {Variant::FromDecimal(pszAmount)}, 0);
        return ReadColumn(*m_pDoc, "Id");
    };
    const auto preparations = [](const RequestDelta& delta) {
        return delta.Of("rpc:sp_prepare") + delta.Of("rpc:sp_prepexec") +
               delta.Of("rpc:sp_unprepare");
    };
    ASSERT_EQ(idOf("12.125"), std::vector<std::string>{"1"});
    const std::vector<std::pair<const char*, const char*>> narrower = {
        {"1.5", "2"}, {"7", "3"}, {"-0.25", "4"}, {"12.1", "5"}, {"12.13", "6"}, {"007.000", "3"}};
    RequestDelta sameScale;
    for (const auto& [pszAmount, pszId] : narrower) {
        EXPECT_EQ(idOf(pszAmount), std::vector<std::string>{pszId}) << pszAmount;
    }
    EXPECT_EQ(preparations(sameScale), 0) << "a smaller scale declared the parameter again";
    // A wider scale is declared once more; the narrower values fit that declaration too.
    EXPECT_EQ(idOf("1.0625"), std::vector<std::string>{"7"});
    RequestDelta widened;
    for (const auto& [pszAmount, pszId] : narrower) {
        EXPECT_EQ(idOf(pszAmount), std::vector<std::string>{pszId}) << pszAmount;
    }
    EXPECT_EQ(idOf("12.125"), std::vector<std::string>{"1"});
    EXPECT_EQ(preparations(widened), 0);
}

// What a statement might write stays in the view's transaction and is rolled back when the
// view lets its statements go.
TEST_F(SqlServerSessionTest, AWriteIsRolledBackWhenTheViewLetsGo) {
    Server().Execute("DROP TABLE IF EXISTS Kept");
    Server().Execute("CREATE TABLE Kept (Id INT)");
    ASSERT_TRUE(m_pDoc->RollsBack());
    EXPECT_FALSE(m_pDoc->RollsBackEveryQuery());
    m_pDoc->OpenQuery("INSERT INTO Kept VALUES (1)", 0);
    m_pDoc->CloseQuery();
    m_pDoc->ReleasePreparedStatements();
    EXPECT_EQ(Server().QueryText("SELECT COUNT(*) FROM Kept"), "0");
}

TEST_F(SqlServerSessionTest, AnErrorOfTheServerCarriesItsNumber) {
    try {
        m_pDoc->OpenQuery("SELECT Id FROM NoSuchTable", 0);
        FAIL() << "an unknown table was read";
    } catch (const DatabaseError& error) {
        EXPECT_NE(error.Description().find("Invalid object name 'NoSuchTable'."), std::string::npos)
            << error.Description();
        EXPECT_NE(error.ErrorMessage().find("native error 208"), std::string::npos)
            << error.ErrorMessage();
    }
    m_pDoc->OpenQuery("SELECT 7 AS Seven", 0);
    EXPECT_EQ(ReadColumn(*m_pDoc, "Seven"), std::vector<std::string>{"7"});
}

// The query's own SET ROWCOUNT lets the server send on past the row limit, into a row that
// fails on the server, so the close reads into the failure. It is reported, and the query is
// closed all the same: the view's transaction ends when the window is idle, and the next
// query runs.
TEST_F(SqlServerSessionTest, AFailureWhileTheCloseReadsOnIsReportedAndTheQueryStillCloses) {
    Server().Execute("DROP TABLE IF EXISTS Docs");
    Server().Execute("CREATE TABLE Docs (Id INT, Doc NVARCHAR(20))");
    Server().Execute("INSERT INTO Docs VALUES (1, N'{}'), (2, N'not json')");
    ASSERT_TRUE(
        m_pDoc->OpenBoundQuery("SET ROWCOUNT 0\nSELECT Id, json(Doc) AS J FROM Docs WHERE Id > ?",
                               {Variant::FromI4(0)}, 1));
    try {
        m_pDoc->CloseQuery();
        ADD_FAILURE() << "the failing row went unreported";
    } catch (const DatabaseError& error) {
        EXPECT_NE(error.Description().find("malformed JSON"), std::string::npos)
            << error.Description();
    }
    RequestDelta idle;
    m_pDoc->EndIdleTransaction();
    EXPECT_EQ(idle.Of("transaction:rollback"), 1);
    m_pDoc->OpenQuery("SELECT 7 AS Seven", 0);
    EXPECT_EQ(ReadColumn(*m_pDoc, "Seven"), std::vector<std::string>{"7"});
}

TEST_F(SqlServerSessionTest, CancelSendsAnAttentionAndTheSessionGoesOn) {
    const long nAttentions = Server().RequestCounts()["attention"];
    const auto started = std::chrono::steady_clock::now();
    auto held = std::async(std::launch::async, [this] {
        m_pDoc->OpenQuery("WAITFOR DELAY '00:00:30'\nSELECT 1 AS One", 0);
    });
    std::this_thread::sleep_for(300ms);
    m_pDoc->Cancel();
    ASSERT_EQ(held.wait_for(10s), std::future_status::ready) << "Cancel did not end the query";
    EXPECT_THROW(held.get(), Error);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(Server().RequestCounts()["attention"], nAttentions + 1);
    m_pDoc->OpenQuery("SELECT 2 AS Two", 0);
    EXPECT_EQ(ReadColumn(*m_pDoc, "Two"), std::vector<std::string>{"2"});
}

TEST_F(SqlServerSessionTest, ALostConnectionIsReportedAsLost) {
    Server().Stop();
    EXPECT_THROW(m_pDoc->OpenQuery("SELECT 1 AS One", 0), ConnectionLostError);
    Server().Start();
    COdbcConnection again;
    again.Open(DialogConnectionString(Server()), Server().Login(), Server().Password());
    EXPECT_TRUE(again.IsOpen());
}

// The link goes while the view waits with its transaction open: the rollback that ends the
// transaction finds it lost, and so does the catalogue's sample of a table's row (which gives
// up quietly on any other failure).
TEST_F(SqlServerSessionTest, ALinkLostWhileTheViewWaitsIsFoundLostByWhatComesNext) {
    Server().Execute("DROP TABLE IF EXISTS Sampled");
    Server().Execute("CREATE TABLE Sampled (Id INT)");
    struct Case {
        const char* pszNext;
        std::function<void(CTableDoc&)> next;
    };
    const std::vector<Case> cases = {
        {"the view lets its statements go",
         [](CTableDoc& doc) { doc.ReleasePreparedStatements(); }},
        {"the window is idle", [](CTableDoc& doc) { doc.EndIdleTransaction(); }},
        {"the catalogue samples a row",
         [](CTableDoc& doc) { CCatalogue(doc).SampleRow("Sampled", {"Id"}); }},
    };
    for (const Case& waiting : cases) {
        SCOPED_TRACE(waiting.pszNext);
        COdbcConnection connection;
        connection.Open(DialogConnectionString(Server()), Server().Login(), Server().Password());
        CSQLTableDoc doc(connection);
        doc.OpenQuery("SELECT 1 AS One", 0);
        doc.CloseQuery();
        Server().Stop();
        EXPECT_THROW(waiting.next(doc), ConnectionLostError);
        Server().Start();
    }
}

// The link breaks while a row is read: the server stops with most of a row larger than the
// sockets' buffers unsent. A fetch reads into it, and so does the close of a query at its row
// limit whose own SET ROWCOUNT let the server send on. Each is a lost link, and so is the
// next query.
TEST_F(SqlServerSessionTest, ALinkLostInTheMiddleOfARowIsReportedAsLost) {
    Server().Execute("DROP TABLE IF EXISTS Huge");
    Server().Execute("CREATE TABLE Huge (Id INT, Body NVARCHAR(MAX))");
    Server().Execute("INSERT INTO Huge VALUES (1, N'small')");
    Server().Execute("INSERT INTO Huge SELECT 2, printf('%.*c', 8000000, 'x')");
    struct Case {
        const char* pszReading;
        int nRowLimit;
        std::function<void(CTableDoc&)> read;
    };
    const std::vector<Case> cases = {
        {"the next row", 0, [](CTableDoc& doc) { doc.MoveNext(); }},
        {"the close past the row limit", 1, [](CTableDoc& doc) { doc.CloseQuery(); }},
    };
    for (const Case& reading : cases) {
        SCOPED_TRACE(reading.pszReading);
        COdbcConnection connection;
        connection.Open(DialogConnectionString(Server()), Server().Login(), Server().Password());
        CSQLTableDoc doc(connection);
        ASSERT_TRUE(doc.OpenBoundQuery("SET ROWCOUNT 0\nSELECT Id, Body FROM Huge WHERE Id > ?",
                                       {Variant::FromI4(0)}, reading.nRowLimit));
        Server().Stop();
        const auto expectLost = [&doc](const std::function<void()>& step) {
            try {
                step();
                ADD_FAILURE() << "nothing failed";
            } catch (const ConnectionLostError&) {
            } catch (const DatabaseError& error) {
                ADD_FAILURE() << "not lost: " << error.Description() << " (" << error.ErrorMessage()
                              << ")";
            }
        };
        expectLost([&] { reading.read(doc); });
        expectLost([&doc] { doc.OpenQuery("SELECT 1 AS One", 0); });
        Server().Start();
    }
}

// Every printable ASCII character, in one password.
std::string PrintableAscii() {
    std::string text;
    for (char c = 0x20; c < 0x7F; ++c) {
        text += c;
    }
    return text;
}

TEST(SqlServerPasswordTest, AnyPasswordTheServerAcceptsLogsIn) {
    CTdsTestServer& server = SharedTdsServer();
    const std::string original = server.Password();
    const std::vector<std::string> passwords = {"S3cret;pw",
                                                "Pw;x}y",
                                                "{braced}",
                                                " lead",
                                                "trail ",
                                                " both ",
                                                "a}b",
                                                "a}}b",
                                                "x};y",
                                                "};",
                                                "{",
                                                "}",
                                                ";",
                                                "=",
                                                "a=b;c=d",
                                                PrintableAscii(),
                                                "p\xC3\xA4ssw\xC3\xB6rd",
                                                "\xE5\xAF\x86\xE7\xA0\x81",
                                                "smile \xF0\x9F\x98\x80"};
    for (const std::string& password : passwords) {
        SCOPED_TRACE("password [" + password + "]");
        server.ChangePassword(password);
        COdbcConnection connection;
        try {
            connection.Open(DialogConnectionString(server), server.Login(), password);
        } catch (const DatabaseError& error) {
            ADD_FAILURE() << error.Description();
        }
        EXPECT_TRUE(connection.IsOpen());
    }
    server.ChangePassword(original);
}

}  // namespace
}  // namespace rowdeck::test
