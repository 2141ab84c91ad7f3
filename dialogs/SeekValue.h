// The conversion of a typed seek value to the type the view's ORDER BY format asks for; no Qt.
#pragma once

#include <string>

#include "core/Variant.h"

namespace rowdeck {

// The type a seek value takes under strOrderByFormat, chosen by its last
// character: "c"/"C" UI1; "d", "i", "o", "u", "x", "X" I4; "e", "E", "f",
// "g", "G" R8; anything else ("s", "S", other characters, an empty format) Text.
VariantType SeekValueType(const std::string& strOrderByFormat);

// strText as a Variant of SeekValueType(strOrderByFormat); text targets keep
// the text unchanged. Throws ConversionError ("Type mismatch", "Overflow")
// when the text cannot be converted.
Variant ConvertSeekValue(const std::string& strText, const std::string& strOrderByFormat);

}  // namespace rowdeck
