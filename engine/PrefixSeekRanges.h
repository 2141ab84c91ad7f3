// PrefixSeekRanges: the key ranges that can hold the first match of a text seek.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace rowdeck {

// Keys k with strLow <= k, and k < strHigh when bHasHigh.
struct KeyRange {
    std::string strLow;
    std::string strHigh;
    bool bHasHigh = false;
};

// A text seek looks for the first key whose text, with its leading blanks
// removed, matches strPattern under LIKE. When the pattern is a plain prefix
// (no wildcard but one '%' at its end, no leading blank), every such key
// begins with a blank or with one of the prefix's spellings in upper and
// lower case, so it lies in one of the returned ranges, which an index can
// seek to. Only the case of the prefix's first few ASCII letters is varied
// (a LIKE that ignores case matches all spellings; one that does not is
// served as well); the rest of the prefix is left to LIKE itself. nullopt
// when the pattern is no plain prefix, or a bound reads as a number (which a
// column of numeric affinity would compare as a number): then only a scan
// finds the match.
std::optional<std::vector<KeyRange>> PrefixSeekRanges(const std::string& strPattern);

// The letters whose case PrefixSeekRanges varies, at most: 2^4 ranges.
inline constexpr int kSeekCaseLetters = 4;

// The keys that begin with strBeginning (in code point order): from it up to
// the first text after every text it begins, if there is one.
KeyRange KeysBeginningWith(const std::string& strBeginning);
// The upper bound of KeysBeginningWith(range.strLow) into range, its text's storage kept.
void SetUpperBound(KeyRange& range);

// A plain prefix whose spellings a seek probes one by one: the prefix as
// typed and where its ASCII letters stand.
struct SeekPrefix {
    std::string strPrefix;
    std::vector<std::size_t> letters;
};

// The prefix of strPattern when PrefixSeekRanges serves the pattern and the
// prefix is not empty, and no beginning of a spelling of it up to a letter,
// nor the prefix itself, reads as a number; nullopt otherwise.
std::optional<SeekPrefix> ProbeablePrefix(const std::string& strPattern);

inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An ASCII letter in the other case.
inline char OtherCaseLetter(char c) {
    return static_cast<char>(c ^ 0x20);
}

}  // namespace rowdeck
