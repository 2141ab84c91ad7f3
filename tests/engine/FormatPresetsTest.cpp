// The default formats by type and the quoting of delimited text.
#include <gtest/gtest.h>

#include "engine/DelimitedText.h"
#include "engine/FormatPresets.h"
#include "engine/FormatValue.h"

namespace rowdeck {
namespace {

// Pins how a value's type, or a column's printf conversion, leads to a cell format, an alignment
// and a sort format, and how fields are quoted when written as delimited text. Most tests compare
// a returned string with a literal. DefaultCellsShowNumbersExactly goes one step further and feeds
// the chosen format into FormatValue, so it checks the two together. The tests share no state and
// can run in any order.
TEST(FormatPresets, CellFormatByTheValuesType) {
    EXPECT_EQ(FormatForValue(Variant::FromI4(7)), "%d");
    EXPECT_EQ(FormatForValue(Variant::FromI8(7)), "%d");
    EXPECT_EQ(FormatForValue(Variant::FromI8(5000000000LL)), "%lld") << "32 bits cannot hold it";
    EXPECT_EQ(FormatForValue(Variant::FromR8(2.5)), "%s");
    EXPECT_EQ(FormatForValue(Variant::FromDecimal("2100000.50")), "%s");
    EXPECT_EQ(FormatForValue(Variant::FromText("x")), "%s");
    EXPECT_EQ(FormatForValue(Variant()), "%s");
}

// A number's default cell shows the value itself: a double as the shortest
// text that reads back as the same double, a decimal as the DBMS sent it.
TEST(FormatPresets, DefaultCellsShowNumbersExactly) {
    const struct {
        Variant value;
        const char* pszShown;
    } cases[] = {{Variant::FromR8(108690.6), "108690.6"},
                 {Variant::FromR8(119999.94), "119999.94"},
                 {Variant::FromR8(2100000.5), "2100000.5"},
                 {Variant::FromR8(0.1 + 0.2), "0.30000000000000004"},
                 {Variant::FromR8(1e300), "1e+300"},
                 {Variant::FromR8(-0.000125), "-0.000125"},
                 {Variant::FromR4(0.1f), "0.1"},
                 {Variant::FromDecimal("2100000.50"), "2100000.50"},
                 {Variant::FromI8(5000000000LL), "5000000000"}};
    for (const auto& c : cases) {
        const std::string strShown = FormatValue(c.value, FormatForValue(c.value));
        EXPECT_EQ(strShown, c.pszShown);
        // The R4 case stays out of the round trip: "0.1" read as a double is not the same number
        // as 0.1f widened to a double.
        if (c.value.GetType() == VariantType::R8) {
            EXPECT_EQ(std::stod(strShown), c.value.GetR8()) << "reads back as the same double";
        }
    }
}

TEST(FormatPresets, NumbersAlignRight) {
    EXPECT_EQ(AlignmentForValue(Variant::FromI4(7)), LVCFMT_RIGHT);
    EXPECT_EQ(AlignmentForValue(Variant::FromI8(7)), LVCFMT_RIGHT);
    EXPECT_EQ(AlignmentForValue(Variant::FromR8(2.5)), LVCFMT_RIGHT);
    EXPECT_EQ(AlignmentForValue(Variant::FromDecimal("1.50")), LVCFMT_RIGHT);
    // The type decides, not the content: the text "12" stays left although it looks like a number.
    EXPECT_EQ(AlignmentForValue(Variant::FromText("12")), LVCFMT_LEFT);
    EXPECT_EQ(AlignmentForValue(Variant()), LVCFMT_LEFT) << "nothing to tell";
}

TEST(FormatPresets, SortFormatByTheKeysType) {
    EXPECT_EQ(SortFormatForValue(Variant::FromI4(7)), "%d");
    // Unlike the cell format, which gives "%d" for an I8 of 7, the sort format ignores the size of
    // this one key.
    EXPECT_EQ(SortFormatForValue(Variant::FromI8(7)), "%lld") << "other keys may need 64 bits";
    // Seventeen significant digits tell any two different doubles apart, so neighbouring keys do
    // not merge into one.
    EXPECT_EQ(SortFormatForValue(Variant::FromR8(0.1)), "%.17g");
    EXPECT_EQ(SortFormatForValue(Variant::FromText("x")), "%s");
    EXPECT_EQ(SortFormatForValue(Variant()), "%s");
}

TEST(FormatPresets, SortFormatByTheColumnsConversion) {
    const struct {
        const char* pszColumn;
        const char* pszSort;
    } cases[] = {{"%d", "%d"},       {"%5i", "%d"},   {"%lld", "%lld"}, {"%I64u", "%lld"},
                 {"%.2f", "%.17g"},  {"%g", "%.17g"}, {"%s", "%s"},     {"%-20S", "%s"},
                 {"Total %x", "%d"}, {"", "%s"},      {"%", "%s"}};
    for (const auto& c : cases) {
        // Width, precision, flags and leading text drop out: "%5i" and "Total %x" both give "%d".
        // A format without a conversion falls back to "%s".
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
        // Quoting depends on the separator in use: "a,b" is quoted for a comma but left bare for a
        // tab. Inner quotes are doubled, and a leading blank is enough to need quoting.
        EXPECT_EQ(DelimitedField(c.pszField, c.cSeparator), c.pszWritten) << c.pszField;
    }
    // The empty middle field still takes its place between two separators, and a line without
    // fields is just its terminator.
    EXPECT_EQ(DelimitedLine({"1", "", "x,y"}, ',', "\r\n"), "1,,\"x,y\"\r\n");
    EXPECT_EQ(DelimitedLine({}, ',', "\r\n"), "\r\n");
}

}  // namespace
}  // namespace rowdeck
