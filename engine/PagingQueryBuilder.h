// PagingQueryBuilder: the table view's settings and the paging queries composed from them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"
#include "datasource/TableDoc.h"
#include "engine/PagingQuery.h"
#include "engine/PrefixSeekRanges.h"
#include "engine/TableRow.h"
#include "engine/ValueFormat.h"
#include "engine/ViewSettings.h"

namespace rowdeck {

// Keeps the settings of a table view (the only copy) and composes every query
// the view runs from them. What the queries take from the settings (the sort
// key, the SELECT up to its conditions, the filter as a condition, the ORDER
// BY format parsed, the texts of the kinds of query) is built on first need
// and forgotten whenever the settings or the data source change, so no caller
// has to remember it.
class PagingQueryBuilder {
  public:
    // What a paging query's text depends on besides the settings (no key
    // function): the direction and the operators, in terms of the browse
    // order ("ASC" and ">" lead towards its end), and whether the key is
    // compared with the anchor row's own key, which the server reads through
    // the row's data field, instead of a bound copy of it. A kind of one
    // keyset condition (other than Runs) compares the key and the data field
    // together in the browse order, past or from (key, data) as its data
    // operator says (its key operator the same).
    struct QueryKind {
        std::string strDirection;
        std::string strKeyOperator;
        std::string strDataOperator;
        bool bAnchored = false;
        KeysetCondition keyset = KeysetCondition::Runs;
    };
    // One condition of a query: as it is read, as it runs, and its values.
    struct Condition {
        std::string strReadable;
        std::string strMarked;
        QueryParameters parameters;
    };
    // What the data source says under the current settings, asked by the
    // view on first need and forgotten with the settings: the facts of the
    // sort key, and whether the seek's probes search an index.
    struct Answers {
        std::optional<KeyFacts> keyFacts;
        std::optional<bool> probesSearchIndex;
        std::optional<bool> sortScansTable;
    };

    // The data source quotes the sort alias as its DBMS takes it; without
    // one the alias is a string literal.
    void SetDocument(const CTableDoc* pDocument);
    void SetSettings(ViewSettings settings);
    // The result columns a page reads (the display columns' fields, names
    // as the catalogue gives them). The executed queries select these, the
    // data field and the sort key, not every column of the table: a table
    // of thousands of columns browses, and no column travels that the view
    // does not show. Empty: every column (SELECT *). The readable text keeps
    // SELECT * either way.
    void SetSelectList(std::vector<std::string> fields);
    const ViewSettings& GetSettings() const { return m_settings; }
    // Forgets the answers of the data source; the texts stay.
    void ForgetAnswers() { m_answers = Answers(); }
    Answers& GetAnswers() { return m_answers; }

    // The ORDER BY clause without the ASC or DESC that may end it: the sort
    // key, as the queries write it inside parentheses.
    const std::string& KeyExpression() const { return Frame().strKeyExpression; }
    // True when the ORDER BY clause ends in DESC: the browse order is the
    // exact reverse of the ascending one, and every direction and comparison
    // the engine asks for (in terms of the browse order) is written reversed.
    bool IsDescending() const { return Frame().bDescending; }

    // The readable text of one paging query (the row limit is not part of
    // it): the values written as literals under the ORDER BY format.
    // strKeyOperator empty: no key condition ("IS NULL" and "IS NOT NULL" take
    // no value); strDataOperator empty: no data condition; strKeyFunction,
    // when given, is put around the sort expression.
    std::string BuildQuery(const std::string& strDirection, const std::string& strKeyOperator,
                           const Variant& varKeyValue, const std::string& strDataOperator,
                           std::int64_t nDataValue, const std::string& strKeyFunction) const;
    // The same query as it runs: a marker for the key value and the data
    // value, the values as its parameters (key first), and BuildQuery's text.
    CPagingQuery ComposeQuery(const std::string& strDirection, const std::string& strKeyOperator,
                              const Variant& varKeyValue, const std::string& strDataOperator,
                              std::int64_t nDataValue, const std::string& strKeyFunction) const;
    // The query of the settings with the given conditions, in their order,
    // and (bFiltered) the WHERE clause after them.
    CPagingQuery ComposeFrom(const std::string& strDirection,
                             const std::vector<Condition>& conditions, bool bFiltered = true) const;

