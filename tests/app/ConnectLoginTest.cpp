// The SQL Server login of the application against a loopback listener that accepts and never
// answers: the connect runs off the window thread, its notice cancels at once, and the
// application's own login time-out ends the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/BackgroundRunner.h"
#include "app/RowdeckApp.h"
#include "dialogs/ConnectingDlg.h"
#include "tests/app/ModalDriver.h"
#include "tests/common/TdsListener.h"

namespace rowdeck::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const kPassword = "Listener-Pa55";

CRowdeckApp& App() {
    return *static_cast<CRowdeckApp*>(QCoreApplication::instance());
}

// Presses Cancel in the connecting notice as soon as it shows and the
// listener holds the attempt.
class CNoticeCanceller : public QObject {
  public:
    explicit CNoticeCanceller(std::function<bool()> ready) : m_ready(std::move(ready)) { Poll(); }
    std::string strCaption;
    Clock::time_point pressed;
    bool bPressed = false;

  private:
    void Poll() {
        CConnectingDlg* pNotice = App().GetRunner().GetNotice();
        if (pNotice == nullptr || !m_ready()) {
            QTimer::singleShot(10, this, [this] { Poll(); });
            return;
        }
        strCaption = pNotice->findChild<QLabel*>("connectingText")->text().toStdString();
        pressed = Clock::now();
        bPressed = true;
        pNotice->findChild<QPushButton*>("cancelButton")->click();
    }
    std::function<bool()> m_ready;
};

class ConnectLoginTest : public ::testing::Test {
  protected:
    void TearDown() override { App().SetLoginTimeout(CRowdeckApp::kLoginTimeout); }

    // The login dialog filled with the listener as server, then OK.
    ModalDriver::Handler TypeLogin() const {
        const QString strServer = QStringLiteral("127.0.0.1,%1").arg(m_listener.Port());
        return [strServer](QWidget& dialog) {
            SetEdit(dialog, "serverEdit", strServer);
            SetEdit(dialog, "loginIdEdit", "sa");
            SetEdit(dialog, "passwordEdit", kPassword);
            SetEdit(dialog, "databaseEdit", "master");
            Accept()(dialog);
        };
    }
    // The login dialog as it comes back: what it shows, then Cancel.
    ModalDriver::Handler ReadLoginAndCancel(std::vector<std::string>& shown) const {
        return [&shown](QWidget& dialog) {
            for (const char* pszEdit :
                 {"serverEdit", "loginIdEdit", "passwordEdit", "databaseEdit"}) {
                shown.push_back(dialog.findChild<QLineEdit*>(pszEdit)->text().toStdString());
            }
            Reject()(dialog);
        };
    }

    CTdsListener m_listener{CTdsListener::Mode::Silent};
};

TEST_F(ConnectLoginTest, CancelInTheConnectingNoticeBringsTheLoginBackAtOnce) {
    ASSERT_TRUE(m_listener.Bound());
    std::vector<std::string> shownAgain;
    ModalDriver driver;
    driver.Then(TypeLogin());
    driver.Then(ReadLoginAndCancel(shownAgain));
    CNoticeCanceller canceller([this] { return m_listener.Connections() >= 1; });
    int nExitCode = -1;
    EXPECT_FALSE(App().InitInstance(CommandLine{}, &nExitCode));
    EXPECT_EQ(nExitCode, 0);
    ASSERT_TRUE(canceller.bPressed);
    EXPECT_EQ(canceller.strCaption, "Connecting to SQL Server...");
    // At once, while the listener still holds the attempt: nothing was reported.
    EXPECT_LT(Clock::now() - canceller.pressed, 3s);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_EQ(shownAgain,
              (std::vector<std::string>{"127.0.0.1," + std::to_string(m_listener.Port()), "sa", "",
                                        "master"}));
    EXPECT_GE(m_listener.Connections(), 1);
    EXPECT_EQ(m_listener.Received().find(kPassword), std::string::npos);
}

// An ODBC connection string may name any DBMS: the notice does not claim SQL Server.
TEST_F(ConnectLoginTest, AnOdbcConnectionStringIsNotAnnouncedAsSqlServer) {
    ASSERT_TRUE(m_listener.Bound());
    CommandLine commandLine;
    commandLine.bOdbc = true;
    commandLine.strConnectionString = "driver={SQL Server};server=127.0.0.1," +
                                      std::to_string(m_listener.Port()) +
                                      ";TDS_Version=7.4;UID=sa;PWD=" + kPassword;
    ModalDriver driver;
    driver.Then(Reject());  // the login that comes back after Cancel
    CNoticeCanceller canceller([this] { return m_listener.Connections() >= 1; });
    int nExitCode = -1;
    EXPECT_FALSE(App().InitInstance(commandLine, &nExitCode));
    ASSERT_TRUE(canceller.bPressed);
    EXPECT_EQ(canceller.strCaption, "Connecting to the data source...");
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(ConnectLoginTest, AServerThatNeverAnswersIsReportedWithinTheLoginTimeOut) {
    ASSERT_TRUE(m_listener.Bound());
    App().SetLoginTimeout(1500ms);
    std::vector<std::string> errorLines;
    std::vector<std::string> shownAgain;
    Clock::time_point reported;
    ModalDriver driver;
    driver.Then(TypeLogin());
    driver.Then([&](QWidget& dialog) {
        reported = Clock::now();
        errorLines = ErrorLines(dialog);
        Accept()(dialog);
    });
    driver.Then(ReadLoginAndCancel(shownAgain));
    const Clock::time_point start = Clock::now();
    int nExitCode = -1;
    EXPECT_FALSE(App().InitInstance(CommandLine{}, &nExitCode));
    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(errorLines.size(), 3u);
    // What to check first, then what happened.
    EXPECT_EQ(errorLines[0],
              "The server was not reached: check the Server field first (host, host,port or "
              "host\\instance) and that SQL Server takes TCP connections there.\n"
              "The server did not answer within 1500 ms (login time-out)");
    EXPECT_EQ(errorLines[1].rfind("SQLSTATE HYT00", 0), 0u) << errorLines[1];
    EXPECT_GE(reported - start, 1500ms);
    EXPECT_LT(reported - start, 1500ms + 5s);
    ASSERT_EQ(shownAgain.size(), 4u);
    EXPECT_EQ(shownAgain[2], "");
}

}  // namespace
}  // namespace rowdeck::test
