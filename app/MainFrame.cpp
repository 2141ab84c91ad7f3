// CMainFrame: builds the menu, keys and status bar, creates the view and routes every command.
#include "app/MainFrame.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/BackgroundRunner.h"
#include "app/RejectedSql.h"
#include "app/RowCounter.h"
#include "app/TableCommands.h"
#include "core/Error.h"
#include "core/Text.h"
#include "dialogs/AboutDlg.h"
#include "engine/ColumnFilter.h"
#include "engine/FormatPresets.h"
#include "engine/PageGrid.h"
#include "engine/SqlTextScan.h"
#include "errors/CommandGuard.h"
#include "errors/ReportError.h"
#include "res/StringTable.h"
#include "view/FilterRow.h"
#include "view/IteratorBar.h"
#include "view/ReportListView.h"
#include "view/WindowHooks.h"

namespace rowdeck {

namespace {

// How long a notice such as "Copied the row" stays in the status bar, in milliseconds.
constexpr int kNoticeTime = 5000;
// How long the moves must have stopped before the place is counted, in milliseconds.
constexpr int kSettleTime = 150;
// The scroll bar counts in ints; a longer table takes more rows per step.
constexpr std::int64_t kMaxBarSteps = 1000000000;

QString TextOf(int nId) {
    return QString::fromStdString(LoadString(nId));
}

// What the notice says while nCommand waits for the database: a plain word for
// the table commands, the tooltip for the moves, a general line for the rest.
std::string ActivityCaption(int nCommand) {
    switch (nCommand) {
        case ID_TABLE_OPEN:
            return "Opening the table...";
        case ID_TABLE_CLOSE:
            return "Closing the table...";
        case ID_CALL_SEEKITEM:
            return "Seeking...";
        case ID_CALL_SETSORT:
            return "Sorting...";
        case ID_CALL_SETFILTER:
            return "Filtering...";
        case ID_CALL_ENABLEITERATORBAR:
            return "Updating the view...";
        default:
            break;
    }
    // RunWork passes 0 for a key without a navigation command; no tooltip is looked up for it and
    // the general line is used.
    const std::string strTip = nCommand != 0 ? CommandTip(nCommand) : std::string();
    return strTip.empty() ? "Reading from the database..." : strTip + "...";
}

// The navigation command a key of the view runs; 0 for other keys.
int CommandOfKey(int nVirtualKey) {
    // The result only picks the caption of the notice. The key itself goes to the view's
    // OnKeyDown, so a key missing here still works and merely gets the general caption.
    switch (nVirtualKey) {
        case VK_PRIOR:
            return ID_PREV_PAGE;
        case VK_NEXT:
            return ID_NEXT_PAGE;
        case VK_HOME:
            return ID_HEAD;
        case VK_END:
            return ID_TAIL;
        case VK_UP:
            return ID_PREV_ITEM;
        case VK_DOWN:
            return ID_NEXT_ITEM;
        default:
            return 0;
    }
}

void ShowAbout() {
    CAboutDlg dialog;
    dialog.exec();
}

// The sort key of the first row on the page that has one; empty when none has.
Variant FirstKeyOnPage(const CPageGrid& view) {
    for (const CTableRow& row : view.GetRows()) {
        if (!row.varKey.IsEmpty()) {
            return row.varKey;
        }
    }
    return Variant();
}

}  // namespace

// The order of the steps matters. CTableCommands takes a reference to the view, so the view comes
// first. CreateAccelerators sets shortcuts on actions that CreateMenu has put in m_actions.
// UpdateCommandUI comes last because it reads the command table, the actions and the status bar
// panes, and would meet null pointers before they exist.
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
    CreateCommands();
    CreateMenu();
    CreateAccelerators();
    CreateStatusBar();
    SetDocumentTitle(strDefaultTitle);
    UpdateCommandUI();
}

// The list and the status bar panes are Qt children and are deleted later, by the base class
// destructor. The three objects owned here go before that, in the reverse order of their making:
// the commands refer to the view, and the view's hooks refer to the bar.
CMainFrame::~CMainFrame() {
    // The bar and the view go before the list and the tool bar they reach.
    m_pCommands.reset();
    m_pView.reset();
    m_pIteratorBar.reset();
}

