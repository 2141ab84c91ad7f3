// Tests of PrefixSeekRanges: which patterns an index can serve, and the ranges that hold their
// keys.
#include "engine/PrefixSeekRanges.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rowdeck {
namespace {

// True when key lies in one of the ranges (byte order, which is code point order for UTF-8).
bool Covered(const std::vector<KeyRange>& ranges, const std::string& key) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const KeyRange& range) {
        return key >= range.strLow && (!range.bHasHigh || key < range.strHigh);
    });
}

TEST(PrefixSeekRangesTest, PatternsThatOnlyAScanServes) {
    for (const char* pPattern : {"5%0%", "a_b%", "[ab]%", " Sm%", "x%%", "\xC3%", "\xED\xA0\x80%",
                                 "2%", "1.5%", "-3%", "19%",
                                 // beyond ASCII: an accent-insensitive collation can make
                                 // the raised bound equal the prefix
                                 "\xC3\xA9t\xC3\xA9%", "z\xF4\x8F\xBF\xBF%"}) {
        EXPECT_FALSE(PrefixSeekRanges(pPattern).has_value()) << pPattern;
    }
}

// Every key a case-insensitive prefix match could find lies in a range, and
// keys that begin otherwise mostly do not.
TEST(PrefixSeekRangesTest, TheRangesHoldEverySpellingAndTheBlankKeys) {
    struct Case {
        const char* pattern;
        std::vector<std::string> inside;
        std::vector<std::string> outside;
        std::size_t nRanges;
    };
    const Case cases[] = {
        {"Sm%",
         {"Sm", "Smith", "sMITH", "SM", "sm\xFF", "  smith", " x"},
         {"S", "Sn", "Sl", "sn", "T"},
         5},
        {"O'b%", {"O'Brien", "o'b", "O'b"}, {"O'c", "Oa"}, 5},
        {"12a%", {"12A", "12ab"}, {"12", "12b", "13a"}, 3},
        {"1e%", {"1E", "1e5"}, {"1f"}, 3},
        {"abcdef%", {"ABCDxyz", "abcdef", "aBcD"}, {"abce", "abc"}, 17},
        {"Smi", {"smi", "Smith"}, {"Smj"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto ranges = PrefixSeekRanges(c.pattern);
        ASSERT_TRUE(ranges.has_value());
        EXPECT_EQ(ranges->size(), c.nRanges);
        for (const std::string& key : c.inside) {
            EXPECT_TRUE(Covered(*ranges, key)) << key;
        }
        for (const std::string& key : c.outside) {
            EXPECT_FALSE(Covered(*ranges, key)) << key;
        }
    }
}

TEST(PrefixSeekRangesTest, AnEmptyPrefixHoldsEveryKey) {
    const auto ranges = PrefixSeekRanges("%");
    ASSERT_TRUE(ranges.has_value());
    ASSERT_EQ(ranges->size(), 1u);
    EXPECT_EQ(ranges->front().strLow, "");
    EXPECT_FALSE(ranges->front().bHasHigh);
}

// The prefixes whose spellings a seek probes one by one: what PrefixSeekRanges
// serves but the empty prefix, and none whose beginning up to a letter, or
// whole, reads as a number.
TEST(PrefixSeekRangesTest, ProbeablePrefixes) {
    struct Case {
        const char* pattern;
        std::vector<std::size_t> letters;  // empty with bProbeable false: nullopt
        bool bProbeable = true;
    };
    const Case cases[] = {
        {"Group 00012%", {0, 1, 2, 3, 4}},
        {"12a%", {2}},
        {"O'b", {0, 2}},
        {"1e%", {1}},
        {"-_%", {}, false},
        {"%", {}, false},
        {"", {}, false},
        {" Sm%", {}, false},
        {"\xC3\xA9t\xC3\xA9%", {}, false},
        {"1e5%", {}, false},
        {"19%", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::optional<SeekPrefix> prefix = ProbeablePrefix(c.pattern);
        ASSERT_EQ(prefix.has_value(), c.bProbeable);
        if (prefix) {
            EXPECT_EQ(prefix->letters, c.letters);
            std::string typed = c.pattern;
            if (typed.back() == '%') {
                typed.pop_back();
            }
            EXPECT_EQ(prefix->strPrefix, typed);
        }
    }
    const KeyRange range = KeysBeginningWith("Group 0001");
    EXPECT_EQ(range.strLow, "Group 0001");
    EXPECT_EQ(range.strHigh, "Group 0002");
    EXPECT_TRUE(range.bHasHigh);
}

}  // namespace
}  // namespace rowdeck
