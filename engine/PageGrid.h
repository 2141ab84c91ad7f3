// CPageGrid: the table view's browsing logic: settings, page buffer, moves and seek.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Variant.h"
#include "datasource/TableDoc.h"
#include "engine/ColumnEntry.h"
#include "engine/ListControl.h"
#include "engine/PageGridHooks.h"
#include "engine/PagingQuery.h"
#include "engine/PagingQueryBuilder.h"
#include "engine/PrefixSeekRanges.h"
#include "engine/TableRow.h"
#include "engine/ViewSettings.h"

namespace rowdeck {

// Display flags of Open.
enum : std::uint32_t {
    TBLV_FIXEDCOLUMNS = 0x01,  // header control disabled
    TBLV_GRIDLINES = 0x10,     // vertical gridlines painted by the window layer
    // Opened without showing the first page: for a reader that reads the
    // view's rows its own way (StreamRows); a move shows a page as ever.
    TBLV_NOFIRSTPAGE = 0x100,
};

// The virtual key codes OnKeyDown acts on (the window layer maps its own keys to these).
enum : int {
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
};

// Browses one table of a CTableDoc a page at a time with keyset paging: every
// page is read by a fresh query that continues from a row on screen,
// comparing with that row's own key, which the server reads by the row's
// data field. Rows are in ascending order of the ORDER BY expression, ties
// ascending by the data field; an ORDER BY clause that ends in DESC browses
// the exact reverse.
//
// The view reaches its list only through m_pList, its data source only
// through the attached CTableDoc and the window layer only through the hooks.
// Both the list and the document must outlive the view.
//
// Errors: a DatabaseError of the data source propagates unchanged. A
// ConversionError (a value that a format cannot convert) abandons the
// operation that met it: the list, the key map and the current row stay as
// they were, no result set stays open, and the error propagates to the caller.
// Operations that store settings before they load (Open, SetSort, SetFilter)
// say below what they leave behind when loading fails.
class CPageGrid {
  public:
    // Where LoadRows puts each row that arrives in the page buffer.
    enum class Placement { Tail, Head };

    explicit CPageGrid(ListControl* pList, CTableDoc* pDocument = nullptr);
    virtual ~CPageGrid();

    CPageGrid(const CPageGrid&) = delete;
    CPageGrid& operator=(const CPageGrid&) = delete;

    // The data source; it may be attached after construction, before Open.
    void SetDocument(CTableDoc* pDocument);
    CTableDoc* GetDocument() const { return m_pDocument; }
    ListControl* GetListControl() const { return m_pList; }
    void SetHooks(PageGridHooks hooks) { m_hooks = std::move(hooks); }

    // ---- Settings and lifecycle ----

    // Inserts list column n (n = columns so far) and records its field and
    // format, both trimmed. False when the list refuses the column.
    bool AddColumn(const std::string& strField, const std::string& strFormat,
                   const std::string& strHeading, int nAlignment, int nWidth);
    // Stores the settings (each trimmed before it is tested, so a failure
    // leaves the values stored before it), sets the header and the iterator
    // bar, and shows the first page. False, with the view closed, when no
    // column was added, a table is open, or the table, data field, ORDER BY
    // clause or ORDER BY format is empty. A typed ORDER BY clause, hints or
    // WHERE clause that FindSqlFragmentFault refuses throws SqlFragmentError
    // before anything is stored or sent. An error while the first page loads
    // propagates and leaves the view closed (bar removed), with the settings
    // and columns as stored, as a failed Open does.
    bool Open(const std::string& strTable, const std::string& strDataField,
              const std::string& strOrderBy, const std::string& strOrderByFormat,
              const std::string& strHints, const std::string& strWhere, std::uint32_t dwFlags,
              bool bShowIteratorBar);
    // Removes the iterator bar, all items and all columns; the settings stay.
    void Close();
    bool IsOpen() const { return m_bOpen; }
    // Changes the sort and keeps the place: the page starts at its first row,
    // in the new order (the last page where too few rows follow it). False
    // (nothing stored) when closed or the clause or format is empty after
    // trimming. A refused clause or hints (FindSqlFragmentFault) throws
    // SqlFragmentError with nothing stored or sent. An error while it loads
    // restores the previous sort before it propagates.
    bool SetSort(const std::string& strOrderBy, const std::string& strOrderByFormat,
                 const std::string& strHints);
    // Changes the filter (empty: none) and reads the page again from its
    // first row's place (see Refresh). False when
    // closed; a refused clause (FindSqlFragmentFault) throws SqlFragmentError
    // with nothing stored or sent. An error while it loads restores the previous filter before it
    // propagates.
    bool SetFilter(const std::string& strWhere);
    // Changes the filter row's conditions (ANDed to the WHERE clause, their
    // values bound) and reads the page again as SetFilter does. While closed
    // it only stores them for the next Open (false); Close drops them. An
    // error while it loads restores the previous conditions before it
    // propagates.
    bool SetRowFilter(BoundFilter rowFilter);
    void GetSort(std::string& strOrderBy, std::string& strOrderByFormat,
                 std::string& strHints) const;
    void GetFilter(std::string& strWhere) const;
    const std::string& GetTable() const { return m_query.GetSettings().strTable; }
    // The table, data field, sort and filter together, as Open took them.
    const ViewSettings& GetSettings() const { return m_query.GetSettings(); }

