// CRowdeckApp: the start-up sequence, the idle hook, the last catch for errors and the exit.
#include "app/RowdeckApp.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>

#include "app/BackgroundRunner.h"
#include "app/MainFrame.h"
#include "app/PasswordSource.h"
#include "app/RowPlace.h"
#include "app/TableCommands.h"
#include "app/TableMemory.h"
#include "app/WorkerTableDoc.h"
#include "core/Error.h"
#include "datasource/ConnectionString.h"
#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SQLiteTableDoc.h"
#include "datasource/SecureWipe.h"
#include "dialogs/ConnectingDlg.h"
#include "dialogs/LoginDlg.h"
#include "engine/PageGrid.h"
#include "errors/CommandGuard.h"
#include "errors/ErrorLog.h"
#include "errors/ReportError.h"
#include "errors/ui/ErrorDlg.h"
#include "res/StringTable.h"

#ifndef ROWDECK_VERSION
// Used only when the build defines no ROWDECK_VERSION of its own; the value reaches --version
// through SetApplicationNames.
#define ROWDECK_VERSION "0.0.0"
#endif

namespace rowdeck {

namespace {

// Called for the short-lived QCoreApplication in HandleInfoOptions and again in the constructor,
// so --version and the error texts of ParseCommandLine use the same name. Both setters are static
// and work on whichever application object exists.
void SetApplicationNames() {
    QCoreApplication::setApplicationName(QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)));
    QCoreApplication::setApplicationVersion(QStringLiteral(ROWDECK_VERSION));
}

void SetUpParser(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Browses one table of a database page by page. Started with FILE it opens that "
        "SQLite database; with --odbc it logs in to that ODBC data source; started without "
        "either it logs in to SQL Server. \"rowdeck export --help\" tells how to write a "
        "table as CSV without a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("odbc"),
        QStringLiteral("Log in to any ODBC data source: a DSN (\"DSN=name\") or a DSN-less "
                       "string (\"DRIVER={PostgreSQL Unicode};SERVER=host;DATABASE=db;UID=me\"). "
                       "Without PWD in it the login dialog asks for the password."),
        QStringLiteral("CONNECTION STRING")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("query-timeout"),
        QStringLiteral("Stop a query that runs longer than SECONDS (default 30)."),
        QStringLiteral("SECONDS"), QStringLiteral("30")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("table"),
        QStringLiteral("Open the table named TABLE at once, as a double-click in Open Table "
                       "does (or as it was last browsed)."),
        QStringLiteral("TABLE")));
    parser.addOption(QCommandLineOption(QStringLiteral("order-by"),
                                        QStringLiteral("With --table: sort by EXPR (SQL) instead."),
                                        QStringLiteral("EXPR")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("where"), QStringLiteral("With --table: show only the rows of W (SQL)."),
        QStringLiteral("W")));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("An SQLite database file to open (read-only)."),
                                 QStringLiteral("[FILE]"));
}

// The query time-out option: a positive number of seconds (fractions allowed).
bool ParseTimeout(const QString& strText, std::chrono::milliseconds& timeout) {
    bool bNumber = false;
    const double rSeconds = strText.toDouble(&bNumber);
    // Written as !(rSeconds > 0) so that NaN, which fails every comparison, is refused along with
    // zero and negative numbers. The upper bound is one day, 86400 seconds, which also refuses
    // infinity and keeps the conversion below in range.
    if (!bNumber || !(rSeconds > 0) || rSeconds > 24 * 3600) {
        return false;
    }
    // Adding 0.5 before the cast rounds to the nearest millisecond: 2.5 gives 2500. A tiny value
    // such as 0.0004 becomes 0.9 and is cut to 0, which the next line refuses, so an accepted
    // time-out is at least 1 ms.
    timeout = std::chrono::milliseconds(static_cast<long long>(rSeconds * 1000 + 0.5));
    return timeout.count() > 0;
}

