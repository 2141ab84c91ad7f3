// The shared text helpers: written once here so every layer trims and compares alike.
#include "core/Text.h"

#include <algorithm>

namespace rowdeck {

namespace {

// ASCII only, so the result never depends on the process locale (the window
// layer sets the user's locale at start-up).
char LowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsBlankText(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void TrimRight(std::string& text) {
    std::size_t nEnd = text.size();
    while (nEnd > 0 && IsBlank(text[nEnd - 1])) {
        --nEnd;
    }
    text.erase(nEnd);
}

std::string ToLowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
    return text;
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right) noexcept {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

std::string QuoteSqlString(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted;
}

std::string QuoteSqlLiteral(std::string_view text) {
    return "'" + QuoteSqlString(text) + "'";
}

}  // namespace rowdeck
