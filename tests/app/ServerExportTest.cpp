// What a rollback cannot undo, on real PostgreSQL and MariaDB servers: names on the export's
// command line stay names, and sequences and functions that write are refused by the read-only
// session itself, in the export and in the window, which both report it and go on.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDialog>

#include "app/ExportCommand.h"
#include "app/MainFrame.h"
#include "app/RowdeckApp.h"
#include "app/SQLPageGrid.h"
#include "app/TableCommands.h"
#include "res/StringTable.h"
#include "tests/app/ModalDriver.h"
#include "tests/common/MariaDbTestServer.h"
#include "tests/common/SharedTestServers.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

CRowdeckApp& App() {
    return *static_cast<CRowdeckApp*>(QCoreApplication::instance());
}

struct ServerCase {
    const char* pName;
    std::function<CTestDatabaseServer&()> server;
    // The set-up: pets(id, name) with five rows, sink(v), a sequence and a
    // function w() that writes into sink.
    std::vector<const char*> setUp;
    std::vector<const char*> tearDown;
    // One text that changes whenever the sequence or sink changes.
    const char* pState;
    // WHERE clauses that would write what no rollback undoes.
    std::vector<const char*> writes;
    // What the server says when it refuses them.
    const char* pRefusal;
    // Lets one text carry several statements, so that SQL pasted as a name could run.
    const char* pBatches;
};

void PrintTo(const ServerCase& c, std::ostream* pOut) {
    *pOut << c.pName;
}