// What the connect thread needs and owns: a connection of its own and copies
// of the login values. When the user gives the attempt up it ends in the
// background and takes all of this with it; the password is wiped either way.
class CConnectAttempt {
  public:
    // The strings are taken by value and moved in, so the attempt refers to nothing of its
    // caller's and can outlive the call that started it.
    CConnectAttempt(std::string connectionString, std::string loginId, std::string password,
                    bool bOmitEmpty)
        : m_pConnection(std::make_shared<COdbcConnection>()),
          m_strConnection(std::move(connectionString)),
          m_strLoginId(std::move(loginId)),
          m_strPassword(std::move(password)),
          m_bOmitEmpty(bOmitEmpty) {}
    // Covers an attempt that is destroyed without Open having run; after Open the password is
    // already wiped.
    ~CConnectAttempt() { SecureWipe(m_strPassword); }
    CConnectAttempt(const CConnectAttempt&) = delete;
    CConnectAttempt& operator=(const CConnectAttempt&) = delete;

    void Open() {
        try {
            m_pConnection->Open(m_strConnection, m_strLoginId, m_strPassword, m_bOmitEmpty);
            OpenCountConnections();
        } catch (...) {
            SecureWipe(m_strPassword);
            throw;
        }
        SecureWipe(m_strPassword);
    }
    std::shared_ptr<COdbcConnection> Connection() const { return m_pConnection; }
    // The connections the place of the page is counted on; none where the
    // server refused more (the place is then left out).
    const std::vector<std::shared_ptr<COdbcConnection>>& CountConnections() const {
        return m_countConnections;
    }

  private:
    // While the password is at hand: once the login worked, the same login
    // opens the counting connections, so no password is kept for them.
    void OpenCountConnections() {
        try {
            for (int i = 0; i < CRowPlace::kConnections; ++i) {
                auto pConnection = std::make_shared<COdbcConnection>();
                pConnection->Open(m_strConnection, m_strLoginId, m_strPassword, m_bOmitEmpty);
                m_countConnections.push_back(std::move(pConnection));
            }
        } catch (const Error&) {
            m_countConnections.clear();
        }
    }

    std::shared_ptr<COdbcConnection> m_pConnection;
    std::vector<std::shared_ptr<COdbcConnection>> m_countConnections;
    std::string m_strConnection;
    std::string m_strLoginId;
    std::string m_strPassword;
    bool m_bOmitEmpty;
};

}  // namespace

CRowdeckApp::CRowdeckApp(int& argc, char** argv)
    : QApplication(argc, argv),
      m_pRunner(std::make_unique<CBackgroundRunner>()),
      m_argc(argc),
      m_argv(argv) {
    SetApplicationNames();
    setWindowIcon(QIcon(QStringLiteral(":/res/rowdeck.png")));
    // Reporter and log handler are process-wide hooks, set before any data source is opened so
    // that errors during start-up reach the user too. The log handler captures this, which is why
    // the destructor replaces both.
    SetErrorReporter([](const Error& error) { CErrorDlg::Show(error); });
    SetLogFailureHandler([this](const std::string& strMessage) { OnLogFailure(strMessage); });
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    // aboutToBlock comes when the event loop has nothing left to do and is about to wait, which
    // makes it the idle hook. awake sets the count back, so the first idle pass after a wait gets
    // 0.
    connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { OnIdle(m_nIdleCount++); });
    connect(pDispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_nIdleCount = 0; });
}

// Tears down from user to used: the frame refers to the document, and the document's target refers
// to the connection. m_pView is cleared first so that OnIdle returns at once should it be called
// meanwhile. After ExitInstance the frame and document are already gone, and resetting them again
// does nothing.
CRowdeckApp::~CRowdeckApp() {
    m_pView = nullptr;
    m_pMainFrame.reset();
    m_pDocument.reset();
    m_pConnection.reset();
    SetErrorReporter(ErrorReporter());
    SetLogFailureHandler(LogFailureHandler());
}

