// CPageGrid: the settings and the moves of the table view.
#include "engine/PageGrid.h"

#include <cassert>
#include <stdexcept>

#include "core/SqlFragment.h"
#include "core/Text.h"
#include "engine/WaitCursor.h"

namespace rowdeck {

namespace {

// Assigns source to destination without surrounding white space; true when
// something is left. The destination changes even when the result is false.
bool TrimmedAssign(std::string& strDestination, const std::string& strSource) {
    strDestination = TrimBlanks(strSource);
    return !strDestination.empty();
}

// Puts the saved settings back unless Dismiss() was called: an operation
// that stored new settings and then failed leaves the old ones in place.
class SettingsRestorer {
  public:
    explicit SettingsRestorer(PagingQueryBuilder& query)
        : m_query(query), m_saved(query.GetSettings()) {}
    ~SettingsRestorer() {
        if (m_bArmed) {
            m_query.SetSettings(std::move(m_saved));
        }
    }
    SettingsRestorer(const SettingsRestorer&) = delete;
    SettingsRestorer& operator=(const SettingsRestorer&) = delete;

    void Dismiss() { m_bArmed = false; }

  private:
    PagingQueryBuilder& m_query;
    ViewSettings m_saved;
    bool m_bArmed = true;
};

}  // namespace

CPageGrid::CPageGrid(ListControl* pList, CTableDoc* pDocument)
    : m_pList(pList), m_pDocument(pDocument) {
    if (m_pList == nullptr) {
        throw std::invalid_argument("CPageGrid needs a list control");
    }
    m_query.SetDocument(pDocument);
}

void CPageGrid::SetDocument(CTableDoc* pDocument) {
    m_pDocument = pDocument;
    m_query.SetDocument(pDocument);
}

CPageGrid::~CPageGrid() = default;

CTableDoc& CPageGrid::Document() const {
    if (m_pDocument == nullptr) {
        throw std::logic_error("CPageGrid has no data source attached");
    }
    return *m_pDocument;
}

// ---- Settings and lifecycle ----

bool CPageGrid::AddColumn(const std::string& strField, const std::string& strFormat,
                          const std::string& strHeading, int nAlignment, int nWidth) {
    const int nColumn = static_cast<int>(m_columns.size());
    if (m_pList->InsertColumn(nColumn, strHeading, nAlignment, nWidth) == -1) {
        return false;
    }
    ColumnEntry entry;
    TrimmedAssign(entry.strField, strField);
    TrimmedAssign(entry.strFormat, strFormat);
    entry.format = ValueFormat(entry.strFormat);
    m_columns.push_back(std::move(entry));
    return true;
}

bool CPageGrid::Open(const std::string& strTable, const std::string& strDataField,
                     const std::string& strOrderBy, const std::string& strOrderByFormat,
                     const std::string& strHints, const std::string& strWhere,
                     std::uint32_t dwFlags, bool bShowIteratorBar) {
    if (m_columns.empty() || m_bOpen) {
        return false;
    }
    RequireSqlFragment(strOrderBy, "ORDER BY clause");
    RequireSqlFragment(strHints, "Optimizer hints");
    RequireSqlFragment(strWhere, "WHERE clause");
    ViewSettings settings = m_query.GetSettings();
    const bool bComplete = TrimmedAssign(settings.strTable, strTable) &&
                           TrimmedAssign(settings.strDataField, strDataField) &&
                           TrimmedAssign(settings.strOrderBy, strOrderBy) &&
                           TrimmedAssign(settings.strOrderByFormat, strOrderByFormat);
    if (bComplete) {
        TrimmedAssign(settings.strHints, strHints);
        TrimmedAssign(settings.strWhere, strWhere);
    }
    std::vector<std::string> fields;
    for (const ColumnEntry& column : m_columns) {
        fields.push_back(column.strField);
    }
    m_query.SetSelectList(std::move(fields));
    // Stored also when incomplete: the values before the first empty one stay.
    m_query.SetSettings(std::move(settings));
    if (!bComplete) {
        return false;
    }
    RequireIdentifyingDataField();
    m_dwFlags = dwFlags;
    m_pList->EnableHeader((dwFlags & TBLV_FIXEDCOLUMNS) == 0);
    EnableIteratorBar(bShowIteratorBar);
    m_bOpen = true;
    if ((dwFlags & TBLV_NOFIRSTPAGE) != 0) {
        return true;
    }
    try {
        MoveHead();
    } catch (...) {
        // The first page could not be shown: the open is abandoned.
        m_bOpen = false;
        EnableIteratorBar(false);
        throw;
    }
    return true;
}

// A data field that two rows may share loses one of them and shows the other
// twice: where the data source says that the table has a primary key and
// that neither it nor a unique index keeps the field unique, it is refused;
// where it cannot tell, it is taken.
void CPageGrid::RequireIdentifyingDataField() {
    const ViewSettings& settings = m_query.GetSettings();
    const KeyFacts facts = Document().DescribeKey(settings.strTable, settings.strDataField);
    if (facts.bTableKeyed && !facts.bUnique) {
        // Reported and survived as the data field's other refusal (ReadRow) is.
        throw ConversionError("The data field " + settings.strDataField +
                                  " must be an integer column that identifies a row: neither the "
                                  "primary "
                                  "key nor a unique index of " +
                                  settings.strTable + " keeps it unique (choose the primary key)",
                              "The table was not opened", "Rowdeck");
    }
}

void CPageGrid::ReleasePreparedStatements() {
    m_query.ForgetAnswers();
    if (m_pDocument != nullptr) {
        m_pDocument->ReleasePreparedStatements();
    }
}

void CPageGrid::Close() {
    m_bOpen = false;
    ReleasePreparedStatements();
    // The filter row's conditions belong to the columns, which go.
    ViewSettings settings = m_query.GetSettings();
    settings.rowFilter = BoundFilter();
    m_query.SetSettings(std::move(settings));
    EnableIteratorBar(false);
    m_pList->DeleteAllItems();
    for (int nColumn = static_cast<int>(m_columns.size()) - 1; nColumn >= 0; --nColumn) {
        m_pList->DeleteColumn(nColumn);
    }
    m_columns.clear();
    m_rows.clear();
    m_spareRows.clear();
    m_keys.clear();
    m_spareKeys.clear();
}

bool CPageGrid::SetSort(const std::string& strOrderBy, const std::string& strOrderByFormat,
                        const std::string& strHints) {
    if (!m_bOpen) {
        return false;
    }
    std::string strNewOrderBy;
    std::string strNewFormat;
    if (!TrimmedAssign(strNewOrderBy, strOrderBy) ||
        !TrimmedAssign(strNewFormat, strOrderByFormat)) {
        return false;
    }
    RequireSqlFragment(strNewOrderBy, "ORDER BY clause");
    RequireSqlFragment(strHints, "Optimizer hints");
    SettingsRestorer restorer(m_query);
    ViewSettings settings = m_query.GetSettings();
    settings.strOrderBy = std::move(strNewOrderBy);
    settings.strOrderByFormat = std::move(strNewFormat);
    TrimmedAssign(settings.strHints, strHints);
    m_query.SetSettings(std::move(settings));
    ReleasePreparedStatements();

    // The page starts again at its first row, in the new order: the row is
    // read again to learn whether its key under the new clause is NULL (the
    // walk compares with the key the server reads). Without it the page
    // starts again at the head: the keys on screen belong to the previous
    // sort and must not serve the next move.
    if (m_pList->GetItemCount() > 0 &&
        LoadRows(Placement::Tail,
                 m_query.ComposeQuery("ASC", "", Variant(), "=", DataOfItem(0), ""), 1, true)) {
        const CTableRow row = m_rows.front();
        WaitCursor waitCursor(m_hooks);
        ShowFrom(row.varKey, row.nData, StartRow::Required);
    } else {
        MoveHead();
    }
    restorer.Dismiss();
    return true;
}

bool CPageGrid::SetFilter(const std::string& strWhere) {
    if (!m_bOpen) {
        return false;
    }
    RequireSqlFragment(strWhere, "WHERE clause");
    SettingsRestorer restorer(m_query);
    ViewSettings settings = m_query.GetSettings();
    TrimmedAssign(settings.strWhere, strWhere);
    m_query.SetSettings(std::move(settings));
    ReleasePreparedStatements();
    ReloadFiltered();
    restorer.Dismiss();
    return true;
}

bool CPageGrid::SetRowFilter(BoundFilter rowFilter) {
    ViewSettings settings = m_query.GetSettings();
    if (!m_bOpen) {
        settings.rowFilter = std::move(rowFilter);
        m_query.SetSettings(std::move(settings));
        return false;
    }
    SettingsRestorer restorer(m_query);
    settings.rowFilter = std::move(rowFilter);
    m_query.SetSettings(std::move(settings));
    ReleasePreparedStatements();
    ReloadFiltered();
    restorer.Dismiss();
    return true;
}

void CPageGrid::ReloadFiltered() {
    // An emptied list has no first row to read again from: the head it is.
    if (m_pList->GetItemCount() > 0) {
        Refresh();
    } else {
        MoveHead();
    }
}

void CPageGrid::GetSort(std::string& strOrderBy, std::string& strOrderByFormat,
                        std::string& strHints) const {
    const ViewSettings& settings = m_query.GetSettings();
    strOrderBy = settings.strOrderBy;
    strOrderByFormat = settings.strOrderByFormat;
    strHints = settings.strHints;
}

void CPageGrid::GetFilter(std::string& strWhere) const {
    strWhere = m_query.GetSettings().strWhere;
}

// ---- Navigation ----

// The browse order has two parts: the rows whose key is NULL, by data value,
// and the others by key and data value; the NULL part comes first in an
// ascending order and last in a descending one. Every query below covers one
// part, so the DBMS's own place for NULL in an ORDER BY never matters, and
// every comparison of keys is the server's: a run of equal keys is continued
// with "=" on the key, never by comparing two keys here; only where the
// server keeps the key unique (a unique index of exactly the key column) is
// there no run to continue, and only where it keeps the key column NOT NULL
// is the NULL part known to be empty, its queries left out.
//
// A query that continues from a row compares with that row's own key, which
// the server reads through the row's data field: no driver or client
// conversion of the key (digits cut, a NUL, a guessed type, an infinite or
// BC date) can change the comparison. The copy of the key that came with
// the row serves where the server read none.

// The walk's queries in browse order, nearest row first. The first of them
// reaches the start row's place: the start row itself and the rest of its
// run (under a unique key: every key from the start row's on). Where the
// data source has a keyset condition its DBMS reads as one index range, one
// query continues the run and goes beyond it. A walk of one query among the keys leaves out a
// start row that is not wanted (bWithStart false): a row sent only to be
// dropped would make the page one row longer, and the one query more it
// saves (whether the start row is there, at the end of the order) is a
// RowExists the walk can afford. The walk of two asks for it.
std::vector<CPageGrid::QueryKind> CPageGrid::ChainKinds(Direction direction, bool bNullKey,
                                                        bool bAnchored, bool bWithStart) {
    const bool bForward = direction == Direction::Forward;
    const char* pDirection = bForward ? "ASC" : "DESC";
    const char* pFromStart = bForward ? ">=" : "<=";
    const char* pBeyond = bForward ? ">" : "<";
    const char* pFromOrPast = bWithStart ? pFromStart : pBeyond;
    // Forward in an ascending order (backward in a descending one) the walk
    // leaves the NULL part for the keys.
    const bool bTowardKeys = bForward != m_query.IsDescending();
    std::vector<QueryKind> kinds;
    if (bNullKey) {
        if (!KeyIsNotNull()) {
            kinds.push_back({pDirection, "IS NULL", pFromStart});
        }
        if (bTowardKeys) {
            kinds.push_back({pDirection, "IS NOT NULL", ""});
        }
        return kinds;
    }
    if (KeyIsUnique()) {
        kinds.push_back({pDirection, pFromOrPast, "", bAnchored});
    } else if (const KeysetCondition keyset = Document().GetKeysetCondition();
               keyset != KeysetCondition::Runs) {
        kinds.push_back({pDirection, pFromOrPast, pFromOrPast, bAnchored, keyset});
    } else {
        kinds.push_back({pDirection, "=", pFromStart, bAnchored});
        kinds.push_back({pDirection, pBeyond, "", bAnchored});
    }
    if (!bTowardKeys && !KeyIsNotNull()) {
        kinds.push_back({pDirection, "IS NULL", ""});
    }
    return kinds;
}

// The kind's comparison takes the start row's own place: an operator with
// "=", the data field's where the kind compares it.
bool CPageGrid::ReachesStartRow(const QueryKind& kind) {
    const std::string& strOperator =
        kind.strDataOperator.empty() ? kind.strKeyOperator : kind.strDataOperator;
    return strOperator == ">=" || strOperator == "<=";
}

CPageGrid::ChainResult CPageGrid::LoadChain(Direction direction, const Variant& varKey,
                                            std::int64_t nData, int nRows, StartRow startRow) {
    if (!varKey.IsEmpty()) {
        const ChainResult result =
            LoadChainOnce(direction, false, varKey, nData, nRows, startRow, true);
        // The server read no key through the data field: the anchor row and
        // the rows after its place fail the filter, or the row is gone
        // (deleted, or its key changed to NULL, by another session). Only in
        // the latter case the copy of its key tells the place; a walk that
        // needs the row itself has nothing to go on.
        if (result.bKeyRead || startRow == StartRow::Required || RowExists(nData)) {
            return result;
        }
        return LoadChainOnce(direction, false, varKey, nData, nRows, startRow, false);
    }
    // A key that came as NULL: the NULL part, unless the start row is not in
    // it. A driver may read a key of another type than the one it guessed
    // for the column as NULL: the server's key then, where it has one.
    ChainResult result = LoadChainOnce(direction, true, varKey, nData, nRows, startRow, false);
    if (result.bStartFound) {
        return result;
    }
    const ChainResult anchored =
        LoadChainOnce(direction, false, varKey, nData, nRows, startRow, true);
    if (anchored.bKeyRead || startRow == StartRow::Required) {
        return anchored;
    }
    return LoadChainOnce(direction, true, varKey, nData, nRows, startRow, false);
}

CPageGrid::ChainResult CPageGrid::LoadChainOnce(Direction direction, bool bNullKey,
                                                const Variant& varKey, std::int64_t nData,
                                                int nRows, StartRow startRow, bool bAnchored) {
    const bool bForward = direction == Direction::Forward;
    const Placement placement = bForward ? Placement::Tail : Placement::Head;
    const bool bWithStart = startRow != StartRow::Excluded;
    const std::vector<QueryKind> kinds = ChainKinds(direction, bNullKey, bAnchored, bWithStart);
    ClearRows();
    ChainResult result;
    // A first query that reaches the start row where it is not wanted (in
    // the NULL part) asks for one row more: it is there to tell that the
    // start row is there.
    const bool bFirstHasStart = !kinds.empty() && ReachesStartRow(kinds.front());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int nLoaded = static_cast<int>(m_rows.size());
        const int nExtra = i == 0 && bFirstHasStart && !bWithStart ? 1 : 0;
        if (nLoaded >= nRows) {
            break;
        }
        const bool bFound = LoadQuery(placement, kinds[i], varKey, nData, nRows - nLoaded + nExtra);
        result.bKeyRead = result.bKeyRead || (bFound && kinds[i].bAnchored);
        if (i == 0 && bFound && bFirstHasStart) {
            CTableRow& nearest = bForward ? m_rows.front() : m_rows.back();
            result.bStartFound = nearest.nData == nData;
            if (result.bStartFound && !bWithStart) {
                m_spareRows.push_back(std::move(nearest));
                bForward ? m_rows.pop_front() : m_rows.pop_back();
            }
        }
        if (startRow == StartRow::Required && !result.bStartFound) {
            break;  // the walk is for nothing without its start row
        }
        // The start row missing, the extra row is one too many.
        while (static_cast<int>(m_rows.size()) > nRows) {
            m_spareRows.push_back(std::move(bForward ? m_rows.back() : m_rows.front()));
            bForward ? m_rows.pop_back() : m_rows.pop_front();
        }
    }
    return result;
}