    // The executed text of a kind of query, composed once per settings.
    const std::string& KindText(const QueryKind& kind) const;
    // The values a kind's text takes, into parameters (emptied first): the
    // key value (the data value where the kind reads the anchor row's key),
    // then the data value, then the filter row's values.
    void KindParameters(const QueryKind& kind, const Variant& varKeyValue, std::int64_t nDataValue,
                        QueryParameters& parameters) const;
    // The query of a kind with its values, as ComposeQuery gives it.
    CPagingQuery ComposeKind(const QueryKind& kind, const Variant& varKeyValue,
                             std::int64_t nDataValue) const;

    // (K) >= low AND (K) < high, in parentheses.
    Condition RangeCondition(const KeyRange& range) const;
    // Which rows of the view ComposeWhole reads, each part in exactly the
    // browse order (by key, then data field; NULL keys first, last when
    // descending): every row where the DBMS sorts NULL first or the key is
    // never NULL, otherwise the rows with a NULL key and those with a key in
    // two queries. Each ORDER BY is one an index on key and data field holds.
    enum class WholePart { Every, NullKeys, Keys };
    // The rows of part of the view (the filter applied) in one query; bWithKey
    // false: without the sort key's column (the sort alias), which then
    // travels only as far as the ORDER BY.
    CPagingQuery ComposeWhole(WholePart part, bool bWithKey) const;
    // The text seek's own condition: LTRIM((K)) LIKE pattern.
    Condition LikeCondition(const Variant& varPattern) const;
    // The same as it runs in a probe: the LIKE inside a CASE, where SQLite's planner does
    // not read it (it prepares a statement again whenever a LIKE pattern it read is bound
    // anew). It reads as LikeCondition.
    Condition LikeTest(const Variant& varPattern) const;
    // The text seek through the ranges of a plain prefix in one statement: in each range the
    // first row in browse order whose key passes LikeTest and the filter (each kept to that
    // row by strFirstRow, the data source's clause for one row), and of these rows the
    // first in browse order, as the server orders them, read whole by its data field.
    CPagingQuery ComposeRangesSeek(const std::vector<KeyRange>& ranges, const Variant& varPattern,
                                   const std::string& strFirstRow) const;
    // Its executed text for nRanges ranges that all have an upper bound, composed once per
    // number of ranges while the settings stay.
    const std::string& RangesSeekText(std::size_t nRanges, const std::string& strFirstRow) const;
    // The first row in browse order of each of ranges (the filter aside) in one statement,
    // as the range's number (SeekRangeColumn), its data field (SeekDataColumn) and its key
    // (SortAlias), each range kept to its row by strFirstRow; ranges without keys give none.
    CPagingQuery ComposeFirstRows(const std::vector<KeyRange>& ranges,
                                  const std::string& strFirstRow) const;
    const std::string& SeekRangeColumn() const { return Frame().strRangeAlias; }
    const std::string& SeekDataColumn() const { return Frame().strDataAlias; }
    // Its values, into parameters (their storage kept): range after range, its bounds, the
    // pattern and the filter's values.
    void RangesSeekParameters(const std::vector<KeyRange>& ranges, const Variant& varPattern,
                              QueryParameters& parameters) const;
    // The text seek for a plain prefix: LTRIM((K)) LIKE pattern with the key
    // held to the ranges that can hold a match.
    CPagingQuery ComposeRangeSeek(const std::vector<KeyRange>& ranges,
                                  const Variant& varPattern) const;
    // The query for the row whose data field holds nData, if its key is not
    // NULL, the filter aside.
    CPagingQuery ComposeRowWithKey(std::int64_t nDataValue) const;
    // The query for exactly the given rows (by their data field), in browse order.
    CPagingQuery ComposeOneOf(const std::deque<CTableRow>& rows) const;