// Tells the first log failure only; later ones return at the flag. Before the frame exists the
// message goes to stderr, since there is no notice pane yet.
void CRowdeckApp::OnLogFailure(const std::string& strMessage) {
    if (m_bLogFailureTold) {
        return;
    }
    m_bLogFailureTold = true;
    if (m_pMainFrame) {
        m_pMainFrame->AddNotice(strMessage);
    } else {
        std::fprintf(stderr, "%s\n", strMessage.c_str());
    }
}

// Answers --version and --help with a plain QCoreApplication, which needs no window system. It has
// to run before a CRowdeckApp is constructed, as Qt allows one application object at a time; core
// is gone again when this returns. showVersion and showHelp end the process themselves.
void CRowdeckApp::HandleInfoOptions(int& argc, char** argv) {
    QCoreApplication core(argc, argv);
    SetApplicationNames();
    QCommandLineParser parser;
    SetUpParser(parser);
    // Qt's window-system options are not known here; they are not errors yet.
    parser.parse(core.arguments());
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
}

CommandLine CRowdeckApp::ParseCommandLine() {
    QCommandLineParser parser;
    SetUpParser(parser);
    parser.process(*this);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s: give at most one file\n", qPrintable(applicationName()));
        std::exit(1);
    }
    CommandLine commandLine;
    if (!files.isEmpty()) {
        commandLine.strFile = files.front().toStdString();
    }
    if (parser.isSet(QStringLiteral("odbc"))) {
        if (!files.isEmpty()) {
            std::fprintf(stderr, "%s: give either FILE or --odbc, not both\n",
                         qPrintable(applicationName()));
            std::exit(1);
        }
        commandLine.bOdbc = true;
        commandLine.strConnectionString = parser.value(QStringLiteral("odbc")).toStdString();
        BlankArgumentsWithPassword();
    }
    commandLine.strTable = parser.value(QStringLiteral("table")).toStdString();
    commandLine.strOrderBy = parser.value(QStringLiteral("order-by")).toStdString();
    commandLine.strWhere = parser.value(QStringLiteral("where")).toStdString();
    if (commandLine.strTable.empty() &&
        (!commandLine.strOrderBy.empty() || !commandLine.strWhere.empty())) {
        std::fprintf(stderr, "%s: --order-by and --where go with --table\n",
                     qPrintable(applicationName()));
        std::exit(1);
    }
    if (!ParseTimeout(parser.value(QStringLiteral("query-timeout")), commandLine.queryTimeout)) {
        std::fprintf(stderr, "%s: --query-timeout takes a positive number of seconds\n",
                     qPrintable(applicationName()));
        std::exit(1);
    }
    return commandLine;
}

int CRowdeckApp::Run(CommandLine commandLine) {
    int nExitCode = 0;
    const bool bStarted = InitInstance(commandLine, &nExitCode);
    // The login is over: the string as given (it may hold the password) goes.
    SecureWipe(commandLine.strConnectionString);
    if (!bStarted) {
        return nExitCode;
    }
    nExitCode = exec();
    ExitInstance();
    return nExitCode;
}