// Whether the row with the data value nData is in the table, its key not
// NULL, whether or not it passes the filter; the page buffer is left as it is.
bool CPageGrid::RowExists(std::int64_t nData) {
    const CPagingQuery query = m_query.ComposeRowWithKey(nData);
    const std::size_t nBefore = m_rows.size();
    LoadRows(Placement::Tail, query, 1, false);
    const bool bExists = m_rows.size() > nBefore;
    while (m_rows.size() > nBefore) {
        m_spareRows.push_back(std::move(m_rows.back()));
        m_rows.pop_back();
    }
    return bExists;
}

int CPageGrid::LoadFromEnd(Direction direction, int nRows) {
    const bool bForward = direction == Direction::Forward;
    const std::string strDirection = bForward ? "ASC" : "DESC";
    const Placement placement = bForward ? Placement::Tail : Placement::Head;
    const bool bNullPartFirst = bForward != m_query.IsDescending();
    ClearRows();
    if (KeyIsNotNull()) {
        // No row has a NULL key: the keys are the whole view, and a
        // condition every row passes would only cost the server its test.
        LoadQuery(placement, {strDirection, "", ""}, Variant(), 0, nRows);
        return static_cast<int>(m_rows.size());
    }
    const char* parts[] = {"IS NULL", "IS NOT NULL"};
    for (int i = 0; i < 2; ++i) {
        const int nLoaded = static_cast<int>(m_rows.size());
        if (nLoaded >= nRows) {
            break;
        }
        const char* pPart = parts[bNullPartFirst ? i : 1 - i];
        LoadQuery(placement, {strDirection, pPart, ""}, Variant(), 0, nRows - nLoaded);
    }
    return static_cast<int>(m_rows.size());
}

