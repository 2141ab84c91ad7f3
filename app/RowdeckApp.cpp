// CRowdeckApp: the start-up sequence, the idle hook, the last catch for errors and the exit.
#include "app/RowdeckApp.h"

#include <cstdio>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>

#include "app/MainFrame.h"
#include "app/SQLPageGrid.h"
#include "core/Error.h"
#include "datasource/ConnectionString.h"
#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SQLiteTableDoc.h"
#include "datasource/SecureWipe.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/ConnectingDlg.h"
#include "dialogs/LoginDlg.h"
#include "errors/CommandGuard.h"
#include "errors/ErrorLog.h"
#include "errors/ReportError.h"
#include "errors/ui/ErrorDlg.h"
#include "res/StringTable.h"

#ifndef ROWDECK_VERSION
#define ROWDECK_VERSION "0.0.0"
#endif

namespace rowdeck {

namespace {

void SetApplicationNames() {
    QCoreApplication::setApplicationName(QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)));
    QCoreApplication::setApplicationVersion(QStringLiteral(ROWDECK_VERSION));
}

void SetUpParser(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Browses one table of a database page by page. Started with FILE it opens that "
        "SQLite database; with --odbc it logs in to that ODBC data source; started without "
        "either it logs in to SQL Server."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("odbc"),
        QStringLiteral("Log in to any ODBC data source: a DSN (\"DSN=name\") or a DSN-less "
                       "string (\"DRIVER={PostgreSQL Unicode};SERVER=host;DATABASE=db;UID=me\"). "
                       "Without PWD in it the login dialog asks for the password."),
        QStringLiteral("CONNECTION STRING")));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("An SQLite database file to open (read-only)."),
                                 QStringLiteral("[FILE]"));
}

}  // namespace

CRowdeckApp::CRowdeckApp(int& argc, char** argv)
    : QApplication(argc, argv), m_argc(argc), m_argv(argv) {
    SetApplicationNames();
    setWindowIcon(QIcon(QStringLiteral(":/res/rowdeck.png")));
    SetErrorReporter([](const Error& error) { CErrorDlg::Show(error); });
    SetLogFailureHandler([this](const std::string& strMessage) { OnLogFailure(strMessage); });
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { OnIdle(m_nIdleCount++); });
    connect(pDispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_nIdleCount = 0; });
}

CRowdeckApp::~CRowdeckApp() {
    m_pView = nullptr;
    m_pMainFrame.reset();
    m_pDocument.reset();
    m_pConnection.reset();
    SetErrorReporter(ErrorReporter());
    SetLogFailureHandler(LogFailureHandler());
}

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
    return commandLine;
}

int CRowdeckApp::Run(const CommandLine& commandLine) {
    int nExitCode = 0;
    if (!InitInstance(commandLine, &nExitCode)) {
        return nExitCode;
    }
    nExitCode = exec();
    ExitInstance();
    return nExitCode;
}

bool CRowdeckApp::InitInstance(const CommandLine& commandLine, int* pExitCode) {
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
            [strFile] { return std::make_unique<CSQLiteTableDoc>(strFile); });
    }
    if (!m_strOpenNotice.empty()) {
        m_pMainFrame->AddNotice(m_strOpenNotice);
    }
    m_pMainFrame->show();
    // The Open Table dialog comes up over the shown window, before the event loop starts.
    m_pMainFrame->RunCommand(ID_TABLE_OPEN);
    return true;
}

// The argument that holds the connection string ("--odbc=..." or the one
// after "--odbc") is overwritten in place when the string names a password.
void CRowdeckApp::BlankArgumentsWithPassword() {
    for (int i = 1; i < m_argc; ++i) {
        std::string argument = m_argv[i];
        std::string attributes;
        std::string loginId;
        std::string password;
        const bool bPassword = SplitLoginAttributes(argument, attributes, loginId, password);
        SecureWipe(password);
        SecureWipe(argument);
        if (bPassword) {
            std::memset(m_argv[i], '*', std::strlen(m_argv[i]));
        }
    }
}

bool CRowdeckApp::OpenDataSource(const CommandLine& commandLine, int* pExitCode) {
    if (!commandLine.strFile.empty()) {
        // A file that is missing or no database ends the run after its report.
        RunGuarded([&] {
            auto pDocument = std::make_unique<CSQLiteTableDoc>(commandLine.strFile);
            m_strOpenNotice = pDocument->GetOpenNotice();
            m_pDocument = std::move(pDocument);
        });
        return true;
    }
    return LogIn(commandLine, pExitCode);
}

bool CRowdeckApp::LogIn(const CommandLine& commandLine, int* pExitCode) {
    CLoginDlg login;
    LoginValues values;
    if (commandLine.bOdbc) {
        // The password given in the string goes to the first attempt only;
        // the dialog shows the string without it.
        values.bOdbc = true;
        values.bTryBeforePrompt =
            SplitLoginAttributes(commandLine.strConnectionString, values.strConnectionString,
                                 values.strLoginID, values.strPassword);
        login.SetOdbc(values.strConnectionString, values.strLoginID);
    }
    std::unique_ptr<CConnectingDlg> pConnecting;
    LoginCallbacks callbacks;
    callbacks.prompt = [&login](LoginValues& values) {
        if (login.exec() != QDialog::Accepted) {
            return false;
        }
        values.strServer = login.GetServer();
        values.strLoginID = login.GetLoginID();
        values.strPassword = login.GetPassword();
        values.strDatabase = login.GetDatabase();
        values.bOdbc = login.IsOdbc();
        values.strConnectionString = login.GetConnectionString();
        login.ClearPassword();
        return true;
    };
    callbacks.connecting = [&pConnecting](bool bConnecting) {
        if (bConnecting) {
            pConnecting = std::make_unique<CConnectingDlg>();
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QGuiApplication::restoreOverrideCursor();
            pConnecting.reset();
        }
    };
    LoginOutcome outcome = LoginOutcome::Cancelled;
    RunGuarded([&] {
        m_pConnection = std::make_unique<COdbcConnection>();
        outcome = RunLoginLoop(*m_pConnection, values, callbacks);
        if (outcome == LoginOutcome::Connected) {
            m_pDocument = std::make_unique<CSQLTableDoc>(*m_pConnection);
        }
    });
    if (outcome == LoginOutcome::Cancelled) {
        *pExitCode = 0;
        return false;
    }
    return true;
}

void CRowdeckApp::CreateMainFrame(const std::string& strDefaultTitle) {
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocument, strDefaultTitle);
    m_pMainFrame->resize(800, 600);
    m_pView = &m_pMainFrame->GetView();
}

int CRowdeckApp::ExitInstance() {
    m_pView = nullptr;
    m_pMainFrame.reset();
    m_pDocument.reset();
    if (m_pConnection) {
        m_pConnection->Close();
    }
    return 0;
}

bool CRowdeckApp::OnIdle(long /*nCount*/) {
    if (m_pView == nullptr || m_bInIdle || activeModalWidget() != nullptr) {
        return false;
    }
    m_bInIdle = true;
    RunGuarded([this] { m_pView->IdleUpdate(); });
    m_bInIdle = false;
    return false;
}

void CRowdeckApp::OnAppAbout() {
    CAboutDlg dialog;
    dialog.exec();
}

bool CRowdeckApp::notify(QObject* pReceiver, QEvent* pEvent) {
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        // An exception must not unwind through Qt's event delivery.
        HandleCurrentException();
        return true;
    }
}

}  // namespace rowdeck
