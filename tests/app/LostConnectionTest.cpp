// A lost connection while browsing a real MariaDB server: reported, the login comes back with
// the values kept, and after the login the same table shows at the same row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLineEdit>

#include "app/MainFrame.h"
#include "app/RowdeckApp.h"
#include "app/SQLPageGrid.h"
#include "app/TableCommands.h"
#include "res/StringTable.h"
#include "tests/app/ModalDriver.h"
#include "tests/common/SharedTestServers.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

CRowdeckApp& App() {
    return *static_cast<CRowdeckApp*>(QCoreApplication::instance());
}

TEST(LostConnectionTest, TheServerGoneOffersTheLoginAndTheSameRowComesBack) {
    CTestDatabaseServer& server = SharedMariaDbServer();
    server.Execute("DROP TABLE IF EXISTS Lost");
    server.Execute("CREATE TABLE Lost (Id INT PRIMARY KEY, Name VARCHAR(20))");
    server.Execute("INSERT INTO Lost SELECT seq, CONCAT('Row ', seq) FROM seq_1_to_200");

    CommandLine commandLine;
    commandLine.bOdbc = true;
    commandLine.strConnectionString = server.ConnectionString();
    ModalDriver driver;
    driver.Then(Reject());  // the Open Table dialog of the start-up
    int nExitCode = -1;
    ASSERT_TRUE(App().InitInstance(commandLine, &nExitCode));
    CMainFrame& frame = *App().GetMainFrame();
    TableSetup setup;
    setup.columns = {{"Id", "%d", "Id", 0, 80}, {"Name", "%s", "Name", 0, 120}};
    setup.strTable = "Lost";
    setup.strDataField = "Id";
    setup.strOrderBy = "Id";
    setup.strOrderByFormat = "%d";
    frame.GetCommands().OpenTable(setup);
    ASSERT_TRUE(frame.GetView().IsOpen());
    frame.RunCommand(ID_NEXT_PAGE);
    frame.RunCommand(ID_NEXT_PAGE);
    ASSERT_GT(frame.GetList().GetItemCount(), 4);
    frame.GetView().SetCurrentItem(3);
    const int nCurrentId = frame.GetList().GetItemData(3);

    server.Stop();
    std::vector<std::string> errorLines;
    std::vector<std::string> loginShown;
    driver.Then([&](QWidget& dialog) {
        errorLines = ErrorLines(dialog);
        Accept()(dialog);
    });
    driver.Then([&](QWidget& dialog) {
        for (const char* pszEdit : {"connectionStringEdit", "loginIdEdit", "passwordEdit"}) {
            loginShown.push_back(dialog.findChild<QLineEdit*>(pszEdit)->text().toStdString());
        }
        server.Start();
        SetEdit(dialog, "passwordEdit", QString::fromStdString(server.Password()));
        Accept()(dialog);
    });
    frame.RunCommand(ID_TAIL);  // a move that must ask the server

    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(errorLines.size(), 3u);
    EXPECT_NE(errorLines[1].find("SQLSTATE"), std::string::npos) << errorLines[1];
    ASSERT_EQ(loginShown.size(), 3u);
    // The connection string and the login as before.
    EXPECT_NE(loginShown[0].find(std::to_string(server.Port())), std::string::npos)
        << loginShown[0];
    EXPECT_EQ(loginShown[1], server.Login());
    EXPECT_EQ(loginShown[2], "") << "the password is not kept";
    ASSERT_TRUE(frame.GetView().IsOpen());
    EXPECT_EQ(frame.GetDocumentTitle(), "Lost");
    const int nCurrent = frame.GetView().GetCurrentItem();
    ASSERT_GE(nCurrent, 0);
    EXPECT_EQ(frame.GetList().GetItemData(nCurrent), nCurrentId);
    // And the session goes on.
    frame.RunCommand(ID_HEAD);
    EXPECT_EQ(frame.GetList().GetItemData(0), 1);
    App().ExitInstance();
    server.Execute("DROP TABLE Lost");
}

}  // namespace
}  // namespace rowdeck::test