    // ---- Iterator bar (the window side lies in the hooks) ----

    // Shows or removes the bar; true when it is shown after the call.
    bool EnableIteratorBar(bool bShow);
    bool IsIteratorBarShown() const { return m_bIteratorBarShown; }
    // Sizes the bar's buttons to the view; nothing while the bar is hidden.
    void SizeIteratorBar();
    // Button height for a view client height: a sixth of it, at least 30.
    static int IteratorButtonHeight(int nClientHeight);
    static constexpr int kIteratorButtonWidth = 31;

    // ---- Loading rows ----

    // The paging queries under the current settings (their only copy).
    const PagingQueryBuilder& GetQueryBuilder() const { return m_query; }
    // Runs the query for at most nRowCount rows and puts the rows into the
    // page buffer (emptied first when bClearFirst). True when the query gave
    // at least one row. A non-positive row count runs nothing and gives false.
    // An error of the query propagates with the query's readable text attached
    // (Error::Sql).
    bool LoadRows(Placement placement, const CPagingQuery& query, std::int32_t nRowCount,
                  bool bClearFirst);
    // The same for a text without parameters.
    bool LoadRows(Placement placement, const std::string& strQuery, std::int32_t nRowCount,
                  bool bClearFirst);

    // True when the data source says a page (nPageRows rows) after a key
    // under the current settings is not read by one search of an index (a scan or a sort of
    // the table): each page move then costs as much as reading every row.
    // Asked once per settings.
    bool SortScansTable(std::int32_t nPageRows);
    // Reads every row of the view in browse order with one query (two where
    // the key may be NULL and the DBMS does not sort NULL first: the NULL
    // keys' part and the rest), each row made as a page's rows are and
    // handed to each, one at a time (no row is kept); each returns false to
    // stop. The rows' keys are left empty: the key's column stays on the
    // server unless a display column shows it. True when every row was
    // handed over. An error of the query propagates as LoadRows gives it.
    bool StreamRows(const std::function<bool(const CTableRow&)>& each);

    // ---- Page buffer ----

    // Replaces the list items and the key map by the page buffer; true when
    // at least one row was written. Makes no row current.
    bool FillList();
    // Scrolls the page by one row, writing row at the bottom (Up) or the top (Down).
    void ShiftRowsUp(const CTableRow& row);
    void ShiftRowsDown(const CTableRow& row);

    // ---- Navigation (each does nothing while closed) ----

    void MoveHead();
    void MoveTail();
    void MoveNextPage();
    void MovePrevPage();
    void MoveNextItem();
    void MovePrevItem();
    // Shows the page that ends with the row whose data field is nData, that
    // row current; the first page when fewer rows precede it. varKey tells
    // only whether its key is NULL; the server reads the key itself. False
    // when closed, when the list is empty, or when the row is not found (then
    // nothing changes).
    bool GotoItem(const Variant& varKey, std::int64_t nData);
    // Reads the page again from the first row at or after its first row's
    // place (that row itself, or where it was when another session deleted
    // it or it fails the filter), keeping the current index; the last page
    // where too few rows follow, an empty list where none is left.
    void Refresh();

    // ---- Seek ----

    // Finds the first row in browse order whose sort key matches value: a
    // prefix match (LTRIM ... LIKE) under "s"/"S" formats, equality otherwise.
    // Changes only the page buffer.
    bool SeekItem(Variant value, CTableRow& found);

