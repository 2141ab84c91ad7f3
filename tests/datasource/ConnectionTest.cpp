// Tests of the connection string, the connection and the login loop against FreeTDS ("SQL Server").
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/Error.h"
#include "datasource/ConnectionString.h"
#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "errors/ErrorLog.h"
#include "tests/errors/WorkingDirectory.h"

namespace rowdeck {
namespace {

// Tests search the printed text, the files and the error texts for this value, so it must not
// occur there by chance.
const char* const kPassword = "Secr3t Pa55word";

// A TCP port on 127.0.0.1 that nothing listens on: bound once to learn a free
// number, then closed again.
int UnusedPort() {
    int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, which asks the system for a free port; getsockname then tells which one
    // it gave.
    bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t nLength = sizeof address;
    getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
    close(nSocket);
    return ntohs(address.sin_port);
}

// Listens on 127.0.0.1 and counts the connections made to it, closing each
// at once so that the client fails fast.
class CCountingListener {
  public:
    CCountingListener() {
        m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t nLength = sizeof address;
        getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        // The socket listens before the thread starts, so a client can connect as soon as the
        // constructor returns, even if accept has not been reached.
        listen(m_nSocket, 8);
        m_thread = std::thread([this] {
            for (;;) {
                int nClient = accept(m_nSocket, nullptr, nullptr);
                if (nClient < 0) {
                    return;
                }
                // A connection that arrives while the listener is ending is closed without being
                // counted.
                if (m_bStopping) {
                    close(nClient);
                    return;
                }
                // Counting comes before closing: a client that has seen the hang-up finds its
                // connection already in Connections().
                ++m_nConnections;
                close(nClient);
            }
        });
    }
    ~CCountingListener() {
        // The order matters. The flag is set first, so that a late connection ends the thread;
        // shutdown wakes an accept that is waiting; join then waits for the thread, which uses the
        // members until it returns.
        m_bStopping = true;
        shutdown(m_nSocket, SHUT_RDWR);
        close(m_nSocket);
        m_thread.join();
    }
    CCountingListener(const CCountingListener&) = delete;
    CCountingListener& operator=(const CCountingListener&) = delete;

    int Port() const { return m_nPort; }
    int Connections() const { return m_nConnections; }

  private:
    int m_nSocket = -1;
    int m_nPort = 0;
    // Both atomics are shared between the test's thread and the accepting thread without a lock.
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_nConnections{0};
    std::thread m_thread;
};

// Every byte of every file under directory, to look for the password.
std::string AllFileBytes(const std::filesystem::path& directory) {
    std::string bytes;
    // The order of the files is unspecified, so the result is fit for searching but not for
    // comparing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            bytes += ReadFileBytes(entry.path());
        }
    }
    return bytes;
}

// What every SQL Server login adds after the typed values.
const std::string kSession = ";TDS_Version=7.4;ClientCharset=UTF-8;Encryption=request";

