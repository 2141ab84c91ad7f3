// Utf8: reading and writing UTF-8 one code point at a time.
#pragma once

#include <cstddef>
#include <string>

namespace rowdeck {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at text[i] and moves i past it. Malformed input (a
// bad lead byte, a missing continuation, an overlong form, a surrogate, a code
// point above U+10FFFF) yields kReplacementCharacter and moves i by one byte.
char32_t DecodeUtf8(const std::string& text, std::size_t& i);

// Appends code (a code point up to U+10FFFF) to out as UTF-8.
void EncodeUtf8(char32_t code, std::string& out);

}  // namespace rowdeck
