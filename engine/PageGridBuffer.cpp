// CPageGrid's page buffer: the rows a query brings, and the list items and key map they become.
#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "core/Error.h"
#include "core/Text.h"
#include "engine/PageGrid.h"
#include "engine/QueryCloser.h"

namespace rowdeck {

namespace {

// BeginUpdate for as long as it lives: a page written item by item reaches
// the view as one change.
class ListUpdate {
  public:
    explicit ListUpdate(ListControl& list) : m_list(list) { m_list.BeginUpdate(); }
    ~ListUpdate() { m_list.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

  private:
    ListControl& m_list;
};

}  // namespace

// ---- Loading rows ----

const KeyFacts& CPageGrid::FactsOfKey() {
    std::optional<KeyFacts>& facts = m_query.GetAnswers().keyFacts;
    if (!facts) {
        const ViewSettings& settings = m_query.GetSettings();
        facts = Document().DescribeKey(settings.strTable, m_query.KeyExpression());
    }
    return *facts;
}

// The fields a page reads of each row: the display columns, the data field
// unless a display column shows it (its cell's value serves), and the key
// last (the sort alias, or the display column that is the key).
void CPageGrid::ChoosePageFields() {
    const std::string& strDataColumn = m_query.DataColumn();
    m_pageFields.clear();
    m_nDataCell = -1;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        m_pageFields.push_back(m_columns[i].strField);
        if (m_nDataCell < 0 && EqualsIgnoringCase(m_columns[i].strField, strDataColumn)) {
            m_nDataCell = static_cast<std::ptrdiff_t>(i);
        }
    }
    if (m_nDataCell < 0) {
        m_pageFields.push_back(strDataColumn);
    }
    m_pageFields.push_back(m_query.PageKeyColumn());
}

// Makes row of one row's values as ChoosePageFields ordered them; its texts
// and key keep their storage from the row it held before.
void CPageGrid::ReadRow(const Variant* pValues, CTableRow& row, bool bWithKey) const {
    const std::size_t nColumns = m_columns.size();
    row.listTexts.resize(nColumns);
    row.nullCells.resize(nColumns);
    for (std::size_t i = 0; i < nColumns; ++i) {
        m_columns[i].format.FormatInto(pValues[i], row.listTexts[i]);
        row.nullCells[i] = pValues[i].IsEmpty();
    }
    const Variant& dataValue =
        pValues[m_nDataCell < 0 ? nColumns : static_cast<std::size_t>(m_nDataCell)];
    try {
        row.nData = dataValue.ToI8();
    } catch (const ConversionError& error) {
        // The conversion's own words ("Type mismatch") would not say that
        // the data field is the setting at fault.
        throw ConversionError("The data field " + m_query.GetSettings().strDataField +
                                  " must be an integer column that identifies a row",
                              error.Description() + ": error changing type of field value",
                              "Format is %lld");
    }
    row.varKey = bWithKey ? pValues[m_pageFields.size() - 1] : Variant();
}

void CPageGrid::ClearRows() {
    for (CTableRow& row : m_rows) {
        m_spareRows.push_back(std::move(row));
    }
    m_rows.clear();
}

CTableRow CPageGrid::TakeSpareRow() {
    if (m_spareRows.empty()) {
        return CTableRow();
    }
    CTableRow row = std::move(m_spareRows.back());
    m_spareRows.pop_back();
    return row;
}

bool CPageGrid::LoadRows(Placement placement, const std::string& strQuery, std::int32_t nRowCount,
                         bool bClearFirst) {
    return Load(
        placement, strQuery, nullptr, [&] { return strQuery; }, nRowCount, bClearFirst);
}

bool CPageGrid::LoadRows(Placement placement, const CPagingQuery& query, std::int32_t nRowCount,
                         bool bClearFirst) {
    return Load(
        placement, query.strText, &query.parameters, [&] { return query.strReadable; }, nRowCount,
        bClearFirst);
}

// The text of each kind of query is kept in the frame, and the readable
// text, which only an error shows, is composed only for one.
bool CPageGrid::LoadQuery(Placement placement, const QueryKind& kind, const Variant& varKeyValue,
                          std::int64_t nDataValue, std::int32_t nRowCount) {
    m_query.KindParameters(kind, varKeyValue, nDataValue, m_queryParameters);
    const auto readable = [&] {
        return m_query.ComposeKind(kind, varKeyValue, nDataValue).strReadable;
    };
    return Load(placement, m_query.KindText(kind), &m_queryParameters, readable, nRowCount, false);
}

bool CPageGrid::Load(Placement placement, const std::string& strText,
                     const QueryParameters* pParameters,
                     const std::function<std::string()>& readable, std::int32_t nRowCount,
                     bool bClearFirst) {
    if (bClearFirst) {
        ClearRows();
    }
    // The data sources read a limit of 0 as "no limit": never hand them one.
    if (nRowCount <= 0) {
        return false;
    }
    CTableDoc& document = Document();
    std::int32_t nRead = 0;
    try {
        // The page comes whole (no query stays open), then becomes rows here.
        ChoosePageFields();
        const int nRows =
            document.ReadPage(strText, pParameters, nRowCount, m_pageFields, m_pageValues);
        const std::size_t nFields = m_pageFields.size();
        for (; nRead < nRows; ++nRead) {
            CTableRow row = TakeSpareRow();
            ReadRow(&m_pageValues[static_cast<std::size_t>(nRead) * nFields], row);
            if (placement == Placement::Tail) {
                m_rows.push_back(std::move(row));
            } else {
                m_rows.push_front(std::move(row));
            }
        }
    } catch (Error& error) {
        // The user sees what ran: the query as its readable text.
        error.SetSql(readable());
        throw;
    }
    return nRead > 0;
}

bool CPageGrid::SortScansTable(std::int32_t nPageRows) {
    std::optional<bool>& sortScansTable = m_query.GetAnswers().sortScansTable;
    if (!sortScansTable) {
        // A continuation, as page moves run them: the first page alone
        // reads a table in key order with a plain scan that stops early.
        // The key's type is not known yet: a number, then a text. A value
        // of another type than the key's can only keep an index out (MariaDB
        // compares a text column with a number as numbers), so the sort has
        // an index when either is read through one.
        const auto scans = [&](Variant value) {
            PagingQueryBuilder::Condition after;
            after.strMarked = "(" + m_query.KeyExpression() + ") > ?";
            after.strReadable = after.strMarked;
            after.parameters.push_back(std::move(value));
            const CPagingQuery next = m_query.ComposeFrom("ASC", {after});
            return Document().ExplainIndexUse(next.strText, next.parameters, nPageRows) ==
                   IndexUse::Other;
        };
        sortScansTable = scans(Variant::FromI8(0)) && scans(Variant::FromText(""));
    }
    return *sortScansTable;
}

bool CPageGrid::StreamRows(const std::function<bool(const CTableRow&)>& each) {
    using Part = PagingQueryBuilder::WholePart;
    if (Document().SortsNullsFirst() || KeyIsNotNull()) {
        return StreamQuery(Part::Every, each);
    }
    // One query with the NULL keys put first by a CASE would sort the whole
    // table: the two parts in browse order instead, each an index's order.
    const bool bDescending = m_query.IsDescending();
    return StreamQuery(bDescending ? Part::Keys : Part::NullKeys, each) &&
           StreamQuery(bDescending ? Part::NullKeys : Part::Keys, each);
}

bool CPageGrid::StreamQuery(PagingQueryBuilder::WholePart part,
                            const std::function<bool(const CTableRow&)>& each) {
    CTableDoc& document = Document();
    ChoosePageFields();
    // The sort alias, last of the fields, is left out unless a display
    // column reads it (its field is the alias).
    const std::string& strAlias = m_query.SortAlias();
    const bool bWithKey = std::any_of(
        m_columns.begin(), m_columns.end(),
        [&strAlias](const auto& column) { return EqualsIgnoringCase(column.strField, strAlias); });
    const CPagingQuery query = m_query.ComposeWhole(part, bWithKey);
    const std::size_t nFields = m_pageFields.size() - (bWithKey ? 0 : 1);
    std::vector<Variant> values(nFields);
    std::vector<int> indexes;
    CTableRow row;
    bool bComplete = true;
    try {
        QueryCloser closer(document);
        for (bool bOnRow = document.OpenBoundQuery(query.strText, query.parameters, 0); bOnRow;
             bOnRow = document.MoveNext()) {
            if (indexes.empty()) {
                for (std::size_t i = 0; i < nFields; ++i) {
                    indexes.push_back(document.GetFieldIndex(m_pageFields[i]));
                }
            }
            for (std::size_t i = 0; i < nFields; ++i) {
                document.ReadFieldValue(indexes[i], values[i]);
            }
            ReadRow(values.data(), row, bWithKey);
            if (!each(row)) {
                bComplete = false;
                break;
            }
        }
        closer.Close();
    } catch (Error& error) {
        error.SetSql(query.strReadable);
        throw;
    }
    return bComplete;
}

// ---- Page buffer ----

void CPageGrid::WriteItem(int nItem, const CTableRow& row) {
    m_pList->SetItemRow(nItem, row.listTexts, row.nullCells, row.nData);
}

// The items already on the list are rewritten in place and only the
// difference in number is inserted or deleted: a page move changes texts, not
// the list's structure.
bool CPageGrid::FillList() {
    const ListUpdate update(*m_pList);
    const int nRows = static_cast<int>(m_rows.size());
    for (int nItem = m_pList->GetItemCount() - 1; nItem >= nRows; --nItem) {
        m_pList->DeleteItem(nItem);
    }
    // A rewritten item starts without states, as an inserted one does.
    for (unsigned nState : {LVIS_SELECTED, LVIS_FOCUSED}) {
        const int nItem = m_pList->GetNextItem(-1, nState);
        if (nItem != -1) {
            m_pList->SetItemState(nItem, 0, nState);
        }
    }
    while (!m_keys.empty()) {
        m_spareKeys.push_back(m_keys.extract(m_keys.begin()));
    }
    int nItem = 0;
    for (const CTableRow& row : m_rows) {
        if (nItem >= m_pList->GetItemCount()) {
            m_pList->InsertItem(nItem, std::string());
        }
        WriteItem(nItem, row);
        SetKey(row.nData, row.varKey);
        ++nItem;
    }
    assert(IsPageStateValid());
    return nItem > 0;
}

// One scroll step moves every row by one index while the selected and the
// focused index stay where they are: the leaving item's contents go to the
// arriving end and are overwritten there, so no item is deleted or inserted
// and the states, which stay at their indexes, need no restoring.
void CPageGrid::ShiftRows(int nLeaving, int nArriving, const CTableRow& row) {
    if (auto node = m_keys.extract(DataOfItem(nLeaving))) {
        m_spareKeys.push_back(std::move(node));
    }
    m_pList->MoveItem(nLeaving, nArriving);
    WriteItem(nArriving, row);
    SetKey(row.nData, row.varKey);
    assert(IsPageStateValid());
}

// The key map's entries are reused as the page buffer's rows are: a page
// move rewrites 40 entries without allocating one.
void CPageGrid::SetKey(std::int64_t nData, const Variant& varKey) {
    if (m_spareKeys.empty()) {
        m_keys[nData] = varKey;
        return;
    }
    auto node = std::move(m_spareKeys.back());
    m_spareKeys.pop_back();
    node.key() = nData;
    node.mapped() = varKey;
    auto inserted = m_keys.insert(std::move(node));
    if (!inserted.inserted) {
        inserted.position->second = varKey;
        m_spareKeys.push_back(std::move(inserted.node));
    }
}

bool CPageGrid::IsPageStateValid() const {
    const int nItems = m_pList->GetItemCount();
    std::unordered_set<std::int64_t> seen;
    for (int nItem = 0; nItem < nItems; ++nItem) {
        const std::int64_t nData = DataOfItem(nItem);
        if (m_keys.count(nData) == 0 || !seen.insert(nData).second) {
            return false;
        }
    }
    return !m_bOpen || m_pList->GetColumnCount() == static_cast<int>(m_columns.size());
}

void CPageGrid::ShiftRowsUp(const CTableRow& row) {
    const int nItems = m_pList->GetItemCount();
    if (nItems > 0) {
        ShiftRows(0, nItems - 1, row);
    }
}

void CPageGrid::ShiftRowsDown(const CTableRow& row) {
    const int nItems = m_pList->GetItemCount();
    if (nItems > 0) {
        ShiftRows(nItems - 1, 0, row);
    }
}

Variant CPageGrid::KeyOfItem(int nItem) const {
    const auto found = m_keys.find(DataOfItem(nItem));
    return found != m_keys.end() ? found->second : Variant();
}

}  // namespace rowdeck
