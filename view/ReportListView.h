// CReportListView: the report list on screen, a Qt item view that never scrolls, as a ListControl.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTreeView>

#include "engine/ListControl.h"

class QMenu;

namespace rowdeck {

class CReportListModel;

// A report-mode list: one header over columns of texts, full-row single
// selection that stays visible without the focus, and no vertical scrolling:
// it shows the rows that fit from the first one and ignores every request to
// scroll up or down. Columns wider than the window scroll sideways under a
// horizontal scroll bar, the header and the gridlines with them; the bar's
// height is not part of the client area, so the rows that fit are those above
// it. The header always spans the client width.
//
// The mouse wheel moves the current row as the arrow keys do (one notch, one
// row; with Ctrl or Shift, a page), through the key handler. A cell cut off
// by its column shows its text in a tooltip; the context menu copies a cell,
// the row or the page.
//
// Client coordinates have their origin at the top left of the area inside
// the frame; the header is part of the client area, the rows start below it.
// All rows have one height, so the rows that fit and every item's bounds
// follow from the client height alone, also for rows not yet inserted.
//
// The owner plugs in three handlers: the navigation keys, the vertical
// gridlines to paint after the list has painted itself, and a call after
// every size change.
class CReportListView : public QTreeView, public ListControl {
  public:
    // Given a navigation key's virtual key code and the event's repeat count; true when it was
    // handled, false to leave the key to the list's own handling.
    using KeyHandler = std::function<bool(int nVirtualKey, int nRepeatCount)>;
    // The x positions (client coordinates) of the vertical lines to paint.
    using GridlineSource = std::function<std::vector<int>()>;

    explicit CReportListView(QWidget* pParent = nullptr);
    ~CReportListView() override;

    void SetKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void SetGridlineSource(GridlineSource source) { m_gridlineSource = std::move(source); }
    void SetResizeHandler(std::function<void()> handler) { m_resizeHandler = std::move(handler); }
    // Told what the context menu copied ("Copied the row"), for the status bar.
    void SetCopyNotice(std::function<void(const QString&)> notice) {
        m_copyNotice = std::move(notice);
    }

    // The virtual key code (VK_PRIOR ... VK_DOWN) of a Qt key; 0 for other keys.
    static int VirtualKeyOf(int nQtKey);

    int GetRowHeight() const { return m_nRowHeight; }
    // The header's height, with the band under it while that is shown.
    int GetHeaderHeight() const;
    // pBand (a child of the list) is shown under the header at its height
    // hint, across the header's width; the rows start below it. Null: none.
    void SetHeaderBand(QWidget* pBand);
    // The heading of column nColumn; empty out of range.
    std::string GetHeading(int nColumn) const;
    bool IsItemNull(int nItem, int nColumn) const;
    // The cell's tooltip: its text (up to kMaxTipChars characters) when the
    // column cuts it off or it has line breaks, else empty; wrapped
    // (WrapTipText) so that it never runs off the screen.
    QString ToolTipText(int nItem, int nColumn) const;
    static constexpr int kMaxTipChars = 4000;
    static constexpr int kTipLineChars = 100;
    // strText with every line longer than nLineChars characters broken at
    // its last blank that fits, or within a word longer than a line.
    static QString WrapTipText(const QString& strText, int nLineChars);

    // Clipboard texts. A cell is its text alone; rows come as a heading line
    // and one line per row, separated by cSeparator ('\t' or ','), quoted
    // where needed, NULL as an empty field. nLast is inclusive.
    std::string CellText(int nItem, int nColumn) const;
    std::string RowsText(int nFirst, int nLast, char cSeparator) const;
    // Puts strText on the system clipboard.
    static void CopyToClipboard(const std::string& strText);
    // The context menu for the cell at pos (viewport coordinates): Copy Cell,
    // Copy Row, Copy Page, Copy Row as CSV, Copy Page as CSV; the row under
    // the mouse, or the current row, is the one copied.
    std::unique_ptr<QMenu> CreateContextMenu(const QPoint& pos);
    // The widget's outer height at which exactly nRows rows fit whole and the
    // next row is cut in half.
    int HeightForRows(int nRows) const;

    // ListControl
    int InsertColumn(int nColumn, const std::string& strHeading, int nAlignment,
                     int nWidth) override;
    bool DeleteColumn(int nColumn) override;
    int GetColumnCount() const override;
    int GetColumnWidth(int nColumn) const override;
    int InsertItem(int nItem, const std::string& strText) override;
    bool DeleteItem(int nItem) override;
    bool DeleteAllItems() override;
    int GetItemCount() const override;
    bool SetItemText(int nItem, int nColumn, const std::string& strText) override;
    std::string GetItemText(int nItem, int nColumn) const override;
    bool SetItemNull(int nItem, int nColumn, bool bNull) override;
    bool SetItemData(int nItem, std::int64_t nData) override;
    bool SetItemRow(int nItem, const std::vector<std::string>& texts,
                    const std::vector<bool>& nulls, std::int64_t nData) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    bool MoveItem(int nFrom, int nTo) override;
    std::int64_t GetItemData(int nItem) const override;
    bool SetItemState(int nItem, unsigned nState, unsigned nMask) override;
    unsigned GetItemState(int nItem, unsigned nMask) const override;
    int GetNextItem(int nStart, unsigned nFlags) const override;
    int FindItemByData(std::int64_t nData, int nStart = -1) const override;
    int GetCountPerPage() const override;
    ListRect GetItemRect(int nItem) const override;
    ListRect GetClientRect() const override;
    void EnableHeader(bool bEnable) override;
    bool IsHeaderEnabled() const override;

    // The list never scrolls to show an item.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void updateGeometries() override;
    void wheelEvent(QWheelEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

  private:
    void SetUpPresentation();
    void KeepScrollBarAtRest();
    void PaintGridlines();
    QModelIndex IndexOf(int nItem) const;
    int TotalColumnWidth() const;
    // After the rows moved up or down by one (nFrom, nTo the two ends of the page):
    // what was painted moves with them, and only the rows whose look changed are painted.
    void ScrollPaintedRows(int nFrom, int nTo);

    CReportListModel* m_pModel;
    int m_nRowHeight;
    KeyHandler m_keyHandler;
    GridlineSource m_gridlineSource;
    std::function<void()> m_resizeHandler;
    std::function<void(const QString&)> m_copyNotice;
    int m_nWheelDelta = 0;          // eighths of a degree not yet turned into a move
    bool m_bMovingPainted = false;  // the model's change is painted by moving pixels
    QWidget* m_pHeaderBand = nullptr;
    bool m_bPlacingBand = false;
};

}  // namespace rowdeck
