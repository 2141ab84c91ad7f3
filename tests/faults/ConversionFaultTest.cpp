// Regression tests from fuzzing: values at the edge of the 64-bit integer range.
#include <gtest/gtest.h>

#include <string>

#include "core/Error.h"
#include "core/Variant.h"
#include "engine/FormatValue.h"
#include "tests/faults/FaultFixture.h"

namespace rowdeck {
namespace {

// 2^63 is one more than the largest 64-bit integer, yet it is what that
// largest integer becomes as a double; the range check must not let it pass
// (the cast after it would be undefined).
TEST(ConversionFaultTest, FloatingValueOfTwoToThe63IsAnOverflow) {
    const Variant values[] = {Variant::FromR8(0x1p63), Variant::FromR4(0x1p63f),
                              Variant::FromR8(9223372036854775807.4)};
    for (const Variant& value : values) {
        SCOPED_TRACE(value.ToText());
        try {
            value.ToI8();
            ADD_FAILURE() << "2^63 became a 64-bit integer";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.Description(), "Overflow");
        }
        EXPECT_THROW(FormatValue(value, "%lld"), ConversionError);
    }
    EXPECT_EQ(Variant::FromR8(-0x1p63).ToI8(), INT64_MIN);
    EXPECT_EQ(Variant::FromR8(0x1p62).ToI8(), INT64_C(1) << 62);
}

// The same value as a sort key in a real table under a 64-bit format: the key
// travels as the double it is, so the format never has to convert it and the
// moves from it work.
TEST_F(FaultTest, SortKeyOfTwoToThe63UnderA64BitFormat) {
    OpenTable(
        "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K REAL);"
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 10)"
        " INSERT INTO T SELECT i, printf('Row%03d', i), i FROM s;"
        "INSERT INTO T VALUES (11, 'Edge', 9223372036854775808.0);",
        "K", "%lld");
    m_pGrid->MoveTail();
    ASSERT_EQ(Page(), Range(2, 11));
    m_pGrid->SetCurrentItem(9);
    const std::string bytes = FileBytes();
    m_pGrid->MoveNextItem();  // the last row of the table: nothing beyond it
    EXPECT_EQ(Page(), Range(2, 11));
    m_pGrid->SetCurrentItem(0);
    m_pGrid->MovePrevItem();
    EXPECT_EQ(Page(), Range(1, 10));
    EXPECT_EQ(FileBytes(), bytes);
}

}  // namespace
}  // namespace rowdeck
