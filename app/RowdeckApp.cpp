// CRowdeckApp: the start-up sequence, the idle hook, the last catch for errors and the exit.
#include "app/RowdeckApp.h"

#include <cstdio>

#include <QAbstractEventDispatcher>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>

#include "app/MainFrame.h"
#include "app/SQLPageGrid.h"
#include "core/Error.h"
#include "datasource/LoginLoop.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SQLiteTableDoc.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/ConnectingDlg.h"
#include "dialogs/LoginDlg.h"
#include "errors/CommandGuard.h"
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
        "SQLite database; started without one it logs in to SQL Server."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("An SQLite database file to open (read-only)."),
                                 QStringLiteral("[FILE]"));
}

}  // namespace

CRowdeckApp::CRowdeckApp(int& argc, char** argv) : QApplication(argc, argv) {
    SetApplicationNames();
    setWindowIcon(QIcon(QStringLiteral(":/res/rowdeck.png")));
    SetErrorReporter([](const Error& error) { CErrorDlg::Show(error); });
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
    m_pMainFrame->show();
    // The Open Table dialog comes up over the shown window, before the event loop starts.
    m_pMainFrame->RunCommand(ID_TABLE_OPEN);
    return true;
}

bool CRowdeckApp::OpenDataSource(const CommandLine& commandLine, int* pExitCode) {
    if (!commandLine.strFile.empty()) {
        // A file that is missing or no database ends the run after its report.
        RunGuarded([&] { m_pDocument = std::make_unique<CSQLiteTableDoc>(commandLine.strFile); });
        return true;
    }
    return LogIn(pExitCode);
}

bool CRowdeckApp::LogIn(int* pExitCode) {
    CLoginDlg login;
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
        LoginValues values;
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
