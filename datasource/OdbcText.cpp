// UTF-8 to and from the wide characters of the ODBC W functions and SQL_C_WCHAR data.
#include "datasource/OdbcText.h"

#include <cstdint>

#include "core/Utf8.h"

namespace rowdeck {

namespace {

// Converts text one code point at a time, decoding UTF-8 in one direction and encoding it in the
// other. The width of SQLWCHAR, known at compile time, decides whether a code point above U+FFFF
// takes two units or one. FromSqlWide only wraps AssignFromSqlWide, which does the work.
constexpr bool kUtf16 = sizeof(SQLWCHAR) == 2;
static_assert(sizeof(SQLWCHAR) == 2 || sizeof(SQLWCHAR) == 4, "SQLWCHAR is UTF-16 or UTF-32");

}  // namespace

std::vector<SQLWCHAR> ToSqlWide(const std::string& utf8) {
    std::vector<SQLWCHAR> units;
    units.reserve(utf8.size());
    // DecodeUtf8 moves i past the bytes it reads, so the loop has no step of its own.
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t code = DecodeUtf8(utf8, i);
        if (kUtf16 && code >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which gives the pair 0xD83D, 0xDE00.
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
        // The bound on i + 1 keeps a high surrogate in the last unit from reading past the end.
        if (code >= 0xD800 && code <= 0xDBFF && kUtf16 && i + 1 < nUnits &&
            pUnits[i + 1] >= 0xDC00 && pUnits[i + 1] <= 0xDFFF) {
            code =
                0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(pUnits[i + 1]) - 0xDC00);
            ++i;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            code = kReplacementCharacter;
        }
        EncodeUtf8(code, out);
    }
}

}  // namespace rowdeck
