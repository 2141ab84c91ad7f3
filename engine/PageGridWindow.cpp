// CPageGrid's window logic: the iterator bar, the list helpers, the idle routine and the keys.
#include <algorithm>
#include <cassert>

#include "engine/PageGrid.h"

namespace rowdeck {

namespace {

constexpr unsigned kCurrentState = LVIS_SELECTED | LVIS_FOCUSED;
constexpr int kMinIteratorButtonHeight = 30;
constexpr int kIteratorButtonCount = 6;

}  // namespace

// ---- Iterator bar ----

bool CPageGrid::EnableIteratorBar(bool bShow) {
    m_bIteratorBarShown = m_hooks.enableIteratorBar ? m_hooks.enableIteratorBar(bShow) : bShow;
    // The frame laid itself out while the bar was being made, before it
    // counted as shown, so the resize it caused sized nothing: size it now.
    SizeIteratorBar();
    return m_bIteratorBarShown;
}

void CPageGrid::SizeIteratorBar() {
    if (m_bIteratorBarShown && m_hooks.sizeIteratorBar) {
        m_hooks.sizeIteratorBar();
    }
}

int CPageGrid::IteratorButtonHeight(int nClientHeight) {
    return std::max(nClientHeight / kIteratorButtonCount, kMinIteratorButtonHeight);
}

// ---- List helpers and window logic ----

int CPageGrid::GetCurrentItem() const {
    return m_pList->GetNextItem(-1, kCurrentState);
}

bool CPageGrid::SetCurrentItem(int nItem) {
    return m_pList->SetItemState(nItem, kCurrentState, kCurrentState);
}

int CPageGrid::GetPageCapacity() const {
    const int nItems = m_pList->GetItemCount();
    const int nFit = m_pList->GetCountPerPage();
    return nItems == 0 || nItems < nFit ? nFit : nItems;
}

int CPageGrid::GetColumnRight(int nColumn) const {
    if (nColumn < 0) {
        return 0;
    }
    int nRight = 0;
    for (int i = 0; i <= nColumn; ++i) {
        nRight += m_pList->GetColumnWidth(i);
    }
    return nRight - 1;
}

bool CPageGrid::IsItemVisible(int nItem) const {
    if (nItem < 0 || nItem >= m_pList->GetItemCount()) {
        return false;
    }
    return m_pList->GetItemRect(nItem).nBottom <= m_pList->GetClientRect().nBottom;
}

std::vector<int> CPageGrid::GetGridlinePositions() const {
    std::vector<int> positions;
    if (!m_bOpen || (m_dwFlags & TBLV_GRIDLINES) == 0) {
        return positions;
    }
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        positions.push_back(GetColumnRight(i) + 1);
    }
    return positions;
}

void CPageGrid::IdleUpdate() {
    const int nFit = m_pList->GetCountPerPage();
    if (m_bFirstIdle) {
        m_bFirstIdle = false;
        m_nCountPerPage = nFit;
        return;
    }
    if (nFit == m_nCountPerPage) {
        return;
    }
    if (nFit < m_nCountPerPage) {
        // Keep the larger count while 0 or 1 row is shown, so that a later
        // growth is measured against it.
        if (m_pList->GetItemCount() < 2) {
            return;
        }
        const int nCurrent = GetCurrentItem();
        for (int i = m_pList->GetItemCount() - 1; i >= 1; --i) {
            if (!IsItemVisible(i)) {
                m_pList->DeleteItem(i);
            }
        }
        assert(IsPageStateValid());
        const int nItems = m_pList->GetItemCount();
        if (nItems > 0 && nCurrent > nItems - 1) {
            SetCurrentItem(nItems - 1);
        }
        m_nCountPerPage = nFit;
        return;
    }
    // Stored before the reload, so that a reload that fails is not retried
    // (and reported again) on every idle pass.
    m_nCountPerPage = nFit;
    Refresh();
}

bool CPageGrid::OnKeyDown(int nChar, int nRepCnt) {
    if (nRepCnt != 1) {
        return false;
    }
    switch (nChar) {
        case VK_PRIOR:
            MovePrevPage();
            return true;
        case VK_NEXT:
            MoveNextPage();
            return true;
        case VK_END:
            MoveTail();
            return true;
        case VK_HOME:
            MoveHead();
            return true;
        case VK_LEFT:
        case VK_UP:
            MovePrevItem();
            return true;
        case VK_RIGHT:
        case VK_DOWN:
            MoveNextItem();
            return true;
        default:
            return false;
    }
}

}  // namespace rowdeck
