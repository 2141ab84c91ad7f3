// The default formats by type and the quoting of delimited text.
#include <gtest/gtest.h>

#include "engine/DelimitedText.h"
#include "engine/FormatPresets.h"

namespace rowdeck {
namespace {

// Checks which printf format is picked for a value or a column, and when a delimited field is put
// in quotes. The tests share nothing and compare returned strings with literals. A display format
// serves the one value at hand, while a sort format has to suit the other keys too, so the same
// 64-bit 7 gives %d in one test and %lld in the next.
TEST(FormatPresets, CellFormatByTheValuesType) {
    EXPECT_EQ(FormatForValue(Variant::FromI4(7)), "%d");
    EXPECT_EQ(FormatForValue(Variant::FromI8(7)), "%d");
    EXPECT_EQ(FormatForValue(Variant::FromI8(5000000000LL)), "%lld") << "32 bits cannot hold it";
    EXPECT_EQ(FormatForValue(Variant::FromR8(2.5)), "%g");
    EXPECT_EQ(FormatForValue(Variant::FromText("x")), "%s");
    EXPECT_EQ(FormatForValue(Variant()), "%s");
}

TEST(FormatPresets, SortFormatByTheKeysType) {
    EXPECT_EQ(SortFormatForValue(Variant::FromI4(7)), "%d");
    EXPECT_EQ(SortFormatForValue(Variant::FromI8(7)), "%lld") << "other keys may need 64 bits";
    // Seventeen significant digits tell any two doubles apart; %g keeps six and would make close
    // keys equal.
    EXPECT_EQ(SortFormatForValue(Variant::FromR8(0.1)), "%.17g");
    EXPECT_EQ(SortFormatForValue(Variant::FromText("x")), "%s");
    EXPECT_EQ(SortFormatForValue(Variant()), "%s");
}

// Width, precision, flags and leading text drop out, so %5i gives %d and %.2f gives %.17g. A
// format without a conversion falls back to %s.
TEST(FormatPresets, SortFormatByTheColumnsConversion) {
    const struct {
        const char* pszColumn;
        const char* pszSort;
    } cases[] = {{"%d", "%d"},       {"%5i", "%d"},   {"%lld", "%lld"}, {"%I64u", "%lld"},
                 {"%.2f", "%.17g"},  {"%g", "%.17g"}, {"%s", "%s"},     {"%-20S", "%s"},
                 {"Total %x", "%d"}, {"", "%s"},      {"%", "%s"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SortFormatForColumn(c.pszColumn), c.pszSort) << c.pszColumn;
    }
}

TEST(DelimitedText, QuotesOnlyWhatNeedsIt) {
    const struct {
        const char* pszField;
        char cSeparator;
        const char* pszWritten;
    } cases[] = {{"plain", ',', "plain"},
                 {"a,b", ',', "\"a,b\""},
                 {"a,b", '\t', "a,b"},
                 {"a\tb", '\t', "\"a\tb\""},
                 {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
                 {"two\nlines", ',', "\"two\nlines\""},
                 {"cr\r", ',', "\"cr\r\""},
                 {" padded", ',', "\" padded\""},
                 {"", ',', ""}};
    for (const auto& c : cases) {
        // The separator in use decides: a,b is quoted under a comma but not under a tab.
        EXPECT_EQ(DelimitedField(c.pszField, c.cSeparator), c.pszWritten) << c.pszField;
    }
    // An empty field keeps its place between separators, and a line without fields is still ended.
    EXPECT_EQ(DelimitedLine({"1", "", "x,y"}, ',', "\r\n"), "1,,\"x,y\"\r\n");
    EXPECT_EQ(DelimitedLine({}, ',', "\r\n"), "\r\n");
}

}  // namespace
}  // namespace rowdeck
