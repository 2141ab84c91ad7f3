// The format check and the text helpers of the table dialogs.
#include "dialogs/FormatSpec.h"

#include <limits>

#include "core/Text.h"
#include "engine/ValueFormat.h"

namespace rowdeck {

bool IsValidFormatSpec(std::string& text) {
    TrimRight(text);
    return ValueFormat(text).IsValid();
}

std::int32_t ParseLeadingInt(const std::string& text) {
    std::size_t nPos = 0;
    while (nPos < text.size() && IsBlank(text[nPos])) {
        ++nPos;
    }
    bool bNegative = false;
    if (nPos < text.size() && (text[nPos] == '+' || text[nPos] == '-')) {
        bNegative = text[nPos] == '-';
        ++nPos;
    }
    // Accumulated as a negative number so that the 32-bit minimum fits too.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t nValue = 0;
    for (; nPos < text.size() && text[nPos] >= '0' && text[nPos] <= '9'; ++nPos) {
        nValue = nValue * 10 - (text[nPos] - '0');
        if (nValue < kMin) {
            nValue = kMin;
        }
    }
    if (!bNegative) {
        nValue = -nValue;
        if (nValue > std::numeric_limits<std::int32_t>::max()) {
            nValue = std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(nValue);
}

}  // namespace rowdeck