// Fills the page buffer with nLength rows next to the start row, in screen
// order: forward the rows after it, backward the rows before it, with the
// start row itself unless it is excluded. The page is complete when it
// holds exactly nLength rows.
CPageGrid::WalkResult CPageGrid::WalkPage(Direction direction, const Variant& varStartKey,
                                          std::int64_t nStartData, int nLength, StartRow startRow) {
    assert(nLength > 0);
    const ChainResult chain = LoadChain(direction, varStartKey, nStartData, nLength, startRow);
    if (startRow == StartRow::Required && !chain.bStartFound) {
        return WalkResult::StartMissing;
    }
    return m_rows.size() == static_cast<std::size_t>(nLength) ? WalkResult::Complete
                                                              : WalkResult::Short;
}

void CPageGrid::ShowEnd(Direction direction) {
    const int nRows = LoadFromEnd(direction, GetPageCapacity());
    // No row left (an empty table, a filter no row passes): the list is emptied,
    // so no row stays on screen that the settings no longer show.
    if (FillList() && nRows > 0) {
        SetCurrentItem(direction == Direction::Forward ? 0 : m_pList->GetItemCount() - 1);
    }
}

void CPageGrid::MoveHead() {
    if (!m_bOpen) {
        return;
    }
    WaitCursor waitCursor(m_hooks);
    ShowEnd(Direction::Forward);
}

