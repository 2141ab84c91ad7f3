// PagingQueryBuilder: the settings of the table view and the texts of its queries.
#include "engine/PagingQueryBuilder.h"

#include <algorithm>
#include <string_view>

#include "core/Error.h"
#include "core/Text.h"
#include "engine/SqlTextScan.h"

namespace rowdeck {

namespace {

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

char LastChar(const std::string& strText) {
    return strText.empty() ? '\0' : strText.back();
}

// A direction or comparison of the browse order as it is written under a
// descending one: every order and every inequality turned round.
const std::string& Reversed(const std::string& strWord, bool bDescending) {
    static const std::string kPairs[][2] = {{"ASC", "DESC"}, {"DESC", "ASC"}, {">", "<"},
                                            {"<", ">"},      {">=", "<="},    {"<=", ">="}};
    if (bDescending) {
        for (const auto& pair : kPairs) {
            if (strWord == pair[0]) {
                return pair[1];
            }
        }
    }
    return strWord;
}

// The conditions joined by " OR ", the whole in parentheses.
PagingQueryBuilder::Condition AnyOf(const std::vector<PagingQueryBuilder::Condition>& conditions) {
    PagingQueryBuilder::Condition any;
    for (const PagingQueryBuilder::Condition& condition : conditions) {
        const std::string strSeparator = any.strMarked.empty() ? "" : " OR ";
        any.strReadable += strSeparator + condition.strReadable;
        any.strMarked += strSeparator + condition.strMarked;
        any.parameters.insert(any.parameters.end(), condition.parameters.begin(),
                              condition.parameters.end());
    }
    any.strReadable = "(" + any.strReadable + ")";
    any.strMarked = "(" + any.strMarked + ")";
    return any;
}

}  // namespace

void PagingQueryBuilder::SetDocument(const CTableDoc* pDocument) {
    m_pDocument = pDocument;
    Forget();
}

void PagingQueryBuilder::SetSettings(ViewSettings settings) {
    m_settings = std::move(settings);
    Forget();
}

void PagingQueryBuilder::SetSelectList(std::vector<std::string> fields) {
    m_selectFields = std::move(fields);
    Forget();
}

void PagingQueryBuilder::Forget() {
    m_frame.bBuilt = false;
    m_frame.kindTexts.clear();
    ForgetAnswers();
}

const PagingQueryBuilder::QueryFrame& PagingQueryBuilder::Frame() const {
    QueryFrame& frame = m_frame;
    if (frame.bBuilt) {
        return frame;
    }
    const ViewSettings& settings = m_settings;
    frame.bBuilt = true;
    frame.keyFormat = ValueFormat(settings.strOrderByFormat);
    const SortClause clause = SplitSortDirection(settings.strOrderBy);
    frame.strKeyExpression = clause.strExpression;
    frame.bDescending = clause.bDescending;
    frame.strKey = "(" + clause.strExpression + ")";
    // Read without hints (they name the sort's index, which the lookup by
    // the data field has no use for) and without the filter: the anchor row
    // has its key whether or not it passes.
    const std::string strAnchorRow =
        " FROM " + settings.strTable + " WHERE " + settings.strDataField + " = ";
    frame.strAnchorKey = "(SELECT " + frame.strKey + strAnchorRow;
    frame.strAnchorNumber = "(SELECT " + frame.strKey + " + 0" + strAnchorRow;
    // The data source writes the alias as its DBMS takes it (a string literal
    // on SQL Server and SQLite, a quoted name elsewhere); the column still
    // comes back named "Sort by (" + clause + ")".
    const std::string strAlias = "Sort by " + frame.strKey;
    frame.strAliasAs = " AS " + QuoteAlias(strAlias);
    std::string strTable = " FROM " + settings.strTable;
    if (!settings.strHints.empty()) {
        strTable += " " + CloseLineComment(settings.strHints);
    }
    const std::string strTail = frame.strKey + frame.strAliasAs + strTable;
    frame.strSortAlias = strAlias;
    FrameSeeks(frame, strTail);
    // The data field is SQL, quoted where its name needs it; its column comes
    // back under the name itself.
    frame.strDataColumn = UnquoteIdentifier(settings.strDataField);
    frame.strHead = "SELECT *, " + strTail;
    // A key the page shows anyway travels once, in its display column.
    const std::string* pKeyField = KeyDisplayField(frame);
    frame.strPageKeyColumn = pKeyField != nullptr ? *pKeyField : strAlias;
    const std::string strSelect = "SELECT " + SelectList(frame);
    frame.strSelectHead = strSelect + (pKeyField != nullptr ? strTable : ", " + strTail);
    frame.strHeadWithoutKey = "SELECT *" + strTable;
    frame.strSelectWithoutKey = strSelect + strTable;
    frame.kindTexts.clear();
    frame.strFilter.clear();
    if (!settings.strWhere.empty()) {
        const std::string strWhere = CloseLineComment(settings.strWhere);
        frame.strFilter = HasTopLevelOr(strWhere) ? "(" + strWhere + ")" : strWhere;
    }
    frame.strMarkedFilter = frame.strFilter;
    const BoundFilter& rowFilter = settings.rowFilter;
    if (!rowFilter.IsEmpty()) {
        const std::string strAnd = frame.strFilter.empty() ? "" : frame.strFilter + " AND ";
        frame.strFilter = strAnd + "(" + rowFilter.strReadable + ")";
        frame.strMarkedFilter = strAnd + "(" + rowFilter.strMarked + ")";
    }
    return frame;
}

std::string PagingQueryBuilder::QuoteAlias(const std::string& strAlias) const {
    return m_pDocument != nullptr ? m_pDocument->QuoteAlias(strAlias) : QuoteSqlLiteral(strAlias);
}

IdentifierQuotes PagingQueryBuilder::Quotes() const {
    return m_pDocument != nullptr ? m_pDocument->GetIdentifierQuotes()
                                  : IdentifierQuotes{"\"", "\""};
}

// The seeks' subqueries name the data field, the key and the range of their rows themselves:
// the data field as written may not name a column of a derived table.
void PagingQueryBuilder::FrameSeeks(QueryFrame& frame, const std::string& strTail) const {
    frame.strDataAlias = "Data field of " + frame.strKey;
    frame.strRangeAlias = "Range of " + frame.strKey;
    frame.strRangeAs = " AS " + QuoteAlias(frame.strRangeAlias);
    frame.strSeekColumns =
        m_settings.strDataField + " AS " + QuoteAlias(frame.strDataAlias) + ", " + strTail;
    frame.strSeekHead = "SELECT " + frame.strSeekColumns;
    const IdentifierQuotes quotes = Quotes();
    const std::string strSortName =
        QuoteIdentifier(frame.strSortAlias, quotes.strOpen, quotes.strClose);
    const std::string strDataName =
        QuoteIdentifier(frame.strDataAlias, quotes.strOpen, quotes.strClose);
    frame.strSeekPick = "SELECT " + strDataName + " FROM (";
    // A copy: Reversed may hand back its argument, here a temporary.
    const std::string strOrder = Reversed("ASC", frame.bDescending);
    frame.strSeekOrder =
        ") AS seek ORDER BY " + strSortName + " " + strOrder + ", " + strDataName + " " + strOrder;
    frame.rangesSeek = QueryFrame::KeptSeek();
}

// The display field the ORDER BY clause is, written exactly as the select list
// writes it (the same column, so the same values of the same type); null for
// an expression, for SELECT *, and where a display column reads the sort
// alias, which must then be selected.
const std::string* PagingQueryBuilder::KeyDisplayField(const QueryFrame& frame) const {
    const IdentifierQuotes quotes = Quotes();
    const std::string* pField = nullptr;
    for (const std::string& strField : m_selectFields) {
        if (EqualsIgnoringCase(strField, frame.strSortAlias)) {
            return nullptr;
        }
        if (pField == nullptr &&
            QuoteIdentifierIfNeeded(strField, quotes.strOpen, quotes.strClose) ==
                frame.strKeyExpression) {
            pField = &strField;
        }
    }
    return pField;
}

// The display columns' fields in the data source's identifier quotes where
// they need them, then the data field as written; a field named twice, or
// named as the sort column, once. "*" without fields.
std::string PagingQueryBuilder::SelectList(const QueryFrame& frame) const {
    if (m_selectFields.empty()) {
        return "*";
    }
    const IdentifierQuotes quotes = Quotes();
    std::vector<std::string_view> names{frame.strDataColumn, frame.strSortAlias};
    std::string strList = m_settings.strDataField;
    for (const std::string& strField : m_selectFields) {
        bool bNamed = false;
        for (const std::string_view name : names) {
            bNamed = bNamed || EqualsIgnoringCase(name, strField);
        }
        if (!bNamed) {
            names.push_back(strField);
            strList += ", " + QuoteIdentifierIfNeeded(strField, quotes.strOpen, quotes.strClose);
        }
    }
    return strList;
}

std::string PagingQueryBuilder::BuildQuery(const std::string& strDirection,
                                           const std::string& strKeyOperator,
                                           const Variant& varKeyValue,
                                           const std::string& strDataOperator,
                                           std::int64_t nDataValue,
                                           const std::string& strKeyFunction) const {
    return ComposeQuery(strDirection, strKeyOperator, varKeyValue, strDataOperator, nDataValue,
                        strKeyFunction)
        .strReadable;
}

std::string PagingQueryBuilder::KeyLiteral(const Variant& varKeyValue) const {
    std::string strLiteral;
    try {
        strLiteral = Frame().keyFormat.Format(varKeyValue);
    } catch (const ConversionError&) {
        // The value travels as a parameter; the readable text shows it as it is.
        strLiteral = varKeyValue.ToText();
    }
    const char cConversion = LastChar(m_settings.strOrderByFormat);
    if (cConversion == 's' || cConversion == 'S' || cConversion == 'c' || cConversion == 'C') {
        strLiteral = QuoteSqlLiteral(strLiteral);
    }
    return strLiteral;
}

CPagingQuery PagingQueryBuilder::ComposeQuery(const std::string& strDirection,
                                              const std::string& strKeyOperator,
                                              const Variant& varKeyValue,
                                              const std::string& strDataOperator,
                                              std::int64_t nDataValue,
                                              const std::string& strKeyFunction) const {
    return Compose({strDirection, strKeyOperator, strDataOperator, false}, varKeyValue, nDataValue,
                   strKeyFunction);
}

CPagingQuery PagingQueryBuilder::ComposeKind(const QueryKind& kind, const Variant& varKeyValue,
                                             std::int64_t nDataValue) const {
    return Compose(kind, varKeyValue, nDataValue, "");
}

CPagingQuery PagingQueryBuilder::Compose(const QueryKind& kind, const Variant& varKeyValue,
                                         std::int64_t nDataValue,
                                         const std::string& strKeyFunction) const {
    const QueryFrame& frame = Frame();
    if (kind.keyset != KeysetCondition::Runs) {
        return ComposeFrom(kind.strDirection, {KeysetConditionOf(kind, varKeyValue, nDataValue)});
    }
    const std::string& strKey = frame.strKey;
    const std::string& strDataField = m_settings.strDataField;
    std::vector<Condition> conditions;
    conditions.reserve(2);
    if (!kind.strKeyOperator.empty()) {
        const std::string strKeyExpression =
            strKeyFunction.empty() ? strKey : strKeyFunction + "(" + strKey + ")";
        const std::string& strOperator = Reversed(kind.strKeyOperator, frame.bDescending);
        Condition condition;
        if (TakesNoValue(strOperator)) {
            condition.strReadable = strKeyExpression + " " + strOperator;
            condition.strMarked = condition.strReadable;
        } else if (kind.bAnchored) {
            const std::string strCompared = strKeyExpression + " " + strOperator + " ";
            // An ENUM or SET is ordered by its members' numbers: an
            // inequality compares with the anchor row's number, which the
            // column's "+ 0" gives, where a text would compare texts.
            const bool bByNumber =
                strOperator != "=" && m_answers.keyFacts && m_answers.keyFacts->bMemberOrder;
            const std::string& strAnchorKey =
                bByNumber ? frame.strAnchorNumber : frame.strAnchorKey;
            condition.strReadable = strCompared + strAnchorKey + std::to_string(nDataValue) + ")";
            condition.strMarked = strCompared + strAnchorKey + "?)";
            condition.parameters.push_back(Variant::FromI8(nDataValue));
        } else {
            // A LIKE pattern is already text, written as it is bound.
            condition.strReadable = strKeyExpression + " " + strOperator + " " +
                                    (strOperator == "LIKE" ? QuoteSqlLiteral(varKeyValue.ToText())
                                                           : KeyLiteral(varKeyValue));
            condition.strMarked = strKeyExpression + " " + strOperator + " ?";
            condition.parameters.push_back(varKeyValue);
        }
        conditions.push_back(std::move(condition));
    }
    if (!kind.strDataOperator.empty()) {
        const std::string& strOperator = Reversed(kind.strDataOperator, frame.bDescending);
        Condition condition;
        condition.strReadable = strDataField + " " + strOperator + " " + std::to_string(nDataValue);
        condition.strMarked = strDataField + " " + strOperator + " ?";
        condition.parameters.push_back(Variant::FromI8(nDataValue));
        conditions.push_back(std::move(condition));
    }
    return ComposeFrom(kind.strDirection, conditions);
}

// The keyset condition of the kind, the key the anchor row's own where the
// kind reads it: ((K), F) op (key, data), or ((K) op' key OR ((K) = key AND
// F op data)) with op' the strict op. The parameters as KindParameters gives
// them: each key (or data) value in the order it stands, then data.
PagingQueryBuilder::Condition PagingQueryBuilder::KeysetConditionOf(const QueryKind& kind,
                                                                    const Variant& varKeyValue,
                                                                    std::int64_t nDataValue) const {
    const QueryFrame& frame = Frame();
    const std::string& strOperator = Reversed(kind.strDataOperator, frame.bDescending);
    const std::string strData = std::to_string(nDataValue);
    // The key compared, as read and as it runs; an ENUM's or a SET's
    // inequality with the anchor row's number (see Compose).
    const auto key = [&](bool bInequality) {
        const bool bByNumber =
            bInequality && m_answers.keyFacts && m_answers.keyFacts->bMemberOrder;
        const std::string& strAnchor = bByNumber ? frame.strAnchorNumber : frame.strAnchorKey;
        return kind.bAnchored ? std::make_pair(strAnchor + strData + ")", strAnchor + "?)")
                              : std::make_pair(KeyLiteral(varKeyValue), std::string("?"));
    };
    const Variant varKey = kind.bAnchored ? Variant::FromI8(nDataValue) : varKeyValue;
    Condition condition;
    if (kind.keyset == KeysetCondition::RowValue) {
        const std::string strLeft =
            "(" + frame.strKey + ", " + m_settings.strDataField + ") " + strOperator + " (";
        const auto [strReadable, strMarked] = key(true);
        condition.strReadable = strLeft + strReadable + ", " + strData + ")";
        condition.strMarked = strLeft + strMarked + ", ?)";
        condition.parameters = {varKey, Variant::FromI8(nDataValue)};
        return condition;
    }
    const std::string strBeyond = "(" + frame.strKey + " " + strOperator.substr(0, 1) + " ";
    const std::string strSame = " OR (" + frame.strKey + " = ";
    const std::string strDataPart = " AND " + m_settings.strDataField + " " + strOperator + " ";
    const auto [strBeyondReadable, strBeyondMarked] = key(true);
    const auto [strSameReadable, strSameMarked] = key(false);
    condition.strReadable =
        strBeyond + strBeyondReadable + strSame + strSameReadable + strDataPart + strData + "))";
    condition.strMarked =
        strBeyond + strBeyondMarked + strSame + strSameMarked + strDataPart + "?))";
    condition.parameters = {varKey, varKey, Variant::FromI8(nDataValue)};
    return condition;
}

CPagingQuery PagingQueryBuilder::ComposeFrom(const std::string& strDirection,
                                             const std::vector<Condition>& conditions,
                                             bool bFiltered) const {
    const QueryFrame& frame = Frame();
    return ComposeUnder(frame.strHead, frame.strSelectHead, strDirection, conditions, bFiltered);
}

CPagingQuery PagingQueryBuilder::ComposeUnder(std::string_view strReadableHead,
                                              std::string_view strTextHead,
                                              const std::string& strDirection,
                                              const std::vector<Condition>& conditions,
                                              bool bFiltered) const {
    const QueryFrame& frame = Frame();
    CPagingQuery query;
    std::vector<std::string_view> readable;
    std::vector<std::string_view> marked;
    for (const Condition& condition : conditions) {
        readable.push_back(condition.strReadable);
        marked.push_back(condition.strMarked);
        query.parameters.insert(query.parameters.end(), condition.parameters.begin(),
                                condition.parameters.end());
    }
    if (bFiltered && !frame.strFilter.empty()) {
        readable.push_back(frame.strFilter);
        marked.push_back(frame.strMarkedFilter);
        const QueryParameters& values = m_settings.rowFilter.values;
        query.parameters.insert(query.parameters.end(), values.begin(), values.end());
    }
    const std::string& strOrder = Reversed(strDirection, frame.bDescending);
    const std::string_view order[] = {
        " ORDER BY ", frame.strKey, " ", strOrder, ", ", m_settings.strDataField, " ", strOrder};
    query.strReadable = JoinQuery(strReadableHead, readable, order);
    query.strText = JoinQuery(strTextHead, marked, order);
    return query;
}

CPagingQuery PagingQueryBuilder::ComposeWhole(WholePart part, bool bWithKey) const {
    const QueryFrame& frame = Frame();
    CPagingQuery query;
    std::vector<std::string_view> readable;
    std::vector<std::string_view> marked;
    const std::string strNullness =
        frame.strKey + (part == WholePart::NullKeys ? " IS NULL" : " IS NOT NULL");
    if (part != WholePart::Every) {
        readable.push_back(strNullness);
        marked.push_back(strNullness);
    }
    if (!frame.strFilter.empty()) {
        readable.push_back(frame.strFilter);
        marked.push_back(frame.strMarkedFilter);
        query.parameters = m_settings.rowFilter.values;
    }
    const std::string strOrder = frame.bDescending ? " DESC" : " ASC";
    const std::string strOrderBy =
        " ORDER BY " +
        (part == WholePart::NullKeys ? std::string() : frame.strKey + strOrder + ", ") +
        m_settings.strDataField + strOrder;
    const std::string_view order[] = {strOrderBy};
    query.strReadable =
        JoinQuery(bWithKey ? frame.strHead : frame.strHeadWithoutKey, readable, order);
    query.strText =
        JoinQuery(bWithKey ? frame.strSelectHead : frame.strSelectWithoutKey, marked, order);
    return query;
}

const std::string& PagingQueryBuilder::KindText(const QueryKind& kind) const {
    QueryFrame& frame = m_frame;
    Frame();
    for (const QueryFrame::KnownKind& known : frame.kindTexts) {
        if (known.kind.strDirection == kind.strDirection &&
            known.kind.strKeyOperator == kind.strKeyOperator &&
            known.kind.strDataOperator == kind.strDataOperator &&
            known.kind.bAnchored == kind.bAnchored && known.kind.keyset == kind.keyset) {
            return known.strText;
        }
    }
    // The values stand as markers: any serve to compose the text.
    frame.kindTexts.push_back(QueryFrame::KnownKind{kind, ComposeKind(kind, Variant(), 0).strText});
    return frame.kindTexts.back().strText;
}

void PagingQueryBuilder::KindParameters(const QueryKind& kind, const Variant& varKeyValue,
                                        std::int64_t nDataValue,
                                        QueryParameters& parameters) const {
    parameters.clear();
    if (!kind.strKeyOperator.empty() && !TakesNoValue(kind.strKeyOperator)) {
        parameters.push_back(kind.bAnchored ? Variant::FromI8(nDataValue) : varKeyValue);
        if (kind.keyset == KeysetCondition::SpeltOut) {
            parameters.push_back(parameters.back());  // the key once more, for its run
        }
    }
    if (!kind.strDataOperator.empty()) {
        parameters.push_back(Variant::FromI8(nDataValue));
    }
    const QueryParameters& values = m_settings.rowFilter.values;
    parameters.insert(parameters.end(), values.begin(), values.end());
}

PagingQueryBuilder::Condition PagingQueryBuilder::RangeCondition(const KeyRange& range) const {
    const std::string& strKey = Frame().strKey;
    Condition condition;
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

PagingQueryBuilder::Condition PagingQueryBuilder::LikeCondition(const Variant& varPattern) const {
    const std::string& strKey = Frame().strKey;
    Condition like;
    like.strReadable = "LTRIM(" + strKey + ") LIKE " + QuoteSqlLiteral(varPattern.ToText());
    like.strMarked = "LTRIM(" + strKey + ") LIKE ?";
    like.parameters.push_back(varPattern);
    return like;
}

PagingQueryBuilder::Condition PagingQueryBuilder::LikeTest(const Variant& varPattern) const {
    Condition like = LikeCondition(varPattern);
    like.strMarked = "CASE WHEN " + like.strMarked + " THEN 1 ELSE 0 END = 1";
    return like;
}

// Each range's row is found by one search of an index on K; the server orders the rows found
// (at most one a range) and the row is read by its data field, without the hints, which
// name the sort's index.
CPagingQuery PagingQueryBuilder::ComposeRangesSeek(const std::vector<KeyRange>& ranges,
                                                   const Variant& varPattern,
                                                   const std::string& strFirstRow) const {
    const QueryFrame& frame = Frame();
    const Condition like = LikeTest(varPattern);
    CPagingQuery query;
    std::string strReadable;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        CPagingQuery branch = ComposeUnder(frame.strSeekHead, frame.strSeekHead, "ASC",
                                           {RangeCondition(ranges[i]), like}, true);
        const std::string strStart = i == 0 ? "SELECT * FROM (" : " UNION ALL SELECT * FROM (";
        const std::string strEnd = strFirstRow + ") AS s" + std::to_string(i);
        strReadable += strStart + branch.strReadable + strEnd;
        query.strText += strStart + branch.strText + strEnd;
        query.parameters.insert(query.parameters.end(), branch.parameters.begin(),
                                branch.parameters.end());
    }
    const std::string strRowIs = " WHERE " + m_settings.strDataField + " = (" + frame.strSeekPick;
    const std::string strPicked = frame.strSeekOrder + strFirstRow + ")";
    const std::string strRow = frame.strKey + frame.strAliasAs + " FROM " + m_settings.strTable;
    query.strReadable = "SELECT *, " + strRow + strRowIs + strReadable + strPicked;
    query.strText =
        "SELECT " + SelectList(frame) + ", " + strRow + strRowIs + query.strText + strPicked;
    return query;
}

CPagingQuery PagingQueryBuilder::ComposeFirstRows(const std::vector<KeyRange>& ranges,
                                                  const std::string& strFirstRow) const {
    const QueryFrame& frame = Frame();
    CPagingQuery query;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::string strNumber = std::to_string(i);
        const std::string strHead =
            "SELECT " + strNumber + frame.strRangeAs + ", " + frame.strSeekColumns;
        const CPagingQuery branch =
            ComposeUnder(strHead, strHead, "ASC", {RangeCondition(ranges[i])}, false);
        const std::string strStart = i == 0 ? "SELECT * FROM (" : " UNION ALL SELECT * FROM (";
        const std::string strEnd = strFirstRow + ") AS s" + strNumber;
        query.strReadable += strStart + branch.strReadable + strEnd;
        query.strText += strStart + branch.strText + strEnd;
        query.parameters.insert(query.parameters.end(), branch.parameters.begin(),
                                branch.parameters.end());
    }
    return query;
}

