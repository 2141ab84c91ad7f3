// CMainFrame: builds the menu, keys and status bar, creates the view and routes every command.
#include "app/MainFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "app/RowdeckApp.h"
#include "app/SQLPageGrid.h"
#include "app/TableCommands.h"
#include "errors/CommandGuard.h"
#include "res/StringTable.h"
#include "view/IteratorBar.h"
#include "view/ReportListView.h"
#include "view/WindowHooks.h"

namespace rowdeck {

namespace {

constexpr int kTableCommands[] = {ID_TABLE_OPEN,   ID_TABLE_CLOSE,    ID_CALL_SEEKITEM,
                                  ID_CALL_SETSORT, ID_CALL_SETFILTER, ID_CALL_ENABLEITERATORBAR};

QString TextOf(int nId) {
    return QString::fromStdString(LoadString(nId));
}

}  // namespace

CMainFrame::CMainFrame(CTableDoc& document, std::string strDefaultTitle, QWidget* pParent)
    : QMainWindow(pParent) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/res/rowdeck.png")));
    // Tool bars here are the view's, not the user's to hide.
    setContextMenuPolicy(Qt::NoContextMenu);
    CreateView(document);
    m_pCommands = std::make_unique<CTableCommands>(
        *m_pView, document, strDefaultTitle,
        [this](const std::string& strTitle) { SetDocumentTitle(strTitle); });
    CreateMenu();
    CreateAccelerators();
    CreateStatusBar();
    SetDocumentTitle(strDefaultTitle);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // The bar and the view go before the list and the tool bar they reach.
    m_pCommands.reset();
    m_pView.reset();
    m_pIteratorBar.reset();
}

void CMainFrame::CreateView(CTableDoc& document) {
    m_pList = new CReportListView(this);
    m_pList->setObjectName(QStringLiteral("tableView"));
    setCentralWidget(m_pList);
    m_pIteratorBar =
        std::make_unique<CIteratorBar>(*this, [this](int nCommand) { RunCommand(nCommand); });
    m_pView = std::make_unique<CSQLPageGrid>(m_pList, &document);
    m_pView->SetHooks(MakeWindowHooks(*m_pIteratorBar, *m_pList));

    m_pList->SetGridlineSource(
        [this] { return m_pView ? m_pView->GetGridlinePositions() : std::vector<int>(); });
    m_pList->SetResizeHandler([this] {
        if (m_pView) {
            m_pView->SizeIteratorBar();
        }
    });
    m_pList->SetKeyHandler([this](int nVirtualKey, int nRepeatCount) {
        // A key the view took stays taken even when its move failed.
        bool bHandled = true;
        RunGuarded([&] { bHandled = m_pView->OnKeyDown(nVirtualKey, nRepeatCount); });
        return bHandled;
    });
    m_pList->setFocus();
}

QAction* CMainFrame::MakeAction(int nCommand, const char* pszText) {
    auto* pAction = new QAction(QString::fromUtf8(pszText), this);
    pAction->setObjectName(QStringLiteral("command%1").arg(nCommand));
    pAction->setStatusTip(QString::fromStdString(CommandPrompt(nCommand)));
    connect(pAction, &QAction::triggered, this, [this, nCommand] { RunCommand(nCommand); });
    m_actions[nCommand] = pAction;
    return pAction;
}

QMenu* CMainFrame::AddMenu(const char* pszTitle) {
    QMenu* pMenu = menuBar()->addMenu(QString::fromUtf8(pszTitle));
    // The enabling rules are asked again whenever a menu opens.
    connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    return pMenu;
}

void CMainFrame::CreateMenu() {
    QMenu* pTable = AddMenu("Table");
    pTable->addAction(MakeAction(ID_TABLE_OPEN, "Open..."));
    pTable->addAction(MakeAction(ID_TABLE_CLOSE, "Close"));
    pTable->addSeparator();
    pTable->addAction(MakeAction(ID_APP_EXIT, "Exit"));

    QMenu* pCall = AddMenu("Call Function");
    pCall->addAction(MakeAction(ID_CALL_SEEKITEM, "SeekItem..."));
    pCall->addSeparator();
    pCall->addAction(MakeAction(ID_CALL_SETSORT, "SetSort..."));
    pCall->addAction(MakeAction(ID_CALL_SETFILTER, "SetFilter..."));
    pCall->addSeparator();
    pCall->addAction(MakeAction(ID_CALL_ENABLEITERATORBAR, "EnableIteratorBar..."));

    QMenu* pHelp = AddMenu("&Help");
    pHelp->addAction(MakeAction(ID_APP_ABOUT, "&About Rowdeck..."));
}

