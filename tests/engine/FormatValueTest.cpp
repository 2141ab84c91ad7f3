// Tests of FormatValue: the conversion table, printf's results and refused formats.
#include "engine/FormatValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "core/Error.h"
#include "engine/ValueFormat.h"

namespace rowdeck {
namespace {

// Checks the text FormatValue gives for a value and a printf-like format, and holds ValueFormat,
// the parsed form, to the same results. Two kinds of failure are kept apart: a refused format
// returns kInvalidFormatText, while a value that cannot be converted raises ConversionError.
// Tables of value, format and expected text mostly run through ExpectFormats; the plain fixed
// formats are compared with snprintf itself.
struct FormatCase {
    Variant value;
    const char* format;
    std::string expected;
};

// A mismatch is reported with its format and value and the loop goes on. A ConversionError is not
// caught here and would skip the remaining rows, so conversions meant to fail have a test of their
// own below.
void ExpectFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string("format \"") + c.format + "\" value " + c.value.ToText());
        EXPECT_EQ(FormatValue(c.value, c.format), c.expected);
    }
}

// An empty value counts as 0 under numeric conversions and as empty text under %s and %c. The
// width still applies, so "%5s" gives five blanks.
TEST(FormatValueTest, EmptyValueUnderEachConversion) {
    ExpectFormats({
        {Variant(), "%d", "0"},
        {Variant(), "%.2f", "0.00"},
        {Variant(), "%f", "0.000000"},
        {Variant(), "%s", ""},
        {Variant(), "%c", ""},
        {Variant(), "%5s", "     "},
        {Variant(), "%x", "0"},
    });
}

TEST(FormatValueTest, ResultsAreThoseOfPrintf) {
    Variant n42 = Variant::FromI4(42);
    Variant smith = Variant::FromText("Smith");
    // Literal text may stand before the directive but not after it, hence the refusal of "%-5d|".
    // %c takes a character code, even from text: "66" becomes the number 66 and then "B". A
    // doubled percent sign is literal, so "%%s" holds no directive and gives "%s".
    ExpectFormats({
        {n42, "%d", "42"},
        {n42, "%5d", "   42"},
        {n42, "%-5d|", kInvalidFormatText},
        {n42, "%x", "2a"},
        {n42, "%X", "2A"},
        {n42, "%#x", "0x2a"},
        {n42, "%o", "52"},
        {n42, "%+d", "+42"},
        {n42, "%05d", "00042"},
        {Variant::FromI4(-1), "%u", "4294967295"},
        {Variant::FromI4(-5), "%d", "-5"},
        {smith, "%s", "Smith"},
        {smith, "%S", "Smith"},
        {smith, "%-8s", "Smith   "},
        {smith, "%.3s", "Smi"},
        {smith, "Name: %s", "Name: Smith"},
        {Variant::FromR8(3.5), "%.2f", "3.50"},
        {Variant::FromR8(52000.5), "%.2f", "52000.50"},
        {Variant::FromR8(1234.5), "%e", "1.234500e+03"},
        {Variant::FromR8(0.0001), "%g", "0.0001"},
        {Variant::FromI4(65), "%c", "A"},
        {Variant::FromI4(65), "%C", "A"},
        {Variant::FromText("66"), "%3c", "  B"},
        {n42, "100%% %d", "100% 42"},
        {n42, "%%s", "%s"},
    });
}

TEST(FormatValueTest, ValuesAreConvertedByTheLastCharacter) {
    // Reals going to %d round half to even: 2.5 gives 2 and 3.5 gives 4. Currency counts
    // ten-thousandths, so 525000 prints as 52.50. Blanks around a number in text are ignored.
    ExpectFormats({
        {Variant::FromI2(-300), "%d", "-300"},
        {Variant::FromUI1(7), "%d", "7"},
        {Variant::FromR8(2.5), "%d", "2"},
        {Variant::FromR8(3.5), "%d", "4"},
        {Variant::FromI4(7), "%.1f", "7.0"},
        {Variant::FromDecimal("52000.50"), "%.2f", "52000.50"},
        {Variant::FromDecimal("52000.50"), "%s", "52000.50"},
        {Variant::FromCurrency({525000}), "%.2f", "52.50"},
        {Variant::FromI8(17), "%s", "17"},
        {Variant::FromDate({2001, 3, 5, 14, 7, 9}), "%s", "2001-03-05 14:07:09"},
        {Variant::FromText(" 42 "), "%d", "42"},
    });
}

