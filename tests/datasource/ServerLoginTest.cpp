// The login loop on an ODBC connection string against the real PostgreSQL server: a string with
// its password connects before any prompt; without one, the prompt asks and a refusal comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Error.h"
#include "datasource/ConnectionString.h"
#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "errors/ReportError.h"
#include "tests/common/SharedTestServers.h"
#include "tests/errors/WorkingDirectory.h"

namespace rowdeck::test {
namespace {

// Collects each error handed to the reporter during a test, so the test can count the refusals and
// read their texts. SetErrorReporter gives back the reporter it replaces, and TearDown puts that
// one back.
class ServerLoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda holds this fixture's address, so it must not stay installed after the test
        // ends.
        m_previous = SetErrorReporter([this](const Error& error) { m_reported.push_back(error); });
    }
    void TearDown() override { SetErrorReporter(m_previous); }

    CWorkingDirectory m_directory;
    COdbcConnection m_connection;
    std::vector<Error> m_reported;
    ErrorReporter m_previous;
};

TEST_F(ServerLoginTest, AStringWithItsPasswordConnectsWithoutAPrompt) {
    CTestDatabaseServer& server = SharedPostgresServer();
    LoginValues values;
    values.bOdbc = true;
    // The split fills the three login fields of values, and its result decides whether the loop
    // tries to connect before asking.
    values.bTryBeforePrompt =
        SplitLoginAttributes(server.ConnectionString(), values.strConnectionString,
                             values.strLoginID, values.strPassword);
    int nPrompts = 0;
    // The comma operator counts the call before returning false, so a prompt shown by mistake
    // would still be seen in nPrompts.
    LoginOutcome outcome = RunLoginLoop(
        m_connection, values, {[&nPrompts](LoginValues&) { return ++nPrompts, false; }, {}});
    EXPECT_EQ(outcome, LoginOutcome::Connected);
    EXPECT_EQ(nPrompts, 0);
    EXPECT_TRUE(m_connection.IsOpen());
    EXPECT_EQ(m_connection.GetDbmsName(), "PostgreSQL");
    EXPECT_TRUE(values.strPassword.empty());
}

TEST_F(ServerLoginTest, AWrongPasswordIsReportedWithoutItAndThePromptAsksAgain) {
    CTestDatabaseServer& server = SharedPostgresServer();
    // The prefix makes this differ from the real password whatever that is.
    const std::string wrong = "Wr0ng" + server.Password();
    LoginValues values;
    values.bOdbc = true;
    values.bTryBeforePrompt =
        SplitLoginAttributes(server.ConnectionStringWithoutPassword(), values.strConnectionString,
                             values.strLoginID, values.strPassword);
    EXPECT_FALSE(values.bTryBeforePrompt);
    std::vector<LoginValues> shown;
    auto prompt = [&](LoginValues& v) {
        // The copy is taken before the password is filled in, so it keeps what the loop passed to
        // the prompt. The first call then makes the size 1 and answers wrong; the second makes it
        // 2 and answers right.
        shown.push_back(v);
        v.strPassword = shown.size() == 1 ? wrong : server.Password();
        return true;
    };
    EXPECT_EQ(RunLoginLoop(m_connection, values, {prompt, {}}), LoginOutcome::Connected);
    // Fatal on a mismatch, because shown[1] is read next.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].strConnectionString, values.strConnectionString);
    EXPECT_EQ(shown[1].strLoginID, server.Login());
    // The refused password must be cleared before the second prompt, while the login ID and
    // connection string stay.
    EXPECT_EQ(shown[1].strPassword, "");
    // One refusal gives one report; the successful second attempt adds none.
    ASSERT_EQ(m_reported.size(), 1u);
    for (const std::string& text :
         {m_reported[0].Description(), m_reported[0].ErrorMessage(), m_reported[0].Source()}) {
        EXPECT_EQ(text.find(wrong), std::string::npos) << text;
    }
    EXPECT_NE(m_reported[0].Description().find("password authentication failed"), std::string::npos)
        << m_reported[0].Description();
}

}  // namespace
}  // namespace rowdeck::test
