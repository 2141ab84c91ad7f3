// CReportListModel: the columns and rows of the report list, as a Qt table model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QFont>
#include <QStaticText>

namespace rowdeck {

// Holds what a report list shows: columns with heading and alignment, rows
// with one text per column and one 32-bit item data. Every row has the same
// height, given by the view (SizeHintRole), so the view's row geometry is
// exact whether or not a row exists. Column widths live in the view's header.
//
// The texts are kept whole (copy and export read them); what is drawn is a
// readable form of them: SQL NULL as a dimmed "NULL", line breaks as a
// visible mark, and at most the first kMaxShownChars characters, so that no
// page waits on laying out a huge text.
class CReportListModel : public QAbstractTableModel {
  public:
    explicit CReportListModel(QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    // The characters of a text that a cell draws; longer texts end in an ellipsis.
    static constexpr int kMaxShownChars = 2000;
    // What a cell draws for a NULL value.
    static constexpr const char* kNullText = "NULL";
    // The first nMaxChars characters of a UTF-8 text, with an ellipsis when
    // there were more; only that prefix is decoded.
    static QString Prefix(const std::string& strText, int nMaxChars);
    // The text as a cell draws it (its first characters, line breaks marked).
    static QString ShownText(const std::string& strText);

    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetRowHeight(int nHeight);

    // The cell's shown text laid out under font (italic for NULL) for nWidth pixels, cut off
    // with an ellipsis when it is wider. Kept with the cell until its text, its NULL mark,
    // the width or the font changes, so a repaint or a row moved in place lays out nothing.
    const QStaticText& LaidOutText(int nItem, int nColumn, const QFont& font, int nWidth) const;

    // nColumn and nItem must be in range (0..count for the inserts).
    void InsertColumn(int nColumn, const std::string& strHeading, int nAlignment);
    void RemoveColumn(int nColumn);
    void InsertItem(int nItem, const std::string& strText);
    void RemoveItem(int nItem);
    void RemoveAllItems();
    void SetItemText(int nItem, int nColumn, const std::string& strText);
    const std::string& GetItemText(int nItem, int nColumn) const;
    void SetItemNull(int nItem, int nColumn, bool bNull);
    bool IsItemNull(int nItem, int nColumn) const;
    std::string GetHeading(int nColumn) const;
    void SetItemData(int nItem, std::int64_t nData);
    // nItem must be an item; texts and marks beyond the columns are dropped,
    // a column without a mark is not NULL. One dataChanged covers the row,
    // none when nothing it shows changed.
    void SetItemRow(int nItem, const std::vector<std::string>& texts,
                    const std::vector<bool>& nulls, std::int64_t nData);
    // Between them the rows SetItemRow changes are told as one dataChanged,
    // at the last EndUpdate or before the rows or columns change.
    void BeginUpdate() { ++m_nUpdateDepth; }
    void EndUpdate();
    // Both must be items; one dataChanged covers the rows that moved.
    void MoveItem(int nFrom, int nTo);
    std::int64_t GetItemData(int nItem) const;
    Qt::Alignment AlignmentAt(int nColumn) const {
        return m_columns[static_cast<std::size_t>(nColumn)].alignment;
    }
    int FindItemByData(std::int64_t nData, int nStart) const;

    bool IsItem(int nItem) const { return nItem >= 0 && nItem < static_cast<int>(m_items.size()); }
    bool IsColumn(int nColumn) const {
        return nColumn >= 0 && nColumn < static_cast<int>(m_columns.size());
    }

  private:
    struct Column {
        QString strHeading;
        Qt::Alignment alignment;
    };
    struct Layout {
        QStaticText text;
        int nWidth = -1;  // -1: not laid out since the cell changed
        unsigned nFontGeneration = 0;
    };
    struct Item {
        std::vector<std::string> texts;  // one per column
        std::vector<bool> nulls;         // one per column: SQL NULL
        std::int64_t nData = 0;
        mutable std::vector<Layout> layouts;  // one per column, made when first painted
    };

    static Qt::Alignment AlignmentOf(int nAlignment);
    // Emits the dataChanged gathered since BeginUpdate.
    void TellChangedRows();
    // Forgets the layout of one cell of item.
    static void ForgetLayout(Item& item, int nColumn);

    std::vector<Column> m_columns;
    std::vector<Item> m_items;
    int m_nRowHeight = 16;
    int m_nUpdateDepth = 0;
    int m_nFirstChanged = -1;  // the rows changed since BeginUpdate; -1: none
    int m_nLastChanged = -1;
    mutable QFont m_layoutFont;  // the font the layouts were made under, and its italic
    mutable QFont m_nullFont;
    mutable unsigned m_nFontGeneration = 1;
};

}  // namespace rowdeck