TEST(FormatValueTest, LengthModifiers) {
    // 2^40 does not fit in 32 bits, so the expected digits appear only if the 64-bit modifier is
    // honoured; under plain "%d" the same value raises Overflow.
    Variant big = Variant::FromI8(std::int64_t{1} << 40);
    ExpectFormats({
        {big, "%lld", "1099511627776"},
        {big, "%I64d", "1099511627776"},
        {Variant::FromI8(-1), "%llx", "ffffffffffffffff"},
        {Variant::FromI4(42), "%ld", "42"},
        {Variant::FromI4(42), "%hd", "42"},
        {Variant::FromText("x"), "%ls", "x"},
        {Variant::FromR8(1.5), "%Lf", "1.500000"},
    });
}

TEST(FormatValueTest, RefusedFormatsGiveTheInvalidText) {
    Variant n42 = Variant::FromI4(42);
    // The value 42 converts without trouble, so each refusal comes from the format alone: widths
    // taken from an argument, a second directive, text after the directive, sizes far above the
    // accepted 4096, or a conversion that is not supported.
    for (const char* format : {"",        "%",        "%d ",  "%d%%", "%5",        "s%",     "%*d",
                               "%-*d",    "%n",       "%1$d", "%d%d", "%s and %s", "%d abc", "%.*f",
                               "%99999d", "%.99999f", "%q",   "%p",   "%a",        "% "}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(FormatValue(n42, format), kInvalidFormatText);
    }
    // A character of code 0 in the format, in the literal text or in the directive.
    for (const std::string format : {std::string("x\0y%d", 5), std::string("%\0d", 3),
                                     std::string("%d\0d", 4), std::string("\0%s", 3)}) {
        // The explicit lengths keep the zero character inside the string; built from a plain
        // literal, "x\0y%d" would shrink to "x" and test something else.
        EXPECT_EQ(FormatValue(n42, format), kInvalidFormatText);
    }
}

// Widths and precisions of text count characters, not bytes, and a
// precision never cuts a character in two.
TEST(FormatValueTest, TextWidthsCountCharacters) {
    const Variant emile = Variant::FromText("\xC3\x89mile");  // Émile: 5 characters, 6 bytes
    const Variant euro = Variant::FromText(
        "\xE2\x82\xAC"
        "1");  // €1
    // "%7s" puts two blanks before the five characters of the name, where counting its six bytes
    // would give one. "%4.1s" cuts to one character first and then pads to four. Code 0xE9 under
    // %c comes out as a two-byte UTF-8 character that fills one column of the width.
    ExpectFormats({
        {emile, "|%-7s", "|\xC3\x89mile  "},
        {emile, "%7s", "  \xC3\x89mile"},
        {emile, "%.1s", "\xC3\x89"},
        {emile, "%.3s", "\xC3\x89mi"},
        {euro, "%.1s", "\xE2\x82\xAC"},
        {euro, "%4.1s", "   \xE2\x82\xAC"},
        {Variant::FromUI1(0xE9), "%c", "\xC3\xA9"},
        {Variant::FromUI1(0xE9), "%3c", "  \xC3\xA9"},
        {Variant::FromUI1('A'), "|%-3c", "|A  "},
    });
}

TEST(FormatValueTest, CharacterZeroEndsTheText) {
    EXPECT_EQ(FormatValue(Variant::FromI4(0), "A%cB"), kInvalidFormatText)
        << "the directive must end the format";
    // Code 0 writes nothing, so only the literal "A" is left.
    EXPECT_EQ(FormatValue(Variant::FromI4(0), "A%c"), "A");
    EXPECT_EQ(FormatValue(Variant::FromText(std::string("ab\0cd", 5)), "%s"), "ab");
}

// Results longer than any short cell come out whole, up to the widest field allowed.
TEST(FormatValueTest, LongResultsAreWhole) {
    // Lengths add up to the full width: 298 blanks and two digits make 300, five letters and 4091
    // blanks make 4096. In the last row the text stops at its zero character, after 1000 letters,
    // before the precision of 2000 is reached.
    ExpectFormats({
        {Variant::FromI4(42), "%300d", std::string(298, ' ') + "42"},
        {Variant::FromText("Smith"), "%-4096s", "Smith" + std::string(4091, ' ')},
        {Variant::FromR8(1.0), "%.4096f", "1." + std::string(4096, '0')},
        {Variant::FromR8(1e300), "%.0f",
         "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371"
         "3750804478640437044438328838781769425232353604305756447921847867069828483872009265758037"
         "3783023379478809005936895323497079994508111903896764088007465274278014249457925878882005"
         "6842838115669472196386865459400540160"},
        {Variant::FromText(std::string(1000, 'x') + std::string(1, '\0') + "y"), "%.2000s",
         std::string(1000, 'x')},
    });
}

