// What a rollback cannot undo, on real PostgreSQL and MariaDB servers: names on the export's
// command line stay names, and sequences and functions that write are refused by the read-only
// session itself, in the export and in the window, which both report it and go on.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "app/ExportCommand.h"
#include "app/MainFrame.h"
#include "app/RowdeckApp.h"
#include "app/TableCommands.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "engine/TableExport.h"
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
    // A condition that holds after %1 seconds of sleep on the server.
    const char* pSleep;
    // The number of other sessions that run a statement holding "%1", as text.
    const char* pRunning;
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

// The export as a process of its own, in a session without a terminal, with environment added
// to the test's own.
void StartExportProcess(QProcess& process, const QStringList& arguments,
                        const QStringList& environment = {}) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const QString& strEntry : environment) {
        all.insert(strEntry.section('=', 0, 0), strEntry.section('=', 1));
    }
    process.setProcessEnvironment(all);
    process.setChildProcessModifier([] { setsid(); });
    process.start(ROWDECK_EXECUTABLE, QStringList{"export"} + arguments);
}

constexpr unsigned long long kLargestRegion = 1ULL << 32;
constexpr std::size_t kChunk = 1 << 20;

// How often text stands in [nStart, nEnd) of memory, read a chunk at a time; a copy across two
// chunks is found because each chunk reads on past its end by the text's length less one.
int CopiesInRegion(std::ifstream& memory, unsigned long long nStart, unsigned long long nEnd,
                   const std::string& text) {
    int nCopies = 0;
    std::string chunk;
    for (unsigned long long nAt = nStart; nAt < nEnd; nAt += kChunk) {
        const unsigned long long nWant =
            std::min<unsigned long long>(kChunk + text.size() - 1, nEnd - nAt);
        chunk.assign(nWant, '\0');
        memory.clear();
        memory.seekg(static_cast<std::streamoff>(nAt));
        if (!memory.read(&chunk[0], static_cast<std::streamsize>(nWant))) {
            return nCopies;
        }
        for (std::size_t nFound = chunk.find(text); nFound != std::string::npos && nFound < kChunk;
             nFound = chunk.find(text, nFound + 1)) {
            ++nCopies;
        }
    }
    return nCopies;
}

// How often text stands in the writable memory of process nPid (read as root or as its owner).
int CopiesInMemory(qint64 nPid, const std::string& text) {
    std::ifstream maps("/proc/" + std::to_string(nPid) + "/maps");
    std::ifstream memory("/proc/" + std::to_string(nPid) + "/mem", std::ios::binary);
    int nCopies = 0;
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long nStart = 0;
        unsigned long long nEnd = 0;
        char szPermissions[5] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %4s", &nStart, &nEnd, szPermissions) != 3 ||
            szPermissions[0] != 'r' || szPermissions[1] != 'w') {
            continue;
        }
        // A sanitizer's shadow memory is terabytes of reserved address space, not the program's.
        if (nEnd - nStart > kLargestRegion) {
            continue;
        }
        nCopies += CopiesInRegion(memory, nStart, nEnd, text);
    }
    return nCopies;
}