// The command table: the six navigation commands go to the view, the table
// commands to CTableCommands behind their enabling rules, Exit to the frame
// and About to the application.
void CMainFrame::CreateCommands() {
    // These lambdas look up m_pCommands when they are called, so each rule gives the state at that
    // moment and not the one at start-up.
    const auto isTableClosed = [this] { return m_pCommands->OnUpdateTableOpen(); };
    const auto isTableOpen = [this] { return m_pCommands->OnUpdateTableCommand(); };
    // Wraps a move of the view as a guarded command without an enabling rule: RunCommand lets it
    // through at any time, and UpdateCommandUI passes over it.
    const auto view = [this](void (CPageGrid::*move)()) {
        return Command{[this, move] { (m_pView.get()->*move)(); }, {}, true};
    };
    const auto table = [this](void (CTableCommands::*handler)(), std::function<bool()> isEnabled) {
        return Command{[this, handler] { (m_pCommands.get()->*handler)(); }, std::move(isEnabled),
                       true};
    };
    // Each Command holds what to run, its enabling rule (empty for none) and whether it runs
    // through RunWork. Exit, Copy and About pass false, so they get neither the notice nor the
    // error guard. An entry with a rule must also have an action in m_actions, because
    // UpdateCommandUI uses that pointer without a test.
    m_commands = {
        {ID_PREV_ITEM, view(&CPageGrid::MovePrevItem)},
        {ID_PREV_PAGE, view(&CPageGrid::MovePrevPage)},
        {ID_HEAD, view(&CPageGrid::MoveHead)},
        {ID_TAIL, view(&CPageGrid::MoveTail)},
        {ID_NEXT_PAGE, view(&CPageGrid::MoveNextPage)},
        {ID_NEXT_ITEM, view(&CPageGrid::MoveNextItem)},
        {ID_TABLE_OPEN, table(&CTableCommands::OnTableOpen, isTableClosed)},
        {ID_TABLE_CLOSE, table(&CTableCommands::OnTableClose, isTableOpen)},
        {ID_CALL_SEEKITEM, table(&CTableCommands::OnCallSeekItem, isTableOpen)},
        {ID_TABLE_EXPORT, table(&CTableCommands::OnTableExport, isTableOpen)},
        {ID_TABLE_COUNTROWS, Command{[this] { CountRows(); }, isTableOpen, true}},
        {ID_CALL_SETSORT, table(&CTableCommands::OnCallSetSort, isTableOpen)},
        {ID_CALL_SETFILTER, table(&CTableCommands::OnCallSetFilter, isTableOpen)},
        {ID_CALL_ENABLEITERATORBAR, table(&CTableCommands::OnCallEnableIteratorBar, isTableOpen)},
        {ID_APP_EXIT, Command{[this] { close(); }, {}, false}},
        {ID_EDIT_COPY, Command{[this] { CopyCurrentRow(); }, {}, false}},
        {ID_APP_ABOUT, Command{ShowAbout, {}, false}},
    };
}

void CMainFrame::CreateView(CTableDoc& document) {
    auto* pCentral = new QWidget(this);
    pCentral->setObjectName(QStringLiteral("tableArea"));
    auto* pLayout = new QHBoxLayout(pCentral);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pList = new CReportListView(pCentral);
    m_pList->setObjectName(QStringLiteral("tableView"));
    pLayout->addWidget(m_pList);
    setCentralWidget(pCentral);
    CreatePlaceBar();
    pLayout->addWidget(m_pPlaceBar);
    m_pIteratorBar =
        std::make_unique<CIteratorBar>(*this, [this](int nCommand) { RunCommand(nCommand); });
    m_pView = std::make_unique<CPageGrid>(m_pList, &document);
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
        RunWork(CommandOfKey(nVirtualKey),
                [&] { bHandled = m_pView->OnKeyDown(nVirtualKey, nRepeatCount); });
        return bHandled;
    });
    // Always there, so the rows that fit stay the same when a table opens.
    m_pFilterRow = new CFilterRow(*m_pList->header(), m_pList);
    m_pList->SetHeaderBand(m_pFilterRow);
    m_pFilterRow->SetApplyHandler([this] { ApplyFilterRow(); });
    m_pList->SetCopyNotice(
        [this](const QString& strNotice) { statusBar()->showMessage(strNotice, kNoticeTime); });
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, &CMainFrame::OnHeaderClicked);
    m_pList->setFocus();
}

