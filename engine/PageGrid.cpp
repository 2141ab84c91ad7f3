// CPageGrid: settings, paging queries, page buffer, moves and seek of the table view.
#include "engine/PageGrid.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "core/Error.h"
#include "core/SqlFragment.h"
#include "core/Text.h"
#include "engine/FormatValue.h"
#include "engine/PrefixSeekRanges.h"
#include "engine/ValueFormat.h"

namespace rowdeck {

namespace {

constexpr unsigned kCurrentState = LVIS_SELECTED | LVIS_FOCUSED;
constexpr int kMinIteratorButtonHeight = 30;
constexpr int kIteratorButtonCount = 6;

// Assigns source to destination without surrounding white space; true when
// something is left. The destination changes even when the result is false.
bool TrimmedAssign(std::string& strDestination, const std::string& strSource) {
    strDestination = TrimBlanks(strSource);
    return !strDestination.empty();
}

bool IsIdentifierChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '@' || c == '#' || c == '$' || u >= 0x80;
}

// The index just past the quoted part that starts at nStart (a quote or '['),
// a doubled closing character counting as part of the text.
std::size_t SkipQuoted(const std::string& strText, std::size_t nStart) {
    const char cClose = strText[nStart] == '[' ? ']' : strText[nStart];
    std::size_t i = nStart + 1;
    while (i < strText.size()) {
        if (strText[i] == cClose) {
            if (i + 1 < strText.size() && strText[i + 1] == cClose) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// The index just past the comment that starts at nStart ("--" up to the end
// of the line, "/*" up to "*/"; either may run to the end of the text), or
// nStart when no comment starts there.
std::size_t SkipComment(const std::string& strText, std::size_t nStart) {
    if (nStart + 1 >= strText.size()) {
        return nStart;
    }
    const std::string_view opener(strText.data() + nStart, 2);
    const char* pCloser = opener == "--" ? "\n" : opener == "/*" ? "*/" : nullptr;
    if (pCloser == nullptr) {
        return nStart;
    }
    const std::size_t nClose = strText.find(pCloser, nStart + 2);
    return nClose == std::string::npos ? strText.size() : nClose + std::strlen(pCloser);
}

// True when the clause has the word OR outside parentheses, quotes, brackets
// and comments: appended after " AND " it would let rows through that fail
// the engine's own conditions, so it has to be parenthesised.
bool HasTopLevelOr(const std::string& strClause) {
    int nDepth = 0;
    std::size_t i = 0;
    while (i < strClause.size()) {
        const char c = strClause[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            i = SkipQuoted(strClause, i);
            continue;
        }
        if (const std::size_t nAfterComment = SkipComment(strClause, i); nAfterComment != i) {
            i = nAfterComment;
            continue;
        }
        if (c == '(') {
            ++nDepth;
        } else if (c == ')') {
            --nDepth;
        } else if (nDepth <= 0 && (c == 'o' || c == 'O') && i + 1 < strClause.size() &&
                   (strClause[i + 1] == 'r' || strClause[i + 1] == 'R') &&
                   (i == 0 || !IsIdentifierChar(strClause[i - 1])) &&
                   (i + 2 == strClause.size() || !IsIdentifierChar(strClause[i + 2]))) {
            return true;
        }
        ++i;
    }
    return false;
}

// True when the text ends inside a "--" comment, outside quotes and
// brackets: written verbatim, that comment would swallow the rest of the
// query, the ORDER BY above all.
bool EndsInLineComment(const std::string& strText) {
    std::size_t i = 0;
    while (i < strText.size()) {
        const char c = strText[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            i = SkipQuoted(strText, i);
            continue;
        }
        if (const std::size_t nAfterComment = SkipComment(strText, i); nAfterComment != i) {
            if (nAfterComment == strText.size() && strText.compare(i, 2, "--") == 0 &&
                strText.back() != '\n') {
                return true;
            }
            i = nAfterComment;
            continue;
        }
        ++i;
    }
    return false;
}

// A user-typed piece of SQL as it goes into the query: ended by a line feed
// when it ends in a line comment, otherwise unchanged.
std::string CloseLineComment(const std::string& strText) {
    return EndsInLineComment(strText) ? strText + "\n" : strText;
}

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

// The key operators that compare with no value.
bool TakesNoValue(const std::string& strOperator) {
    return strOperator == "IS NULL" || strOperator == "IS NOT NULL";
}

// strHead, then " WHERE " and the conditions joined by " AND " (nothing
// without conditions), then the pieces of the ORDER BY: one text, one
// allocation.
template <std::size_t nPieces>
std::string JoinQuery(std::string_view strHead, const std::vector<std::string_view>& conditions,
                      const std::string_view (&order)[nPieces]) {
    constexpr std::string_view kWhere = " WHERE ";
    constexpr std::string_view kAnd = " AND ";
    std::size_t nSize = strHead.size();
    for (const std::string_view condition : conditions) {
        nSize += kWhere.size() + condition.size();
    }
    for (const std::string_view piece : order) {
        nSize += piece.size();
    }
    std::string strQuery;
    strQuery.reserve(nSize);
    strQuery += strHead;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        strQuery += i == 0 ? kWhere : kAnd;
        strQuery += conditions[i];
    }
    for (const std::string_view piece : order) {
        strQuery += piece;
    }
    return strQuery;
}

bool IsTextFormat(char cConversion) {
    return cConversion == 's' || cConversion == 'S';
}
bool IsCharacterFormat(char cConversion) {
    return cConversion == 'c' || cConversion == 'C';
}
char LastChar(const std::string& strText) {
    return strText.empty() ? '\0' : strText.back();
}

// Shows the wait cursor for the lifetime of the guard, through the hooks.
class WaitCursor {
  public:
    explicit WaitCursor(const PageGridHooks& hooks) : m_hooks(hooks) {
        if (m_hooks.beginWaitCursor) {
            m_hooks.beginWaitCursor();
        }
    }
    ~WaitCursor() {
        if (m_hooks.endWaitCursor) {
            m_hooks.endWaitCursor();
        }
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    const PageGridHooks& m_hooks;
};

// Makes sure every OpenQuery is followed by exactly one CloseQuery, also when
// reading a row throws. Close() closes on the normal path, where a failure
// of CloseQuery may propagate; the destructor must not throw.
class QueryCloser {
  public:
    explicit QueryCloser(CTableDoc& document) : m_document(document) {}
    ~QueryCloser() {
        if (m_bPending) {
            try {
                m_document.CloseQuery();
            } catch (...) {
                // Already unwinding from the error that matters.
            }
        }
    }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

    void Close() {
        m_bPending = false;
        m_document.CloseQuery();
    }

  private:
    CTableDoc& m_document;
    bool m_bPending = true;
};

// Puts the saved values back unless Dismiss() was called: an operation that
// stored new settings and then failed leaves the old ones in place.
class SettingsRestorer {
  public:
    explicit SettingsRestorer(std::vector<std::string*> settings)
        : m_settings(std::move(settings)) {
        for (const std::string* pSetting : m_settings) {
            m_saved.push_back(*pSetting);
        }
    }
    ~SettingsRestorer() {
        if (m_bArmed) {
            for (std::size_t i = 0; i < m_settings.size(); ++i) {
                m_settings[i]->swap(m_saved[i]);
            }
        }
    }
    SettingsRestorer(const SettingsRestorer&) = delete;
    SettingsRestorer& operator=(const SettingsRestorer&) = delete;

    void Dismiss() { m_bArmed = false; }

  private:
    std::vector<std::string*> m_settings;
    std::vector<std::string> m_saved;
    bool m_bArmed = true;
};

}  // namespace

CPageGrid::CPageGrid(ListControl* pList, CTableDoc* pDocument)
    : m_pList(pList), m_pDocument(pDocument) {
    if (m_pList == nullptr) {
        throw std::invalid_argument("CPageGrid needs a list control");
    }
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
    if (!TrimmedAssign(m_strTable, strTable) || !TrimmedAssign(m_strDataField, strDataField) ||
        !TrimmedAssign(m_strOrderBy, strOrderBy) ||
        !TrimmedAssign(m_strOrderByFormat, strOrderByFormat)) {
        return false;
    }
    TrimmedAssign(m_strHints, strHints);
    TrimmedAssign(m_strWhere, strWhere);
    m_dwFlags = dwFlags;
    m_pList->EnableHeader((dwFlags & TBLV_FIXEDCOLUMNS) == 0);
    EnableIteratorBar(bShowIteratorBar);
    m_bOpen = true;
    m_frame.bBuilt = false;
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

void CPageGrid::ReleasePreparedStatements() {
    m_frame.keyFacts.reset();
    m_frame.probesSearchIndex.reset();
    if (m_pDocument != nullptr) {
        m_pDocument->ReleasePreparedStatements();
    }
}

void CPageGrid::Close() {
    m_bOpen = false;
    ReleasePreparedStatements();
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
    SettingsRestorer restorer({&m_strOrderBy, &m_strOrderByFormat, &m_strHints});
    m_strOrderBy = std::move(strNewOrderBy);
    m_strOrderByFormat = std::move(strNewFormat);
    TrimmedAssign(m_strHints, strHints);
    ReleasePreparedStatements();

    // The current row read again, to learn its sort key under the new clause.
    // Without it the page starts again at the head: the keys on screen belong
    // to the previous sort and must not serve the next move.
    const int nCurrent = GetCurrentItem();
    if (nCurrent != -1 &&
        LoadRows(Placement::Tail, ComposeQuery("ASC", "", Variant(), "=", DataOfItem(nCurrent), ""),
                 1, true)) {
        const CTableRow row = m_rows.front();
        if (!GotoItem(row.varKey, row.nData)) {
            MoveHead();
        }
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
    SettingsRestorer restorer({&m_strWhere});
    TrimmedAssign(m_strWhere, strWhere);
    ReleasePreparedStatements();
    // An emptied list has no first row to read again from: the head it is.
    if (m_pList->GetItemCount() > 0) {
        Refresh();
    } else {
        MoveHead();
    }
    restorer.Dismiss();
    return true;
}

void CPageGrid::GetSort(std::string& strOrderBy, std::string& strOrderByFormat,
                        std::string& strHints) const {
    strOrderBy = m_strOrderBy;
    strOrderByFormat = m_strOrderByFormat;
    strHints = m_strHints;
}

void CPageGrid::GetFilter(std::string& strWhere) const {
    strWhere = m_strWhere;
}

ViewSettings CPageGrid::GetSettings() const {
    return ViewSettings{m_strTable,         m_strDataField, m_strOrderBy,
                        m_strOrderByFormat, m_strHints,     m_strWhere};
}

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

// ---- Query builder ----

std::string CPageGrid::BuildQuery(const std::string& strDirection,
                                  const std::string& strKeyOperator, const Variant& varKeyValue,
                                  const std::string& strDataOperator, std::int32_t nDataValue,
                                  const std::string& strKeyFunction) const {
    return ComposeQuery(strDirection, strKeyOperator, varKeyValue, strDataOperator, nDataValue,
                        strKeyFunction)
        .strReadable;
}

// Rebuilt whenever a setting it follows from differs from the one it was
// built from, so no setter has to remember it, and on every Open (the data
// source may quote the alias otherwise after a reconnect to another DBMS).
const CPageGrid::QueryFrame& CPageGrid::Frame() const {
    QueryFrame& frame = m_frame;
    if (frame.bBuilt && frame.pDocument == m_pDocument && frame.strOrderBy == m_strOrderBy &&
        frame.strTable == m_strTable && frame.strHints == m_strHints &&
        frame.strWhere == m_strWhere && frame.strDataField == m_strDataField &&
        frame.keyFormat.GetText() == m_strOrderByFormat) {
        return frame;
    }
    frame.bBuilt = true;
    frame.pDocument = m_pDocument;
    frame.strOrderBy = m_strOrderBy;
    frame.strTable = m_strTable;
    frame.strHints = m_strHints;
    frame.strWhere = m_strWhere;
    frame.strDataField = m_strDataField;
    frame.keyFormat = ValueFormat(m_strOrderByFormat);
    frame.strKey = "(" + m_strOrderBy + ")";
    // The data source writes the alias as its DBMS takes it (a string literal
    // on SQL Server and SQLite, a quoted name elsewhere); the column still
    // comes back named "Sort by (" + clause + ")".
    const std::string strAlias = "Sort by " + frame.strKey;
    frame.strHead =
        "SELECT *, " + frame.strKey + " AS " +
        (m_pDocument != nullptr ? m_pDocument->QuoteAlias(strAlias) : QuoteSqlLiteral(strAlias)) +
        " FROM " + m_strTable;
    if (!m_strHints.empty()) {
        frame.strHead += " " + CloseLineComment(m_strHints);
    }
    frame.strSortAlias = strAlias;
    // The data field is SQL, quoted where its name needs it; its column comes
    // back under the name itself.
    frame.strDataColumn = UnquoteIdentifier(m_strDataField);
    frame.kindTexts.clear();
    frame.keyFacts.reset();
    frame.probesSearchIndex.reset();
    frame.strFilter.clear();
    if (!m_strWhere.empty()) {
        const std::string strWhere = CloseLineComment(m_strWhere);
        frame.strFilter = HasTopLevelOr(strWhere) ? "(" + strWhere + ")" : strWhere;
    }
    return frame;
}

const KeyFacts& CPageGrid::FactsOfKey() {
    const QueryFrame& frame = Frame();
    if (!frame.keyFacts) {
        m_frame.keyFacts = Document().DescribeKey(m_strTable, m_strOrderBy);
    }
    return *frame.keyFacts;
}

std::string CPageGrid::KeyLiteral(const Variant& varKeyValue) const {
    std::string strLiteral;
    try {
        strLiteral = Frame().keyFormat.Format(varKeyValue);
    } catch (const ConversionError&) {
        // The value travels as a parameter; the readable text shows it as it is.
        strLiteral = varKeyValue.ToText();
    }
    const char cConversion = LastChar(m_strOrderByFormat);
    if (IsTextFormat(cConversion) || IsCharacterFormat(cConversion)) {
        strLiteral = QuoteSqlLiteral(strLiteral);
    }
    return strLiteral;
}

CPagingQuery CPageGrid::ComposeQuery(const std::string& strDirection,
                                     const std::string& strKeyOperator, const Variant& varKeyValue,
                                     const std::string& strDataOperator, std::int32_t nDataValue,
                                     const std::string& strKeyFunction) const {
    const std::string& strKey = Frame().strKey;
    std::vector<QueryCondition> conditions;
    conditions.reserve(2);
    if (!strKeyOperator.empty()) {
        const std::string strKeyExpression =
            strKeyFunction.empty() ? strKey : strKeyFunction + "(" + strKey + ")";
        QueryCondition condition;
        if (TakesNoValue(strKeyOperator)) {
            condition.strReadable = strKeyExpression + " " + strKeyOperator;
            condition.strMarked = condition.strReadable;
        } else {
            // A LIKE pattern is already text, written as it is bound.
            condition.strReadable =
                strKeyExpression + " " + strKeyOperator + " " +
                (strKeyOperator == "LIKE" ? QuoteSqlLiteral(varKeyValue.ToText())
                                          : KeyLiteral(varKeyValue));
            condition.strMarked = strKeyExpression + " " + strKeyOperator + " ?";
            condition.parameters.push_back(varKeyValue);
        }
        conditions.push_back(std::move(condition));
    }
    if (!strDataOperator.empty()) {
        QueryCondition condition;
        condition.strReadable =
            m_strDataField + " " + strDataOperator + " " + std::to_string(nDataValue);
        condition.strMarked = m_strDataField + " " + strDataOperator + " ?";
        condition.parameters.push_back(Variant::FromI4(nDataValue));
        conditions.push_back(std::move(condition));
    }
    return ComposeFrom(strDirection, conditions);
}

// The query of the settings with the given conditions, in their order, and
// the WHERE clause after them.
CPagingQuery CPageGrid::ComposeFrom(const std::string& strDirection,
                                    const std::vector<QueryCondition>& conditions,
                                    bool bFiltered) const {
    const QueryFrame& frame = Frame();
    CPagingQuery query;
    std::vector<std::string_view> readable;
    std::vector<std::string_view> marked;
    for (const QueryCondition& condition : conditions) {
        readable.push_back(condition.strReadable);
        marked.push_back(condition.strMarked);
        query.parameters.insert(query.parameters.end(), condition.parameters.begin(),
                                condition.parameters.end());
    }
    if (bFiltered && !frame.strFilter.empty()) {
        readable.push_back(frame.strFilter);
        marked.push_back(frame.strFilter);
    }
    const std::string_view order[] = {" ORDER BY ", frame.strKey,       " ", strDirection,
                                      ", ",         frame.strDataField, " ", strDirection};
    query.strReadable = JoinQuery(frame.strHead, readable, order);
    query.strText = JoinQuery(frame.strHead, marked, order);
    return query;
}

// The open result's numbers of the display columns, the data field and the
// sort alias, in that order, asked once per query on its first row.
void CPageGrid::FindFields(CTableDoc& document, const std::string& strSortAlias,
                           const std::string& strDataColumn) {
    m_fieldNumbers.clear();
    for (const ColumnEntry& column : m_columns) {
        m_fieldNumbers.push_back(document.GetFieldIndex(column.strField));
    }
    const int nDataField = document.GetFieldIndex(strDataColumn);
    m_fieldNumbers.push_back(nDataField);
    m_fieldNumbers.push_back(document.GetFieldIndex(strSortAlias));
    m_cellValues.resize(m_columns.size());
    // The data field is usually shown too: its cell's value serves.
    const auto shown = std::find(m_fieldNumbers.begin(), m_fieldNumbers.end() - 2, nDataField);
    m_nDataCell = shown != m_fieldNumbers.end() - 2 ? shown - m_fieldNumbers.begin() : -1;
}

// Reads the current row into row, whose texts and key keep their storage
// from the row it held before; each column's value is read into a Variant of
// its own, which keeps its storage from the row before.
void CPageGrid::ReadRow(CTableDoc& document, CTableRow& row) {
    const std::size_t nColumns = m_columns.size();
    row.listTexts.resize(nColumns);
    row.nullCells.resize(nColumns);
    for (std::size_t i = 0; i < nColumns; ++i) {
        Variant& value = m_cellValues[i];
        document.ReadFieldValue(m_fieldNumbers[i], value);
        m_columns[i].format.FormatInto(value, row.listTexts[i]);
        row.nullCells[i] = value.IsEmpty();
    }
    if (m_nDataCell < 0) {
        document.ReadFieldValue(m_fieldNumbers[nColumns], m_dataValue);
    }
    const Variant& dataValue =
        m_nDataCell < 0 ? m_dataValue : m_cellValues[static_cast<std::size_t>(m_nDataCell)];
    try {
        row.nData = dataValue.ToI4();
    } catch (const ConversionError& error) {
        throw ConversionError(error.Description(),
                              "Error changing type of field value:", "Format is %d");
    }
    document.ReadFieldValue(m_fieldNumbers[nColumns + 1], row.varKey);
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
                          std::int32_t nDataValue, std::int32_t nRowCount) {
    QueryParameters& parameters = m_queryParameters;
    parameters.clear();
    if (!kind.strKeyOperator.empty() && !TakesNoValue(kind.strKeyOperator)) {
        parameters.push_back(varKeyValue);
    }
    if (!kind.strDataOperator.empty()) {
        parameters.push_back(Variant::FromI4(nDataValue));
    }
    const auto readable = [&] {
        return BuildQuery(kind.strDirection, kind.strKeyOperator, varKeyValue, kind.strDataOperator,
                          nDataValue, "");
    };
    return Load(placement, KindText(kind), &parameters, readable, nRowCount, false);
}

const std::string& CPageGrid::KindText(const QueryKind& kind) const {
    QueryFrame& frame = m_frame;
    Frame();
    for (const QueryFrame::KindText& known : frame.kindTexts) {
        if (known.kind.strDirection == kind.strDirection &&
            known.kind.strKeyOperator == kind.strKeyOperator &&
            known.kind.strDataOperator == kind.strDataOperator) {
            return known.strText;
        }
    }
    // The values stand as markers: any serve to compose the text.
    frame.kindTexts.push_back(QueryFrame::KindText{
        kind,
        ComposeQuery(kind.strDirection, kind.strKeyOperator, Variant(), kind.strDataOperator, 0, "")
            .strText});
    return frame.kindTexts.back().strText;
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
    const QueryFrame& frame = Frame();
    std::int32_t nRead = 0;
    try {
        QueryCloser closer(document);
        if (pParameters != nullptr) {
            document.OpenBoundQuery(strText, *pParameters, nRowCount, 0, 1, 1);
        } else {
            document.OpenQuery(strText, nRowCount, 0, 1, 1);
        }
        if (document.IsEOF() == 0) {
            FindFields(document, frame.strSortAlias, frame.strDataColumn);
        }
        while (nRead < nRowCount && document.IsEOF() == 0) {
            CTableRow row = TakeSpareRow();
            ReadRow(document, row);
            if (placement == Placement::Tail) {
                m_rows.push_back(std::move(row));
            } else {
                m_rows.push_front(std::move(row));
            }
            ++nRead;
            document.MoveNext();
        }
        closer.Close();
    } catch (Error& error) {
        // The user sees what ran: the query as its readable text.
        error.SetSql(readable());
        throw;
    }
    return nRead > 0;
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
void CPageGrid::SetKey(std::int32_t nData, const Variant& varKey) {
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
    std::unordered_set<std::int32_t> seen;
    for (int nItem = 0; nItem < nItems; ++nItem) {
        const std::int32_t nData = DataOfItem(nItem);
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

// ---- Navigation ----

// The browse order has two parts: the rows whose key is NULL, by data value,
// then the others by key and data value. Every query below covers one part,
// so the DBMS's own place for NULL in an ORDER BY never matters, and every
// comparison of keys is the server's: a run of equal keys is continued with
// "=" on the key, never by comparing two keys here; only where the server
// keeps the key unique (a unique index of exactly the key column) is there no
// run to continue, and only where it keeps the key column NOT NULL is the
// first part known to be empty, its queries left out.

bool CPageGrid::LoadRowItself(Direction direction, const Variant& varKey, std::int32_t nData) {
    const char* pDirection = direction == Direction::Forward ? "ASC" : "DESC";
    const Placement placement = direction == Direction::Forward ? Placement::Tail : Placement::Head;
    if (varKey.IsEmpty() && KeyIsNotNull()) {
        return false;  // no row has a NULL key
    }
    return LoadQuery(placement, {pDirection, varKey.IsEmpty() ? "IS NULL" : "=", "="}, varKey,
                     nData, 1);
}

int CPageGrid::LoadBeyond(Direction direction, const Variant& varKey, std::int32_t nData,
                          int nRows) {
    const bool bForward = direction == Direction::Forward;
    const char* pDirection = bForward ? "ASC" : "DESC";
    const Placement placement = bForward ? Placement::Tail : Placement::Head;
    const bool bNullKey = varKey.IsEmpty();

    // The rest of the start row's run of equal keys, then the keys beyond it.
    // Under a key the server keeps unique no other row has the start row's
    // key, so only NULL keys, which may repeat, have a run to continue; under
    // a key the server keeps NOT NULL no row has a NULL key to continue.
    std::vector<QueryKind> kinds;
    if (bNullKey ? !KeyIsNotNull() : !KeyIsUnique()) {
        kinds.push_back({pDirection, bNullKey ? "IS NULL" : "=", bForward ? ">" : "<"});
    }
    if (bForward) {
        kinds.push_back({pDirection, bNullKey ? "IS NOT NULL" : ">", ""});
    } else if (!bNullKey) {
        kinds.push_back({pDirection, "<", ""});
        if (!KeyIsNotNull()) {
            kinds.push_back({pDirection, "IS NULL", ""});
        }
    }
    const std::size_t nBefore = m_rows.size();
    for (const QueryKind& kind : kinds) {
        const int nLoaded = static_cast<int>(m_rows.size() - nBefore);
        if (nLoaded >= nRows) {
            break;
        }
        LoadQuery(placement, kind, varKey, nData, nRows - nLoaded);
    }
    return static_cast<int>(m_rows.size() - nBefore);
}

int CPageGrid::LoadFromEnd(Direction direction, int nRows) {
    const bool bForward = direction == Direction::Forward;
    const std::string strDirection = bForward ? "ASC" : "DESC";
    const Placement placement = bForward ? Placement::Tail : Placement::Head;
    ClearRows();
    const char* parts[] = {"IS NULL", "IS NOT NULL"};
    for (int i = 0; i < 2; ++i) {
        const int nLoaded = static_cast<int>(m_rows.size());
        if (nLoaded >= nRows) {
            break;
        }
        const char* pPart = parts[bForward ? i : 1 - i];
        if (pPart == parts[0] && KeyIsNotNull()) {
            continue;  // no row has a NULL key
        }
        LoadQuery(placement, {strDirection, pPart, ""}, Variant(), 0, nRows - nLoaded);
    }
    return static_cast<int>(m_rows.size());
}

// Fills the page buffer with nLength rows next to the start row, in screen
// order: forward the rows after it, backward the rows before it (and the start
// row itself unless it is excluded). The page is complete when it holds
// exactly nLength rows.
CPageGrid::WalkResult CPageGrid::WalkPage(Direction direction, const Variant& varStartKey,
                                          std::int32_t nStartData, int nLength, StartRow startRow) {
    assert(nLength > 0);
    const Placement placement = direction == Direction::Forward ? Placement::Tail : Placement::Head;
    ClearRows();
    if (startRow == StartRow::Included && direction == Direction::Forward &&
        !varStartKey.IsEmpty() && KeyIsUnique()) {
        return WalkFromUniqueKey(varStartKey, nStartData, nLength);
    }
    int nFound = 0;
    if (startRow != StartRow::Excluded) {
        const bool bStartFound = LoadRowItself(direction, varStartKey, nStartData);
        if (!bStartFound && startRow == StartRow::Required) {
            return WalkResult::StartMissing;
        }
        // Counted even when missing: the page then comes out one row short.
        nFound = 1;
    }
    if (nFound < nLength) {
        LoadBeyond(direction, varStartKey, nStartData, nLength - nFound);
    }
    return m_rows.size() == static_cast<std::size_t>(nLength) ? WalkResult::Complete
                                                              : WalkResult::Short;
}

// Under a unique key the start row is the only one with its key, so the row
// itself and the rows after it are one query on the key alone, ">=". Where
// the first row it gives is another, the start row is missing, and the page
// comes out short, as the walk that asks for the row itself has it.
CPageGrid::WalkResult CPageGrid::WalkFromUniqueKey(const Variant& varStartKey,
                                                   std::int32_t nStartData, int nLength) {
    LoadQuery(Placement::Tail, {"ASC", ">=", ""}, varStartKey, 0, nLength);
    if (m_rows.empty() || m_rows.front().nData != nStartData) {
        return WalkResult::Short;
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
    ClearRows();
    if (LoadBeyond(Direction::Forward, KeyOfItem(nItems - 1), DataOfItem(nItems - 1), 1) > 0) {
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
    ClearRows();
    if (LoadBeyond(Direction::Backward, KeyOfItem(0), DataOfItem(0), 1) > 0) {
        ShiftRowsDown(m_rows.front());
    }
}

bool CPageGrid::GotoItem(const Variant& varKey, std::int32_t nData) {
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
    const std::int32_t nStartData = nData;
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
    const int nCurrent = GetCurrentItem();
    const int nFit = m_pList->GetCountPerPage();
    if (nFit <= 0) {
        return;
    }
    const WalkResult result =
        WalkPage(Direction::Forward, KeyOfItem(0), DataOfItem(0), nFit, StartRow::Included);
    if (result != WalkResult::Complete) {
        MoveTail();
    } else if (FillList() && nCurrent != -1) {
        SetCurrentItem(nCurrent);
    }
}

// ---- Seek ----

// True when the sort keys on screen are texts (and at least one is): the
// keys can then be compared with the text bounds of a prefix seek's ranges.
bool CPageGrid::KeysOnScreenAreText() const {
    bool bText = false;
    for (const auto& entry : m_keys) {
        const VariantType type = entry.second.GetType();
        if (type == VariantType::Text) {
            bText = true;
        } else if (type != VariantType::Empty) {
            return false;
        }
    }
    return bText;
}

// (K) >= low AND (K) < high, in parentheses.
CPageGrid::QueryCondition CPageGrid::RangeCondition(const KeyRange& range) const {
    const std::string& strKey = Frame().strKey;
    QueryCondition condition;
    condition.strReadable = "(" + strKey + " >= " + QuoteSqlLiteral(range.strLow);
    condition.strMarked = "(" + strKey + " >= ?";
    condition.parameters.push_back(Variant::FromText(range.strLow));
    if (range.bHasHigh) {
        condition.strReadable += " AND " + strKey + " < " + QuoteSqlLiteral(range.strHigh);
        condition.strMarked += " AND " + strKey + " < ?";
        condition.parameters.push_back(Variant::FromText(range.strHigh));
    }
    condition.strReadable += ")";
    condition.strMarked += ")";
    return condition;
}

// The text seek's own condition: LTRIM((K)) LIKE pattern.
CPageGrid::QueryCondition CPageGrid::LikeCondition(const Variant& varPattern) const {
    const std::string& strKey = Frame().strKey;
    QueryCondition like;
    like.strReadable = "LTRIM(" + strKey + ") LIKE " + QuoteSqlLiteral(varPattern.ToText());
    like.strMarked = "LTRIM(" + strKey + ") LIKE ?";
    like.parameters.push_back(varPattern);
    return like;
}

// The text seek for a plain prefix: the same condition, LTRIM((K)) LIKE
// pattern, with the key held to the ranges that can hold a match, which an
// index on K seeks to instead of testing every key from the first on. The
// server still decides which row comes first.
CPagingQuery CPageGrid::ComposeRangeSeek(const std::vector<KeyRange>& ranges,
                                         const Variant& varPattern) const {
    QueryCondition inRanges;
    for (const KeyRange& range : ranges) {
        const std::string strSeparator = inRanges.strMarked.empty() ? "" : " OR ";
        const QueryCondition condition = RangeCondition(range);
        inRanges.strReadable += strSeparator + condition.strReadable;
        inRanges.strMarked += strSeparator + condition.strMarked;
        inRanges.parameters.insert(inRanges.parameters.end(), condition.parameters.begin(),
                                   condition.parameters.end());
    }
    inRanges.strReadable = "(" + inRanges.strReadable + ")";
    inRanges.strMarked = "(" + inRanges.strMarked + ")";
    return ComposeFrom("ASC", {inRanges, LikeCondition(varPattern)});
}

namespace {

// The spellings a seek follows at most: a collation that calls the cases of
// a letter equal puts keys under every spelling, and the single seek query
// reads them once where a probe for each would read them again.
constexpr std::size_t kMaxSeekSpellings = 16;

}  // namespace

// The data field and key (as text) of the first row in browse order whose
// key is in range, nullopt when there is none (the WHERE clause aside: a key
// that fails it still makes the spelling worth following).
std::optional<CPageGrid::RowMark> CPageGrid::FirstRowIn(const KeyRange& range) {
    const CPagingQuery query = ComposeFrom("ASC", {RangeCondition(range)}, false);
    CTableDoc& document = Document();
    try {
        QueryCloser closer(document);
        document.OpenBoundQuery(query.strText, query.parameters, 1, 0, 1, 1);
        std::optional<RowMark> mark;
        if (document.IsEOF() == 0) {
            const QueryFrame& frame = Frame();
            mark = RowMark{document.GetFieldValue(frame.strDataColumn).ToI4(),
                           document.GetFieldValue(frame.strSortAlias).ToText()};
        }
        closer.Close();
        return mark;
    } catch (Error& error) {
        error.SetSql(query.strReadable);
        throw;
    }
}

// Once per settings: whether the data source says that the probes of the
// seek (the key held to one spelling's range, with and without LIKE) each
// search an index. A data source that cannot tell keeps the single query,
// which reads the table once where probes would read it once each. The plan
// asked for is that of the widest range the seek probes, up to the first
// letter: a planner that weighs the values (PostgreSQL's) reads a narrow
// range by whatever costs least, but only an ordered search of an index
// stops early in a wide one.
bool CPageGrid::ProbesSearchIndex(const SeekPrefix& prefix, const Variant& varPattern) {
    if (!Frame().probesSearchIndex) {
        const std::string strWidest = prefix.letters.empty()
                                          ? prefix.strPrefix
                                          : prefix.strPrefix.substr(0, prefix.letters.front() + 1);
        const QueryCondition inRange = RangeCondition(KeysBeginningWith(strWidest));
        const CPagingQuery hasKey = ComposeFrom("ASC", {inRange}, false);
        const CPagingQuery probe = ComposeFrom("ASC", {inRange, LikeCondition(varPattern)});
        CTableDoc& document = Document();
        m_frame.probesSearchIndex =
            document.ExplainIndexUse(hasKey.strText, hasKey.parameters, 1) == IndexUse::Search &&
            document.ExplainIndexUse(probe.strText, probe.parameters, 1) == IndexUse::Search;
    }
    return *m_frame.probesSearchIndex;
}

// The ranges of the prefix's spellings (its ASCII letters in either case)
// that keys begin with, and of the keys behind blanks. They are found letter
// by letter: a spelling goes on to the next letter only where keys begin
// with it up to this one, so each letter costs two index searches for each
// spelling the keys hold, and each range holds only keys that begin with one
// whole spelling, however long a beginning the keys share. nullopt when more
// than kMaxSeekSpellings spellings hold keys.
//
// Where the ranges of a letter's two cases hold the same first row (the same
// data field and key), only the case as typed is followed, so a collation
// that ignores case costs two searches a letter. No match is lost:
// - under an order by code point (SQLite's BINARY and RTRIM, MariaDB's _bin,
//   PostgreSQL's C) each range holds only keys that begin with its spelling,
//   so the two are disjoint and never share a row;
// - under a collation that ignores case (NOCASE, utf8mb4_general_ci, SQL
//   Server's _CI_) the two spellings are equal, and so are the texts after
//   them (their letter raised: a-y become b-z in the same case), so the two
//   ranges are one, as are those of every longer spelling; 'z' and 'Z' are
//   never merged: '{' and '[' after them are no pair of cases;
// - under one that orders the cases of equal letters (PostgreSQL's other
//   collations, _CS_, utf8mb4_0900_as_cs) LIKE heeds case too (or compares
//   bytes), so only keys that begin with the spelling as typed match.
// The one LIKE that ignores case where the order does not is SQLite's, whose
// orders that heed case are by code point.
std::optional<std::vector<KeyRange>> CPageGrid::SpellingsWithKeys(const SeekPrefix& prefix) {
    std::vector<std::string> spellings = {prefix.strPrefix};
    for (const std::size_t nLetter : prefix.letters) {
        std::vector<std::string> held;
        for (const std::string& spelling : spellings) {
            const std::optional<RowMark> typed =
                FirstRowIn(KeysBeginningWith(spelling.substr(0, nLetter + 1)));
            if (typed) {
                held.push_back(spelling);
            }
            std::string other = spelling;
            other[nLetter] = OtherCaseLetter(other[nLetter]);
            const std::optional<RowMark> flipped =
                FirstRowIn(KeysBeginningWith(other.substr(0, nLetter + 1)));
            const bool bSameRange = typed && flipped == typed && (spelling[nLetter] | 0x20) != 'z';
            if (flipped && !bSameRange) {
                held.push_back(std::move(other));
            }
            if (held.size() > kMaxSeekSpellings) {
                return std::nullopt;
            }
        }
        spellings = std::move(held);
    }
    std::vector<KeyRange> ranges;
    for (const std::string& spelling : spellings) {
        ranges.push_back(KeysBeginningWith(spelling));
    }
    // Keys that begin with blanks, which LTRIM removes before LIKE looks.
    ranges.push_back(KeysBeginningWith(" "));
    return ranges;
}

// Leaves in the page buffer the first in browse order of the rows it holds,
// as the server decides: one query for exactly those rows.
bool CPageGrid::FirstOfCandidates() {
    const std::string& strKey = Frame().strKey;
    QueryCondition oneOf;
    for (const CTableRow& row : m_rows) {
        const std::string strSeparator = oneOf.strMarked.empty() ? "" : " OR ";
        oneOf.strReadable += strSeparator + "(" + strKey + " = " +
                             QuoteSqlLiteral(row.varKey.ToText()) + " AND " + m_strDataField +
                             " = " + std::to_string(row.nData) + ")";
        oneOf.strMarked += strSeparator + "(" + strKey + " = ? AND " + m_strDataField + " = ?)";
        oneOf.parameters.push_back(row.varKey);
        oneOf.parameters.push_back(Variant::FromI4(row.nData));
    }
    oneOf.strReadable = "(" + oneOf.strReadable + ")";
    oneOf.strMarked = "(" + oneOf.strMarked + ")";
    return LoadRows(Placement::Tail, ComposeFrom("ASC", {oneOf}), 1, true);
}

// The text seek as one-row probes: the first match among the keys of each
// spelling that keys begin with, and among the keys behind blanks, each
// probe a search of the index; then the first of the rows found, which the
// server decides. The same row as the single seek query's, in a bounded
// number of index searches. nullopt where it does not serve: the pattern is
// no plain prefix, the data source does not say that a probe searches an
// index, or the keys hold too many spellings.
std::optional<bool> CPageGrid::SeekThroughSpellings(const Variant& varPattern, CTableRow& found) {
    const std::optional<SeekPrefix> prefix = ProbeablePrefix(varPattern.GetText());
    if (!prefix || !ProbesSearchIndex(*prefix, varPattern)) {
        return std::nullopt;
    }
    const std::optional<std::vector<KeyRange>> ranges = SpellingsWithKeys(*prefix);
    if (!ranges) {
        return std::nullopt;
    }
    ClearRows();
    std::unordered_set<std::int32_t> seen;
    for (const KeyRange& range : *ranges) {
        const CPagingQuery probe =
            ComposeFrom("ASC", {RangeCondition(range), LikeCondition(varPattern)});
        // A collation that calls spellings equal finds the same row again.
        if (LoadRows(Placement::Tail, probe, 1, false) &&
            !seen.insert(m_rows.back().nData).second) {
            m_spareRows.push_back(std::move(m_rows.back()));
            m_rows.pop_back();
        }
    }
    if (m_rows.empty() || (m_rows.size() > 1 && !FirstOfCandidates())) {
        return false;
    }
    found = m_rows.back();
    return true;
}

bool CPageGrid::SeekItem(Variant value, CTableRow& found) {
    // Without an open table there are no settings to build a query from.
    if (!m_bOpen) {
        return false;
    }
    WaitCursor waitCursor(m_hooks);
    CPagingQuery query;
    const char cConversion = LastChar(m_strOrderByFormat);
    if (IsTextFormat(cConversion)) {
        value = Variant::FromText(FormatValue(value, m_strOrderByFormat) + "%");
        const bool bTextKeys = KeysOnScreenAreText();
        if (bTextKeys) {
            if (const std::optional<bool> bFound = SeekThroughSpellings(value, found)) {
                return *bFound;
            }
        }
        const std::optional<std::vector<KeyRange>> ranges =
            bTextKeys ? PrefixSeekRanges(value.GetText()) : std::nullopt;
        query = ranges ? ComposeRangeSeek(*ranges, value)
                       : ComposeQuery("ASC", "LIKE", value, "", 0, "LTRIM");
    } else {
        // The value is sought as the type the format converts it to; a
        // character as the one-character text it stands for.
        const Variant varSought = IsCharacterFormat(cConversion)
                                      ? Variant::FromText(FormatValue(value, "%c"))
                                      : ValueFormat(m_strOrderByFormat).Convert(value);
        query = ComposeQuery("ASC", "=", varSought, "", 0, "");
        query.strReadable = BuildQuery("ASC", "=", value, "", 0, "");
    }
    if (!LoadRows(Placement::Tail, query, 1, true)) {
        return false;
    }
    found = m_rows.back();
    return true;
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
