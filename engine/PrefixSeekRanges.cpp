// PrefixSeekRanges: case spellings of a prefix's letters, each with the first text after every
// text it begins.
#include "engine/PrefixSeekRanges.h"

#include <cstdint>
#include <string_view>

#include "core/Utf8.h"

namespace rowdeck {

namespace {

// Wildcards of LIKE on some server ('[' opens a set on SQL Server).
bool IsWildcard(char c) {
    return c == '%' || c == '_' || c == '[';
}

// The code point of the UTF-8 sequence that ends at text's end (well-formed
// UTF-8), and where it starts.
std::uint32_t LastCodePoint(const std::string& text, std::size_t& nStart) {
    nStart = text.size() - 1;
    while (nStart > 0 && (static_cast<unsigned char>(text[nStart]) & 0xC0) == 0x80) {
        --nStart;
    }
    std::size_t i = nStart;
    return DecodeUtf8(text, i);
}

// The first text after every text that begins with strBeginning, in code point order, into
// strAfter: its last character one higher (a character past the last one is dropped, and the
// one before it raised). False when there is none.
bool FirstTextAfter(std::string_view strBeginning, std::string& strAfter) {
    strAfter.assign(strBeginning);
    while (!strAfter.empty()) {
        std::size_t nStart = 0;
        std::uint32_t nCode = LastCodePoint(strAfter, nStart);
        strAfter.resize(nStart);
        ++nCode;
        if (nCode >= 0xD800 && nCode <= 0xDFFF) {
            nCode = 0xE000;  // surrogates are no characters
        }
        if (nCode <= 0x10FFFF) {
            EncodeUtf8(nCode, strAfter);
            return true;
        }
    }
    return false;
}

// True when text reads as a number (blanks around it allowed), as SQLite
// reads a text compared with a column of numeric affinity.
bool ReadsAsNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    const std::size_t nEnd = text.find_last_not_of(' ') + 1;
    if (i == std::string::npos) {
        return false;
    }
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    std::size_t nDigits = 0;
    for (; i < nEnd && text[i] >= '0' && text[i] <= '9'; ++i) {
        ++nDigits;
    }
    if (i < nEnd && text[i] == '.') {
        for (++i; i < nEnd && text[i] >= '0' && text[i] <= '9'; ++i) {
            ++nDigits;
        }
    }
    if (nDigits == 0) {
        return false;
    }
    if (i < nEnd && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < nEnd && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t nExponentStart = i;
        for (; i < nEnd && text[i] >= '0' && text[i] <= '9'; ++i) {
        }
        if (i == nExponentStart) {
            return false;
        }
    }
    return i == nEnd;
}

// The prefix of a plain-prefix pattern (strPattern without its final '%'):
// no wildcard, well-formed UTF-8, ASCII only, no leading blank. nullopt for
// any other pattern, which only a scan serves.
std::optional<std::string> PlainPrefix(const std::string& strPattern) {
    std::string prefix = strPattern;
    if (!prefix.empty() && prefix.back() == '%') {
        prefix.pop_back();
    }
    for (char c : prefix) {
        if (IsWildcard(c)) {
            return std::nullopt;
        }
    }
    // Beyond ASCII a collation may call the raised bound equal to the prefix
    // (MariaDB's utf8mb4_general_ci: 'É' = 'Ê' = 'E'), so the range would
    // hold no key at all: only a scan gives LIKE's answer.
    for (char c : prefix) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt;
        }
    }
    if (!prefix.empty() && prefix.front() == ' ') {
        return std::nullopt;  // LTRIM leaves no blank in front: only a scan gives LIKE's answer
    }
    return prefix;
}

// A column of numeric affinity (SQLite's DATETIME, NUMERIC ...) compares a
// bound text that reads as a number as that number, not as text.
bool ReadsAsNumber(const KeyRange& range) {
    return ReadsAsNumber(range.strLow) || (range.bHasHigh && ReadsAsNumber(range.strHigh));
}

}  // namespace

KeyRange KeysBeginningWith(const std::string& strBeginning) {
    KeyRange range;
    range.strLow = strBeginning;
    SetUpperBound(range);
    return range;
}

void SetUpperBound(KeyRange& range) {
    range.bHasHigh = FirstTextAfter(range.strLow, range.strHigh);
}

std::optional<std::vector<KeyRange>> PrefixSeekRanges(const std::string& strPattern) {
    const std::optional<std::string> plain = PlainPrefix(strPattern);
    if (!plain) {
        return std::nullopt;
    }
    const std::string& prefix = *plain;
    if (prefix.empty()) {
        return std::vector<KeyRange>{KeysBeginningWith(std::string())};  // every key not NULL
    }
    // The prefix up to and with its kSeekCaseLetters-th ASCII letter.
    std::vector<std::size_t> letters;
    std::size_t nLength = prefix.size();
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (IsAsciiLetter(prefix[i])) {
            letters.push_back(i);
            if (static_cast<int>(letters.size()) == kSeekCaseLetters) {
                nLength = i + 1;
                break;
            }
        }
    }
    const std::string beginning = prefix.substr(0, nLength);
    std::vector<KeyRange> ranges;
    // The spelling as typed first: the likeliest to hold the match.
    for (unsigned nFlips = 0; nFlips < (1u << letters.size()); ++nFlips) {
        std::string spelling = beginning;
        for (std::size_t j = 0; j < letters.size(); ++j) {
            if ((nFlips >> j) & 1u) {
                spelling[letters[j]] = OtherCaseLetter(spelling[letters[j]]);
            }
        }
        ranges.push_back(KeysBeginningWith(spelling));
    }
    // Keys that begin with blanks, which LTRIM removes before LIKE looks.
    ranges.push_back(KeysBeginningWith(" "));
    for (const KeyRange& range : ranges) {
        if (ReadsAsNumber(range)) {
            return std::nullopt;
        }
    }
    return ranges;
}

std::optional<SeekPrefix> ProbeablePrefix(const std::string& strPattern) {
    const std::optional<std::string> plain = PlainPrefix(strPattern);
    if (!plain || plain->empty()) {
        return std::nullopt;
    }
    SeekPrefix prefix;
    prefix.strPrefix = *plain;
    for (std::size_t i = 0; i < plain->size(); ++i) {
        if (IsAsciiLetter((*plain)[i])) {
            prefix.letters.push_back(i);
            // Case spellings differ in no digit or sign: the typed one stands for them all.
            if (ReadsAsNumber(KeysBeginningWith(plain->substr(0, i + 1)))) {
                return std::nullopt;
            }
        }
    }
    if (ReadsAsNumber(KeysBeginningWith(*plain))) {
        return std::nullopt;
    }
    return prefix;
}

}  // namespace rowdeck
