// CRowdeckApp: the application object: command line, login, start-up, idle pass and exit.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QApplication>

namespace rowdeck {

class CMainFrame;
class COdbcConnection;
class CSQLPageGrid;
class CTableDoc;

// What the command line asks for.
struct CommandLine {
    // The SQLite file to open without a login; empty: log in to SQL Server.
    std::string strFile;
    // --odbc: log in to any ODBC data source through this connection string
    // (a DSN or a DSN-less string), asking for the password when it has none.
    bool bOdbc = false;
    std::string strConnectionString{};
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

    // The whole run: start-up, event loop, exit. Returns the exit code.
    int Run(const CommandLine& commandLine);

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

    void OnAppAbout();

    // The view the idle pass serves; null for none.
    void SetView(CSQLPageGrid* pView) { m_pView = pView; }
    CSQLPageGrid* GetView() const { return m_pView; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

  protected:
    bool notify(QObject* pReceiver, QEvent* pEvent) override;

  private:
    bool OpenDataSource(const CommandLine& commandLine, int* pExitCode);
    bool LogIn(const CommandLine& commandLine, int* pExitCode);
    void BlankArgumentsWithPassword();
    void CreateMainFrame(const std::string& strDefaultTitle);
    // The first entry that could not be written is told in the status bar
    // (on standard error before the window exists); later ones are not.
    void OnLogFailure(const std::string& strMessage);

    CSQLPageGrid* m_pView = nullptr;
    std::unique_ptr<COdbcConnection> m_pConnection;
    std::unique_ptr<CTableDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    int m_argc;
    char** m_argv;
    long m_nIdleCount = 0;
    bool m_bInIdle = false;
    bool m_bLogFailureTold = false;
    std::string m_strOpenNotice;  // how the data source opened its file; empty: as usual
};

}  // namespace rowdeck