    // The names the sort column and the data field come back under.
    const std::string& SortAlias() const { return Frame().strSortAlias; }
    // The name the key comes back under in the rows of a page (ComposeQuery,
    // ComposeFrom, ComposeKind, ComposeWhole with the key): the display field
    // the ORDER BY clause names, where it names one exactly as the select list
    // writes it, else the sort alias.
    const std::string& PageKeyColumn() const { return Frame().strPageKeyColumn; }
    const std::string& DataColumn() const { return Frame().strDataColumn; }

  private:
    // What every paging query takes from the settings.
    struct QueryFrame {
        bool bBuilt = false;
        ValueFormat keyFormat;
        std::string strKeyExpression;  // the ORDER BY clause without its direction
        bool bDescending = false;      // the clause ends in DESC
        std::string strKey;            // "(" + the key expression + ")"
        // The anchor row's own key up to the data value:
        // "(SELECT (K) FROM T WHERE F = ".
        std::string strAnchorKey;
        // The same for the number of an ENUM's or a SET's member: "(SELECT
        // (K) + 0 FROM T WHERE F = ".
        std::string strAnchorNumber;
        std::string strHead;        // SELECT *, key AS alias FROM table [hints]
        std::string strSelectHead;  // the same with the select list: the executed text's
        // The select list without the key, FROM table [hints]: what a reader
        // that has no use for the key runs, and its readable text.
        std::string strSelectWithoutKey;
        std::string strHeadWithoutKey;
        // The WHERE clause and the filter row as one condition, as it is
        // read and as it runs; empty without either.
        std::string strFilter;
        std::string strMarkedFilter;
        std::string strSortAlias;      // the name the sort column comes back under
        std::string strPageKeyColumn;  // and the key in a page's rows
        std::string strAliasAs;        // " AS " and the sort alias as the data source writes it
        std::string strDataColumn;     // the name the data field comes back under
        // The texts of the kinds of query run under these settings.
        struct KnownKind {
            QueryKind kind;
            std::string strText;
        };
        std::vector<KnownKind> kindTexts;
        // The seeks': a range's first row as "F AS data alias, (K) AS sort alias FROM table
        // [hints]" and with "SELECT " in front, the order of the rows found by those
        // aliases, and the ranges seek's text kept for a number of ranges.
        std::string strSeekColumns;
        std::string strSeekHead;
        std::string strSeekPick;
        std::string strDataAlias;   // the names the seeks' subqueries give the data field
        std::string strRangeAlias;  // and the number of the range, and " AS " that name
        std::string strRangeAs;
        std::string strSeekOrder;
        struct KeptSeek {
            std::size_t nRanges = 0;
            std::string strFirstRow;
            std::string strText;
        };
        KeptSeek rangesSeek;
    };
    const QueryFrame& Frame() const;
    std::string SelectList(const QueryFrame& frame) const;
    const std::string* KeyDisplayField(const QueryFrame& frame) const;
    void Forget();
    std::string QuoteAlias(const std::string& strAlias) const;
    IdentifierQuotes Quotes() const;
    void FrameSeeks(QueryFrame& frame, const std::string& strTail) const;
    CPagingQuery ComposeUnder(std::string_view strReadableHead, std::string_view strTextHead,
                              const std::string& strDirection,
                              const std::vector<Condition>& conditions, bool bFiltered) const;
    CPagingQuery Compose(const QueryKind& kind, const Variant& varKeyValue, std::int64_t nDataValue,
                         const std::string& strKeyFunction) const;
    Condition KeysetConditionOf(const QueryKind& kind, const Variant& varKeyValue,
                                std::int64_t nDataValue) const;
    std::string KeyLiteral(const Variant& varKeyValue) const;

    ViewSettings m_settings;
    std::vector<std::string> m_selectFields;
    const CTableDoc* m_pDocument = nullptr;
    mutable QueryFrame m_frame;  // Frame's cache
    Answers m_answers;
};

}  // namespace rowdeck