// A parsed format gives for every value what FormatValue gives, and reports its own text.
TEST(FormatValueTest, ParsedFormatIsReusable) {
    const Variant values[] = {Variant(), Variant::FromI4(-7), Variant::FromText("ab"),
                              Variant::FromR8(2.5), Variant::FromI8(1)};
    for (const char* pFormat : {"%d", "%s", "%5.1f", "#%03x", "%c", "%*d", "text"}) {
        const ValueFormat format(pFormat);
        EXPECT_EQ(format.GetText(), pFormat);
        // The empty value serves as the probe because it converts under each of the valid
        // conversions listed, so only the format can cause the invalid text.
        EXPECT_EQ(format.IsValid(), FormatValue(Variant(), pFormat) != kInvalidFormatText)
            << pFormat;
        for (const Variant& value : values) {
            std::string expected;
            // Some pairs raise, such as "ab" under "%d". Each side then stores the error's source
            // text in place of a result, so an exception on only one side shows up as a mismatch.
            try {
                expected = FormatValue(value, pFormat);
            } catch (const ConversionError& error) {
                expected = error.Source();
            }
            std::string actual;
            try {
                actual = format.Format(value);
            } catch (const ConversionError& error) {
                actual = error.Source();
            }
            EXPECT_EQ(actual, expected) << pFormat << " on " << value.ToText();
        }
    }
    // A default-constructed ValueFormat acts like the refused empty format.
    EXPECT_EQ(ValueFormat().Format(Variant::FromI4(1)), kInvalidFormatText);
}

// Plain fixed formats take a shorter road than printf; they must write what printf writes.
TEST(FormatValueTest, PlainFixedFormatsWriteWhatPrintfWrites) {
    std::vector<double> values = {0.0,      -0.0,
                                  0.125,    0.375,
                                  2.5,      -2.5,
                                  1e-7,     -0.004,
                                  1.005,    1e15,
                                  1e300,    -1.25e-300,
                                  123.456,  0.1,
                                  HUGE_VAL, -HUGE_VAL,
                                  NAN,      9007199254740993.0,
                                  0.5,      1.5,
                                  0.0005,   0.0015,
                                  -0.0025,  999999999.9995,
                                  1e9,      -999999999.4999,
                                  4.9e-324, 0.045,
                                  2.675,    1234567.8125};
    // Values of every magnitude below and around 10^9, and ties of each
    // precision: the exact binary value decides, half to even.
    std::mt19937_64 random(15);
    for (int i = 0; i < 400; ++i) {
        // The shift leaves 53 random bits, which a double holds exactly, and ldexp then divides by
        // a power of two from 2^0 to 2^89 without rounding.
        const double rValue =
            std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 90));
        values.push_back(i % 2 == 0 ? rValue : -rValue);
        // Puts the value next to a tie at three decimals: 1.234 becomes about 1.2345, which "%.3f"
        // must round by its exact binary value.
        values.push_back(std::round(rValue * 1000) / 1000 + 0.0005);
    }
    for (const char* pFormat : {"%f", "%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.17f", "%.300f"}) {
        for (double rValue : values) {
            // Large enough for the longest result: 1e300 under "%.300f" takes 301 digits, a point
            // and 300 decimals, 602 characters in all.
            std::vector<char> expected(1024);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(expected.data(), expected.size(), pFormat, rValue);
#pragma GCC diagnostic pop
            // The old content shows that FormatInto replaces the string rather than appending to
            // it.
            std::string reused = "a text that was there before";
            ValueFormat(pFormat).FormatInto(Variant::FromR8(rValue), reused);
            // Comparing texts rather than numbers lets NAN take part, which never equals itself,
            // and tells -0.0 from 0.0.
            EXPECT_EQ(reused, expected.data()) << pFormat << " on " << rValue;
            EXPECT_EQ(FormatValue(Variant::FromR8(rValue), pFormat), expected.data());
        }
    }
}

TEST(FormatValueTest, AnUnconvertibleValueRaisesTheThreeTexts) {
    struct Case {
        Variant value;
        const char* format;
        const char* description;
    };
    // Type mismatch stands for a value that is no number at all, Overflow for a number too large
    // for the target, such as 2^40 for "%d" or 300 for "%c".
    const Case cases[] = {
        {Variant::FromText("abc"), "%d", "Type mismatch"},
        {Variant::FromI8(std::int64_t{1} << 40), "%d", "Overflow"},
        {Variant::FromI4(300), "%c", "Overflow"},
        {Variant::FromText("x"), "%.2f", "Type mismatch"},
        {Variant::FromBytes({1}), "%d", "Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        try {
            FormatValue(c.value, c.format);
            // Reached only when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << "no ConversionError";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.Description(), c.description);
            EXPECT_EQ(error.ErrorMessage(), "Error changing type of field value:");
            EXPECT_EQ(error.Source(), std::string("Format is ") + c.format);
        }
    }
}

}  // namespace
}  // namespace rowdeck