const std::string& PagingQueryBuilder::RangesSeekText(std::size_t nRanges,
                                                      const std::string& strFirstRow) const {
    Frame();
    QueryFrame::KeptSeek& kept = m_frame.rangesSeek;
    if (kept.nRanges != nRanges || kept.strFirstRow != strFirstRow) {
        // The values stand as markers: any ranges with upper bounds serve to compose the text.
        KeyRange bounded;
        bounded.bHasHigh = true;
        kept.nRanges = nRanges;
        kept.strFirstRow = strFirstRow;
        kept.strText =
            ComposeRangesSeek(std::vector<KeyRange>(nRanges, bounded), Variant(), strFirstRow)
                .strText;
    }
    return kept.strText;
}

void PagingQueryBuilder::RangesSeekParameters(const std::vector<KeyRange>& ranges,
                                              const Variant& varPattern,
                                              QueryParameters& parameters) const {
    const QueryParameters& filter = m_settings.rowFilter.values;
    parameters.resize(ranges.size() * (3 + filter.size()));
    auto value = parameters.begin();
    for (const KeyRange& range : ranges) {
        (value++)->AssignText(range.strLow);
        (value++)->AssignText(range.strHigh);
        *value++ = varPattern;
        value = std::copy(filter.begin(), filter.end(), value);
    }
}