TEST(ConnectionStringTest, ValuesAreWrittenAsTypedUnlessTheyCouldAddAttributes) {
    struct Case {
        const char* server;
        const char* database;
        const char* expected;
    };
    // A server with a comma or a backslash gets no Port=1433, because it names its own port or
    // instance. A semicolon, a closing or leading brace, or a space at either end puts the value
    // in braces, and a closing brace inside is doubled: a}b becomes {a}}b}. An equals sign alone
    // changes nothing, as S=T shows.
    const Case cases[] = {
        {"S", "D", "driver={SQL Server};server=S;Port=1433;database=D"},
        {"S", "", "driver={SQL Server};server=S;Port=1433;database="},
        {"", "", "driver={SQL Server};server=;Port=1433;database="},
        {"host,1533", "D", "driver={SQL Server};server=host,1533;database=D"},
        {"host\\SQLEXPRESS", "D", "driver={SQL Server};server=host\\SQLEXPRESS;database=D"},
        {"host\\inst,1433", "Northwind",
         "driver={SQL Server};server=host\\inst,1433;database=Northwind"},
        {"S;Trusted_Connection=yes", "D",
         "driver={SQL Server};server={S;Trusted_Connection=yes};Port=1433;database=D"},
        {"S", "D;UID=sa", "driver={SQL Server};server=S;Port=1433;database={D;UID=sa}"},
        {"a}b", "{x}", "driver={SQL Server};server={a}}b};Port=1433;database={{x}}}"},
        {"S}", "D", "driver={SQL Server};server={S}}};Port=1433;database=D"},
        {" S", "D ", "driver={SQL Server};server={ S};Port=1433;database={D }"},
        {"S=T", "D", "driver={SQL Server};server=S=T;Port=1433;database=D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildConnectionString(c.server, c.database), c.expected + kSession)
            << c.server << " / " << c.database;
    }
}

TEST(ConnectionStringTest, TheLoginAttributesAreQuotedTheSameWay) {
    std::string text = BuildConnectionString("S", "D");
    AppendConnectionAttribute(text, "UID", "sa");
    // This password has a semicolon, a closing brace and a space at its end. It comes out as
    // {p;w}}d }, with the brace doubled and the space kept, while sa needs no braces.
    AppendConnectionAttribute(text, "PWD", "p;w}d ");
    EXPECT_EQ(text, "driver={SQL Server};server=S;Port=1433;database=D" + kSession +
                        ";UID=sa;PWD={p;w}}d };");
}

TEST(ConnectionStringTest, TheLoginIsTakenOutOfAStringGivenWhole) {
    struct Case {
        const char* pGiven;
        const char* pAttributes;
        const char* pLoginId;
        const char* pPassword;
        bool bPassword;
    };
    // Names match in any case and as a whole, so pwd is taken out and PWDX stays. Spaces around
    // names and values go, braces are undone ({a;b}}c} gives a;b}c), and PWD inside a braced
    // driver name is part of that value. The result is true for an empty password too: pwd=
    // differs from no PWD at all.
    const Case cases[] = {
        {"DSN=pg", "DSN=pg", "", "", false},
        {"DSN=pg;UID=me;PWD=s3cret", "DSN=pg", "me", "s3cret", true},
        {"DRIVER={PostgreSQL Unicode};SERVER=h;pwd=;uid=me", "DRIVER={PostgreSQL Unicode};SERVER=h",
         "me", "", true},
        {" Password = {a;b}}c} ; Server=h; User=x", "Server=h", "x", "a;b}c", true},
        {"DRIVER={a;PWD=b};DATABASE=d", "DRIVER={a;PWD=b};DATABASE=d", "", "", false},
        {"Username=u;;DSN=x;", "DSN=x", "u", "", false},
        {"PWDX=1;XUID=2", "PWDX=1;XUID=2", "", "", false},
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        // The outputs start with text in them to show that the function overwrites each one, even
        // when the given string has no such attribute.
        std::string attributes = "old";
        std::string loginId = "old";
        std::string password = "old";
        EXPECT_EQ(SplitLoginAttributes(c.pGiven, attributes, loginId, password), c.bPassword)
            << c.pGiven;
        EXPECT_EQ(attributes, c.pAttributes) << c.pGiven;
        EXPECT_EQ(loginId, c.pLoginId) << c.pGiven;
        EXPECT_EQ(password, c.pPassword) << c.pGiven;
    }
}

// A login prompt that plays a script: each step fills in the values (or
// cancels) and records what the prompt was shown.
struct ScriptedPrompt {
    std::vector<LoginValues> answers;
    std::vector<LoginValues> shown;

    bool operator()(LoginValues& values) {
        // Recorded before the values are replaced, so shown holds what the loop passed in and not
        // the scripted answer.
        shown.push_back(values);
        // shown already counts this call. With one answer, the first call has size 1 and uses
        // answers[0]; the second has size 2 and cancels. A script without answers cancels at once.
        if (shown.size() > answers.size()) {
            return false;  // Cancel
        }
        values = answers[shown.size() - 1];
        return true;
    }
};

class LoginLoopTest : public ::testing::Test {
  protected:
    // Declared before the connection, so it is destroyed after it.
    CWorkingDirectory m_directory;
    COdbcConnection m_connection;
};

TEST_F(LoginLoopTest, CancelOnTheFirstPromptEndsWithoutAnAttempt) {
    ScriptedPrompt prompt;
    int nConnecting = 0;
    LoginValues values;
    // The lambda refers to prompt itself. Handing over the object could leave the records in a
    // copy, and prompt.shown would stay empty here.
    LoginOutcome outcome = RunLoginLoop(
        m_connection, values,
        {[&prompt](LoginValues& v) { return prompt(v); }, [&](bool) { ++nConnecting; }});
    EXPECT_EQ(outcome, LoginOutcome::Cancelled);
    EXPECT_EQ(prompt.shown.size(), 1u);
    // The connecting callback belongs to an attempt, so cancelling the first prompt must not call
    // it, and no error log may appear either.
    EXPECT_EQ(nConnecting, 0);
    EXPECT_FALSE(m_connection.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
}

TEST_F(LoginLoopTest, ARefusedConnectionIsReportedAndLoggedThenTheValuesComeBack) {
    const std::string server = "127.0.0.1," + std::to_string(UnusedPort());
    ScriptedPrompt prompt;
    // The spaces and the tab at the ends are deliberate: the second prompt must show these values
    // without them.
    prompt.answers = {{server + "  ", "sa \t", kPassword, "Northwind  "}};
    std::vector<bool> connecting;
    LoginValues values;

    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    LoginOutcome outcome =
        RunLoginLoop(m_connection, values,
                     {[&prompt](LoginValues& v) { return prompt(v); },
                      [&connecting](bool bConnecting) { connecting.push_back(bConnecting); }});
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Fetched before the checks below, because messages of failed checks are not part of what the
    // loop printed.
    std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(outcome, LoginOutcome::Cancelled);
    EXPECT_FALSE(m_connection.IsOpen());
    // Not a speed test: a refused port is reported at once, long before the
    // login time-out would end the wait.
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    // One attempt gives one pair, true before it and false after it. The cancelled second prompt
    // adds nothing.
    EXPECT_EQ(connecting, (std::vector<bool>{true, false}));

    // ASSERT ends the test here when there are fewer prompts; the lines below would otherwise read
    // past the end of shown. Two prompts are the answered one and the cancelled one.
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].strServer, server);
    EXPECT_EQ(prompt.shown[1].strLoginID, "sa");
    EXPECT_EQ(prompt.shown[1].strDatabase, "Northwind");
    // The other values come back for correction, but the password has to be typed again.
    EXPECT_EQ(prompt.shown[1].strPassword, "");

    // What to check first, then FreeTDS's own words.
    const std::string description =
        "The server was not reached: check the Server field first (host, host,port or "
        "host\\instance) and that SQL Server takes TCP connections there.\n"
        "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not "
        "exist\n[FreeTDS][SQL Server]Unable to connect to data source";
    EXPECT_EQ(printed,
              description + "\nSQLSTATE 08S01, native error 20009\n[FreeTDS][SQL Server]\n");
    std::string log = ReadFileBytes(ErrorLogPath());
    // The log has the same texts as the printed message, but with CR LF line ends, a stamp before
    // the entry and an empty line after it. The stamp differs from run to run, so it is replaced
    // before comparing.
    EXPECT_EQ(WithoutStamps(log),
              "<stamp>\r\n"
              "The server was not reached: check the Server field first (host, host,port or "
              "host\\instance) and that SQL Server takes TCP connections there.\r\n"
              "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is "
              "unavailable or does not exist\r\n"
              "[FreeTDS][SQL Server]Unable to connect to data source\r\n"
              "SQLSTATE 08S01, native error 20009\r\n"
              "[FreeTDS][SQL Server]\r\n\r\n")
        << log;

    EXPECT_EQ(printed.find(kPassword), std::string::npos);
    EXPECT_EQ(AllFileBytes(m_directory.Path()).find(kPassword), std::string::npos);
    // The first word alone is searched for as well, which would also find a password cut off at
    // its space.
    EXPECT_EQ(AllFileBytes(m_directory.Path()).find("Secr3t"), std::string::npos);
}