void CPageGrid::MoveTail() {
    if (!m_bOpen) {
        return;
    }
    WaitCursor waitCursor(m_hooks);
    ShowEnd(Direction::Backward);
}

int CPageGrid::ItemsOnOpenPage() const {
    return m_bOpen ? m_pList->GetItemCount() : 0;
}

void CPageGrid::MoveNextPage() {
    const int nItems = ItemsOnOpenPage();
    if (nItems == 0) {
        return;
    }
    if (GetCurrentItem() + 1 != nItems) {
        SetCurrentItem(nItems - 1);
        return;
    }
    WaitCursor waitCursor(m_hooks);
    const WalkResult result = WalkPage(Direction::Forward, KeyOfItem(nItems - 1),
                                       DataOfItem(nItems - 1), nItems, StartRow::Excluded);
    if (result != WalkResult::Complete) {
        MoveTail();
    } else if (FillList()) {
        SetCurrentItem(nItems - 1);
    }
}

void CPageGrid::MovePrevPage() {
    const int nItems = ItemsOnOpenPage();
    if (nItems == 0) {
        return;
    }
    if (GetCurrentItem() != 0) {
        SetCurrentItem(0);
        return;
    }
    WaitCursor waitCursor(m_hooks);
    const WalkResult result =
        WalkPage(Direction::Backward, KeyOfItem(0), DataOfItem(0), nItems, StartRow::Excluded);
    if (result != WalkResult::Complete) {
        MoveHead();
    } else if (FillList()) {
        SetCurrentItem(0);
    }
}

