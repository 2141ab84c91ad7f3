// CMainFrame: the main window: menu, keys, status bar, the table view and its iterator bar.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace rowdeck {

class CBackgroundRunner;
class CIteratorBar;
class CRowCounter;
class CReportListView;
class CSQLPageGrid;
class CTableCommands;
class CTableDoc;

// The single-document shell around one table view over one data source.
// Commands are routed as in a document/view framework: the six navigation
// commands to the view, the table commands to CTableCommands (each gated by
// its enabling rule at the moment it would run), Exit to the frame and
// About to the application, all by one command table. Every command that
// reaches the view runs through RunGuarded.
//
// The caption is the document title, a spaced dash and "Rowdeck"; just
// "Rowdeck" while the document title is empty.
class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    // strDefaultTitle is the document title while no table is open (empty
    // for none). document must outlive the frame.
    explicit CMainFrame(CTableDoc& document, std::string strDefaultTitle = std::string(),
                        QWidget* pParent = nullptr);
    ~CMainFrame() override;

    CSQLPageGrid& GetView() const { return *m_pView; }
    CReportListView& GetList() const { return *m_pList; }
    CIteratorBar& GetIteratorBar() const { return *m_pIteratorBar; }
    CTableCommands& GetCommands() const { return *m_pCommands; }

    // The action of a menu item or key (by command number), null for none.
    QAction* GetAction(int nCommand) const;
    // The status bar's message pane ("Ready") and the indicator panes by string number.
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    // The pane that shows the sort and the filter of the open table.
    QLabel* GetSortPane() const { return m_pSortPane; }
    // The pane that shows the row count, and the button that cancels a count.
    QLabel* GetCountPane() const { return m_pCountPane; }
    QToolButton* GetCancelCountButton() const { return m_pCancelCount; }

    // Opens a data source of its own for each count, so that counting runs
    // beside the view. Without one, Count Rows counts through the view's
    // data source, between the view's own queries.
    void SetRowCountSource(std::function<std::unique_ptr<CTableDoc>()> factory);
    // Table > Count Rows: counts the rows of the view (its filter).
    void CountRows();
    void CancelCount();
    QLabel* GetIndicatorPane(int nIndicator) const;
    // The pane of notices about the session (how the file was opened, a log
    // that cannot be written); hidden while there is none.
    QLabel* GetNoticePane() const { return m_pNoticePane; }
    // Adds strNotice to the notice pane, after the notices shown before.
    void AddNotice(const std::string& strNotice);

    // Runs command nCommand as a menu item, key or button would.
    void RunCommand(int nCommand);

    // The runner the document's work goes to: each command is one activity
    // of it, so its notice names the command. Null (the default): none.
    void SetBackgroundRunner(CBackgroundRunner* pRunner) { m_pRunner = pRunner; }
    // RunGuarded, inside an activity named after nCommand (0: none), with a
    // lost connection handed to its handler after the work has ended.
    void RunWork(int nCommand, const std::function<void()>& work);
    // Called after a command met a lost connection, once it was reported and
    // the command had ended. Empty: a lost connection is fatal.
    void SetConnectionLostHandler(std::function<void()> onLost) {
        m_onConnectionLost = std::move(onLost);
    }
    // Applies the enabling rules to the table commands; refreshes the sort
    // indicator and the status panes.
    void UpdateCommandUI();
    // A click on header section nColumn: sorts by the column's field with a
    // format fitting its type. Nothing while closed or with Fixed Columns.
    void OnHeaderClicked(int nColumn);
    // Copies the current row, as tab-separated text with headings.
    void CopyCurrentRow();

    void SetDocumentTitle(const std::string& strTitle);
    const std::string& GetDocumentTitle() const { return m_strTitle; }

  private:
    // One row of the command table: what a command does and how it is routed.
    struct Command {
        std::function<void()> run;
        // The enabling rule of a table command, asked at the moment it would
        // run and by UpdateCommandUI; empty for commands that are always on.
        std::function<bool()> isEnabled;
        // Runs through RunGuarded: everything that reaches the view.
        bool bGuarded = true;
    };

    void CreateCommands();
    void CreateView(CTableDoc& document);
    void CreateMenu();
    void CreateAccelerators();
    void CreateStatusBar();
    QAction* MakeAction(int nCommand, const char* pszText);
    QMenu* AddMenu(const char* pszTitle);
    void UpdateSortIndicator();
    void UpdateStatusPanes();
    void ShowCount(const QString& strText);

    std::string m_strTitle;
    CReportListView* m_pList = nullptr;
    std::unique_ptr<CIteratorBar> m_pIteratorBar;
    std::unique_ptr<CSQLPageGrid> m_pView;
    std::unique_ptr<CTableCommands> m_pCommands;
    std::map<int, Command> m_commands;
    std::map<int, QAction*> m_actions;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pSortPane = nullptr;
    QLabel* m_pCountPane = nullptr;
    QToolButton* m_pCancelCount = nullptr;
    std::unique_ptr<CRowCounter> m_pRowCounter;
    // The table and filter the count shown belongs to; it goes when they change.
    std::string m_strCountedView;
    QLabel* m_pNoticePane = nullptr;
    std::map<int, QLabel*> m_indicators;
    CBackgroundRunner* m_pRunner = nullptr;
    std::function<void()> m_onConnectionLost;
};

}  // namespace rowdeck