TEST_F(LoginLoopTest, EveryFailedAttemptAddsOneEntryAndThePromptComesAgain) {
    const std::string server = "127.0.0.1," + std::to_string(UnusedPort());
    ScriptedPrompt prompt;
    // Two answers make two failed attempts; the third prompt finds no answer and cancels.
    prompt.answers = {{server, "sa", kPassword, "D"}, {server, "sa", "other", "D"}};
    LoginValues values;
    testing::internal::CaptureStderr();
    // The empty braces stand for the connecting callback, so this also runs the loop without one.
    EXPECT_EQ(
        RunLoginLoop(m_connection, values, {[&prompt](LoginValues& v) { return prompt(v); }, {}}),
        LoginOutcome::Cancelled);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompt.shown.size(), 3u);
    std::string log = ReadFileBytes(ErrorLogPath());
    std::size_t nEntries = 0;
    // An entry holds this text once, so counting it counts entries. The search goes on at n + 1,
    // since starting at n would find the same place forever.
    for (std::size_t n = log.find("SQLSTATE 08S01"); n != std::string::npos;
         n = log.find("SQLSTATE 08S01", n + 1)) {
        ++nEntries;
    }
    EXPECT_EQ(nEntries, 2u);
    // values belongs to the caller and outlives the loop, so the password must be gone from it
    // after the cancel.
    EXPECT_TRUE(values.strPassword.empty());
}