    // ---- List helpers and window logic ----

    int GetCurrentItem() const;
    bool SetCurrentItem(int nItem);
    // The larger of the item count and the rows that fit (the latter when empty).
    int GetPageCapacity() const;
    // The x of the last pixel of column nColumn; 0 for a negative index.
    int GetColumnRight(int nColumn) const;
    // True when item nItem is shown whole in the client area.
    bool IsItemVisible(int nItem) const;
    // Where the window layer draws vertical gridlines (one after every column,
    // at the sum of the widths so far); empty while closed or without TBLV_GRIDLINES.
    std::vector<int> GetGridlinePositions() const;
    // The idle routine: removes rows that no longer fit, re-reads the page
    // when more rows fit than before.
    void IdleUpdate();
    // The navigation keys with a repeat count of exactly 1 run their move and
    // return true; every other key returns false for the list's own handling.
    bool OnKeyDown(int nChar, int nRepCnt);

    // ---- Read-only views of the state ----

    // The page-state invariant, for assert() only (it walks every item):
    // every item's data has its key in the key map, no two items share their
    // data, and while open the list has exactly the view's columns. Checked
    // wherever the list or the key map is written, so after every move.
    bool IsPageStateValid() const;

    const std::vector<ColumnEntry>& GetColumns() const { return m_columns; }
    const std::deque<CTableRow>& GetRows() const { return m_rows; }
    const std::unordered_map<std::int64_t, Variant>& GetKeys() const { return m_keys; }
    std::uint32_t GetFlags() const { return m_dwFlags; }
    bool IsFirstIdle() const { return m_bFirstIdle; }
    int GetCountPerPageSeen() const { return m_nCountPerPage; }

  protected:
    ListControl* m_pList;
    std::vector<ColumnEntry> m_columns;
    std::deque<CTableRow> m_rows;
    std::unordered_map<std::int64_t, Variant> m_keys;
    std::uint32_t m_dwFlags = 0;
    bool m_bFirstIdle = true;
    bool m_bOpen = false;
    int m_nCountPerPage = 0;
    PagingQueryBuilder m_query;

  private:
    enum class Direction { Forward, Backward };
    enum class StartRow { Excluded, Included, Required };
    enum class WalkResult { Complete, Short, StartMissing };

