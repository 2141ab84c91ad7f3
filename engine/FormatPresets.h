// FormatPresets: the format a column or a sort key gets by default, chosen by the value's type.
#pragma once

#include <string>

#include "core/Variant.h"

namespace rowdeck {

// The cell format that fits a value of this type: integers "%d" ("%lld" for
// a 64-bit value that 32 bits cannot hold), floating and exact decimals "%g",
// text, dates, bytes and NULL "%s".
std::string FormatForValue(const Variant& value);

// The ORDER BY format that writes a key of this type back exactly: integers
// "%d" ("%lld" for any 64-bit value), floating "%.17g", everything else "%s".
std::string SortFormatForValue(const Variant& key);

// The ORDER BY format for sorting by a column shown with strColumnFormat:
// integer conversions give "%d" (or "%lld" when the column's format is
// 64-bit), floating conversions "%.17g", which writes a double back exactly,
// everything else "%s".
std::string SortFormatForColumn(const std::string& strColumnFormat);

}  // namespace rowdeck
