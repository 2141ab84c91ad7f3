// CRowdeckApp: the application object: command line, login, start-up, idle pass and exit.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

namespace rowdeck {

class CBackgroundRunner;
class CMainFrame;
class COdbcConnection;
class CPageGrid;
class CWorkerTableDoc;
struct LoginValues;

// What the command line asks for.
struct CommandLine {
    // The SQLite file to open without a login; empty: log in to SQL Server.
    std::string strFile;
    // --odbc: log in to any ODBC data source through this connection string
    // (a DSN or a DSN-less string), asking for the password when it has none.
    bool bOdbc = false;
    // The login wipes it once it has taken the password out (hence mutable).
    mutable std::string strConnectionString{};
    // How long a query or fetch may run before it is stopped (--query-timeout).
    std::chrono::milliseconds queryTimeout{std::chrono::seconds(30)};
    // --table: open this table at once, without the Open Table dialog, with
    // --order-by and --where (SQL) in place of its remembered or default
    // sort and filter where given.
    std::string strTable{};
    std::string strOrderBy{};
    std::string strWhere{};
};

// The one QApplication of the process. It installs the error dialog as the
// way every error reaches the user, takes every exception that would leave
// an event handler (a database error ends the process, exit code 1), and
// calls the view's IdleUpdate on every idle pass of the event loop.
class CRowdeckApp : public QApplication {
    Q_OBJECT

  public:
    CRowdeckApp(int& argc, char** argv);
    ~CRowdeckApp() override;

    // --help and --version: prints the text and ends the process (exit code
    // 0). Needs no window system, so it runs before the application object
    // exists, with a core application of its own; every other argument is
    // left for ParseCommandLine.
    static void HandleInfoOptions(int& argc, char** argv);
    // Reads the command line that Qt's own options were taken from. An unknown
    // option, a second file or a file beside --odbc ends the process with an
    // error (exit code 1). A connection string that carries a password is
    // blanked in the process's arguments, so process listings do not show it.
    CommandLine ParseCommandLine();

    // The whole run: start-up, event loop, exit. Returns the exit code. The
    // connection string is wiped once the login is over.
    int Run(CommandLine commandLine);

    // Start-up: opens the data source (the SQLite file, or the SQL Server
    // connection after the login loop), creates and shows the main window,
    // then runs the Open Table command once. Returns false when the
    // application is to end at once (login cancelled) with *pExitCode.
    bool InitInstance(const CommandLine& commandLine, int* pExitCode);
    // Closes the main window's table, the data source and the connection.
    int ExitInstance();

    // The idle routine: the view adapts its page to the window and the table
    // commands are enabled or disabled. Nothing while a modal dialog runs (it
    // has its own loop) or before the view exists. nCount counts the passes
    // since the last event; no further idle work is ever asked for (false).
    bool OnIdle(long nCount);

    // The view the idle pass serves; null for none.
    void SetView(CPageGrid* pView) { m_pView = pView; }
    CPageGrid* GetView() const { return m_pView; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    // Where the connect and every query of the data source run (see CBackgroundRunner).
    CBackgroundRunner& GetRunner() const { return *m_pRunner; }

    // How long a connection attempt may take before it is given up.
    static constexpr std::chrono::seconds kLoginTimeout{15};
    void SetLoginTimeout(std::chrono::milliseconds timeout) { m_loginTimeout = timeout; }

    // After a lost connection: the login dialog again with server, login ID
    // and database (or the connection string) kept; after a good login the
    // same table opens at the row that was current. Cancel ends the process
    // with exit code 0.
    void Reconnect();
    // Hands the counting connections of the last login to the frame.
    void CountPlaceOnServer();

  protected:
    bool notify(QObject* pReceiver, QEvent* pEvent) override;

  private:
    bool OpenDataSource(const CommandLine& commandLine, int* pExitCode);
    bool LogIn(const CommandLine& commandLine, int* pExitCode);
    // The login loop with each attempt on the runner; true when connected.
    bool RunLogin(LoginValues& values);
    void ConnectInBackground(const std::string& connectionString, const std::string& loginId,
                             const std::string& password, bool bOmitEmpty);
    void BlankArgumentsWithPassword();
    void CreateMainFrame(const std::string& strDefaultTitle);
    // What tells the database just opened from every other one, for the
    // remembered set-ups of its tables (never a password).
    std::string DatabaseIdentity(const CommandLine& commandLine) const;
    // The first entry that could not be written is told in the status bar
    // (on standard error before the window exists); later ones are not.
    void OnLogFailure(const std::string& strMessage);

    // Declared first, so it ends last: the documents run their work on it.
    std::unique_ptr<CBackgroundRunner> m_pRunner;
    std::chrono::milliseconds m_loginTimeout = kLoginTimeout;
    std::chrono::milliseconds m_queryTimeout{std::chrono::seconds(30)};
    CPageGrid* m_pView = nullptr;
    std::shared_ptr<COdbcConnection> m_pConnection;
    // Opened with the last login for the counts of the place, until the frame takes them.
    std::vector<std::shared_ptr<COdbcConnection>> m_countConnections;
    // The login values kept for a reconnect (never the password).
    std::unique_ptr<LoginValues> m_pLoginValues;
    std::unique_ptr<CWorkerTableDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    int m_argc;
    char** m_argv;
    long m_nIdleCount = 0;
    bool m_bInIdle = false;
    bool m_bLogFailureTold = false;
    std::string m_strOpenNotice;  // how the data source opened its file; empty: as usual
};

}  // namespace rowdeck
