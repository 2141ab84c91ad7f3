// CPageGrid's seek: the first row in browse order whose sort key matches a value.
#include <algorithm>
#include <unordered_set>

#include "core/Error.h"
#include "engine/FormatValue.h"
#include "engine/PageGrid.h"
#include "engine/PrefixSeekRanges.h"
#include "engine/QueryCloser.h"
#include "engine/ValueFormat.h"
#include "engine/WaitCursor.h"

namespace rowdeck {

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

namespace {

// The spellings a seek follows at most: a collation that calls the cases of
// a letter equal puts keys under every spelling, and the single seek query
// reads them once where a probe for each would read them again.
constexpr std::size_t kMaxSeekSpellings = 16;

// The letters whose every spelling one statement of the seek asks about: 2^5 ranges for each
// spelling kept of the letters before them.
constexpr std::size_t kMaxAskedLetters = 5;

// The ranges one statement of the seek asks about at most.
constexpr std::size_t kMaxAskedRanges = 2 * (std::size_t{1} << kMaxAskedLetters) + 1;

// Each of bases with the prefix's letters nFirst up to nLast (not included) in either case,
// into spellings, whose texts keep their storage.
void Spell(const std::vector<std::string>& bases, const std::vector<std::size_t>& letters,
           std::size_t nFirst, std::size_t nLast, std::vector<std::string>& spellings) {
    const std::size_t nFlips = std::size_t{1} << (nLast - nFirst);
    spellings.resize(bases.size() * nFlips);
    auto spelling = spellings.begin();
    for (const std::string& base : bases) {
        for (std::size_t nFlip = 0; nFlip < nFlips; ++nFlip, ++spelling) {
            *spelling = base;
            for (std::size_t i = nFirst; i < nLast; ++i) {
                if (((nFlip >> (i - nFirst)) & 1u) != 0) {
                    char& c = (*spelling)[letters[i]];
                    c = OtherCaseLetter(c);
                }
            }
        }
    }
}

// The ranges of the keys that begin with the first nLength characters of each spelling, after
// that of the keys behind blanks when bBlanks, into ranges, whose texts keep their storage.
void RangesOf(const std::vector<std::string>& spellings, std::size_t nLength, bool bBlanks,
              std::vector<KeyRange>& ranges) {
    const std::size_t nFirst = bBlanks ? 1 : 0;
    ranges.resize(nFirst + spellings.size());
    if (bBlanks) {
        ranges[0].strLow = " ";
        SetUpperBound(ranges[0]);
    }
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        KeyRange& range = ranges[nFirst + i];
        range.strLow.assign(spellings[i], 0, nLength);
        SetUpperBound(range);
    }
}

}  // namespace