bool CRowdeckApp::InitInstance(const CommandLine& commandLine, int* pExitCode) {
    m_queryTimeout = commandLine.queryTimeout;
    if (!OpenDataSource(commandLine, pExitCode)) {
        return false;
    }
    const std::string strDefaultTitle =
        commandLine.strFile.empty()
            ? std::string()
            : QFileInfo(QString::fromStdString(commandLine.strFile)).fileName().toStdString();
    CreateMainFrame(strDefaultTitle);
    if (!commandLine.strFile.empty()) {
        // A file can be opened a second time: counts run on a connection of their own.
        const std::string strFile = commandLine.strFile;
        m_pMainFrame->SetRowCountSource(
            [strFile] { return std::make_unique<CSQLiteTableDoc>(strFile); },
            CRowPlace::EstimateQuery(*m_pDocument));
        m_pMainFrame->GetCommands().SetSourceFile(strFile);
    }
    m_pMainFrame->GetCommands().SetTableMemory(
        std::make_unique<CTableMemory>(DatabaseIdentity(commandLine)));
    CountPlaceOnServer();
    if (!m_strOpenNotice.empty()) {
        m_pMainFrame->AddNotice(m_strOpenNotice);
    }
    m_pMainFrame->show();
    bool bOpened = false;
    if (!commandLine.strTable.empty()) {
        m_pMainFrame->RunWork(ID_TABLE_OPEN, [&] {
            bOpened = m_pMainFrame->GetCommands().OpenNamedTable(
                commandLine.strTable, commandLine.strOrderBy, commandLine.strWhere);
        });
        m_pMainFrame->UpdateCommandUI();
    }
    if (!bOpened) {
        // The Open Table dialog comes up over the shown window, before the event loop starts.
        m_pMainFrame->RunCommand(ID_TABLE_OPEN);
    }
    return true;
}

std::string CRowdeckApp::DatabaseIdentity(const CommandLine& commandLine) const {
    if (!commandLine.strFile.empty()) {
        return CTableMemory::FileDatabase(commandLine.strFile);
    }
    if (m_pLoginValues && m_pLoginValues->bOdbc) {
        // Without UID and PWD: SplitLoginAttributes took them out.
        return CTableMemory::OdbcDatabase(m_pLoginValues->strConnectionString);
    }
    return m_pLoginValues ? CTableMemory::ServerDatabase(m_pLoginValues->strServer,
                                                         m_pLoginValues->strDatabase)
                          : std::string();
}

// The argument that holds the connection string ("--odbc=..." or the one
// after "--odbc") is overwritten in place when the string names a password.
void CRowdeckApp::BlankArgumentsWithPassword() {
    BlankPasswordArguments(m_argc, m_argv);
}

bool CRowdeckApp::OpenDataSource(const CommandLine& commandLine, int* pExitCode) {
    if (!commandLine.strFile.empty()) {
        // A file that is missing or no database ends the run after its report.
        RunGuarded([&] {
            auto pDocument = std::make_unique<CSQLiteTableDoc>(commandLine.strFile);
            // Read now, because the next statement moves the document into the worker wrapper.
            // InitInstance shows the notice once there is a frame.
            m_strOpenNotice = pDocument->GetOpenNotice();
            m_pDocument =
                std::make_unique<CWorkerTableDoc>(*m_pRunner, std::move(pDocument), m_queryTimeout);
        });
        return true;
    }
    return LogIn(commandLine, pExitCode);
}

bool CRowdeckApp::LogIn(const CommandLine& commandLine, int* pExitCode) {
    // Before a password enters the process, by the dialog or the command line.
    DisableCoreDumps();
    m_pLoginValues = std::make_unique<LoginValues>();
    LoginValues& values = *m_pLoginValues;
    if (commandLine.bOdbc) {
        // The password given in the string goes to the first attempt only;
        // the dialog shows the string without it.
        values.bOdbc = true;
        values.bTryBeforePrompt =
            SplitLoginAttributes(commandLine.strConnectionString, values.strConnectionString,
                                 values.strLoginID, values.strPassword);
        // The password now lives in values only.
        SecureWipe(commandLine.strConnectionString);
    }
    bool bConnected = false;
    RunGuarded([&] {
        bConnected = RunLogin(values);
        if (bConnected) {
            m_pDocument = std::make_unique<CWorkerTableDoc>(
                *m_pRunner, std::make_unique<CSQLTableDoc>(*m_pConnection), m_queryTimeout);
        }
    });
    if (!bConnected) {
        *pExitCode = 0;
        return false;
    }
    return true;
}

