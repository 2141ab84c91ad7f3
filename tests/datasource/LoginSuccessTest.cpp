// Tests of the login loop up to an open connection. No SQL Server is at hand, so the real SQLite
// ODBC driver is registered, for this process only, under the driver name "SQL Server".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SqliteHandle.h"
#include "errors/ErrorLog.h"
#include "tests/errors/WorkingDirectory.h"

namespace rowdeck {
namespace {

// The suite writes a driver list in which "SQL Server" leads to the system's SQLite library and
// points the driver manager to it. Each test gets a database file with one row and runs the login
// loop with a lambda as the prompt, typing the file's path as the database. One test goes from a
// failed attempt to an open connection and a query through it, and checks that the password is
// neither printed nor written to a file. The other closes the connection twice.
const char* const kPassword = "Secr3t Pa55word ";

// The Driver= line of the SQLite3 driver as the system registers it.
std::string SystemSqliteDriver() {
    std::string driver;
    // If the command cannot be run or prints no Driver= line, the result stays empty, and the
    // suite's setup stops on that.
    if (FILE* pOutput = popen("odbcinst -q -d -n SQLite3", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pOutput) != nullptr) {
            std::string text = line;
            if (text.rfind("Driver=", 0) == 0) {
                // The path starts at index 7, after "Driver=". For "Driver=/a" and a newline, the
                // last character kept is at index 8, so the length is 8 - 6 = 2, which gives "/a".
                driver = text.substr(7, text.find_last_not_of("\r\n") - 6);
            }
        }
        pclose(pOutput);
    }
    return driver;
}

class LoginSuccessTest : public ::testing::Test {
  protected:
    // Before the first ODBC call of the process: the driver manager reads
    // the driver list from ODBCSYSINI.
    static void SetUpTestSuite() {
        std::string driver = SystemSqliteDriver();
        ASSERT_FALSE(driver.empty()) << "the SQLite3 ODBC driver is not registered";
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char name[] = "/tmp/rowdeck-odbcinst-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        s_iniDirectory = name;
        std::ofstream ini(s_iniDirectory / "odbcinst.ini");
        ini << "[SQL Server]\nDescription=SQLite ODBC driver, for tests\nDriver=" << driver << "\n";
        // Closing writes out the buffered text, so the list is complete before the driver manager
        // reads it.
        ini.close();
        setenv("ODBCSYSINI", name, 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_iniDirectory); }

    void SetUp() override {
        m_strDatabase = (m_directory.Path() / "people.db").string();
        sqlite3* pRawDb = nullptr;
        const int nOpened = sqlite3_open(m_strDatabase.c_str(), &pRawDb);
        // sqlite3_open can hand back a handle even when it fails, so the handle gets its owner
        // before the assertion can leave the method.
        const SqliteConnection pDb(pRawDb);
        ASSERT_EQ(nOpened, SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb.get(),
                               "CREATE TABLE People (Id INTEGER, Name TEXT);"
                               "INSERT INTO People VALUES (1, 'Smith');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }

    static inline std::filesystem::path s_iniDirectory;
    // The connection is declared after the directory and so is destroyed before it.
    CWorkingDirectory m_directory;
    std::string m_strDatabase;
    COdbcConnection m_connection;
};

TEST_F(LoginSuccessTest, AFailedAttemptThenAnOpenConnection) {
    const std::string missing = (m_directory.Path() / "no-such-directory" / "x.db").string();
    std::vector<LoginValues> shown;
    std::vector<LoginValues> answers = {{"S  ", "reader ", kPassword, missing + " "},
                                        {"S", "reader", kPassword, m_strDatabase}};
    std::vector<bool> connecting;
    LoginValues values;

    testing::internal::CaptureStderr();
    LoginOutcome outcome =
        RunLoginLoop(m_connection, values,
                     {[&](LoginValues& v) {
                          shown.push_back(v);
                          if (shown.size() > answers.size()) {
                              return false;
                          }
                          v = answers[shown.size() - 1];
                          return true;
                      },
                      [&connecting](bool bConnecting) { connecting.push_back(bConnecting); }});
    std::string printed = testing::internal::GetCapturedStderr();

    ASSERT_EQ(outcome, LoginOutcome::Connected) << printed;
    EXPECT_TRUE(m_connection.IsOpen());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].strServer, "S");
    EXPECT_EQ(shown[1].strLoginID, "reader");
    EXPECT_EQ(shown[1].strDatabase, missing);
    EXPECT_EQ(shown[1].strPassword, "");
    EXPECT_EQ(connecting, (std::vector<bool>{true, false, true, false}));
    // Not kept after the connection opened.
    EXPECT_EQ(values.strPassword, "");
    EXPECT_EQ(values.strDatabase, m_strDatabase);

    EXPECT_EQ(printed, "[SQLite]connect failed\nSQLSTATE HY000, native error 14\n[SQLite]\n");
    EXPECT_EQ(WithoutStamps(ReadFileBytes(ErrorLogPath())),
              "<stamp>\r\n"
              "[SQLite]connect failed\r\nSQLSTATE HY000, native error 14\r\n"
              "[SQLite]\r\n\r\n");

    CSQLTableDoc doc(m_connection);
    ASSERT_TRUE(doc.OpenQuery("SELECT Name FROM People", 0));
    EXPECT_EQ(doc.GetFieldValue("Name"), Variant::FromText("Smith"));
    doc.CloseQuery();

    std::string written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_directory.Path())) {
        if (entry.is_regular_file()) {
            written += ReadFileBytes(entry.path());
        }
    }
    EXPECT_EQ(written.find("Secr3t"), std::string::npos);
    EXPECT_EQ(printed.find("Secr3t"), std::string::npos);
}

TEST_F(LoginSuccessTest, CloseEndsTheConnectionAndMayBeRepeated) {
    LoginValues values;
    bool bAsked = false;
    ASSERT_EQ(RunLoginLoop(m_connection, values,
                           {[&](LoginValues& v) {
                                if (bAsked) {
                                    return false;
                                }
                                bAsked = true;
                                v = {"S", "", "", m_strDatabase};
                                return true;
                            },
                            {}}),
              LoginOutcome::Connected);
    m_connection.Close();
    EXPECT_FALSE(m_connection.IsOpen());
    EXPECT_EQ(m_connection.GetNativeHandle(), nullptr);
    m_connection.Close();
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
}

}  // namespace
}  // namespace rowdeck
