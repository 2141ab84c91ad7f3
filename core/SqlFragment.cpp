// SqlFragment: a single left-to-right scan that finds what makes a typed piece of SQL unfit.
#include "core/SqlFragment.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/Error.h"
#include "core/Text.h"

namespace rowdeck {

namespace {

// Words that start a statement of their own (T-SQL runs statements that
// follow each other without a ";") or write on some server. None of them can
// stand inside an expression or a table hint.
constexpr std::string_view kStatementKeywords[] = {
    "ALTER",      "ANALYZE", "ATTACH",    "BACKUP",     "BEGIN",          "BULK",
    "CHECKPOINT", "COMMIT",  "CREATE",    "DBCC",       "DEALLOCATE",     "DECLARE",
    "DELETE",     "DENY",    "DETACH",    "DROP",       "DUMP",           "EXEC",
    "EXECUTE",    "GOTO",    "GRANT",     "INSERT",     "INTO",           "KILL",
    "LOAD",       "MERGE",   "OPENQUERY", "OPENROWSET", "OPENDATASOURCE", "OPENXML",
    "PRAGMA",     "PRINT",   "RAISERROR", "READTEXT",   "RECONFIGURE",    "REINDEX",
    "RENAME",     "RESTORE", "REVERT",    "REVOKE",     "ROLLBACK",       "SAVE",
    "SET",        "SETUSER", "SHUTDOWN",  "TRUNCATE",   "UPDATE",         "UPDATETEXT",
    "USE",        "VACUUM",  "WAITFOR",   "WRITETEXT",
};
// Words that start another query: allowed inside parentheses (a subquery),
// never at the top level of the fragment.
constexpr std::string_view kQueryKeywords[] = {"SELECT", "UNION", "INTERSECT", "EXCEPT"};

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '@' || c == '$' || u >= 0x80;
}

template <std::size_t N>
bool Contains(const std::string_view (&words)[N], std::string_view strWord) {
    return std::any_of(std::begin(words), std::end(words), [strWord](std::string_view strKeyword) {
        return EqualsIgnoringCase(strKeyword, strWord);
    });
}

std::string Quoted(std::string_view strText) {
    return "\"" + std::string(strText) + "\"";
}

// Walks the fragment once, keeping track of parentheses; every Skip/Check
// function starts at m_nPos and returns a fault (empty when none), leaving
// m_nPos just past what it read.
class FragmentScanner {
  public:
    explicit FragmentScanner(std::string_view strText) : m_strText(strText) {}

    std::string Scan() {
        while (m_nPos < m_strText.size()) {
            std::string strFault = ScanOne();
            if (!strFault.empty()) {
                return strFault;
            }
        }
        if (m_nDepth > 0) {
            return "a \"(\" without its \")\"";
        }
        return {};
    }

  private:
    char At(std::size_t nPos) const { return nPos < m_strText.size() ? m_strText[nPos] : '\0'; }
    bool StartsWith(std::string_view strOpener) const {
        return m_strText.substr(m_nPos, strOpener.size()) == strOpener;
    }

    std::string ScanOne() {
        const char c = m_strText[m_nPos];
        switch (c) {
            case '\'':
            case '"':
                return SkipQuoted(c, true);
            case '`':
                return SkipQuoted('`', false);
            case '[':
                return SkipQuoted(']', false);
            case ';':
                return "a \";\"";
            case '#':
                return "a \"#\" (it starts a comment on some servers)";
            case '\0':
                return "a NUL character";
            case '(':
                ++m_nDepth;
                ++m_nPos;
                return {};
            case ')':
                if (--m_nDepth < 0) {
                    return "a \")\" without its \"(\"";
                }
                ++m_nPos;
                return {};
            default:
                break;
        }
        if (StartsWith("/*")) {
            return SkipBlockComment();
        }
        if (StartsWith("--")) {
            return SkipLineComment();
        }
        if (IsWordChar(c)) {
            return CheckWord();
        }
        ++m_nPos;
        return {};
    }

    // A quoted text: '...' or "..." (cClose the same character, a doubled one
    // standing for itself), `...`, or [...] (cClose ']'). Where a server reads
    // a backslash as an escape (bBackslashMatters), the text must end at the
    // same place under both readings.
    std::string SkipQuoted(char cClose, bool bBackslashMatters) {
        const std::size_t nPlainEnd = FindQuotedEnd(cClose, false);
        if (bBackslashMatters && FindQuotedEnd(cClose, true) != nPlainEnd) {
            return "a backslash before a quote in " + std::string(1, m_strText[m_nPos]) +
                   "...: servers read it differently";
        }
        if (nPlainEnd == std::string_view::npos) {
            const char cOpen = m_strText[m_nPos];
            return cOpen == '\'' ? "an unterminated string literal (')"
                   : cOpen == '['
                       ? "an unterminated bracket ([)"
                       : "an unterminated quoted identifier (" + std::string(1, cOpen) + ")";
        }
        m_nPos = nPlainEnd;
        return {};
    }

