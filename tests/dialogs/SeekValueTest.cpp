// Tests of the seek-value conversion by the ORDER BY format.
#include "dialogs/SeekValue.h"

#include <gtest/gtest.h>

#include "core/Error.h"

namespace rowdeck {
namespace {

// Only the last character decides, so "%5i" and "%08X" give I4 whatever stands before it. Text is
// the fallback: for an empty format, a lone "%", a letter with no type such as p, and "%d ", which
// ends in a blank.
TEST(SeekValueType, ChosenByTheFormatsLastCharacter) {
    struct Case {
        std::string strFormat;
        VariantType type;
    } cases[] = {
        {"%s", VariantType::Text},  {"%S", VariantType::Text}, {"%c", VariantType::UI1},
        {"%C", VariantType::UI1},   {"%d", VariantType::I4},   {"%5i", VariantType::I4},
        {"%o", VariantType::I4},    {"%u", VariantType::I4},   {"%x", VariantType::I4},
        {"%08X", VariantType::I4},  {"%e", VariantType::R8},   {"%E", VariantType::R8},
        {"%.2f", VariantType::R8},  {"%g", VariantType::R8},   {"%G", VariantType::R8},
        {"", VariantType::Text},    {"%", VariantType::Text},  {"%p", VariantType::Text},
        {"%d ", VariantType::Text},
    };
    for (const Case& c : cases) {
        // The quotes make an empty format or a trailing blank visible in the failure message.
        EXPECT_EQ(SeekValueType(c.strFormat), c.type) << '"' << c.strFormat << '"';
    }
}

// Text keeps its blanks and may be empty, while a number is read past blanks on both sides. Under
// "%c" the text is a decimal number, not a character: "255" gives UI1 255.
TEST(ConvertSeekValue, ConvertsOrKeepsTheText) {
    struct Case {
        std::string strFormat;
        std::string strText;
        Variant expected;
    } cases[] = {
        {"%s", "Smith", Variant::FromText("Smith")},
        {"%s", "", Variant::FromText("")},
        {"%s", " 12 ", Variant::FromText(" 12 ")},
        {"%d", "42", Variant::FromI4(42)},
        {"%d", " -7 ", Variant::FromI4(-7)},
        {"%c", "255", Variant::FromUI1(255)},
        {"%c", "0", Variant::FromUI1(0)},
        {"%f", "3.25", Variant::FromR8(3.25)},
        {"%e", "-1e3", Variant::FromR8(-1000.0)},
        {"", "abc", Variant::FromText("abc")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertSeekValue(c.strText, c.strFormat), c.expected)
            << c.strFormat << " \"" << c.strText << '"';
    }
}

// Text that is not wholly a number is a mismatch, so "12abc" is not read as 12. A number outside
// the type overflows: 2147483648 is one past the largest I4.
TEST(ConvertSeekValue, RefusesTextThatDoesNotFit) {
    struct Case {
        std::string strFormat;
        std::string strText;
        std::string strDescription;
    } cases[] = {
        {"%d", "", "Type mismatch"},      {"%d", "abc", "Type mismatch"},
        {"%d", "12abc", "Type mismatch"}, {"%d", "2147483648", "Overflow"},
        {"%c", "256", "Overflow"},        {"%c", "-1", "Overflow"},
        {"%f", "x1.5", "Type mismatch"},
    };
    for (const Case& c : cases) {
        try {
            ConvertSeekValue(c.strText, c.strFormat);
            // Without this line a conversion that wrongly succeeds would pass unnoticed.
            ADD_FAILURE() << c.strFormat << " \"" << c.strText << "\" converted";
        } catch (const ConversionError& error) {
            // Both refusals throw the same type, so only the description tells them apart.
            EXPECT_EQ(error.Description(), c.strDescription)
                << c.strFormat << " \"" << c.strText << '"';
        }
    }
}

}  // namespace
}  // namespace rowdeck
