// UTF-8 to and from the wide characters of the ODBC W functions and SQL_C_WCHAR data.
#include "datasource/OdbcText.h"

#include <cstdint>

namespace rowdeck {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one code point at text[i] and moves i past it; malformed input
// (bad lead byte, missing continuation, overlong form, surrogate, > U+10FFFF)
// yields U+FFFD and skips one byte.
char32_t DecodeUtf8(const std::string& text, std::size_t& i) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t nLength = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
    if (nLength == 0 || i + nLength > text.size()) {
        ++i;
        return kReplacement;
    }
    char32_t code = nLength == 1 ? c : c & (0x7F >> nLength);
    for (std::size_t k = 1; k < nLength; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(next)) {
            ++i;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[nLength] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return kReplacement;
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

constexpr bool kUtf16 = sizeof(SQLWCHAR) == 2;
static_assert(sizeof(SQLWCHAR) == 2 || sizeof(SQLWCHAR) == 4, "SQLWCHAR is UTF-16 or UTF-32");

}  // namespace

std::vector<SQLWCHAR> ToSqlWide(const std::string& utf8) {
    std::vector<SQLWCHAR> units;
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t code = DecodeUtf8(utf8, i);
        if (kUtf16 && code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<SQLWCHAR>(0xD800 + (code >> 10)));
            units.push_back(static_cast<SQLWCHAR>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<SQLWCHAR>(code));
        }
    }
    return units;
}

std::string FromSqlWide(const SQLWCHAR* pUnits, std::size_t nUnits) {
    std::string out;
    AssignFromSqlWide(pUnits, nUnits, out);
    return out;
}

void AssignFromSqlWide(const SQLWCHAR* pUnits, std::size_t nUnits, std::string& out) {
    out.clear();
    out.reserve(nUnits);
    for (std::size_t i = 0; i < nUnits; ++i) {
        auto code = static_cast<char32_t>(pUnits[i]);
        if (code >= 0xD800 && code <= 0xDBFF && kUtf16 && i + 1 < nUnits &&
            pUnits[i + 1] >= 0xDC00 && pUnits[i + 1] <= 0xDFFF) {
            code =
                0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(pUnits[i + 1]) - 0xDC00);
            ++i;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            code = kReplacement;
        }
        EncodeUtf8(code, out);
    }
}

}  // namespace rowdeck