// Menu items and shortcut-only actions are both made here, so each trigger goes through RunCommand
// and its enabling check. The action is stored under its command, replacing an earlier entry, and
// the frame owns it as parent.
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
    QMenu* pTable = AddMenu("&Table");
    pTable->addAction(MakeAction(ID_TABLE_OPEN, "&Open..."));
    pTable->addAction(MakeAction(ID_TABLE_CLOSE, "&Close"));
    pTable->addSeparator();
    pTable->addAction(MakeAction(ID_TABLE_EXPORT, "&Export..."));
    pTable->addAction(MakeAction(ID_TABLE_COUNTROWS, "Count &Rows"));
    pTable->addSeparator();
    pTable->addAction(MakeAction(ID_APP_EXIT, "E&xit"));

    QMenu* pCall = AddMenu("&Call Function");
    pCall->addAction(MakeAction(ID_CALL_SEEKITEM, "S&eekItem..."));
    pCall->addSeparator();
    pCall->addAction(MakeAction(ID_CALL_SETSORT, "Set&Sort..."));
    pCall->addAction(MakeAction(ID_CALL_SETFILTER, "Set&Filter..."));
    pCall->addSeparator();
    pCall->addAction(MakeAction(ID_CALL_ENABLEITERATORBAR, "Enable&IteratorBar..."));

    QMenu* pHelp = AddMenu("&Help");
    pHelp->addAction(MakeAction(ID_APP_ABOUT, "&About Rowdeck..."));
}