std::string CommandLineOf(qint64 nPid) {
    std::ifstream file("/proc/" + std::to_string(nPid) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

QStringList PetsOptions(const QString& strWhere = QString()) {
    QStringList options{"--table", "pets", "--data-field", "id", "--order-by", "id"};
    if (!strWhere.isEmpty()) {
        options << "--where" << strWhere;
    }
    return options;
}

// The password given in the connection string is blanked in the process's arguments. Its copies
// left in memory a second after the login are counted for the record (the drivers keep their own).
TEST_P(ServerExportTest, ThePasswordDoesNotStayInTheArguments) {
    QProcess process;
    // The query sleeps on the server, so the process is there a second after its login; the
    // query time-out then ends it.
    StartExportProcess(process,
                       QStringList{"--odbc", QString::fromStdString(Server().ConnectionString()),
                                   "--query-timeout", "2"} +
                           PetsOptions(QString(GetParam().pSleep).arg(3)));
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(1200);
    ASSERT_EQ(process.state(), QProcess::Running);
    const std::string cmdline = CommandLineOf(process.processId());
    EXPECT_EQ(cmdline.find(Server().Password()), std::string::npos);
    EXPECT_NE(cmdline.find("**********"), std::string::npos);
    std::cout << "[ MEASURED ] " << GetParam().pName << ": "
              << CopiesInMemory(process.processId(), Server().Password())
              << " copies of the password in the export's memory after the login\n";
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
}

// Without PWD in the string the password comes from --password-file or ROWDECK_PASSWORD.
TEST_P(ServerExportTest, ThePasswordComesFromAFileOrTheEnvironment) {
    QTemporaryDir folder;
    const QString strFile = folder.filePath("password");
    {
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Server().Password()) + "\n");
    }
    const QString strString = QString::fromStdString(Server().ConnectionStringWithoutPassword());
    const struct {
        const char* pszName;
        QStringList options;
        QStringList environment;
    } cases[] = {
        {"file", {"--password-file", strFile}, {}},
        {"environment", {}, {"ROWDECK_PASSWORD=" + QString::fromStdString(Server().Password())}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        QProcess process;
        StartExportProcess(process, QStringList{"--odbc", strString} + c.options + PetsOptions(),
                           c.environment);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().data();
        EXPECT_EQ(process.readAllStandardOutput(),
                  "id,name\r\n1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e\r\n");
    }
    QProcess wrong;
    StartExportProcess(wrong, QStringList{"--odbc", strString} + PetsOptions(),
                       {"ROWDECK_PASSWORD=Wrong-Pa55word"});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_EQ(wrong.exitCode(), 1);
    EXPECT_FALSE(wrong.readAllStandardError().contains("Wrong-Pa55word"));
}

// An export without a password on a terminal of its own: the child's pid, the master side, and
// what the terminal showed up to the prompt.
struct TerminalExport {
    pid_t nChild = -1;
    int nMaster = -1;
    std::string shown;
};

TerminalExport StartExportOnTerminal(const std::string& connectionString) {
    TerminalExport run;
    run.nMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (run.nMaster < 0 || grantpt(run.nMaster) != 0 || unlockpt(run.nMaster) != 0) {
        return run;
    }
    const std::string terminal = ptsname(run.nMaster);
    run.nChild = fork();
    if (run.nChild == 0) {
        // The child's own session, with the terminal as its controlling one.
        setsid();
        const int nTerminal = open(terminal.c_str(), O_RDWR);
        dup2(nTerminal, 0);
        const int nNull = open("/dev/null", O_WRONLY);
        dup2(nNull, 1);
        dup2(nNull, 2);
        execl(ROWDECK_EXECUTABLE, ROWDECK_EXECUTABLE, "export", "--odbc", connectionString.c_str(),
              "--table", "pets", "--data-field", "id", "--order-by", "id", nullptr);
        _exit(127);
    }
    char buffer[256];
    QElapsedTimer waited;
    waited.start();
    while (run.shown.find("Password for rowdeck_test: ") == std::string::npos &&
           waited.elapsed() < 20000) {
        const ssize_t nRead = read(run.nMaster, buffer, sizeof buffer);
        if (nRead > 0) {
            run.shown.append(buffer, static_cast<std::size_t>(nRead));
        }
    }
    return run;
}

// With neither, it is asked on the terminal, and what is typed is not echoed.
TEST_P(ServerExportTest, ThePasswordIsAskedOnTheTerminalWithoutEcho) {
    TerminalExport run = StartExportOnTerminal(Server().ConnectionStringWithoutPassword());
    ASSERT_GE(run.nChild, 0);
    const std::string typed = Server().Password() + "\n";
    ASSERT_EQ(write(run.nMaster, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    int nStatus = 0;
    ASSERT_EQ(waitpid(run.nChild, &nStatus, 0), run.nChild);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    const int nFlags = fcntl(run.nMaster, F_GETFL);
    fcntl(run.nMaster, F_SETFL, nFlags | O_NONBLOCK);
    char buffer[256];
    for (ssize_t nRead; (nRead = read(run.nMaster, buffer, sizeof buffer)) > 0;) {
        run.shown.append(buffer, static_cast<std::size_t>(nRead));
    }
    close(run.nMaster);
    EXPECT_NE(run.shown.find("Password for rowdeck_test: "), std::string::npos) << run.shown;
    EXPECT_EQ(run.shown.find(Server().Password()), std::string::npos) << "echoed: " << run.shown;
}

// Ctrl+C (or another ending signal) at the prompt gives the terminal its echo back.
TEST_P(ServerExportTest, ASignalAtThePromptLeavesTheTerminalEchoing) {
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        TerminalExport run = StartExportOnTerminal(Server().ConnectionStringWithoutPassword());
        ASSERT_GE(run.nChild, 0);
        ASSERT_NE(run.shown.find("Password for rowdeck_test: "), std::string::npos) << run.shown;
        termios prompting{};
        ASSERT_EQ(tcgetattr(run.nMaster, &prompting), 0);
        EXPECT_EQ(prompting.c_lflag & ECHO, 0u) << "no echo while it asks";
        kill(run.nChild, nSignal);
        int nStatus = 0;
        ASSERT_EQ(waitpid(run.nChild, &nStatus, 0), run.nChild);
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
        termios after{};
        ASSERT_EQ(tcgetattr(run.nMaster, &after), 0);
        EXPECT_NE(after.c_lflag & ECHO, 0u);
        close(run.nMaster);
    }
}

// psqlODBC as Debian registers it (CommLog=1) writes a log of every session, the password and
// every statement in it; the export's sessions leave nothing of theirs in a log, unless the
// connection string asks for one.
TEST_P(ServerExportTest, NoDriverLogUnlessTheStringAsksForOne) {
    if (GetParam().pName != std::string("PostgreSQL")) {
        GTEST_SKIP() << "a psqlODBC setting";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("logs"));
    {
        QFile odbcinst(folder.filePath("odbcinst.ini"));
        ASSERT_TRUE(odbcinst.open(QIODevice::WriteOnly));
        odbcinst.write(
            QString("[%1]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=1\nLogdir=%2\n")
                .arg(QString::fromStdString(Server().DriverName()), folder.filePath("logs"))
                .toUtf8());
    }
    const QString strString = QString::fromStdString(Server().ConnectionString());
    for (const QString& strExtra : {QString(), QString(";CommLog=1")}) {
        SCOPED_TRACE(strExtra.toStdString());
        QProcess process;
        StartExportProcess(process, QStringList{"--odbc", strString + strExtra} + PetsOptions(),
                           {"ODBCSYSINI=" + folder.path()});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().data();
        // What the logs say; the driver may still open one as the session ends, with nothing of it.
        QByteArray logged;
        for (const QString& strLog : QDir(folder.filePath("logs")).entryList(QDir::Files)) {
            QFile log(folder.filePath("logs/" + strLog));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            logged += log.readAll();
            log.remove();
        }
        const bool bLogged = logged.contains(QByteArray::fromStdString(Server().Password())) ||
                             logged.contains("SELECT");
        EXPECT_EQ(bLogged, !strExtra.isEmpty()) << logged.left(2000).data();
    }
}

// A login makes the process one that writes no core dump.
TEST_P(ServerExportTest, NoCoreDumpOnceThePasswordIsIn) {
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    std::string strErr;
    ASSERT_EQ(Export({"--table", "pets", "--data-field", "id", "--order-by", "id"}, strErr), 0)
        << strErr;
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

// A query past --query-timeout is cancelled: the export says so and ends, and the statement no
// longer runs on the server. An export killed in the middle leaves none running either: the
// server ends it itself.
TEST_P(ServerExportTest, AQueryPastItsTimeOutIsStoppedOnTheServer) {
    const QString strSleep = QString(GetParam().pSleep).arg(100);
    const std::string running = QString(GetParam().pRunning).arg("(100)").toStdString();
    auto waitForRunning = [&](const std::string& count) {
        QElapsedTimer waited;
        waited.start();
        std::string seen;
        while ((seen = Server().QueryText(running)) != count && waited.elapsed() < 15000) {
            QThread::msleep(50);
        }
        return seen;
    };
    QElapsedTimer elapsed;
    elapsed.start();
    QProcess timed;
    StartExportProcess(timed,
                       QStringList{"--odbc", QString::fromStdString(Server().ConnectionString()),
                                   "--query-timeout", "1"} +
                           PetsOptions("id < 3 AND " + strSleep));
    ASSERT_TRUE(timed.waitForFinished(30000));
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_EQ(timed.exitCode(), 1);
    const QByteArray err = timed.readAllStandardError();
    EXPECT_TRUE(
        err.startsWith("rowdeck export: The query did not finish within 1 s and was stopped"))
        << err.data();
    EXPECT_EQ(waitForRunning("0"), "0");

    QProcess killed;
    StartExportProcess(killed,
                       QStringList{"--odbc", QString::fromStdString(Server().ConnectionString()),
                                   "--query-timeout", "2"} +
                           PetsOptions("id < 3 AND " + strSleep));
    EXPECT_EQ(waitForRunning("1"), "1");
    kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    EXPECT_EQ(waitForRunning("0"), "0") << "the server stopped the statement itself";
}

// The time-out holds for each fetch of a streamed result, not for the whole of it: psqlODBC's
// cursor fetches 10,000 rows at a time, so the rows 10,001 and 20,001, which sleep on the
// server, are reached by fetches after the first. A fetch past the time-out is stopped;
// fetches that take longer than it only together are not.
TEST(ServerExportTimeOutTest, EachFetchOfAStreamedResultHasTheTimeOut) {
    CTestDatabaseServer& server = SharedPostgresServer();
    server.Execute("DROP TABLE IF EXISTS fetch_times");
    server.Execute("CREATE TABLE fetch_times (id INTEGER PRIMARY KEY)");
    server.Execute("INSERT INTO fetch_times SELECT i FROM generate_series(1, 25000) AS i");
    const struct {
        const char* pName;
        const char* pTimeout;
        const char* pSleep;  // seconds at the first row of the second and third fetch
        int nExitCode;
    } cases[] = {
        {"one fetch past it", "1", "3", 1},
        {"two fetches together past it", "2", "1.2", 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.pName);
        QProcess process;
        StartExportProcess(
            process,
            QStringList{"--odbc", QString::fromStdString(server.ConnectionString()),
                        "--query-timeout", item.pTimeout, "--table", "fetch_times", "--data-field",
                        "id", "--order-by", "id", "--where",
                        QString("id % 10000 <> 1 OR id = 1 OR (SELECT 1 FROM pg_sleep(%1)) = 1")
                            .arg(item.pSleep)});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), item.nExitCode) << err.data();
        if (item.nExitCode == 0) {
            EXPECT_EQ(process.readAllStandardOutput().count('\n'), 25001);
        } else {
            EXPECT_TRUE(err.startsWith(
                "rowdeck export: The query did not finish within 1 s and was stopped"))
                << err.data();
        }
    }
    server.Execute("DROP TABLE fetch_times");
}

// The command line's export reads the whole table in one query where the driver hands the
// result over in parts (psqlODBC through a server cursor) and page by page elsewhere unless
// no index holds the sort; either way it writes what the page walk writes: runs of equal
// keys, NULL keys, quotes, separators and characters beyond ASCII, ascending and descending,
// on keys the server may hold NULL in (PostgreSQL sorts NULL last, the browse order first).
TEST(ServerExportOrderTest, TheCommandLineWritesWhatThePageWalkWrites) {
    struct Server {
        std::function<CTestDatabaseServer&()> server;
        const char* pNumbers;  // rows i = 1..1500
        bool bStreams;
    };
    struct Sort {
        const char* pOrderBy;
        bool bScans;  // no index holds it
    };
    const std::string strValues =
        "CASE WHEN i % 11 = 0 THEN NULL ELSE (i * 7) % 23 END, CASE WHEN i % 13 = 0 THEN NULL"
        " WHEN i % 5 = 0 THEN CONCAT('Zo\xC3\xAB \xE2\x82\xAC\xF0\x9F\x98\x80 \"', i, '\", x')"
        " ELSE CONCAT('n', i % 7) END";
    const Server servers[] = {
        {SharedPostgresServer, "generate_series(1, 1500) AS i", true},
        {SharedMariaDbServer, "(SELECT seq AS i FROM seq_1_to_1500) AS n", false},
    };
    const Sort sorts[] = {
        {"grp", false}, {"grp DESC", false}, {"name", false}, {"CONCAT(name, grp) DESC", true}};
    for (const Server& item : servers) {
        CTestDatabaseServer& server = item.server();
        SCOPED_TRACE(server.Name());
        server.Execute("DROP TABLE IF EXISTS export_rows");
        server.Execute(
            "CREATE TABLE export_rows (id INTEGER PRIMARY KEY, grp INTEGER, name VARCHAR(40))");
        server.Execute("INSERT INTO export_rows SELECT i, " + strValues + " FROM " + item.pNumbers);
        server.Execute("CREATE INDEX ix_export_rows_grp ON export_rows (grp, id)");
        server.Execute("CREATE INDEX ix_export_rows_name ON export_rows (name, id)");
        COdbcConnection connection;
        connection.SetStreamingResults(true);
        connection.Open(server.ConnectionString());
        EXPECT_EQ(connection.StreamsResults(), item.bStreams);
        if (item.bStreams) {
            // The connection string's own choice stands.
            connection.Open(server.ConnectionString("UseDeclareFetch=0"));
            EXPECT_FALSE(connection.StreamsResults());
        }
        connection.SetStreamingResults(false);
        connection.Open(server.ConnectionString());
        EXPECT_FALSE(connection.StreamsResults());
        CSQLTableDoc document(connection);
        for (const Sort& sort : sorts) {
            SCOPED_TRACE(sort.pOrderBy);
            std::ostringstream out;
            std::ostringstream err;
            ASSERT_EQ(RunExportCommand({"--odbc", server.ConnectionString(), "--table",
                                        "export_rows", "--data-field", "id", "--order-by",
                                        sort.pOrderBy, "--columns", "id,grp,name"},
                                       out, err),
                      0)
                << err.str();
            ExportSettings settings;
            settings.strTable = "export_rows";
            settings.strDataField = "id";
            settings.strOrderBy = sort.pOrderBy;
            settings.fields = {"id", "grp", "name"};
            CTableExport walk(document, settings, 7);
            std::ostringstream walked;
            ASSERT_TRUE(walk.Write(walked));
            EXPECT_EQ(out.str(), walked.str());
            EXPECT_EQ(walk.GetRowsWritten(), 1500);
            // Whatever the type of the key, the plan answer follows the index.
            MemoryListControl list(7);
            CPageGrid grid(&list, &document);
            grid.AddColumn("id", "%s", "id", LVCFMT_LEFT, 100);
            ASSERT_TRUE(grid.Open("export_rows", "id", sort.pOrderBy, "%s", "", "",
                                  TBLV_NOFIRSTPAGE, false));
            EXPECT_EQ(grid.SortScansTable(7), sort.bScans);
        }
        // As the window does once it is idle: the view's transaction lets the table go.
        document.EndIdleTransaction();
        server.Execute("DROP TABLE export_rows");
    }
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
                   "",
                   "(SELECT 1 FROM pg_sleep(%1)) = 1",
                   "SELECT COUNT(*) FROM pg_stat_activity WHERE query LIKE '%%1%'"
                   " AND pid <> pg_backend_pid()"},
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
            CMariaDbTestServer::kMultipleStatements,
            "SLEEP(%1) = 0",
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%%1%'"
            " AND ID <> CONNECTION_ID()"}),
    [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
}  // namespace rowdeck::test