    // The index just past the closing character, or npos when there is none.
    std::size_t FindQuotedEnd(char cClose, bool bBackslashEscapes) const {
        std::size_t i = m_nPos + 1;
        while (i < m_strText.size()) {
            const char c = m_strText[i];
            if (bBackslashEscapes && c == '\\') {
                i += 2;
            } else if (c == cClose && At(i + 1) == cClose) {
                i += 2;
            } else if (c == cClose) {
                return i + 1;
            } else {
                ++i;
            }
        }
        return std::string_view::npos;
    }

    // "/* ... */". Some servers nest comments and one runs "/*! ... */" as
    // SQL, so both are refused: every reading then ends at the same "*/".
    std::string SkipBlockComment() {
        if (At(m_nPos + 2) == '!') {
            return "a \"/*!\" comment (some servers run it as SQL)";
        }
        const std::size_t nClose = m_strText.find("*/", m_nPos + 2);
        const std::size_t nNested = m_strText.find("/*", m_nPos + 2);
        if (nNested != std::string_view::npos && nNested < nClose) {
            return "a \"/*\" inside a comment";
        }
        if (nClose == std::string_view::npos) {
            return "an unterminated comment (/*)";
        }
        m_nPos = nClose + 2;
        return {};
    }

    // "-- ..." up to the line feed. Some servers read "--" followed by no blank
    // as two minus signs, and some end the comment at a carriage return too.
    std::string SkipLineComment() {
        const char cAfter = At(m_nPos + 2);
        if (m_nPos + 2 < m_strText.size() && !IsBlank(cAfter)) {
            return "\"--\" without a blank after it (two minus signs on some servers, a "
                   "comment on others)";
        }
        std::size_t nEnd = m_strText.find('\n', m_nPos);
        if (nEnd == std::string_view::npos) {
            nEnd = m_strText.size();
        }
        const std::string_view strComment = m_strText.substr(m_nPos, nEnd - m_nPos);
        const std::size_t nReturn = strComment.find('\r');
        if (nReturn != std::string_view::npos && nReturn + 1 != strComment.size()) {
            return "a carriage return inside a \"--\" comment";
        }
        m_nPos = nEnd;
        return {};
    }

    std::string CheckWord() {
        const std::size_t nStart = m_nPos;
        while (m_nPos < m_strText.size() && IsWordChar(m_strText[m_nPos])) {
            ++m_nPos;
        }
        const std::string_view strWord = m_strText.substr(nStart, m_nPos - nStart);
        if (strWord.front() == '$' && strWord.find('$', 1) != std::string_view::npos) {
            return "dollar quoting (" + std::string(strWord) + ")";
        }
        if (IsMemberName(nStart)) {
            return {};
        }
        if (Contains(kStatementKeywords, strWord)) {
            if (EqualsIgnoringCase(strWord, "USE") && IsIndexHint()) {
                return {};
            }
            return "the statement keyword " + Quoted(strWord);
        }
        if (m_nDepth == 0 && Contains(kQueryKeywords, strWord)) {
            return "the keyword " + Quoted(strWord) + " outside parentheses";
        }
        return {};
    }

    // A word after a "." names a column or member (T.Update), not a statement.
    bool IsMemberName(std::size_t nStart) const {
        std::size_t i = nStart;
        while (i > 0 && IsBlank(m_strText[i - 1])) {
            --i;
        }
        return i > 0 && m_strText[i - 1] == '.';
    }

    // MySQL's "USE INDEX (...)" / "USE KEY (...)" table hint.
    bool IsIndexHint() const {
        std::size_t i = m_nPos;
        while (i < m_strText.size() && IsBlank(m_strText[i])) {
            ++i;
        }
        std::size_t nEnd = i;
        while (nEnd < m_strText.size() && IsWordChar(m_strText[nEnd])) {
            ++nEnd;
        }
        const std::string_view strNext = m_strText.substr(i, nEnd - i);
        return EqualsIgnoringCase(strNext, "INDEX") || EqualsIgnoringCase(strNext, "KEY");
    }

    std::string_view m_strText;
    std::size_t m_nPos = 0;
    int m_nDepth = 0;
};

}  // namespace

std::string FindSqlFragmentFault(std::string_view strFragment) {
    return FragmentScanner(strFragment).Scan();
}

std::string CheckSqlFragment(std::string_view strFragment, std::string_view strSetting) {
    const std::string strFault = FindSqlFragmentFault(strFragment);
    if (strFault.empty()) {
        return {};
    }
    return std::string(strSetting) + " refused: it holds " + strFault;
}

void RequireSqlFragment(std::string_view strFragment, std::string_view strSetting) {
    std::string strMessage = CheckSqlFragment(strFragment, strSetting);
    if (!strMessage.empty()) {
        throw SqlFragmentError(std::move(strMessage), "Nothing was sent to the database.",
                               std::string(strSetting) + " is " + std::string(strFragment));
    }
}

}  // namespace rowdeck