    WalkResult WalkPage(Direction direction, const Variant& varStartKey, std::int64_t nStartData,
                        int nLength, StartRow startRow);
    // The page read again under a new filter: from its first row, or the head.
    void ReloadFiltered();
    using QueryKind = PagingQueryBuilder::QueryKind;
    // LoadRows of the kind's query for at most nRowCount rows, not emptying
    // the buffer first, with the kind's text kept from its first query.
    bool LoadQuery(Placement placement, const QueryKind& kind, const Variant& varKeyValue,
                   std::int64_t nDataValue, std::int32_t nRowCount);
    std::vector<QueryKind> ChainKinds(Direction direction, bool bNullKey, bool bAnchored,
                                      bool bWithStart);
    static bool ReachesStartRow(const QueryKind& kind);
    struct ChainResult {
        // The start row came: where it is wanted, and in the NULL part where it is not.
        bool bStartFound = false;
        bool bKeyRead = false;  // a query compared with the key the server read
    };
    // Empties the page buffer and fills it, in screen order, with up to nRows
    // rows that follow (forward) or precede (backward) the start row (varKey,
    // nData) in browse order, the start row itself first where startRow
    // includes it. The queries compare with the start row's own key, read by
    // the server; the copy varKey is bound only where the server read none
    // (and never for StartRow::Required).
    ChainResult LoadChain(Direction direction, const Variant& varKey, std::int64_t nData, int nRows,
                          StartRow startRow);
    // One walk of LoadChain: in the NULL part (bNullKey) or among the keys,
    // compared with the key the server reads (bAnchored) or with varKey. One
    // query continues the run of equal keys (none where the key is unique and
    // not NULL), the next ones go beyond it, and each runs only while rows
    // are missing.
    ChainResult LoadChainOnce(Direction direction, bool bNullKey, const Variant& varKey,
                              std::int64_t nData, int nRows, StartRow startRow, bool bAnchored);
    bool RowExists(std::int64_t nData);
    // Empties the page buffer and fills it with up to nRows rows from the
    // start (forward) or the end (backward) of the browse order.
    int LoadFromEnd(Direction direction, int nRows);
    void ShowFrom(const Variant& varKey, std::int64_t nData, StartRow startRow);
    // MoveHead and MoveTail once the table is known to be open.
    void ShowEnd(Direction direction);
    // readable gives the query's readable text, for an error.
    bool Load(Placement placement, const std::string& strText, const QueryParameters* pParameters,
              const std::function<std::string()>& readable, std::int32_t nRowCount,
              bool bClearFirst);
    // The number of rows on screen; 0 while no table is open.
    int ItemsOnOpenPage() const;
    Variant KeyOfItem(int nItem) const;
    std::int64_t DataOfItem(int nItem) const { return m_pList->GetItemData(nItem); }
    void WriteItem(int nItem, const CTableRow& row);
    void ShiftRows(int nLeaving, int nArriving, const CTableRow& row);
    // m_keys[nData] = varKey, in a spare entry where there is one.
    void SetKey(std::int64_t nData, const Variant& varKey);
    void ChoosePageFields();
    // bWithKey false: the values end before the sort key's, and row's key is left empty.
    void ReadRow(const Variant* pValues, CTableRow& row, bool bWithKey = true) const;
    // Empties the page buffer, keeping its rows for the next load to read into.
    void ClearRows();
    CTableRow TakeSpareRow();
    // Throws ConversionError where the data source says that the data field is
    // not unique.
    void RequireIdentifyingDataField();
    // The statements of the settings before will not run again.
    void ReleasePreparedStatements();
    // The seek's steps (PageGridSeek.cpp).
    bool KeysOnScreenAreText() const;
    std::optional<bool> SeekThroughSpellings(const Variant& varPattern, CTableRow& found);
    bool ProbesSearchIndex(const SeekPrefix& prefix, const Variant& varPattern);
    std::optional<std::vector<KeyRange>> SpellingsWithKeys(const SeekPrefix& prefix);
    // A row as a seek's probe tells it from others: its data field and key.
    struct RowMark {
        std::int64_t nData;
        std::string strKey;
        bool operator==(const RowMark& other) const {
            return nData == other.nData && strKey == other.strKey;
        }
    };
    std::optional<RowMark> FirstRowIn(const KeyRange& range);
    std::vector<std::optional<RowMark>> FirstRowsIn(const std::vector<KeyRange>& ranges,
                                                    const std::string& strFirstRow);
    std::optional<std::size_t> KeepHeldSpellings(const SeekPrefix& prefix,
                                                 const std::string& strFirstRow,
                                                 std::vector<std::string>& held);
    std::optional<bool> SeekThroughBlocks(const SeekPrefix& prefix, const Variant& varPattern,
                                          const std::string& strFirstRow, CTableRow& found);
    bool FirstOfCandidates();
    CTableDoc& Document() const;

    // What the data source says of the sort key in the table, asked once per
    // settings: a unique key that is not NULL has no run beyond its row; a
    // key that is never NULL leaves the NULL part of the browse order empty.
    const KeyFacts& FactsOfKey();
    // StreamRows' reading of one query's rows.
    bool StreamQuery(PagingQueryBuilder::WholePart part,
                     const std::function<bool(const CTableRow&)>& each);
    bool KeyIsUnique() { return FactsOfKey().bUnique; }
    bool KeyIsNotNull() { return FactsOfKey().bNotNull; }

    CTableDoc* m_pDocument;
    PageGridHooks m_hooks;
    std::vector<CTableRow> m_spareRows;  // emptied from the page buffer, storage kept
    // The fields a page reads (ChoosePageFields) and the page's values, row
    // after row, their storage kept from page to page.
    std::vector<std::string> m_pageFields;
    std::vector<Variant> m_pageValues;
    std::ptrdiff_t m_nDataCell = -1;    // the display column that shows the data field, or -1
    QueryParameters m_queryParameters;  // LoadQuery's, storage kept
    // The text seek's spellings, ranges and the values of its statement, storage kept.
    std::vector<std::string> m_seekSpellings;
    std::vector<KeyRange> m_seekRanges;
    QueryParameters m_seekParameters;
    // Entries taken out of m_keys, for SetKey to fill again.
    std::vector<std::unordered_map<std::int64_t, Variant>::node_type> m_spareKeys;
    bool m_bIteratorBarShown = false;
};

}  // namespace rowdeck
