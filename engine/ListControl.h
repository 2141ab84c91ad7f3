// The report-style list that CPageGrid fills: the only way the engine reaches a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rowdeck {

// Column alignments of InsertColumn.
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

// Item states and GetNextItem flags: the current row is selected and focused.
enum : unsigned { LVIS_SELECTED = 0x1, LVIS_FOCUSED = 0x2 };
enum : unsigned { LVNI_SELECTED = 0x1, LVNI_FOCUSED = 0x2 };

// A rectangle in client coordinates; right and bottom are exclusive.
struct ListRect {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
};

// A list of rows with one text per column and one 32-bit item data per row.
// Implemented by the Qt list widget (view/) and by MemoryListControl (engine/).
// Indexes are 0-based; an index out of range makes a getter return its empty
// answer (empty text, 0, false) and a setter return false.
class ListControl {
  public:
    virtual ~ListControl() = default;

    // Columns. InsertColumn returns the new column's index, or -1.
    virtual int InsertColumn(int nColumn, const std::string& strHeading, int nAlignment,
                             int nWidth) = 0;
    virtual bool DeleteColumn(int nColumn) = 0;
    virtual int GetColumnCount() const = 0;
    virtual int GetColumnWidth(int nColumn) const = 0;

    // Items. InsertItem returns the new item's index, or -1.
    virtual int InsertItem(int nItem, const std::string& strText) = 0;
    virtual bool DeleteItem(int nItem) = 0;
    virtual bool DeleteAllItems() = 0;
    virtual int GetItemCount() const = 0;
    virtual bool SetItemText(int nItem, int nColumn, const std::string& strText) = 0;
    virtual std::string GetItemText(int nItem, int nColumn) const = 0;
    // Marks the cell as holding SQL NULL (its text stays what the format made
    // of it), so that a list can show NULL apart from an empty text. A list
    // that cannot show the difference keeps the default, which ignores it.
    virtual bool SetItemNull(int nItem, int nColumn, bool bNull) {
        (void)nItem;
        (void)nColumn;
        (void)bNull;
        return false;
    }
    virtual bool SetItemData(int nItem, std::int64_t nData) = 0;
    // Writes a whole item at once: texts[j] and nulls[j] into column j (as
    // SetItemText and SetItemNull; a column without a mark is not NULL) and
    // its item data. False when nItem is out of range. The default writes
    // cell by cell; a list that redraws on every change redraws the row once.
    virtual bool SetItemRow(int nItem, const std::vector<std::string>& texts,
                            const std::vector<bool>& nulls, std::int64_t nData) {
        if (!SetItemData(nItem, nData)) {
            return false;
        }
        for (std::size_t j = 0; j < texts.size(); ++j) {
            SetItemText(nItem, static_cast<int>(j), texts[j]);
            SetItemNull(nItem, static_cast<int>(j), j < nulls.size() && nulls[j]);
        }
        return true;
    }
    // Moves the contents of item nFrom (texts, NULL marks, item data) to nTo;
    // the items between move by one index towards nFrom. Item states stay at
    // their indexes, so the selected and the focused index do not change.
    virtual bool MoveItem(int nFrom, int nTo) = 0;
    // Between BeginUpdate and EndUpdate (nested as often as they pair up) a
    // list that tells a view of every change may tell it of the rows
    // written by SetItemRow at once, when the last EndUpdate comes. The
    // contents change at once either way.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // 0 for an index out of range (item -1 included).
    virtual std::int64_t GetItemData(int nItem) const = 0;

    // Item states (LVIS_*). Selection is single: selecting one item deselects
    // the others, and at most one item has the focus.
    virtual bool SetItemState(int nItem, unsigned nState, unsigned nMask) = 0;
    virtual unsigned GetItemState(int nItem, unsigned nMask) const = 0;
    // The first item after nStart (-1: from the start) whose state has all of
    // the LVNI_* flags, or -1.
    virtual int GetNextItem(int nStart, unsigned nFlags) const = 0;
    // The first item after nStart (-1: from the start) whose item data is nData, or -1.
    virtual int FindItemByData(std::int64_t nData, int nStart = -1) const = 0;

    // Geometry: the number of rows that fit whole in the client area, an
    // item's bounds and the client rectangle (the header included).
    virtual int GetCountPerPage() const = 0;
    virtual ListRect GetItemRect(int nItem) const = 0;
    virtual ListRect GetClientRect() const = 0;

    // The header control: disabled, the user cannot resize or click the columns.
    virtual void EnableHeader(bool bEnable) = 0;
    virtual bool IsHeaderEnabled() const = 0;
};

}  // namespace rowdeck