bool CRowdeckApp::RunLogin(LoginValues& values) {
    // One dialog serves the whole loop, so a repeated prompt after a failed attempt still has what
    // was typed.
    CLoginDlg login;
    if (values.bOdbc) {
        login.SetOdbc(values.strConnectionString, values.strLoginID);
    } else {
        login.SetValues(values.strServer, values.strLoginID, values.strDatabase);
    }
    LoginCallbacks callbacks;
    // False tells the loop that the user cancelled. Otherwise every field is copied out first, and
    // only then is the dialog's password cleared, so it remains in typed alone.
    callbacks.prompt = [&login](LoginValues& typed) {
        if (login.exec() != QDialog::Accepted) {
            return false;
        }
        typed.strServer = login.GetServer();
        typed.strLoginID = login.GetLoginID();
        typed.strPassword = login.GetPassword();
        typed.strDatabase = login.GetDatabase();
        typed.bOdbc = login.IsOdbc();
        typed.strConnectionString = login.GetConnectionString();
        login.ClearPassword();
        return true;
    };
    callbacks.connecting = [](bool bConnecting) {
        if (bConnecting) {
            // Qt stacks override cursors, so each call with true needs exactly one with false to
            // bring the old cursor back.
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    };
    const ConnectFunction connect = [this](const std::string& connectionString,
                                           const std::string& loginId, const std::string& password,
                                           bool bOmitEmpty) {
        ConnectInBackground(connectionString, loginId, password, bOmitEmpty);
    };
    return RunLoginLoop(connect, values, callbacks) == LoginOutcome::Connected;
}

void CRowdeckApp::ConnectInBackground(const std::string& connectionString,
                                      const std::string& loginId, const std::string& password,
                                      bool bOmitEmpty) {
    auto pAttempt =
        std::make_shared<CConnectAttempt>(connectionString, loginId, password, bOmitEmpty);
    CBackgroundRunner::Task task;
    // bOmitEmpty marks a login to any ODBC data source (--odbc).
    task.strCaption =
        bOmitEmpty ? "Connecting to the data source..." : "Connecting to SQL Server...";
    task.timeout = m_loginTimeout;
    task.strTimeoutText =
        "The server did not answer within " + DurationText(m_loginTimeout) + " (login time-out)";
    m_pRunner->RunAbandonable(task, [pAttempt] { pAttempt->Open(); });
    m_pConnection = pAttempt->Connection();
    m_countConnections = pAttempt->CountConnections();
}

// Each counter of the place takes one of the connections opened with the
// login, and keeps it; they stay open as long as a counter may use them.
void CRowdeckApp::CountPlaceOnServer() {
    if (m_countConnections.empty() || !m_pMainFrame) {
        return;
    }
    auto pool = std::make_shared<std::vector<std::shared_ptr<COdbcConnection>>>(
        std::move(m_countConnections));
    m_countConnections.clear();
    auto pNext = std::make_shared<std::atomic<std::size_t>>(0);
    m_pMainFrame->SetPlaceSource(
        [pool, pNext]() -> std::unique_ptr<CTableDoc> {
            const std::size_t n = (*pNext)++;
            if (n >= pool->size()) {
                throw DatabaseError("No connection left for counting", "No connection", "Rowdeck");
            }
            return std::make_unique<CSQLTableDoc>(*(*pool)[n]);
        },
        CRowPlace::EstimateQuery(*m_pDocument));
}

void CRowdeckApp::CreateMainFrame(const std::string& strDefaultTitle) {
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocument, strDefaultTitle);
    m_pMainFrame->resize(800, 600);
    m_pMainFrame->SetBackgroundRunner(m_pRunner.get());
    // Only a login leaves a connection here; with a file no handler is set, as there is no server
    // session to renew.
    if (m_pConnection) {
        m_pMainFrame->SetConnectionLostHandler([this] { Reconnect(); });
    }
    // Set last: OnIdle does nothing while this is null, so idle updates begin only with a fully
    // wired frame.
    m_pView = &m_pMainFrame->GetView();
}