TEST(ConnectionTest, ATypedServerCannotAddAnAttribute) {
    CCountingListener listener;
    const std::string port = std::to_string(listener.Port());
    COdbcConnection connection;

    // The control: written out unquoted, "Port=" would reach the driver as
    // an attribute of its own and send it to the listener.
    EXPECT_THROW(
        connection.Open("driver={SQL Server};server=127.0.0.1;Port=" + port + ";database=D", "sa",
                        kPassword),
        DatabaseError);
    // FreeTDS may try more than once when the server hangs up at once.
    const int nControlConnections = listener.Connections();
    EXPECT_GE(nControlConnections, 1);

    // Typed as the server, the same text stays one value: a host name that
    // does not resolve, and no connection to the listener.
    try {
        connection.Open(BuildConnectionString("127.0.0.1;Port=" + port, "D"), "sa", kPassword);
        // Without this line, a connection that opened would skip the catch block and its checks.
        ADD_FAILURE() << "the connection opened";
    } catch (const DatabaseError& error) {
        EXPECT_NE(error.Description().find("Unknown host machine name"), std::string::npos)
            << error.Description();
        EXPECT_EQ(error.Source(), "[FreeTDS][SQL Server]");
        // The three texts are joined so that one search covers every part of the error for the
        // password.
        std::string texts = error.Description() + error.ErrorMessage() + error.Source();
        EXPECT_EQ(texts.find(kPassword), std::string::npos);
    }
    // Compared with the count saved after the control, not with a fixed number, because the
    // control may have connected more than once.
    EXPECT_EQ(listener.Connections(), nControlConnections);
    EXPECT_FALSE(connection.IsOpen());
}

TEST(ConnectionTest, AnUnknownDriverIsADatabaseErrorOfTheDriverManager) {
    COdbcConnection connection;
    try {
        connection.Open("driver={No Such Driver};server=S");
        ADD_FAILURE() << "the connection opened";
    } catch (const DatabaseError& error) {
        // The source names the driver manager and not FreeTDS, because no driver was loaded that
        // could report the error.
        EXPECT_EQ(error.Source(), "[unixODBC][Driver Manager]");
        // rfind with position 0 looks at the start of the text only, so this checks that the
        // message begins with the SQLSTATE.
        EXPECT_EQ(error.ErrorMessage().rfind("SQLSTATE 01000", 0), 0u) << error.ErrorMessage();
    }
    EXPECT_FALSE(connection.IsOpen());
    // A failed Open must leave no handle behind that a caller could take for a live connection.
    EXPECT_EQ(connection.GetNativeHandle(), nullptr);
}

}  // namespace
}  // namespace rowdeck
