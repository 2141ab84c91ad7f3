// CMainFrame: the main window: menu, keys, status bar, the table view and its iterator bar.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/RowPlace.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;

namespace rowdeck {

class CBackgroundRunner;
class CFilterRow;
class CIteratorBar;
class CRowCounter;
class CRowPlace;
class CReportListView;
class CPageGrid;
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

    CPageGrid& GetView() const { return *m_pView; }
    CReportListView& GetList() const { return *m_pList; }
    CIteratorBar& GetIteratorBar() const { return *m_pIteratorBar; }
    CTableCommands& GetCommands() const { return *m_pCommands; }

    // The action of a menu item or key (by command number), null for none.
    QAction* GetAction(int nCommand) const;
    // The status bar's message pane ("Ready") and the indicator panes by string number.
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    // The pane that shows the sort and the filter of the open table.
    QLabel* GetSortPane() const { return m_pSortPane; }
    // Shown while the sort is one the database reads by scanning the table.
    QLabel* GetScanPane() const { return m_pScanPane; }
    // The pane that shows the row count, and the button that cancels a count.
    QLabel* GetCountPane() const { return m_pCountPane; }
    QToolButton* GetCancelCountButton() const { return m_pCancelCount; }

    // The pane that shows the place of the page ("Rows 11–20 of 10,000"),
    // the button that cancels its counts, and the scroll bar whose thumb
    // shows the place.
    QLabel* GetPlacePane() const { return m_pPlacePane; }
    QToolButton* GetCancelPlaceButton() const { return m_pCancelPlace; }
    QScrollBar* GetPlaceBar() const { return m_pPlaceBar; }
    CRowPlace* GetRowPlace() const { return m_pPlace.get(); }

    // Opens data sources of their own for the counts, so that counting runs
    // beside the view: Count Rows, and the place after every move.
    // strEstimateQuery is CRowPlace's (empty: none). Without a source, Count
    // Rows counts through the view's data source, between the view's own
    // queries, and no place is shown.
    void SetRowCountSource(std::function<std::unique_ptr<CTableDoc>()> factory,
                           std::string strEstimateQuery = std::string());
    // The same for the place alone (factory is called CRowPlace::kConnections
    // times); Count Rows stays on the view's data source.
    void SetPlaceSource(const std::function<std::unique_ptr<CTableDoc>()>& factory,
                        std::string strEstimateQuery);
    // Shows the page whose first row has nFirst rows before it (from 0),
    // read once by its offset: the scroll bar's thumb let go.
    void JumpToOffset(std::int64_t nBefore);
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
    // The filter row under the headers: a box per column.
    CFilterRow& GetFilterRow() const { return *m_pFilterRow; }
    // Makes the boxes' texts the view's filter row conditions (ANDed to its
    // WHERE clause); a box that holds no filter, or SQL the DBMS refuses, is
    // reported and the filter in force stays.
    void ApplyFilterRow();
    // After the table was opened again (on a new connection): the boxes'
    // texts become its filter row conditions once more, and where they no
    // longer filter (reported) the boxes are emptied, so that no box shows a
    // filter that is not in force. A lost connection goes to the caller.
    void ReapplyFilterRow();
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
    int SortedColumn(bool& bDescending) const;
    void UpdateFilterRow();
    // The view's filter row conditions made of texts, one per column; a text
    // that holds no filter, or SQL the DBMS refuses, is reported and false
    // comes back, with the conditions in force kept.
    bool SetRowFilterOf(const std::vector<std::string>& texts);
    bool IsNumberColumn(int nColumn) const;
    std::string CountedView() const;
    void UpdateStatusPanes();
    void ShowCount(const QString& strText);
    void CreatePlaceBar();
    // What the view shows now, for the place.
    CRowPlace::Page CurrentPage() const;
    std::string PageSignature() const;
    // The place pane, its Cancel button and the scroll bar from what is known.
    void ShowPlace();
    void OnPlaceBarAction(int nAction);
    void OnPlaceBarReleased();
    // RunGuarded inside an activity with that caption (see RunWork).
    void RunActivity(const std::string& strCaption, const std::function<void()>& work);
    // RunActivity for work that may change the page: the place is hidden
    // meanwhile (bHidePlace) and counted again once the page changed.
    void RunMove(const std::string& strCaption, bool bHidePlace, const std::function<void()>& work);

    std::string m_strTitle;
    CReportListView* m_pList = nullptr;
    std::unique_ptr<CIteratorBar> m_pIteratorBar;
    std::unique_ptr<CPageGrid> m_pView;
    std::unique_ptr<CTableCommands> m_pCommands;
    std::map<int, Command> m_commands;
    std::map<int, QAction*> m_actions;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pSortPane = nullptr;
    QLabel* m_pScanPane = nullptr;
    QLabel* m_pCountPane = nullptr;
    QToolButton* m_pCancelCount = nullptr;
    std::unique_ptr<CRowCounter> m_pRowCounter;
    // The table and filter the count shown belongs to; it goes when they change.
    std::string m_strCountedView;
    QLabel* m_pPlacePane = nullptr;
    QToolButton* m_pCancelPlace = nullptr;
    QScrollBar* m_pPlaceBar = nullptr;
    std::unique_ptr<CRowPlace> m_pPlace;
    // Counts the place once the moves have stopped for a moment.
    QTimer* m_pSettleTimer = nullptr;
    // Rows per step of the scroll bar, for tables longer than its range.
    std::int64_t m_nBarScale = 1;
    int m_nWorkDepth = 0;         // commands running now; the place is hidden meanwhile
    std::string m_strPlacedPage;  // the page (PageSignature) the place belongs to
    CFilterRow* m_pFilterRow = nullptr;
    std::vector<std::string> m_filterFields;  // the columns the boxes stand for
    std::vector<std::string> m_filterTexts;   // what the boxes said when last applied
    QLabel* m_pNoticePane = nullptr;
    std::map<int, QLabel*> m_indicators;
    CBackgroundRunner* m_pRunner = nullptr;
    std::function<void()> m_onConnectionLost;
};

}  // namespace rowdeck
