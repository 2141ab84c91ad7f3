// SqlTextScan: the scanners of user-typed SQL texts that the query builder needs.
#include "engine/SqlTextScan.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace rowdeck {

namespace {

bool IsIdentifierChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '@' || c == '#' || c == '$' || u >= 0x80;
}

// The index just past the quoted part that starts at nStart (a quote or '['),
// a doubled closing character counting as part of the text.
std::size_t SkipQuoted(const std::string& strText, std::size_t nStart) {
    const char cClose = strText[nStart] == '[' ? ']' : strText[nStart];
    std::size_t i = nStart + 1;
    while (i < strText.size()) {
        if (strText[i] == cClose) {
            if (i + 1 < strText.size() && strText[i + 1] == cClose) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// The index just past the comment that starts at nStart ("--" up to the end
// of the line, "/*" up to "*/"; either may run to the end of the text), or
// nStart when no comment starts there.
std::size_t SkipComment(const std::string& strText, std::size_t nStart) {
    if (nStart + 1 >= strText.size()) {
        return nStart;
    }
    const std::string_view opener(strText.data() + nStart, 2);
    const char* pCloser = opener == "--" ? "\n" : opener == "/*" ? "*/" : nullptr;
    if (pCloser == nullptr) {
        return nStart;
    }
    const std::size_t nClose = strText.find(pCloser, nStart + 2);
    return nClose == std::string::npos ? strText.size() : nClose + std::strlen(pCloser);
}

}  // namespace

bool HasTopLevelOr(const std::string& strClause) {
    int nDepth = 0;
    std::size_t i = 0;
    while (i < strClause.size()) {
        const char c = strClause[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            i = SkipQuoted(strClause, i);
            continue;
        }
        if (const std::size_t nAfterComment = SkipComment(strClause, i); nAfterComment != i) {
            i = nAfterComment;
            continue;
        }
        if (c == '(') {
            ++nDepth;
        } else if (c == ')') {
            --nDepth;
        } else if (nDepth <= 0 && (c == 'o' || c == 'O') && i + 1 < strClause.size() &&
                   (strClause[i + 1] == 'r' || strClause[i + 1] == 'R') &&
                   (i == 0 || !IsIdentifierChar(strClause[i - 1])) &&
                   (i + 2 == strClause.size() || !IsIdentifierChar(strClause[i + 2]))) {
            return true;
        }
        ++i;
    }
    return false;
}

bool EndsInLineComment(const std::string& strText) {
    std::size_t i = 0;
    while (i < strText.size()) {
        const char c = strText[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            i = SkipQuoted(strText, i);
            continue;
        }
        if (const std::size_t nAfterComment = SkipComment(strText, i); nAfterComment != i) {
            if (nAfterComment == strText.size() && strText.compare(i, 2, "--") == 0 &&
                strText.back() != '\n') {
                return true;
            }
            i = nAfterComment;
            continue;
        }
        ++i;
    }
    return false;
}

std::string CloseLineComment(const std::string& strText) {
    return EndsInLineComment(strText) ? strText + "\n" : strText;
}

SortClause SplitSortDirection(const std::string& strClause) {
    SortClause clause{strClause, false};
    if (EndsInLineComment(strClause)) {
        return clause;
    }
    std::size_t nEnd = strClause.size();
    while (nEnd > 0 && std::isspace(static_cast<unsigned char>(strClause[nEnd - 1])) != 0) {
        --nEnd;
    }
    std::size_t nWord = nEnd;
    while (nWord > 0 && IsIdentifierChar(strClause[nWord - 1])) {
        --nWord;
    }
    std::string strWord = strClause.substr(nWord, nEnd - nWord);
    for (char& c : strWord) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The word stands after a blank, with an expression before it.
    std::size_t nBefore = nWord;
    while (nBefore > 0 && std::isspace(static_cast<unsigned char>(strClause[nBefore - 1])) != 0) {
        --nBefore;
    }
    if ((strWord != "ASC" && strWord != "DESC") || nBefore == nWord || nBefore == 0) {
        return clause;
    }
    clause.strExpression = strClause.substr(0, nBefore);
    clause.bDescending = strWord == "DESC";
    return clause;
}

}  // namespace rowdeck