// An index on K seeks to the ranges instead of testing every key from the
// first on; the server still decides which row comes first.
CPagingQuery PagingQueryBuilder::ComposeRangeSeek(const std::vector<KeyRange>& ranges,
                                                  const Variant& varPattern) const {
    std::vector<Condition> inRanges;
    for (const KeyRange& range : ranges) {
        inRanges.push_back(RangeCondition(range));
    }
    return ComposeFrom("ASC", {AnyOf(inRanges), LikeCondition(varPattern)});
}

CPagingQuery PagingQueryBuilder::ComposeRowWithKey(std::int64_t nDataValue) const {
    Condition row;
    row.strReadable = m_settings.strDataField + " = " + std::to_string(nDataValue);
    row.strMarked = m_settings.strDataField + " = ?";
    row.parameters.push_back(Variant::FromI8(nDataValue));
    const Condition hasKey{Frame().strKey + " IS NOT NULL", Frame().strKey + " IS NOT NULL", {}};
    return ComposeFrom("ASC", {row, hasKey}, false);
}

// The data field identifies each row: no copy of a key, which the driver may
// have read in another shape than the server keeps it, is compared.
CPagingQuery PagingQueryBuilder::ComposeOneOf(const std::deque<CTableRow>& rows) const {
    const std::string& strDataField = m_settings.strDataField;
    std::vector<Condition> each;
    for (const CTableRow& row : rows) {
        Condition condition;
        condition.strReadable = strDataField + " = " + std::to_string(row.nData);
        condition.strMarked = strDataField + " = ?";
        condition.parameters.push_back(Variant::FromI8(row.nData));
        each.push_back(std::move(condition));
    }
    return ComposeFrom("ASC", {AnyOf(each)});
}

}  // namespace rowdeck