void CPageGrid::MoveNextItem() {
    const int nItems = ItemsOnOpenPage();
    if (nItems == 0) {
        return;
    }
    const int nCurrent = GetCurrentItem();
    if (nCurrent != nItems - 1) {
        SetCurrentItem(nCurrent + 1);  // item 0 when no row is current
        return;
    }
    WaitCursor waitCursor(m_hooks);
    if (WalkPage(Direction::Forward, KeyOfItem(nItems - 1), DataOfItem(nItems - 1), 1,
                 StartRow::Excluded) == WalkResult::Complete) {
        ShiftRowsUp(m_rows.back());
    }
}

void CPageGrid::MovePrevItem() {
    const int nItems = ItemsOnOpenPage();
    if (nItems == 0) {
        return;
    }
    const int nCurrent = GetCurrentItem();
    if (nCurrent == -1) {
        return;
    }
    if (nCurrent != 0) {
        SetCurrentItem(nCurrent - 1);
        return;
    }
    WaitCursor waitCursor(m_hooks);
    if (WalkPage(Direction::Backward, KeyOfItem(0), DataOfItem(0), 1, StartRow::Excluded) ==
        WalkResult::Complete) {
        ShiftRowsDown(m_rows.front());
    }
}

bool CPageGrid::GotoItem(const Variant& varKey, std::int64_t nData) {
    if (!m_bOpen) {
        return false;
    }
    // An emptied list still has room for a page.
    const int nItems =
        m_pList->GetItemCount() > 0 ? m_pList->GetItemCount() : m_pList->GetCountPerPage();
    if (nItems <= 0) {
        return false;
    }
    WaitCursor waitCursor(m_hooks);
    // Copies: the walk empties the page buffer, which may hold the arguments.
    const Variant varStartKey = varKey;
    const std::int64_t nStartData = nData;
    const WalkResult result =
        WalkPage(Direction::Backward, varStartKey, nStartData, nItems, StartRow::Required);
    if (result == WalkResult::StartMissing) {
        return false;
    }
    if (result == WalkResult::Complete) {
        if (FillList()) {
            SetCurrentItem(nItems - 1);
        }
        return true;
    }
    MoveHead();
    const int nFound = m_pList->FindItemByData(nStartData, -1);
    if (nFound != -1) {
        SetCurrentItem(nFound);
    }
    return true;
}

void CPageGrid::Refresh() {
    if (ItemsOnOpenPage() == 0) {
        return;
    }
    WaitCursor waitCursor(m_hooks);
    ShowFrom(KeyOfItem(0), DataOfItem(0), StartRow::Included);
}

// The page from the row (varKey, nData) on, that row first (or where it
// was, when it is gone or fails the filter), the current index kept; the
// last page where too few rows follow, the first where the start row is
// required and missing.
void CPageGrid::ShowFrom(const Variant& varKey, std::int64_t nData, StartRow startRow) {
    const int nCurrent = GetCurrentItem();
    const int nFit = m_pList->GetCountPerPage();
    if (nFit <= 0) {
        // No row fits: nothing to read, but keys of another sort must go.
        if (startRow == StartRow::Required) {
            MoveHead();
        }
        return;
    }
    const WalkResult result = WalkPage(Direction::Forward, varKey, nData, nFit, startRow);
    if (result == WalkResult::StartMissing) {
        MoveHead();
    } else if (result != WalkResult::Complete) {
        MoveTail();
    } else if (FillList() && nCurrent != -1) {
        SetCurrentItem(nCurrent);
    }
}

}  // namespace rowdeck
