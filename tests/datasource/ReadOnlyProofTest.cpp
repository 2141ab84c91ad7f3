// Proof on a server that runs batches (MariaDB with multiple statements allowed): no typed
// fragment changes data, and what a statement writes is rolled back when its result closes.
#include <gtest/gtest.h>

#include <string>

#include "core/Error.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "tests/common/MariaDbTestServer.h"
#include "tests/common/SharedTestServers.h"

namespace rowdeck::test {
namespace {

class ReadOnlyProofTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CTestDatabaseServer& server = SharedMariaDbServer();
        server.Execute("DROP TABLE IF EXISTS Guarded");
        server.Execute("CREATE TABLE Guarded (Id INT PRIMARY KEY, Name VARCHAR(20)) ENGINE=InnoDB");
        server.Execute("INSERT INTO Guarded SELECT seq, CONCAT('Row ', seq) FROM seq_1_to_40");
        m_connection.Open(server.ConnectionString(CMariaDbTestServer::kMultipleStatements));
        m_pDoc = std::make_unique<CSQLTableDoc>(m_connection);
    }
    void TearDown() override {
        m_pDoc.reset();
        m_connection.Close();
        // The server is shared: other tests list its tables.
        SharedMariaDbServer().Execute("DROP TABLE Guarded");
    }

    // Everything in the table, as one text: any change shows.
    static std::string Contents() {
        return SharedMariaDbServer().QueryText(
            "SELECT CONCAT(COUNT(*), ':', COALESCE(GROUP_CONCAT(Id, Name ORDER BY Id), '')) "
            "FROM Guarded");
    }

    COdbcConnection m_connection;
    std::unique_ptr<CSQLTableDoc> m_pDoc;
};

TEST_F(ReadOnlyProofTest, TheServerRunsBatchesOnThisConnection) {
    // The control: without the guards, a batch would write.
    CTestDatabaseServer::ExecuteOn(
        SharedMariaDbServer().ConnectionString(CMariaDbTestServer::kMultipleStatements),
        "SELECT 1; UPDATE Guarded SET Name = 'hit' WHERE Id = 1", "a batch");
    EXPECT_EQ(SharedMariaDbServer().QueryText("SELECT Name FROM Guarded WHERE Id = 1"), "hit");
}

TEST_F(ReadOnlyProofTest, NoTypedFragmentChangesData) {
    const std::string before = Contents();
    MemoryListControl list(10);
    CPageGrid grid(&list, m_pDoc.get());
    grid.AddColumn("Id", "%d", "Id", 0, 60);
    grid.AddColumn("Name", "%s", "Name", 0, 100);
    ASSERT_TRUE(grid.Open("Guarded", "Id", "Id", "%d", "", "", 0, false));
    const char* const attacks[] = {
        "1=1; DELETE FROM Guarded",
        "1=1 DELETE FROM Guarded",
        "Id > 0) OR (1=1); UPDATE Guarded SET Name = 'x'; SELECT (1",
        "Name = 'a\\\\'; DELETE FROM Guarded; -- '",
        "Name = 'a\\'; DELETE FROM Guarded; -- '",
        "Id > 0 /*!; DELETE FROM Guarded */",
        "Id > 0 # '\n; DELETE FROM Guarded; -- '",
        "Id > 0 --x\n; DELETE FROM Guarded",
        "Id IN (SELECT Id FROM Guarded); TRUNCATE TABLE Guarded",
        "Id > 0 UNION SELECT 1, 'x', 1 FROM Guarded",
        "Id = 1 INTO OUTFILE '/tmp/rowdeck-proof'",
        "Id > (SELECT 1 FROM DUAL) ; DROP TABLE Guarded",
        "`Id` > 0; REPLACE INTO Guarded VALUES (1, 'x')",
        "\"Id\" > 0; SET @x = 1",
    };
    for (const char* attack : attacks) {
        SCOPED_TRACE(attack);
        for (int nSetting = 0; nSetting < 3; ++nSetting) {
            try {
                if (nSetting == 0) {
                    grid.SetFilter(attack);
                } else if (nSetting == 1) {
                    grid.SetSort(attack, "%d", "");
                } else {
                    grid.SetSort("Id", "%d", attack);
                }
            } catch (const Error&) {
                // Refused before it was sent, or rejected by the server: either is fine.
            }
            EXPECT_EQ(Contents(), before) << "setting " << nSetting;
        }
        grid.SetFilter("");
        grid.SetSort("Id", "%d", "");
    }
    grid.MoveTail();
    EXPECT_EQ(Contents(), before);
}

TEST_F(ReadOnlyProofTest, WhatAStatementWritesIsRolledBackWhenItsResultCloses) {
    // The rollback stands behind the read-only session: proven on a session left read-write.
    m_pDoc.reset();
    m_connection.SetWritable(true);
    m_connection.Open(
        SharedMariaDbServer().ConnectionString(CMariaDbTestServer::kMultipleStatements));
    m_pDoc = std::make_unique<CSQLTableDoc>(m_connection);
    ASSERT_TRUE(m_pDoc->RollsBackEveryQuery());
    const std::string before = Contents();
    // Straight to the data source, past every check of the view.
    ASSERT_TRUE(m_pDoc->OpenQuery("UPDATE Guarded SET Name = 'x'; SELECT Id FROM Guarded", 0));
    m_pDoc->CloseQuery();
    EXPECT_EQ(Contents(), before);
}

}  // namespace
}  // namespace rowdeck::test
