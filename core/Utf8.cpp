// Utf8: the decoder refuses every form the UTF-8 standard calls ill-formed.
#include "core/Utf8.h"

namespace rowdeck {

namespace {

// Converts between UTF-8 bytes and code points: DecodeUtf8 takes the length from the lead byte,
// gathers the continuation bytes and checks the result, while EncodeUtf8 picks the shortest form
// by the size of the code.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Consumes one byte only, so a valid character right after a bad byte is still decoded.
char32_t Malformed(std::size_t& i) {
    ++i;
    return kReplacementCharacter;
}

}  // namespace

char32_t DecodeUtf8(const std::string& text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t nLength = c < 0x80           ? 1
                                : (c >> 5) == 0x6  ? 2
                                : (c >> 4) == 0xE  ? 3
                                : (c >> 3) == 0x1E ? 4
                                                   : 0;
    if (nLength == 0 || i + nLength > text.size()) {
        return Malformed(i);
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t code = nLength == 1 ? c : c & (0x7F >> nLength);
    for (std::size_t k = 1; k < nLength; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(next)) {
            return Malformed(i);
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: C0 80 decodes to 0, which is below 0x80, and is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[nLength] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return Malformed(i);
    }
    i += nLength;
    return code;
}

void EncodeUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC becomes E2 82 AC: its top four bits, then six, then six.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace rowdeck