// The data field and key (as text) of the first row in browse order whose
// key is in range, nullopt when there is none (the WHERE clause aside: a key
// that fails it still makes the spelling worth following).
std::optional<CPageGrid::RowMark> CPageGrid::FirstRowIn(const KeyRange& range) {
    const CPagingQuery query = m_query.ComposeFrom("ASC", {m_query.RangeCondition(range)}, false);
    CTableDoc& document = Document();
    try {
        QueryCloser closer(document);
        document.OpenBoundQuery(query.strText, query.parameters, 1);
        std::optional<RowMark> mark;
        if (!document.IsEOF()) {
            mark = RowMark{document.GetFieldValue(m_query.DataColumn()).ToI8(),
                           document.GetFieldValue(m_query.PageKeyColumn()).ToText()};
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
    std::optional<bool>& probesSearchIndex = m_query.GetAnswers().probesSearchIndex;
    if (!probesSearchIndex) {
        const std::string strWidest = prefix.letters.empty()
                                          ? prefix.strPrefix
                                          : prefix.strPrefix.substr(0, prefix.letters.front() + 1);
        const PagingQueryBuilder::Condition inRange =
            m_query.RangeCondition(KeysBeginningWith(strWidest));
        const CPagingQuery hasKey = m_query.ComposeFrom("ASC", {inRange}, false);
        const CPagingQuery probe =
            m_query.ComposeFrom("ASC", {inRange, m_query.LikeTest(varPattern)});
        CTableDoc& document = Document();
        probesSearchIndex =
            document.ExplainIndexUse(hasKey.strText, hasKey.parameters, 1) == IndexUse::Search &&
            document.ExplainIndexUse(probe.strText, probe.parameters, 1) == IndexUse::Search;
    }
    return *probesSearchIndex;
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

// The first row in browse order (data field and key) of each of ranges, the WHERE clause
// aside, in one statement: nullopt for a range without keys.
std::vector<std::optional<CPageGrid::RowMark>> CPageGrid::FirstRowsIn(
    const std::vector<KeyRange>& ranges, const std::string& strFirstRow) {
    const CPagingQuery query = m_query.ComposeFirstRows(ranges, strFirstRow);
    CTableDoc& document = Document();
    std::vector<std::optional<RowMark>> marks(ranges.size());
    try {
        QueryCloser closer(document);
        for (bool bRow = document.OpenBoundQuery(query.strText, query.parameters,
                                                 static_cast<int>(ranges.size()));
             bRow; bRow = document.MoveNext()) {
            const std::int64_t nRange = document.GetFieldValue(m_query.SeekRangeColumn()).ToI8();
            if (nRange >= 0 && static_cast<std::size_t>(nRange) < marks.size()) {
                marks[static_cast<std::size_t>(nRange)] =
                    RowMark{document.GetFieldValue(m_query.SeekDataColumn()).ToI8(),
                            document.GetFieldValue(m_query.SortAlias()).ToText()};
            }
        }
        closer.Close();
        return marks;
    } catch (Error& error) {
        error.SetSql(query.strReadable);
        throw;
    }
}

// The spellings of the prefix's letters before its last five (or fewer) that keys begin with,
// into held, five letters a statement (which asks each range for its first row), each
// spelling kept extended by the next five letters in either case; the number of the first
// letter that follows them. A spelling whose range gives the same row as one kept before is
// the same range under a collation that ignores case (under an order by code point the ranges
// of two spellings are disjoint), and the keys of its matches lie in the ranges of the one
// kept. nullopt where more than kMaxAskedRanges ranges would be asked about.
std::optional<std::size_t> CPageGrid::KeepHeldSpellings(const SeekPrefix& prefix,
                                                        const std::string& strFirstRow,
                                                        std::vector<std::string>& held) {
    const std::vector<std::size_t>& letters = prefix.letters;
    std::vector<std::string>& spellings = m_seekSpellings;
    std::size_t nFirst = 0;
    for (; letters.size() - nFirst > kMaxAskedLetters; nFirst += kMaxAskedLetters) {
        const std::size_t nLast = nFirst + kMaxAskedLetters;
        Spell(held, letters, nFirst, nLast, spellings);
        if (spellings.size() > kMaxAskedRanges) {
            return std::nullopt;
        }
        RangesOf(spellings, letters[nLast - 1] + 1, false, m_seekRanges);
        const std::vector<std::optional<RowMark>> marks = FirstRowsIn(m_seekRanges, strFirstRow);
        held.clear();
        for (auto mark = marks.begin(); mark != marks.end(); ++mark) {
            if (*mark && std::find(marks.begin(), mark, *mark) == mark) {
                held.push_back(spellings[static_cast<std::size_t>(mark - marks.begin())]);
            }
        }
    }
    return nFirst;
}

// The text seek in one statement for a prefix of up to five letters, in one more for each
// five letters beyond (KeepHeldSpellings). Every match begins with a spelling of the prefix
// or with blanks, so it lies in the range of one; the statement asks each range for its first
// match passing the filter, each one search of the index, the server orders those rows by key
// and data field, and the first is the first match, however the ranges overlap. nullopt where
// more than kMaxAskedRanges ranges would be asked about.
std::optional<bool> CPageGrid::SeekThroughBlocks(const SeekPrefix& prefix,
                                                 const Variant& varPattern,
                                                 const std::string& strFirstRow, CTableRow& found) {
    std::vector<std::string> held = {prefix.strPrefix};
    const std::optional<std::size_t> nFirst = KeepHeldSpellings(prefix, strFirstRow, held);
    if (!nFirst) {
        return std::nullopt;
    }
    std::vector<std::string>& spellings = m_seekSpellings;
    Spell(held, prefix.letters, *nFirst, prefix.letters.size(), spellings);
    if (spellings.size() + 1 > kMaxAskedRanges) {
        return std::nullopt;
    }
    RangesOf(spellings, prefix.strPrefix.size(), true, m_seekRanges);
    const std::vector<KeyRange>& ranges = m_seekRanges;
    if (!std::all_of(ranges.begin(), ranges.end(),
                     [](const KeyRange& range) { return range.bHasHigh; })) {
        return std::nullopt;
    }
    m_query.RangesSeekParameters(ranges, varPattern, m_seekParameters);
    const auto readable = [&] {
        return m_query.ComposeRangesSeek(ranges, varPattern, strFirstRow).strReadable;
    };
    if (!Load(Placement::Tail, m_query.RangesSeekText(ranges.size(), strFirstRow),
              &m_seekParameters, readable, 1, true)) {
        return false;
    }
    found = m_rows.back();
    return true;
}

// Leaves in the page buffer the first in browse order of the rows it holds,
// as the server decides: one query for exactly those rows.
bool CPageGrid::FirstOfCandidates() {
    return LoadRows(Placement::Tail, m_query.ComposeOneOf(m_rows), 1, true);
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
    const std::string strFirstRow = Document().FirstRowClause();
    if (!strFirstRow.empty()) {
        if (const std::optional<bool> bFound =
                SeekThroughBlocks(*prefix, varPattern, strFirstRow, found)) {
            return bFound;
        }
    }
    const std::optional<std::vector<KeyRange>> ranges = SpellingsWithKeys(*prefix);
    if (!ranges) {
        return std::nullopt;
    }
    ClearRows();
    std::unordered_set<std::int64_t> seen;
    for (const KeyRange& range : *ranges) {
        const CPagingQuery probe = m_query.ComposeFrom(
            "ASC", {m_query.RangeCondition(range), m_query.LikeTest(varPattern)});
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
    const std::string& strFormat = m_query.GetSettings().strOrderByFormat;
    const char cConversion = strFormat.empty() ? '\0' : strFormat.back();
    if (cConversion == 's' || cConversion == 'S') {
        value = Variant::FromText(FormatValue(value, strFormat) + "%");
        // The key ranges hold every match only where the key compares in prefix order;
        // under a language collation only LIKE itself is exact.
        const bool bTextKeys = KeysOnScreenAreText() && FactsOfKey().bPrefixOrder;
        if (bTextKeys) {
            if (const std::optional<bool> bFound = SeekThroughSpellings(value, found)) {
                return *bFound;
            }
        }
        const std::optional<std::vector<KeyRange>> ranges =
            bTextKeys ? PrefixSeekRanges(value.GetText()) : std::nullopt;
        query = ranges ? m_query.ComposeRangeSeek(*ranges, value)
                       : m_query.ComposeQuery("ASC", "LIKE", value, "", 0, "LTRIM");
    } else {
        // The value is sought as the type the format converts it to; a
        // character as the one-character text it stands for.
        const Variant varSought = cConversion == 'c' || cConversion == 'C'
                                      ? Variant::FromText(FormatValue(value, "%c"))
                                      : ValueFormat(strFormat).Convert(value);
        // A kind of query: its text is composed once per settings, the readable text only
        // for an error.
        static const QueryKind kValueSeek{"ASC", "=", ""};
        ClearRows();
        if (!LoadQuery(Placement::Tail, kValueSeek, varSought, 0, 1)) {
            return false;
        }
        found = m_rows.back();
        return true;
    }
    if (!LoadRows(Placement::Tail, query, 1, true)) {
        return false;
    }
    found = m_rows.back();
    return true;
}

}  // namespace rowdeck