// The accelerator table. Copy copies the current row; cut, paste and undo
// have no handler anywhere, so their keys are taken and do nothing.
void CMainFrame::CreateAccelerators() {
    // operator[] would add a null pointer for a command without an action, so these three rely on
    // CreateMenu having run.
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
    // These actions stand in no menu, so they are added to the frame itself; a shortcut works only
    // for an action that belongs to a widget. Paste, cut and undo have no entry in m_commands, so
    // RunCommand returns without doing anything.
    for (const auto& accelerator : unhandled) {
        QAction* pAction = MakeAction(accelerator.nCommand, "");
        pAction->setShortcuts(accelerator.keys);
        pAction->setShortcutContext(Qt::WindowShortcut);
        addAction(pAction);
    }
    // F10 opens the menu bar on its first menu, as the Alt key does.
    auto* pMenuKey = new QAction(this);
    pMenuKey->setObjectName(QStringLiteral("menuBarKey"));
    pMenuKey->setShortcut(QKeySequence(Qt::Key_F10));
    pMenuKey->setShortcutContext(Qt::WindowShortcut);
    connect(pMenuKey, &QAction::triggered, this, [this] {
        // first() must not be called on an empty list.
        if (!menuBar()->actions().isEmpty()) {
            menuBar()->setActiveAction(menuBar()->actions().first());
        }
    });
    addAction(pMenuKey);
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* pStatusBar = statusBar();
    pStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_pMessagePane = new QLabel(TextOf(AFX_IDS_IDLEMESSAGE), pStatusBar);
    m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
    pStatusBar->addWidget(m_pMessagePane, 1);
    m_pNoticePane = new QLabel(pStatusBar);
    m_pNoticePane->setObjectName(QStringLiteral("noticePane"));
    m_pNoticePane->setTextFormat(Qt::PlainText);
    m_pNoticePane->hide();
    pStatusBar->addPermanentWidget(m_pNoticePane);
    m_pSortPane = new QLabel(pStatusBar);
    m_pSortPane->setObjectName(QStringLiteral("sortPane"));
    m_pSortPane->setTextFormat(Qt::PlainText);
    pStatusBar->addPermanentWidget(m_pSortPane);
    m_pScanPane = new QLabel(QStringLiteral("No index: moves scan the table"), pStatusBar);
    m_pScanPane->setObjectName(QStringLiteral("scanPane"));
    m_pScanPane->hide();
    pStatusBar->addPermanentWidget(m_pScanPane);
    m_pCountPane = new QLabel(pStatusBar);
    m_pCountPane->setObjectName(QStringLiteral("countPane"));
    m_pCountPane->hide();
    pStatusBar->addPermanentWidget(m_pCountPane);
    m_pCancelCount = new QToolButton(pStatusBar);
    m_pCancelCount->setObjectName(QStringLiteral("cancelCountButton"));
    m_pCancelCount->setText(QStringLiteral("Cancel"));
    m_pCancelCount->setAutoRaise(true);
    m_pCancelCount->hide();
    connect(m_pCancelCount, &QToolButton::clicked, this, &CMainFrame::CancelCount);
    pStatusBar->addPermanentWidget(m_pCancelCount);
    m_pPlacePane = new QLabel(pStatusBar);
    m_pPlacePane->setObjectName(QStringLiteral("placePane"));
    m_pPlacePane->setTextFormat(Qt::PlainText);
    m_pPlacePane->hide();
    pStatusBar->addPermanentWidget(m_pPlacePane);
    m_pCancelPlace = new QToolButton(pStatusBar);
    m_pCancelPlace->setObjectName(QStringLiteral("cancelPlaceButton"));
    m_pCancelPlace->setText(QStringLiteral("Cancel"));
    m_pCancelPlace->setToolTip(QStringLiteral("Stop counting the rows"));
    m_pCancelPlace->setAutoRaise(true);
    m_pCancelPlace->hide();
    connect(m_pCancelPlace, &QToolButton::clicked, this, [this] {
        if (m_pPlace) {
            m_pPlace->Cancel();
        }
    });
    pStatusBar->addPermanentWidget(m_pCancelPlace);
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

// Notices add up and none is removed: after A, a second notice B makes the pane read A | B.
void CMainFrame::AddNotice(const std::string& strNotice) {
    QString strText = m_pNoticePane->text();
    if (!strText.isEmpty()) {
        strText += QStringLiteral(" | ");
    }
    m_pNoticePane->setText(strText + QString::fromStdString(strNotice));
    m_pNoticePane->show();
}

QAction* CMainFrame::GetAction(int nCommand) const {
    const auto it = m_actions.find(nCommand);
    return it == m_actions.end() ? nullptr : it->second;
}

QLabel* CMainFrame::GetIndicatorPane(int nIndicator) const {
    const auto it = m_indicators.find(nIndicator);
    return it == m_indicators.end() ? nullptr : it->second;
}

void CMainFrame::UpdateCommandUI() {
    for (const auto& [nCommand, command] : m_commands) {
        if (command.isEnabled) {
            m_actions[nCommand]->setEnabled(command.isEnabled());
        }
    }
    UpdateSortIndicator();
    UpdateFilterRow();
    UpdateStatusPanes();
}

// A column of numbers: a number format, or right-aligned as numbers are
// (REAL and DECIMAL columns show their exact text under "%s").
bool CMainFrame::IsNumberColumn(int nColumn) const {
    const std::vector<ColumnEntry>& columns = m_pView->GetColumns();
    if (nColumn < 0 || nColumn >= static_cast<int>(columns.size())) {
        return false;
    }
    const QVariant alignment =
        m_pList->model()->headerData(nColumn, Qt::Horizontal, Qt::TextAlignmentRole);
    return IsNumericFormat(columns[static_cast<std::size_t>(nColumn)].strFormat) ||
           (alignment.value<Qt::Alignment>() & Qt::AlignRight) != 0;
}

// One box per column while a table is open; new boxes for other columns.
void CMainFrame::UpdateFilterRow() {
    std::vector<std::string> fields;
    std::vector<bool> numeric;
    for (const ColumnEntry& column : m_pView->GetColumns()) {
        fields.push_back(column.strField);
        numeric.push_back(IsNumberColumn(static_cast<int>(numeric.size())));
    }
    if (!m_pView->IsOpen()) {
        fields.clear();
        numeric.clear();
    }
    if (fields != m_filterFields) {
        m_filterFields = fields;
        m_filterTexts.clear();
        m_pFilterRow->SetColumns(numeric);
    }
}

void CMainFrame::ApplyFilterRow() {
    if (!m_pView->IsOpen()) {
        return;
    }
    const std::vector<std::string> texts = m_pFilterRow->GetTexts();
    bool bApplied = false;
    RunWork(ID_CALL_SETFILTER, [&] { bApplied = SetRowFilterOf(texts); });
    if (bApplied) {
        m_filterTexts = texts;
    } else {
        // The filter in force stays, and so do the texts it was made of.
        m_pFilterRow->SetTexts(m_filterTexts);
    }
    UpdateCommandUI();
}

void CMainFrame::ReapplyFilterRow() {
    UpdateFilterRow();
    const std::vector<std::string> texts = m_pFilterRow->GetTexts();
    const bool bTyped = std::any_of(texts.begin(), texts.end(),
                                    [](const std::string& str) { return !str.empty(); });
    if (!m_pView->IsOpen() || !bTyped) {
        return;
    }
    if (SetRowFilterOf(texts)) {
        m_filterTexts = texts;
    } else {
        // No box may show a filter that is not in force.
        m_filterTexts.clear();
        m_pFilterRow->SetTexts(m_filterTexts);
    }
}

bool CMainFrame::SetRowFilterOf(const std::vector<std::string>& texts) {
    const std::vector<ColumnEntry>& columns = m_pView->GetColumns();
    const CTableDoc& document = *m_pView->GetDocument();
    std::vector<ColumnFilterBox> boxes;
    for (std::size_t j = 0; j < columns.size() && j < texts.size(); ++j) {
        boxes.push_back(ColumnFilterBox{document.QuoteName(columns[j].strField),
                                        m_pList->GetHeading(static_cast<int>(j)),
                                        IsNumberColumn(static_cast<int>(j)), texts[j]});
    }
    try {
        m_pView->SetRowFilter(BuildColumnFilter(boxes));
        return true;
    } catch (const SqlFragmentError& error) {
        ReportError(error);
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const DatabaseError& error) {
        ReportError(ExplainRejectedSql(error, "The filter is not valid SQL"));
    }
    return false;
}

// The column whose field is the whole ORDER BY clause (its direction aside),
// or -1; bDescending tells whether the clause ends in DESC.
int CMainFrame::SortedColumn(bool& bDescending) const {
    std::string strOrderBy, strFormat, strHints;
    m_pView->GetSort(strOrderBy, strFormat, strHints);
    const SortClause clause = SplitSortDirection(strOrderBy);
    bDescending = clause.bDescending;
    const std::vector<ColumnEntry>& columns = m_pView->GetColumns();
    for (std::size_t j = 0; m_pView->IsOpen() && j < columns.size(); ++j) {
        if (EqualsIgnoringCase(columns[j].strField, UnquoteIdentifier(clause.strExpression))) {
            return static_cast<int>(j);
        }
    }
    return -1;
}

// The arrow stands on the column of the sort and points its way.
void CMainFrame::UpdateSortIndicator() {
    QHeaderView* pHeader = m_pList->header();
    bool bDescending = false;
    const int nSorted = SortedColumn(bDescending);
    pHeader->setSortIndicatorShown(nSorted >= 0);
    pHeader->setSortIndicator(nSorted, bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The table, the filter and the filter row: what a count belongs to.
std::string CMainFrame::CountedView() const {
    const ViewSettings settings = m_pView->GetSettings();
    return m_pView->IsOpen() ? settings.strTable + '\n' + settings.strWhere + '\n' +
                                   settings.rowFilter.strReadable
                             : "";
}

void CMainFrame::UpdateStatusPanes() {
    std::string strOrderBy, strFormat, strHints;
    m_pView->GetSort(strOrderBy, strFormat, strHints);
    const ViewSettings settings = m_pView->GetSettings();
    const std::string strView = CountedView();
    if (strView != m_strCountedView) {
        CancelCount();
    }
    if (!m_pView->IsOpen()) {
        m_pSortPane->clear();
        m_pSortPane->hide();
        m_pScanPane->hide();
        ShowPlace();
        return;
    }
    std::string strWhere = settings.strWhere;
    if (!settings.rowFilter.IsEmpty()) {
        strWhere += (strWhere.empty() ? "" : " AND ") + settings.rowFilter.strReadable;
    }
    const QString strFilter =
        strWhere.empty() ? QStringLiteral("none") : QString::fromStdString(strWhere).simplified();
    m_pSortPane->setText(QStringLiteral("Sort: %1   Filter: %2")
                             .arg(QString::fromStdString(strOrderBy).simplified(), strFilter));
    m_pSortPane->show();
    // Only a hint: a source that cannot answer (its connection lost) shows
    // none, and the next move reports the fault.
    bool bScans = false;
    try {
        bScans = m_pView->SortScansTable(std::max(m_pView->GetCountPerPageSeen(), 1));
    } catch (const Error&) {
    }
    m_pScanPane->setVisible(bScans);
    ShowPlace();
}

void CMainFrame::SetRowCountSource(std::function<std::unique_ptr<CTableDoc>()> factory,
                                   std::string strEstimateQuery) {
    SetPlaceSource(factory, std::move(strEstimateQuery));
    m_pRowCounter = std::make_unique<CRowCounter>(std::move(factory));
    connect(m_pRowCounter.get(), &CRowCounter::Finished, this, [this](qint64 nRows) {
        m_pCancelCount->hide();
        ShowCount(QStringLiteral("%1 rows").arg(QLocale(QLocale::English).toString(nRows)));
    });
    connect(m_pRowCounter.get(), &CRowCounter::Failed, this, [this](const QString& strMessage) {
        m_pCancelCount->hide();
        ShowCount(QStringLiteral("Count failed: ") + strMessage);
    });
}

void CMainFrame::SetPlaceSource(const std::function<std::unique_ptr<CTableDoc>()>& factory,
                                std::string strEstimateQuery) {
    m_pPlace = std::make_unique<CRowPlace>(factory, std::move(strEstimateQuery));
    connect(m_pPlace.get(), &CRowPlace::Changed, this, &CMainFrame::ShowPlace);
    m_strPlacedPage.clear();  // counted anew on the new connections
    m_pPlaceBar->show();
    m_pSettleTimer->start();
}

void CMainFrame::ShowCount(const QString& strText) {
    m_pCountPane->setText(strText);
    m_pCountPane->setVisible(!strText.isEmpty());
}

void CMainFrame::CountRows() {
    if (!m_pView->IsOpen()) {
        return;
    }
    const ViewSettings settings = m_pView->GetSettings();
    CancelCount();
    m_strCountedView = CountedView();
    const std::string strQuery =
        CRowCounter::CountQuery(settings.strTable, settings.strWhere, settings.rowFilter);
    if (m_pRowCounter) {
        m_pRowCounter->Start(strQuery, settings.rowFilter.values);
        ShowCount(QStringLiteral("Counting rows..."));
        m_pCancelCount->show();
        return;
    }
    CTableDoc& document = *m_pView->GetDocument();
    document.OpenBoundQuery(strQuery, settings.rowFilter.values, 1);
    const std::int64_t nRows = document.GetFieldValue("RowCount").ToI8();
    document.CloseQuery();
    ShowCount(QStringLiteral("%1 rows").arg(QLocale(QLocale::English).toString(nRows)));
}

// Resets everything about a count, running or finished: the counter's work, the key of the counted
// view, the button and the text. It may be called when there is no count, as CountRows does before
// each new one.
void CMainFrame::CancelCount() {
    if (m_pRowCounter) {
        m_pRowCounter->Cancel();
    }
    m_strCountedView.clear();
    m_pCancelCount->hide();
    ShowCount(QString());
}

void CMainFrame::OnHeaderClicked(int nColumn) {
    const std::vector<ColumnEntry>& columns = m_pView->GetColumns();
    if (!m_pView->IsOpen() || (m_pView->GetFlags() & TBLV_FIXEDCOLUMNS) || nColumn < 0 ||
        nColumn >= static_cast<int>(columns.size())) {
        return;
    }
    const ColumnEntry& column = columns[static_cast<std::size_t>(nColumn)];
    // The column's field is a result column's name; as SQL it may need quotes.
    const std::string strField = m_pView->GetDocument()->QuoteName(column.strField);
    // Hints name an index of the old sort; the new one goes without them.
    const std::string strFormat = SortFormatForColumn(column.strFormat);
    // A second click on the sorted column reverses its order.
    bool bDescending = false;
    const bool bReverse = SortedColumn(bDescending) == nColumn && !bDescending;
    const std::string strOrderBy = bReverse ? strField + " DESC" : strField;
    RunWork(ID_CALL_SETSORT, [&] {
        try {
            m_pView->SetSort(strOrderBy, strFormat, std::string());
            // A column shown as plain text may hold numbers (a REAL shown
            // exactly): their keys then take the format that writes them back.
            if (strFormat == "%s") {
                const std::string strKeyFormat = SortFormatForValue(FirstKeyOnPage(*m_pView));
                if (strKeyFormat != strFormat) {
                    m_pView->SetSort(strOrderBy, strKeyFormat, std::string());
                }
            }
        } catch (const ConnectionLostError&) {
            throw;
        } catch (const DatabaseError& error) {
            // A column the DBMS cannot sort by: said, and the old sort stays.
            ReportError(ExplainRejectedSql(error, "The sort is not valid SQL"));
        }
    });
    UpdateCommandUI();
}

void CMainFrame::CopyCurrentRow() {
    const int nCurrent = m_pView->GetCurrentItem();
    if (m_pView->IsOpen() && nCurrent >= 0) {
        // The same index as first and last row gives just the current row, with tabs between its
        // fields.
        CReportListView::CopyToClipboard(m_pList->RowsText(nCurrent, nCurrent, '\t'));
        statusBar()->showMessage(QStringLiteral("Copied the row"), kNoticeTime);
    }
}

// Menu items, shortcuts and the iterator bar all come through here, so the rules hold however a
// command is started. A guarded command runs inside RunWork, and one with an enabling rule has the
// rules asked again afterwards, since opening or closing a table changes what the others may do.
void CMainFrame::RunCommand(int nCommand) {
    const auto it = m_commands.find(nCommand);
    if (it == m_commands.end()) {
        return;  // no handler: nothing happens
    }
    const Command& command = it->second;
    // A command that is disabled at the moment it would run does not run.
    if (command.isEnabled && !command.isEnabled()) {
        UpdateCommandUI();
        return;
    }
    if (!command.bGuarded) {
        command.run();
        return;
    }
    RunWork(nCommand, command.run);
    // The moves have no rule, so paging does not refresh the menus and panes each time.
    if (command.isEnabled) {
        UpdateCommandUI();
    }
}

void CMainFrame::RunWork(int nCommand, const std::function<void()>& work) {
    // Idle passes (no command) rarely change the page; the place stays for them.
    RunMove(ActivityCaption(nCommand), nCommand != 0, work);
}

void CMainFrame::RunMove(const std::string& strCaption, bool bHidePlace,
                         const std::function<void()>& work) {
    if (bHidePlace) {
        ++m_nWorkDepth;
        ShowPlace();
    }
    RunActivity(strCaption, work);
    if (bHidePlace) {
        --m_nWorkDepth;
    }
    ShowPlace();
}

void CMainFrame::RunActivity(const std::string& strCaption, const std::function<void()>& work) {
    bool bLost = false;
    {
        std::optional<CBackgroundRunner::CActivity> activity;
        if (m_pRunner != nullptr) {
            activity.emplace(*m_pRunner, strCaption);
        }
        RunGuarded([&] {
            try {
                work();
            } catch (const ConnectionLostError& error) {
                if (!m_onConnectionLost) {
                    throw;
                }
                ReportError(error);
                bLost = true;
            }
        });
    }
    if (bLost) {
        m_onConnectionLost();
    }
}

// ---- The place of the page ----

void CMainFrame::CreatePlaceBar() {
    m_pPlaceBar = new QScrollBar(Qt::Vertical, centralWidget());
    m_pPlaceBar->setObjectName(QStringLiteral("placeBar"));
    m_pPlaceBar->setToolTip(QStringLiteral("Drag to go to a place in the table"));
    // The page follows the thumb once it is let go, not while it is dragged.
    m_pPlaceBar->setTracking(false);
    m_pPlaceBar->setEnabled(false);
    m_pPlaceBar->hide();
    connect(m_pPlaceBar, &QScrollBar::actionTriggered, this, &CMainFrame::OnPlaceBarAction);
    connect(m_pPlaceBar, &QScrollBar::sliderReleased, this, &CMainFrame::OnPlaceBarReleased);
    m_pSettleTimer = new QTimer(this);
    m_pSettleTimer->setSingleShot(true);
    m_pSettleTimer->setInterval(kSettleTime);
    connect(m_pSettleTimer, &QTimer::timeout, this, [this] {
        if (m_nWorkDepth > 0) {
            m_pSettleTimer->start();
        } else if (m_pPlace && m_pView->IsOpen()) {
            m_strPlacedPage = PageSignature();
            m_pPlace->Count(CurrentPage());
        }
    });
}

CRowPlace::Page CMainFrame::CurrentPage() const {
    CRowPlace::Page page;
    page.settings = m_pView->GetSettings();
    page.nRows = m_pView->IsOpen() ? m_pList->GetItemCount() : 0;
    if (page.nRows > 0) {
        page.nFirstData = m_pList->GetItemData(0);
        const auto it = m_pView->GetKeys().find(m_pList->GetItemData(0));
        if (it != m_pView->GetKeys().end()) {
            page.varFirstKey = it->second;
        }
    }
    return page;
}

std::string CMainFrame::PageSignature() const {
    return m_pView->IsOpen() ? CRowPlace::Signature(CurrentPage()) : std::string();
}

void CMainFrame::ShowPlace() {
    // A page other than the one counted: its place goes at once, and is
    // counted once the moves have stopped.
    if (m_pPlace && PageSignature() != m_strPlacedPage) {
        m_strPlacedPage = PageSignature();
        m_pPlace->Forget(m_pView->GetSettings());
        m_pSettleTimer->start();
    }
    const bool bShown = m_pPlace && m_pView->IsOpen() && m_nWorkDepth == 0;
    const CRowPlace::Place place = bShown ? m_pPlace->Get() : CRowPlace::Place();
    const QString strText = CRowPlace::Text(place);
    m_pPlacePane->setText(strText);
    m_pPlacePane->setVisible(!strText.isEmpty());
    m_pCancelPlace->setVisible(bShown && m_pPlace->IsCounting());
    const bool bKnown = place.nFirst && place.nTotal && place.nRows > 0;
    if (m_pPlaceBar->isSliderDown()) {
        return;  // the thumb stays where the user holds it
    }
    m_pPlaceBar->setEnabled(bKnown);
    if (!bKnown) {
        return;
    }
    const std::int64_t nTotal =
        std::max<std::int64_t>(*place.nTotal, *place.nFirst + place.nRows - 1);
    m_nBarScale = nTotal / kMaxBarSteps + 1;
    const QSignalBlocker blocker(m_pPlaceBar);
    m_pPlaceBar->setRange(0, static_cast<int>((nTotal - place.nRows) / m_nBarScale));
    m_pPlaceBar->setPageStep(std::max(1, static_cast<int>(place.nRows / m_nBarScale)));
    m_pPlaceBar->setValue(static_cast<int>((*place.nFirst - 1) / m_nBarScale));
}

// A click on an arrow or the groove moves as the keys do; a drag waits for its release.
void CMainFrame::OnPlaceBarAction(int nAction) {
    const std::map<int, int> commands = {
        {QAbstractSlider::SliderSingleStepSub, ID_PREV_ITEM},
        {QAbstractSlider::SliderSingleStepAdd, ID_NEXT_ITEM},
        {QAbstractSlider::SliderPageStepSub, ID_PREV_PAGE},
        {QAbstractSlider::SliderPageStepAdd, ID_NEXT_PAGE},
        {QAbstractSlider::SliderToMinimum, ID_HEAD},
        {QAbstractSlider::SliderToMaximum, ID_TAIL},
    };
    const auto it = commands.find(nAction);
    if (it != commands.end()) {
        // Queued: the bar finishes its own step before the move shows where it went.
        QMetaObject::invokeMethod(
            this, [this, nCommand = it->second] { RunCommand(nCommand); }, Qt::QueuedConnection);
    }
}

void CMainFrame::OnPlaceBarReleased() {
    if (m_pPlaceBar->sliderPosition() == m_pPlaceBar->value()) {
        return;  // let go where it was taken: the page stays
    }
    JumpToOffset(static_cast<std::int64_t>(m_pPlaceBar->sliderPosition()) * m_nBarScale);
}

void CMainFrame::JumpToOffset(std::int64_t nBefore) {
    const CRowPlace::Place place = m_pPlace ? m_pPlace->Get() : CRowPlace::Place();
    if (!m_pView->IsOpen() || !place.nTotal || place.nRows == 0) {
        return;
    }
    if (nBefore <= 0) {
        RunCommand(ID_HEAD);
        return;
    }
    // The page ends with the row that many rows further on.
    const std::int64_t nLast = nBefore + place.nRows - 1;
    if (nLast >= *place.nTotal - 1 && !place.bApproximate) {
        RunCommand(ID_TAIL);
        return;
    }
    const QString strCaption =
        QStringLiteral("Going to row %1...").arg(QLocale(QLocale::English).toString(nBefore + 1));
    RunMove(strCaption.toStdString(), true, [&] {
        const ViewSettings settings = m_pView->GetSettings();
        CTableDoc& document = *m_pView->GetDocument();
        bool bFound = false;
        Variant varKey;
        std::int64_t nData = 0;
        try {
            bFound = document.OpenBoundQuery(CRowPlace::JumpQuery(settings, document),
                                             CRowPlace::JumpParameters(settings, nLast), 0);
            if (bFound) {
                nData = document.GetFieldValue(UnquoteIdentifier(settings.strDataField)).ToI8();
                varKey = document.GetFieldValue(CRowPlace::kJumpKey);
            }
            document.CloseQuery();
        } catch (const ConnectionLostError&) {
            throw;
        } catch (const DatabaseError& error) {
            // A DBMS without OFFSET: said, and the page stays.
            document.CloseQuery();
            ReportError(ExplainRejectedSql(error, "The place cannot be read by its offset"));
            return;
        }
        // Past the end (the table shrank, or the estimate was high): the tail.
        if (!bFound || !m_pView->GotoItem(varKey, nData)) {
            m_pView->MoveTail();
        }
    });
}

void CMainFrame::SetDocumentTitle(const std::string& strTitle) {
    m_strTitle = strTitle;
    const QString strApp = TextOf(AFX_IDS_APP_TITLE);
    // A title Orders gives Orders, a dash and the application's title; an empty one leaves the
    // application's title alone, without the dash.
    setWindowTitle(strTitle.empty() ? strApp : QString::fromStdString(strTitle) + " - " + strApp);
}

}  // namespace rowdeck