void CRowdeckApp::Reconnect() {
    CPageGrid& view = *m_pView;
    // The columns as opened; the sort and filter as they are now (a header
    // click or a call dialog may have changed them since).
    TableSetup setup = m_pMainFrame->GetCommands().GetOpenSetup();
    const bool bWasOpen = view.IsOpen();
    if (bWasOpen) {
        static_cast<ViewSettings&>(setup) = view.GetSettings();
    }
    // The row to come back to: the current one, else the first on screen.
    bool bRow = false;
    Variant varKey;
    std::int64_t nData = 0;
    const int nItem = view.GetCurrentItem() >= 0 ? view.GetCurrentItem() : 0;
    if (bWasOpen && nItem < view.GetListControl()->GetItemCount()) {
        nData = view.GetListControl()->GetItemData(nItem);
        const auto it = view.GetKeys().find(nData);
        bRow = it != view.GetKeys().end();
        if (bRow) {
            varKey = it->second;
        }
    }
    m_pMainFrame->GetCommands().OnTableClose();
    for (;;) {
        // Nothing of the broken session stays: statement first, then connection.
        m_pDocument->ReleaseTarget();
        m_pConnection.reset();
        bool bConnected = false;
        RunGuarded([&] { bConnected = RunLogin(*m_pLoginValues); });
        if (!bConnected) {
            // Cancel ends the application, as at start-up.
            std::fflush(nullptr);
            std::_Exit(0);
        }
        try {
            m_pDocument->SetTarget(std::make_unique<CSQLTableDoc>(*m_pConnection));
            CountPlaceOnServer();
            if (bWasOpen) {
                CBackgroundRunner::CActivity activity(*m_pRunner, "Opening the table again...");
                m_pMainFrame->GetCommands().OpenTable(setup);
                // The filter row's boxes kept their texts: their filter again.
                m_pMainFrame->ReapplyFilterRow();
                if (bRow && view.IsOpen()) {
                    view.GotoItem(varKey, nData);
                }
            }
            return;
        } catch (const ConnectionLostError& error) {
            ReportError(error);
        } catch (...) {
            HandleCurrentException();
            return;
        }
    }
}

int CRowdeckApp::ExitInstance() {
    if (m_pMainFrame) {
        m_pMainFrame->GetCommands().RememberOpenTable();
    }
    m_pView = nullptr;
    m_pMainFrame.reset();
    m_pDocument.reset();
    if (m_pConnection) {
        m_pConnection->Close();
    }
    return 0;
}

bool CRowdeckApp::OnIdle(long /*nCount*/) {
    // Idle work must not run inside other work: a nested event loop, such as a modal dialog's,
    // also announces that it is about to block. m_bInIdle stops IdleUpdate from being entered
    // again through such a loop.
    if (m_pView == nullptr || m_bInIdle || m_pRunner->IsBusy() || activeModalWidget() != nullptr) {
        return false;
    }
    m_bInIdle = true;
    // Through the frame, so a lost connection leads to the reconnect here too.
    if (m_pMainFrame && &m_pMainFrame->GetView() == m_pView) {
        // Command number 0 means no activity is named, so idle work shows no command's notice.
        m_pMainFrame->RunWork(0, [this] { m_pView->IdleUpdate(); });
    } else {
        RunGuarded([this] { m_pView->IdleUpdate(); });
    }
    m_bInIdle = false;
    return false;
}

bool CRowdeckApp::notify(QObject* pReceiver, QEvent* pEvent) {
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        // An exception must not unwind through Qt's event delivery.
        HandleCurrentException();
        // True marks the event as handled; the loop carries on with the next one after the error
        // was dealt with.
        return true;
    }
}

}  // namespace rowdeck
