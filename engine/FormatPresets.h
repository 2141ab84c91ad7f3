// FormatPresets: the format a column or a sort key gets by default, chosen by the value's type.
#pragma once

#include <cstdint>
#include <string>

#include "core/Variant.h"
#include "engine/ListControl.h"

namespace rowdeck {

// The cell format that fits a value of this type: integers "%d" ("%lld" for
// a 64-bit value that 32 bits cannot hold); everything else "%s", under which
// a double shows as the shortest text that reads back as the same double, an
// exact decimal with the digits the DBMS sent, a date as ISO text.
std::string FormatForValue(const Variant& value);

// The alignment of a column whose values are like value: numbers (integers,
// floating, exact decimals, money) LVCFMT_RIGHT, everything else LVCFMT_LEFT.
std::int32_t AlignmentForValue(const Variant& value);

// The ORDER BY format that writes a key of this type back exactly: integers
// "%d" ("%lld" for any 64-bit value), floating "%.17g", everything else "%s".
std::string SortFormatForValue(const Variant& key);

// The ORDER BY format for sorting by a column shown with strColumnFormat:
// integer conversions give "%d" (or "%lld" when the column's format is
// 64-bit), floating conversions "%.17g", which writes a double back exactly,
// everything else "%s".
std::string SortFormatForColumn(const std::string& strColumnFormat);

}  // namespace rowdeck
