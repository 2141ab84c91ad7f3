// A lost connection while browsing a real MariaDB server: reported, the login comes back with
// the values kept, and after the login the same table shows at the same row, with its filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/MainFrame.h"
#include "app/RowdeckApp.h"
#include "app/TableCommands.h"
#include "engine/PageGrid.h"
#include "res/StringTable.h"
#include "tests/app/ModalDriver.h"
#include "tests/common/SharedTestServers.h"
#include "view/FilterRow.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

CRowdeckApp& App() {
    return *static_cast<CRowdeckApp*>(QCoreApplication::instance());
}

// Table Lost on the server, and the application logged in to it with no table open.
void StartOnLostTable(CTestDatabaseServer& server, ModalDriver& driver) {
    server.Execute("DROP TABLE IF EXISTS Lost");
    server.Execute("CREATE TABLE Lost (Id INT PRIMARY KEY, Name VARCHAR(20))");
    server.Execute("INSERT INTO Lost SELECT seq, CONCAT('Row ', seq) FROM seq_1_to_200");
    CommandLine commandLine;
    commandLine.bOdbc = true;
    commandLine.strConnectionString = server.ConnectionString();
    driver.Then(Reject());  // the Open Table dialog of the start-up
    int nExitCode = -1;
    ASSERT_TRUE(App().InitInstance(commandLine, &nExitCode));
}

TableSetup LostTableSetup() {
    TableSetup setup;
    setup.columns = {{"Id", "%d", "Id", 0, 80}, {"Name", "%s", "Name", 0, 120}};
    setup.strTable = "Lost";
    setup.strDataField = "Id";
    setup.strOrderBy = "Id";
    setup.strOrderByFormat = "%d";
    return setup;
}

// The error dialog's lines, then the login's values as shown; the server comes back and the
// login is answered with its password.
void ExpectReportAndLogin(ModalDriver& driver, CTestDatabaseServer& server,
                          std::vector<std::string>& errorLines,
                          std::vector<std::string>& loginShown) {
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
}

void CheckReportAndLogin(CTestDatabaseServer& server, const std::vector<std::string>& errorLines,
                         const std::vector<std::string>& loginShown) {
    ASSERT_EQ(errorLines.size(), 3u);
    EXPECT_NE(errorLines[1].find("SQLSTATE"), std::string::npos) << errorLines[1];
    ASSERT_EQ(loginShown.size(), 3u);
    // The connection string and the login as before.
    EXPECT_NE(loginShown[0].find(std::to_string(server.Port())), std::string::npos)
        << loginShown[0];
    EXPECT_EQ(loginShown[1], server.Login());
    EXPECT_EQ(loginShown[2], "") << "the password is not kept";
}

TEST(LostConnectionTest, TheServerGoneOffersTheLoginAndTheSameRowComesBack) {
    CTestDatabaseServer& server = SharedMariaDbServer();
    ModalDriver driver;
    StartOnLostTable(server, driver);
    CMainFrame& frame = *App().GetMainFrame();
    frame.GetCommands().OpenTable(LostTableSetup());
    ASSERT_TRUE(frame.GetView().IsOpen());
    // A filter set after the Open (as a header click sets a sort) comes back too, and so does
    // the filter row's.
    ASSERT_TRUE(frame.GetView().SetFilter("Id > 10"));
    frame.UpdateCommandUI();
    QLineEdit* pBox = frame.GetFilterRow().GetBox(0);
    ASSERT_NE(pBox, nullptr);
    pBox->setFocus();
    QTest::keyClicks(pBox, "<=150");
    QTest::keyClick(pBox, Qt::Key_Return);
    ASSERT_FALSE(frame.GetView().GetSettings().rowFilter.IsEmpty());
    frame.RunCommand(ID_NEXT_PAGE);
    frame.RunCommand(ID_NEXT_PAGE);
    ASSERT_GT(frame.GetList().GetItemCount(), 4);
    frame.GetView().SetCurrentItem(3);
    const int nCurrentId = frame.GetList().GetItemData(3);

    server.Stop();
    std::vector<std::string> errorLines;
    std::vector<std::string> loginShown;
    ExpectReportAndLogin(driver, server, errorLines, loginShown);
    frame.RunCommand(ID_TAIL);  // a move that must ask the server

    EXPECT_EQ(driver.Pending(), 0);
    CheckReportAndLogin(server, errorLines, loginShown);
    ASSERT_TRUE(frame.GetView().IsOpen());
    EXPECT_EQ(frame.GetDocumentTitle(), "Lost");
    const int nCurrent = frame.GetView().GetCurrentItem();
    ASSERT_GE(nCurrent, 0);
    EXPECT_EQ(frame.GetList().GetItemData(nCurrent), nCurrentId);
    std::string strWhere;
    frame.GetView().GetFilter(strWhere);
    EXPECT_EQ(strWhere, "Id > 10");
    // What the box shows is what filters.
    EXPECT_EQ(frame.GetFilterRow().GetBox(0)->text(), "<=150");
    frame.RunCommand(ID_TAIL);
    EXPECT_EQ(frame.GetList().GetItemData(frame.GetList().GetItemCount() - 1), 150);
    // And the session goes on.
    frame.RunCommand(ID_HEAD);
    EXPECT_EQ(frame.GetList().GetItemData(0), 11);
    App().ExitInstance();
    server.Execute("DROP TABLE Lost");
}

// The Open Table dialog asks the catalogue for the fields of the chosen table while the server
// is gone: the dialog closes, and the browsing's road follows instead of the end of the process.
TEST(LostConnectionTest, TheServerGoneDuringOpenTableOffersTheLogin) {
    CTestDatabaseServer& server = SharedMariaDbServer();
    ModalDriver driver;
    StartOnLostTable(server, driver);
    CMainFrame& frame = *App().GetMainFrame();
    bool bClosedByItself = false;
    driver.Then([&](QWidget& dialog) {
        server.Stop();
        auto* pTables = dialog.findChild<QListWidget*>("tablesList");
        const QList<QListWidgetItem*> items = pTables->findItems("Lost", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        pTables->setCurrentItem(items.front());
        dialog.findChild<QPushButton*>("selectTableButton")->click();
        QCoreApplication::processEvents();
        bClosedByItself = !dialog.isVisible();
        if (dialog.isVisible()) {
            static_cast<QDialog&>(dialog).reject();
        }
    });
    std::vector<std::string> errorLines;
    std::vector<std::string> loginShown;
    ExpectReportAndLogin(driver, server, errorLines, loginShown);
    frame.RunCommand(ID_TABLE_OPEN);

    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_TRUE(bClosedByItself);
    CheckReportAndLogin(server, errorLines, loginShown);
    // Nothing was open before; the new session opens the table.
    EXPECT_FALSE(frame.GetView().IsOpen());
    frame.GetCommands().OpenTable(LostTableSetup());
    ASSERT_TRUE(frame.GetView().IsOpen());
    EXPECT_EQ(frame.GetList().GetItemData(0), 1);
    App().ExitInstance();
    server.Execute("DROP TABLE Lost");
}

}  // namespace
}  // namespace rowdeck::test
