// FormatValue: turns one value into text with a printf-style format.
#pragma once

#include <string>

#include "core/Variant.h"
#include "engine/ValueFormat.h"

namespace rowdeck {

// Formats value with format. The format's last character selects the type the
// value is converted to: c C -> unsigned byte (as a character), d i o u x X ->
// 32-bit integer (64-bit with the length ll or I64), e E f g G -> double,
// s S -> text. The format may hold literal text and "%%", and at most one
// directive %[flags][width][.precision][length]conv ending at
// its last character, and no character of code 0; any other format gives
// kInvalidFormatText (the dialogs
// accept exactly the formats this one formats). Under s, S, c and C the width
// and the precision count characters of the UTF-8 text, and the precision
// never cuts one; a character code above 127 under c is that Latin-1
// character. The result stops at a character of code 0, as printf's would.
// Throws ConversionError ("Type mismatch" or "Overflow", "Error changing type
// of field value:", "Format is " + format) when the value cannot be converted.
std::string FormatValue(const Variant& value, const std::string& format);

}  // namespace rowdeck