// The accelerator table. Copy, cut, paste and undo have no handler anywhere,
// so their keys are taken and do nothing (the list would otherwise copy).
void CMainFrame::CreateAccelerators() {
    m_actions[ID_TABLE_OPEN]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_actions[ID_CALL_SEEKITEM]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_actions[ID_APP_EXIT]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    const struct {
        int nCommand;
        QList<QKeySequence> keys;
    } unhandled[] = {
        {ID_EDIT_COPY,
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE,
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_EDIT_CUT,
         {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_X)}},
        {ID_EDIT_UNDO, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
    };
    for (const auto& accelerator : unhandled) {
        QAction* pAction = MakeAction(accelerator.nCommand, "");
        pAction->setShortcuts(accelerator.keys);
        pAction->setShortcutContext(Qt::WindowShortcut);
        addAction(pAction);
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* pStatusBar = statusBar();
    pStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_pMessagePane = new QLabel(TextOf(AFX_IDS_IDLEMESSAGE), pStatusBar);
    m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
    pStatusBar->addWidget(m_pMessagePane, 1);
    for (int nIndicator : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        auto* pPane = new QLabel(TextOf(nIndicator), pStatusBar);
        pPane->setObjectName(QStringLiteral("indicator%1").arg(nIndicator));
        pPane->setFrameShape(QFrame::Panel);
        pPane->setFrameShadow(QFrame::Sunken);
        pPane->setAlignment(Qt::AlignCenter);
        pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(pPane->text()) + 8);
        // Qt cannot tell the lock keys' states, so the indicators never show as on.
        pPane->setEnabled(false);
        pStatusBar->addPermanentWidget(pPane);
        m_indicators[nIndicator] = pPane;
    }
}

QAction* CMainFrame::GetAction(int nCommand) const {
    const auto it = m_actions.find(nCommand);
    return it == m_actions.end() ? nullptr : it->second;
}

QLabel* CMainFrame::GetIndicatorPane(int nIndicator) const {
    const auto it = m_indicators.find(nIndicator);
    return it == m_indicators.end() ? nullptr : it->second;
}

bool CMainFrame::IsTableCommand(int nCommand) const {
    for (int nTableCommand : kTableCommands) {
        if (nTableCommand == nCommand) {
            return true;
        }
    }
    return false;
}

bool CMainFrame::IsEnabled(int nCommand) const {
    return nCommand == ID_TABLE_OPEN ? m_pCommands->OnUpdateTableOpen()
                                     : m_pCommands->OnUpdateTableCommand();
}

void CMainFrame::UpdateCommandUI() {
    for (int nCommand : kTableCommands) {
        m_actions[nCommand]->setEnabled(IsEnabled(nCommand));
    }
}

void CMainFrame::RunCommand(int nCommand) {
    switch (nCommand) {
        case ID_PREV_ITEM:
        case ID_PREV_PAGE:
        case ID_HEAD:
        case ID_TAIL:
        case ID_NEXT_PAGE:
        case ID_NEXT_ITEM:
            RunNavigation(nCommand);
            return;
        case ID_APP_EXIT:
            close();
            return;
        case ID_APP_ABOUT:
            if (auto* pApp = qobject_cast<CRowdeckApp*>(QCoreApplication::instance())) {
                pApp->OnAppAbout();
            }
            return;
        default:
            if (IsTableCommand(nCommand)) {
                RunTableCommand(nCommand);
            }
            // Anything else has no handler: nothing happens.
            return;
    }
}

void CMainFrame::RunNavigation(int nCommand) {
    RunGuarded([this, nCommand] {
        switch (nCommand) {
            case ID_PREV_ITEM:
                m_pView->MovePrevItem();
                break;
            case ID_PREV_PAGE:
                m_pView->MovePrevPage();
                break;
            case ID_HEAD:
                m_pView->MoveHead();
                break;
            case ID_TAIL:
                m_pView->MoveTail();
                break;
            case ID_NEXT_PAGE:
                m_pView->MoveNextPage();
                break;
            default:
                m_pView->MoveNextItem();
                break;
        }
    });
}

void CMainFrame::RunTableCommand(int nCommand) {
    // A command that is disabled at the moment it would run does not run.
    if (!IsEnabled(nCommand)) {
        UpdateCommandUI();
        return;
    }
    RunGuarded([this, nCommand] {
        switch (nCommand) {
            case ID_TABLE_OPEN:
                m_pCommands->OnTableOpen();
                break;
            case ID_TABLE_CLOSE:
                m_pCommands->OnTableClose();
                break;
            case ID_CALL_SEEKITEM:
                m_pCommands->OnCallSeekItem();
                break;
            case ID_CALL_SETSORT:
                m_pCommands->OnCallSetSort();
                break;
            case ID_CALL_SETFILTER:
                m_pCommands->OnCallSetFilter();
                break;
            default:
                m_pCommands->OnCallEnableIteratorBar();
                break;
        }
    });
    UpdateCommandUI();
}

void CMainFrame::SetDocumentTitle(const std::string& strTitle) {
    m_strTitle = strTitle;
    const QString strApp = TextOf(AFX_IDS_APP_TITLE);
    setWindowTitle(strTitle.empty() ? strApp : QString::fromStdString(strTitle) + " - " + strApp);
}

}  // namespace rowdeck
