// MemoryListControl: the in-memory list control; geometry follows from fixed row and header
// heights.
#include "engine/MemoryListControl.h"

#include <algorithm>

#include "core/Text.h"

namespace rowdeck {

namespace {

// Keeps a report list as two vectors, columns and items, where each item's texts run parallel to
// the columns, so a column inserted or deleted is inserted or deleted in every item too. Indexes
// are checked with IsItem and IsColumn before a vector is read or written by index. Selection and
// focus are bits stored in the items: SetItemState changes them and GetNextItem searches by them.
// Page size and item bounds are computed on request from the client size, the column widths and
// the two fixed heights.
constexpr unsigned kStateBits = LVIS_SELECTED | LVIS_FOCUSED;

}  // namespace

MemoryListControl::MemoryListControl(int nRowsPerPage) {
    SetRowsPerPage(nRowsPerPage);
}

void MemoryListControl::SetClientSize(int nWidth, int nHeight) {
    m_nClientWidth = std::max(nWidth, 0);
    m_nClientHeight = std::max(nHeight, 0);
}

// The inverse of GetCountPerPage: 10 rows give a height of 20 + 10 * 16 = 180, and (180 - 20) / 16
// is 10 again. A negative count leaves room for the header only.
void MemoryListControl::SetRowsPerPage(int nRows) {
    SetClientSize(m_nClientWidth, kHeaderHeight + std::max(nRows, 0) * kRowHeight);
}

int MemoryListControl::InsertColumn(int nColumn, const std::string& strHeading, int nAlignment,
                                    int nWidth) {
    if (nColumn < 0) {
        return -1;
    }
    // As in a report list, an index past the end appends.
    nColumn = std::min(nColumn, GetColumnCount());
    m_columns.insert(m_columns.begin() + nColumn,
                     Column{strHeading, nAlignment, std::max(nWidth, 0)});
    // Existing items get an empty text at the same place; without it their later texts would show
    // under the wrong heading and the last column would index past the texts.
    for (Item& item : m_items) {
        item.texts.insert(item.texts.begin() + nColumn, std::string());
    }
    return nColumn;
}

bool MemoryListControl::DeleteColumn(int nColumn) {
    if (!IsColumn(nColumn)) {
        return false;
    }
    m_columns.erase(m_columns.begin() + nColumn);
    // Items outlive their last column: they keep their data and state with no texts.
    for (Item& item : m_items) {
        item.texts.erase(item.texts.begin() + nColumn);
    }
    return true;
}

int MemoryListControl::GetColumnWidth(int nColumn) const {
    return IsColumn(nColumn) ? m_columns[static_cast<std::size_t>(nColumn)].nWidth : 0;
}

std::string MemoryListControl::GetColumnHeading(int nColumn) const {
    return IsColumn(nColumn) ? m_columns[static_cast<std::size_t>(nColumn)].strHeading
                             : std::string();
}

int MemoryListControl::GetColumnAlignment(int nColumn) const {
    return IsColumn(nColumn) ? m_columns[static_cast<std::size_t>(nColumn)].nAlignment
                             : LVCFMT_LEFT;
}

int MemoryListControl::InsertItem(int nItem, const std::string& strText) {
    if (nItem < 0) {
        return -1;
    }
    nItem = std::min(nItem, GetItemCount());
    Item item;
    item.texts.resize(m_columns.size());
    // While there are no columns the text is dropped, and a column inserted later starts empty.
    if (!item.texts.empty()) {
        item.texts[0] = strText;
    }
    m_items.insert(m_items.begin() + nItem, std::move(item));
    return nItem;
}

bool MemoryListControl::DeleteItem(int nItem) {
    if (!IsItem(nItem)) {
        return false;
    }
    m_items.erase(m_items.begin() + nItem);
    return true;
}

bool MemoryListControl::DeleteAllItems() {
    m_items.clear();
    return true;
}

bool MemoryListControl::SetItemText(int nItem, int nColumn, const std::string& strText) {
    if (!IsItem(nItem) || !IsColumn(nColumn)) {
        return false;
    }
    m_items[static_cast<std::size_t>(nItem)].texts[static_cast<std::size_t>(nColumn)] = strText;
    return true;
}

std::string MemoryListControl::GetItemText(int nItem, int nColumn) const {
    if (!IsItem(nItem) || !IsColumn(nColumn)) {
        return std::string();
    }
    return m_items[static_cast<std::size_t>(nItem)].texts[static_cast<std::size_t>(nColumn)];
}

bool MemoryListControl::SetItemData(int nItem, std::int64_t nData) {
    if (!IsItem(nItem)) {
        return false;
    }
    m_items[static_cast<std::size_t>(nItem)].nData = nData;
    return true;
}

bool MemoryListControl::SetItemRow(int nItem, const std::vector<std::string>& texts,
                                   const std::vector<bool>& /*nulls*/, std::int64_t nData) {
    if (!IsItem(nItem)) {
        return false;
    }
    Item& item = m_items[static_cast<std::size_t>(nItem)];
    // Columns beyond the given texts keep their old text.
    const std::size_t nTexts = std::min(texts.size(), item.texts.size());
    for (std::size_t j = 0; j < nTexts; ++j) {
        AssignChars(item.texts[j], texts[j]);
    }
    item.nData = nData;
    return true;
}

std::int64_t MemoryListControl::GetItemData(int nItem) const {
    return IsItem(nItem) ? m_items[static_cast<std::size_t>(nItem)].nData : 0;
}

// Neighbours swap their contents one step at a time; the states never move.
bool MemoryListControl::MoveItem(int nFrom, int nTo) {
    if (!IsItem(nFrom) || !IsItem(nTo)) {
        return false;
    }
    // Moving item 0 to 2 in A B C D swaps twice, B A C D and then B C A D. With nFrom equal to nTo
    // the loop does not run and the result is true.
    const int nStep = nFrom < nTo ? 1 : -1;
    for (int nItem = nFrom; nItem != nTo; nItem += nStep) {
        Item& item = m_items[static_cast<std::size_t>(nItem)];
        Item& next = m_items[static_cast<std::size_t>(nItem + nStep)];
        item.texts.swap(next.texts);
        std::swap(item.nData, next.nData);
    }
    return true;
}

bool MemoryListControl::SetItemState(int nItem, unsigned nState, unsigned nMask) {
    if (!IsItem(nItem)) {
        return false;
    }
    nMask &= kStateBits;
    // Single selection and a single focus: setting either bit on one item
    // clears it on every other item.
    const unsigned nTaken = nState & nMask;
    // Only bits being set are cleared here, on the target as well, which gets them back below.
    // Selecting item 3 with a mask of both bits deselects the others but leaves their focus; item
    // 3 itself loses its focus, as that bit is in the mask but not in the state.
    for (Item& other : m_items) {
        other.nState &= ~nTaken;
    }
    Item& item = m_items[static_cast<std::size_t>(nItem)];
    item.nState = (item.nState & ~nMask) | nTaken;
    return true;
}

unsigned MemoryListControl::GetItemState(int nItem, unsigned nMask) const {
    return IsItem(nItem) ? m_items[static_cast<std::size_t>(nItem)].nState & nMask : 0;
}

int MemoryListControl::GetNextItem(int nStart, unsigned nFlags) const {
    // With neither flag given, nothing is required and the item right after nStart matches.
    const unsigned nWanted = nFlags & kStateBits;
    for (int i = std::max(nStart + 1, 0); i < GetItemCount(); ++i) {
        if ((m_items[static_cast<std::size_t>(i)].nState & nWanted) == nWanted) {
            return i;
        }
    }
    return -1;
}

// Item data may repeat; passing the last result as nStart finds the next match.
int MemoryListControl::FindItemByData(std::int64_t nData, int nStart) const {
    for (int i = std::max(nStart + 1, 0); i < GetItemCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)].nData == nData) {
            return i;
        }
    }
    return -1;
}

int MemoryListControl::GetCountPerPage() const {
    // The division drops a partly shown row: a height of 50 gives 30 / 16 = 1. A client area lower
    // than the header counts as no rows.
    return std::max(m_nClientHeight - kHeaderHeight, 0) / kRowHeight;
}

int MemoryListControl::TotalColumnWidth() const {
    int nTotal = 0;
    for (const Column& column : m_columns) {
        nTotal += column.nWidth;
    }
    return nTotal;
}

ListRect MemoryListControl::GetItemRect(int nItem) const {
    if (!IsItem(nItem)) {
        return ListRect{};
    }
    // Item 2 spans 52 to 68. Items below the client area get bounds too, and the width is that of
    // the columns, not of the client area.
    const int nTop = kHeaderHeight + nItem * kRowHeight;
    return ListRect{0, nTop, TotalColumnWidth(), nTop + kRowHeight};
}

ListRect MemoryListControl::GetClientRect() const {
    return ListRect{0, 0, m_nClientWidth, m_nClientHeight};
}

}  // namespace rowdeck
