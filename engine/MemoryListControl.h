// MemoryListControl: a list control held in memory, for tests, benchmarks and headless use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ListControl.h"

namespace rowdeck {

// A report-style list without a window. Rows have a fixed height below a
// header of fixed height and never scroll, so item i's bounds are
// [kHeaderHeight + i * kRowHeight, + kRowHeight) and the rows that fit whole
// are those whose bottom lies within the client height.
class MemoryListControl : public ListControl {
  public:
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 16;

    // A client area in which nRowsPerPage rows fit exactly.
    explicit MemoryListControl(int nRowsPerPage = 10);

    // Client-area size in pixels (negative sizes count as 0).
    void SetClientSize(int nWidth, int nHeight);
    // Makes exactly nRows rows fit whole, with no partly shown row.
    void SetRowsPerPage(int nRows);

    int InsertColumn(int nColumn, const std::string& strHeading, int nAlignment,
                     int nWidth) override;
    bool DeleteColumn(int nColumn) override;
    int GetColumnCount() const override { return static_cast<int>(m_columns.size()); }
    int GetColumnWidth(int nColumn) const override;
    std::string GetColumnHeading(int nColumn) const;
    int GetColumnAlignment(int nColumn) const;

    int InsertItem(int nItem, const std::string& strText) override;
    bool DeleteItem(int nItem) override;
    bool DeleteAllItems() override;
    int GetItemCount() const override { return static_cast<int>(m_items.size()); }
    bool SetItemText(int nItem, int nColumn, const std::string& strText) override;
    std::string GetItemText(int nItem, int nColumn) const override;
    bool SetItemData(int nItem, std::int64_t nData) override;
    // Texts beyond the columns are dropped; the NULL marks are not kept.
    bool SetItemRow(int nItem, const std::vector<std::string>& texts,
                    const std::vector<bool>& nulls, std::int64_t nData) override;
    bool MoveItem(int nFrom, int nTo) override;
    std::int64_t GetItemData(int nItem) const override;

    bool SetItemState(int nItem, unsigned nState, unsigned nMask) override;
    unsigned GetItemState(int nItem, unsigned nMask) const override;
    int GetNextItem(int nStart, unsigned nFlags) const override;
    int FindItemByData(std::int64_t nData, int nStart = -1) const override;

    int GetCountPerPage() const override;
    ListRect GetItemRect(int nItem) const override;
    ListRect GetClientRect() const override;

    void EnableHeader(bool bEnable) override { m_bHeaderEnabled = bEnable; }
    bool IsHeaderEnabled() const override { return m_bHeaderEnabled; }

  private:
    struct Column {
        std::string strHeading;
        int nAlignment = LVCFMT_LEFT;
        int nWidth = 0;
    };
    struct Item {
        std::vector<std::string> texts;  // one per column
        std::int64_t nData = 0;
        unsigned nState = 0;
    };

    bool IsItem(int nItem) const { return nItem >= 0 && nItem < GetItemCount(); }
    bool IsColumn(int nColumn) const { return nColumn >= 0 && nColumn < GetColumnCount(); }
    int TotalColumnWidth() const;

    std::vector<Column> m_columns;
    std::vector<Item> m_items;
    int m_nClientWidth = 640;
    int m_nClientHeight = 0;
    bool m_bHeaderEnabled = true;
};

}  // namespace rowdeck
