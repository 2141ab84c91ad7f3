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

// An empty text counts as blank, since std::all_of is true for an empty range.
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

// Counts back to the last non-blank first and erases once; a text of blanks only brings nEnd to 0
// and is emptied.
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

// The sizes are compared first because std::equal is given no end for right and would read past a
// shorter one.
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

namespace {

// Words of SQL that no DBMS takes as an unquoted name, and a few that many refuse.
constexpr std::string_view kReservedWords[] = {
    "add",     "all",    "alter",   "and",      "any",        "as",         "asc",   "between",
    "by",      "case",   "check",   "column",   "constraint", "create",     "cross", "current",
    "default", "delete", "desc",    "distinct", "drop",       "else",       "end",   "except",
    "exists",  "for",    "foreign", "from",     "full",       "grant",      "group", "having",
    "in",      "index",  "inner",   "insert",   "intersect",  "into",       "is",    "join",
    "key",     "left",   "like",    "limit",    "not",        "null",       "of",    "offset",
    "on",      "or",     "order",   "outer",    "primary",    "references", "right", "rowcount",
    "select",  "set",    "table",   "then",     "to",         "top",        "union", "unique",
    "update",  "user",   "using",   "values",   "view",       "when",       "where", "with",
};

bool IsAsciiLetter(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

}  // namespace

// The first character is tested apart because a digit may follow but not lead: _x1 passes, 1x does
// not. The test for an empty name stands first, since front() needs a character.
bool IsPlainIdentifier(std::string_view name) noexcept {
    if (name.empty() || !(IsAsciiLetter(name.front()) || name.front() == '_')) {
        return false;
    }
    for (char c : name) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') {
            return false;
        }
    }
    // Whole words are compared, so order is refused in upper or lower case while orders passes.
    for (std::string_view word : kReservedWords) {
        if (EqualsIgnoringCase(name, word)) {
            return false;
        }
    }
    return true;
}

// Copies name in runs that end with strClose and adds a second strClose after each. With [ and ],
// the name a]b gives the run a], the extra ], then the rest b and the closing ]: [a]]b].
std::string QuoteIdentifier(std::string_view name, std::string_view strOpen,
                            std::string_view strClose) {
    if (strOpen.empty()) {
        return std::string(name);
    }
    std::string quoted(strOpen);
    std::size_t nStart = 0;
    // An empty strClose must not reach find: it would match at nStart each time with a step of
    // zero, and the loop would not end.
    for (std::size_t nFound;
         !strClose.empty() && (nFound = name.find(strClose, nStart)) != std::string_view::npos;
         nStart = nFound + strClose.size()) {
        quoted.append(name.substr(nStart, nFound + strClose.size() - nStart));
        quoted.append(strClose);
    }
    quoted.append(name.substr(nStart));
    quoted.append(strClose);
    return quoted;
}

std::string QuoteIdentifierIfNeeded(std::string_view name, std::string_view strOpen,
                                    std::string_view strClose) {
    return IsPlainIdentifier(name) ? std::string(name) : QuoteIdentifier(name, strOpen, strClose);
}

// Looks only at the first and last characters to decide whether the text is quoted, so it expects
// one identifier, not a dotted name; SplitQualifiedName cuts out each part before calling it.
std::string UnquoteIdentifier(std::string_view identifier) {
    const std::string_view text = TrimBlanks(identifier);
    // A lone quote character must not serve as its own closing one, so at least two characters are
    // needed.
    if (text.size() >= 2) {
        const char cOpen = text.front();
        const char cClose = cOpen == '[' ? ']' : cOpen;
        if ((cOpen == '"' || cOpen == '[' || cOpen == '`') && text.back() == cClose) {
            std::string name;
            const std::string_view inner = text.substr(1, text.size() - 2);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                name += inner[i];
                // Keeps the first closing quote of a pair and steps over the second: the inner
                // text a]]b is read as a]b.
                if (inner[i] == cClose && i + 1 < inner.size() && inner[i + 1] == cClose) {
                    ++i;
                }
            }
            return name;
        }
    }
    return std::string(text);
}

namespace {

// The length of the part of a qualified name at the start of text (quoted or
// plain), or 0 when none stands there.
std::size_t NamePartLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const char cOpen = text.front();
    if (cOpen == '"' || cOpen == '[' || cOpen == '`') {
        const char cClose = cOpen == '[' ? ']' : cOpen;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] != cClose) {
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == cClose) {
                ++i;  // a doubled quote inside the name
                continue;
            }
            // The length counts both quotes: in [a]]b].T the pair at indexes 2 and 3 is stepped
            // over, the ] at 5 closes the name, and the result is 6.
            return i + 1;
        }
        return 0;
    }
    std::size_t nLength = 0;
    // A plain part runs to the next dot whatever it holds; blanks or operators in it are refused
    // later by IsPlainIdentifier.
    while (nLength < text.size() && text[nLength] != '.') {
        ++nLength;
    }
    return nLength;
}

}  // namespace

std::optional<std::vector<NamePart>> SplitQualifiedName(std::string_view text) {
    text = TrimBlanks(text);
    std::vector<NamePart> parts;
    for (;;) {
        const std::size_t nLength = NamePartLength(text);
        const std::string_view written = text.substr(0, nLength);
        NamePart part;
        part.bQuoted = nLength > 0 &&
                       (written.front() == '"' || written.front() == '[' || written.front() == '`');
        part.strName = part.bQuoted ? UnquoteIdentifier(written) : std::string(written);
        if (part.bQuoted ? part.strName.empty() : !IsPlainIdentifier(written)) {
            return std::nullopt;
        }
        parts.push_back(std::move(part));
        text.remove_prefix(nLength);
        if (text.empty()) {
            return parts;
        }
        // Only a quoted part can stop before something other than a dot, as in [a]b.
        if (text.front() != '.') {
            return std::nullopt;
        }
        // A missing part is caught on the next turn: a. and a..b both give a part of length 0,
        // which is not a plain identifier.
        text.remove_prefix(1);
    }
}

}  // namespace rowdeck