class ServerExportTest : public ::testing::TestWithParam<ServerCase> {
  protected:
    void SetUp() override {
        for (const char* pSql : GetParam().tearDown) {
            Server().Execute(pSql);
        }
        for (const char* pSql : GetParam().setUp) {
            Server().Execute(pSql);
        }
        m_strState = State();
    }
    void TearDown() override {
        // The servers are shared: other tests list their tables.
        for (const char* pSql : GetParam().tearDown) {
            Server().Execute(pSql);
        }
    }
    CTestDatabaseServer& Server() const { return GetParam().server(); }
    std::string State() const { return Server().QueryText(GetParam().pState); }
    int Export(const std::vector<std::string>& options, std::string& strErr) const {
        std::vector<std::string> arguments = {"--odbc",
                                              Server().ConnectionString(GetParam().pBatches)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::ostringstream out;
        std::ostringstream err;
        const int nExitCode = RunExportCommand(arguments, out, err);
        strErr = err.str();
        return nExitCode;
    }

    std::string m_strState;
};

TEST_P(ServerExportTest, NamesOnTheCommandLineAreNamesNotSql) {
    std::string strErr;
    ASSERT_EQ(Export({"--table", "pets", "--data-field", "id", "--order-by", "id"}, strErr), 0)
        << strErr;
    const std::string kAttack = "; COMMIT; INSERT INTO sink(v) VALUES ('x'); SELECT 1";
    const std::vector<std::string> attacks[] = {
        {"--table", "pets" + kAttack, "--data-field", "id"},
        {"--table", "pets", "--data-field", "id" + kAttack},
        {"--table", "pets", "--data-field", "id", "--columns", "name" + kAttack},
    };
    for (const std::vector<std::string>& attack : attacks) {
        SCOPED_TRACE(attack[1] + " " + attack[3]);
        std::vector<std::string> options = attack;
        options.insert(options.end(), {"--order-by", "id"});
        EXPECT_EQ(Export(options, strErr), 1);
        EXPECT_EQ(State(), m_strState) << "nothing was written";
    }
}

TEST_P(ServerExportTest, TheExportReportsWhatTheReadOnlySessionRefuses) {
    for (const char* pWhere : GetParam().writes) {
        SCOPED_TRACE(pWhere);
        std::string strErr;
        EXPECT_EQ(
            Export({"--table", "pets", "--data-field", "id", "--order-by", "id", "--where", pWhere},
                   strErr),
            1);
        EXPECT_NE(strErr.find(GetParam().pRefusal), std::string::npos) << strErr;
        EXPECT_EQ(State(), m_strState);
    }
}

TEST_P(ServerExportTest, TheWindowReportsWhatTheReadOnlySessionRefusesAndGoesOn) {
    ModalDriver driver;
    driver.Then(Reject());  // the Open Table dialog
    CommandLine commandLine;
    commandLine.bOdbc = true;
    commandLine.strConnectionString = Server().ConnectionString();
    int nExitCode = -1;
    ASSERT_TRUE(App().InitInstance(commandLine, &nExitCode));
    CMainFrame& frame = *App().GetMainFrame();
    TableSetup setup;
    setup.columns = {{"id", "%d", "id", LVCFMT_RIGHT, 60}, {"name", "%s", "name", LVCFMT_LEFT, 80}};
    setup.strTable = "pets";
    setup.strDataField = "id";
    setup.strOrderBy = "id";
    setup.strOrderByFormat = "%d";
    frame.GetCommands().OpenTable(setup);
    ASSERT_TRUE(frame.GetView().IsOpen());
    for (const char* pWhere : GetParam().writes) {
        SCOPED_TRACE(pWhere);
        std::vector<std::string> lines;
        driver.Then([&](QWidget& dialog) {
            SetEdit(dialog, "whereEdit", pWhere);
            Accept()(dialog);
        });
        driver.Then([&](QWidget& dialog) {
            lines = ErrorLines(dialog);
            Accept()(dialog);
        });
        frame.RunCommand(ID_CALL_SETFILTER);
        EXPECT_EQ(driver.Pending(), 0);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[0].find(GetParam().pRefusal), std::string::npos) << lines[0];
        EXPECT_EQ(State(), m_strState);
        ASSERT_TRUE(frame.GetView().IsOpen());
        EXPECT_EQ(frame.GetList().GetItemData(0), 1) << "the page stays";
    }
    frame.RunCommand(ID_TAIL);
    EXPECT_EQ(frame.GetList().GetItemData(frame.GetList().GetItemCount() - 1), 5);
    App().ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerExportTest,
    ::testing::Values(
        ServerCase{"PostgreSQL",
                   SharedPostgresServer,
                   {"CREATE TABLE pets (id INTEGER PRIMARY KEY, name VARCHAR(10))",
                    "INSERT INTO pets VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')",
                    "CREATE TABLE sink (v VARCHAR(10))", "CREATE SEQUENCE s",
                    "CREATE FUNCTION w() RETURNS INTEGER AS"
                    " $$ INSERT INTO sink VALUES ('x') RETURNING 1 $$ LANGUAGE sql"},
                   {"DROP FUNCTION IF EXISTS w()", "DROP TABLE IF EXISTS pets, sink",
                    "DROP SEQUENCE IF EXISTS s"},
                   "SELECT (SELECT last_value || ':' || is_called FROM s) || '/' ||"
                   " (SELECT COUNT(*) FROM sink)",
                   {"id < 3 AND nextval('s') > 0", "id < 3 AND setval('s', 100) > 0",
                    "id < 3 AND w() = 1"},
                   "read-only transaction",
                   ""},
        ServerCase{
            "MariaDB",
            SharedMariaDbServer,
            {"CREATE TABLE pets (id INTEGER PRIMARY KEY, name VARCHAR(10)) ENGINE=InnoDB",
             "INSERT INTO pets VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')",
             "CREATE TABLE sink (v VARCHAR(10)) ENGINE=MyISAM", "CREATE SEQUENCE sq",
             "CREATE FUNCTION w() RETURNS INT MODIFIES SQL DATA"
             " BEGIN INSERT INTO sink VALUES ('x'); RETURN 1; END"},
            {"DROP FUNCTION IF EXISTS w", "DROP TABLE IF EXISTS pets, sink",
             "DROP SEQUENCE IF EXISTS sq"},
            "SELECT CONCAT((SELECT next_not_cached_value FROM sq), '/',"
            " (SELECT COUNT(*) FROM sink))",
            {"id < 3 AND NEXTVAL(sq) > 0", "id < 3 AND SETVAL(sq, 100) > 0", "id < 3 AND w() = 1"},
            "READ ONLY transaction",
            CMariaDbTestServer::kMultipleStatements}),
    [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
}  // namespace rowdeck::test
