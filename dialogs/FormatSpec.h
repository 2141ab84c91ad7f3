// The checks shared by the dialogs that set up a table; no Qt.
#pragma once

#include <cstdint>
#include <string>

namespace rowdeck {

// The conversion characters a format may end with; the view converts values
// and the SeekItem dialog converts typed text by the same set.
inline constexpr const char* kFormatConversions = "cCdiouxXeEfgGsS";

// Removes the trailing white space of text in place, then accepts it exactly
// when the formatter formats it (ValueFormat::IsValid): literal text and "%%"
// anywhere, at most one directive, ending in one of kFormatConversions, with
// widths and precisions up to the formatter's limit. So a format the dialogs
// let through never turns into "Invalid data or format specification".
bool IsValidFormatSpec(std::string& text);

// The leading decimal number of text as atoi reads it (leading white space,
// an optional sign, then digits up to the first non-digit; 0 when there are
// none), saturated at the 32-bit limits instead of overflowing.
std::int32_t ParseLeadingInt(const std::string& text);

}  // namespace rowdeck
